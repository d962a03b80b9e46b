#include "TestEnvironment.h"
#include "core/ChatLog.h"
#include "core/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace notavo;
using namespace notavo::test;

namespace {
QByteArray utf16le(const QString &text)
{
    return QByteArray("\xFF\xFE", 2) +
           QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}
} // namespace

class TestChatLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void missingLogIsEmpty();
    void save_data();
    void save();
    void emptyViewKeepsTheBackup();
    void readsEveryEncoding_data();
    void readsEveryEncoding();
    void lineBreaksOnLoading_data();
    void lineBreaksOnLoading();
    void unreadableLogIsNeverOverwritten_data();
    void unreadableLogIsNeverOverwritten();
    void damagedLogIsKept();
    void failedBackupStillWritesTheLog();
    void linksOutOfTheFolderAreNeverWritten();
    void damagedCopiesAreMadeOnceAndNeverReplaced_data();
    void damagedCopiesAreMadeOnceAndNeverReplaced();
    void linesAreAppended();

private:
    QString m_chat;
    QString m_bak;
};

void TestChatLog::init()
{
    resetHome();
    m_chat = homeDir() + QStringLiteral("chat.txt");
    m_bak = homeDir() + QStringLiteral("chat_bak.txt");
}

void TestChatLog::missingLogIsEmpty()
{
    TChatLog log;
    QCOMPARE(log.ChatFileName(), m_chat);
    QCOMPARE(log.BackupFileName(), m_bak);
    QCOMPARE(log.Load(), QString());
    QVERIFY(log.canSave());
    QVERIFY(log.loadError().isEmpty());
    QVERIFY(!QFile::exists(m_chat));
}

void TestChatLog::save_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withBackup");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("backupWritten");
    QTest::addColumn<QString>("loaded");
    const QByteArray twoLines = bytes("\xFF\xFE"
                                      "a\0\r\0\n\0"
                                      "b\0\r\0\n\0");
    QTest::newRow("view lines") << "a\nb" << false << twoLines << false << "a\nb";
    QTest::newRow("with backup") << "a\nb" << true << twoLines << true << "a\nb";
    // A conversation entry ends with a blank line: it is still there after a restart.
    QTest::newRow("a break at the end keeps the empty last line")
            << "a\r\nb\r\n"
            << true << twoLines + bytes("\r\0\n\0") << true << "a\nb\n";
    QTest::newRow("CR breaks") << "a\rb" << false << twoLines << false << "a\nb";
    QTest::newRow("empty lines kept")
            << "\n\nx" << false << bytes("\xFF\xFE\r\0\n\0\r\0\n\0x\0\r\0\n\0") << false << "\n\nx";
    QTest::newRow("chinese") << QStringLiteral("张三 说：你好") << true
                             << utf16le(QStringLiteral("张三 说：你好\r\n")) << true
                             << QStringLiteral("张三 说：你好");
    QTest::newRow("empty view, no backup") << "" << true << bytes("\xFF\xFE") << false << "";
}

void TestChatLog::save()
{
    QFETCH(QString, text);
    QFETCH(bool, withBackup);
    QFETCH(QByteArray, expected);
    QFETCH(bool, backupWritten);
    TChatLog log;
    log.Load();
    log.SaveChatLog(text, withBackup);
    QCOMPARE(readFile(m_chat), expected);
    QCOMPARE(QFile::exists(m_bak), backupWritten);
    if (backupWritten)
        QCOMPARE(readFile(m_bak), expected);
    QFETCH(QString, loaded);
    QCOMPARE(TChatLog().Load(), loaded); // as the view shows it: "\n" between lines
}

void TestChatLog::emptyViewKeepsTheBackup()
{
    TChatLog log;
    log.Load();
    log.SaveChatLog(QStringLiteral("旧的"), true);
    const QByteArray old = readFile(m_bak);
    log.SaveChatLog(QString(), true);
    QCOMPARE(readFile(m_bak), old);
    QCOMPARE(readFile(m_chat), bytes("\xFF\xFE"));
    log.SaveChatLog(QStringLiteral("新的"), false); // only a hide writes the backup
    QCOMPARE(readFile(m_bak), old);
}

void TestChatLog::readsEveryEncoding_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("encoding");
    const QString text = QStringLiteral("第一行\r\n第二行 ok\r\n");
    QTest::newRow("UTF-16LE") << utf16le(text) << int(TextEncoding::Utf16LE);
    QByteArray be("\xFE\xFF", 2);
    for (const QChar c : text)
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    QTest::newRow("UTF-16BE") << be << int(TextEncoding::Utf16BE);
    QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8()
                               << int(TextEncoding::Utf8Bom);
    QTest::newRow("UTF-8") << text.toUtf8() << int(TextEncoding::Utf8);
    // GB18030 bytes of the same text, as another tool on a Chinese system writes it
    QTest::newRow("ANSI") << QByteArray("\xB5\xDA\xD2\xBB\xD0\xD0\r\n"
                                        "\xB5\xDA\xB6\xFE\xD0\xD0 ok\r\n")
                          << int(TextEncoding::Ansi);
    QTest::newRow("LF only") << QByteArray("\xB5\xDA\xD2\xBB\xD0\xD0\n"
                                           "\xB5\xDA\xB6\xFE\xD0\xD0 ok")
                             << int(TextEncoding::Ansi);
}

void TestChatLog::readsEveryEncoding()
{
    QFETCH(QByteArray, file);
    QFETCH(int, encoding);
    writeFile(m_chat, file);
    TChatLog log;
    const QString text = log.Load();
    QCOMPARE(text, QStringLiteral("第一行\n第二行 ok"));
    QCOMPARE(int(log.loadedEncoding()), encoding);
    QVERIFY(log.loadError().isEmpty());
    log.SaveChatLog(text, false); // written back as the program's own text
    QCOMPARE(readFile(m_chat), utf16le(QStringLiteral("第一行\r\n第二行 ok\r\n")));
}

void TestChatLog::lineBreaksOnLoading_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("view");
    // Every break is one line feed; a break at the very end adds no line.
    QTest::newRow("CR LF") << "a\r\nb\r\n"
                           << "a\nb";
    QTest::newRow("CR") << "a\rb\r"
                        << "a\nb";
    QTest::newRow("LF") << "a\nb"
                        << "a\nb";
    QTest::newRow("mixed, empty lines") << "a\r\r\nb\n\rc"
                                        << "a\n\nb\n\nc";
    QTest::newRow("two breaks at the end") << "a\n\n"
                                           << "a\n";
    QTest::newRow("a break alone") << "\r\n"
                                   << "";
    QTest::newRow("CR LF split by nothing else") << "\r\r\n\n"
                                                 << "\n\n";
}

void TestChatLog::lineBreaksOnLoading()
{
    QFETCH(QString, file);
    QFETCH(QString, view);
    writeFile(m_chat, utf16le(file));
    TChatLog log;
    QCOMPARE(log.Load(), view);
}

void TestChatLog::unreadableLogIsNeverOverwritten_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("folder in its place") << true;
    QTest::newRow("link to nowhere") << false;
}

void TestChatLog::unreadableLogIsNeverOverwritten()
{
    QFETCH(bool, folder);
    if (folder)
        QDir().mkpath(m_chat + QStringLiteral("/inside"));
    else
        QVERIFY(QFile::link(homeDir() + QStringLiteral("gone/chat.txt"), m_chat));
    const QByteArray backup = utf16le(QStringLiteral("昨天的记录\r\n"));
    writeFile(m_bak, backup);
    TChatLog log;
    QCOMPARE(log.Load(), QString());
    QVERIFY(!log.canSave());
    QVERIFY2(log.loadError().startsWith(QStringLiteral("无法读取聊天记录")),
             qPrintable(log.loadError()));
    QVERIFY_THROWS_EXCEPTION(EFileError, log.SaveChatLog(QStringLiteral("新消息"), true));
    QCOMPARE(readFile(m_bak), backup);
    QCOMPARE(QFileInfo(m_chat).isDir(), folder);
    QCOMPARE(QFileInfo(m_chat).isSymLink(), !folder);
    QVERIFY(!QFile::exists(homeDir() + QStringLiteral("gone")));
}

void TestChatLog::damagedLogIsKept()
{
    const QByteArray damaged("\xFF\xFE"
                             "a\0b\0\0\0c",
                             9); // a NUL character and a cut-off unit
    writeFile(m_chat, damaged);
    TChatLog log;
    const QString text = log.Load();
    QVERIFY(text.startsWith(QStringLiteral("ab")));
    QVERIFY(log.canSave());
    QCOMPARE(log.damagedCopy(), m_chat + QStringLiteral(".bad"));
    QVERIFY(log.loadError().contains(log.damagedCopy()));
    log.SaveChatLog(QStringLiteral("ab"), false);
    QCOMPARE(readFile(m_chat + QStringLiteral(".bad")), damaged);
    QCOMPARE(readFile(m_chat), utf16le(QStringLiteral("ab\r\n")));
}

void TestChatLog::failedBackupStillWritesTheLog()
{
    QDir().mkpath(m_bak); // a folder where the backup goes
    TChatLog log;
    log.Load();
    QVERIFY_THROWS_EXCEPTION(EFileError, log.SaveChatLog(QStringLiteral("要紧的话"), true));
    QCOMPARE(readFile(m_chat), utf16le(QStringLiteral("要紧的话\r\n")));
}

// chat.txt or chat_bak.txt as a link to a file elsewhere: the log is read, but neither the
// link's target is written over nor the link replaced, and the user hears why.
void TestChatLog::linksOutOfTheFolderAreNeverWritten()
{
    const QString elsewhere = homeDir() + QStringLiteral("elsewhere/");
    QDir().mkpath(elsewhere);
    const QByteArray photo("\x89PNG\r\n\x1a\n picture", 17);
    writeFile(elsewhere + QStringLiteral("photo.png"), photo);
    writeFile(elsewhere + QStringLiteral("notes.txt"), "my own notes\n");
    QVERIFY(QFile::link(elsewhere + QStringLiteral("notes.txt"), m_chat));
    QVERIFY(QFile::link(elsewhere + QStringLiteral("photo.png"), m_bak));
    TChatLog log;
    QCOMPARE(log.Load(), QStringLiteral("my own notes"));
    QVERIFY(!log.canSave());
    QVERIFY2(log.loadError().contains(QStringLiteral("链接")), qPrintable(log.loadError()));
    QVERIFY_THROWS_EXCEPTION(EFileError, log.SaveChatLog(QStringLiteral("新消息"), true));
    QVERIFY(!log.Append(QStringLiteral("新消息")));
    QCOMPARE(readFile(elsewhere + QStringLiteral("notes.txt")), QByteArray("my own notes\n"));
    QCOMPARE(readFile(elsewhere + QStringLiteral("photo.png")), photo);
    QVERIFY(QFileInfo(m_chat).isSymLink());

    // The log itself a real file: the backup link is refused, the log still written.
    QFile::remove(m_chat);
    TChatLog second;
    second.Load();
    QVERIFY_THROWS_EXCEPTION(EFileError, second.SaveChatLog(QStringLiteral("新消息"), true));
    QCOMPARE(readFile(m_chat), utf16le(QStringLiteral("新消息\r\n")));
    QCOMPARE(readFile(elsewhere + QStringLiteral("photo.png")), photo);
}

// The original bytes of a damaged log are kept once, before the first rewrite: never replaced
// by a later start (the rewrite is clean text), and a copy made earlier stays as it is.
void TestChatLog::damagedCopiesAreMadeOnceAndNeverReplaced_data()
{
    QTest::addColumn<QByteArray>("damaged");
    QTest::newRow("a NUL character") << QByteArray("\xFF\xFE"
                                                   "a\0\0\0b\0",
                                                   8);
    QTest::newRow("no mark, bytes of no code page") << QByteArray("abc\xFF\xFE\xFF"
                                                                  "def\x80",
                                                                  10);
}

void TestChatLog::damagedCopiesAreMadeOnceAndNeverReplaced()
{
    QFETCH(QByteArray, damaged);
    const QByteArray earlier("an earlier copy");
    writeFile(m_chat + QStringLiteral(".bad"), earlier);
    writeFile(m_chat, damaged);
    {
        TChatLog log;
        const QString text = log.Load();
        QCOMPARE(log.damagedCopy(), m_chat + QStringLiteral(".bad.1"));
        log.SaveChatLog(text, false);
    }
    QCOMPARE(readFile(m_chat + QStringLiteral(".bad")), earlier);
    QCOMPARE(readFile(m_chat + QStringLiteral(".bad.1")), damaged);
    TChatLog again;
    again.Load();
    QCOMPARE(again.damagedCopy(), QString());
    QVERIFY(again.loadError().isEmpty());
    QVERIFY(!QFile::exists(m_chat + QStringLiteral(".bad.2")));
}

// Lines said since the last save are appended in the log's own encoding; a log in another
// encoding (or none yet) is written whole instead.
void TestChatLog::linesAreAppended()
{
    TChatLog log;
    log.Load();
    QVERIFY(!log.Append(QStringLiteral("a"))); // no file yet
    log.SaveChatLog(QStringLiteral("a"), false);
    QVERIFY(log.Append(QStringLiteral("  b\n")));
    QCOMPARE(readFile(m_chat), utf16le(QStringLiteral("a\r\n  b\r\n\r\n")));
    QCOMPARE(TChatLog().Load(), QStringLiteral("a\n  b\n"));

    writeFile(m_chat, "ansi\r\n");
    TChatLog other;
    other.Load();
    QVERIFY(!other.Append(QStringLiteral("x")));
    QCOMPARE(readFile(m_chat), QByteArray("ansi\r\n"));
}

NOTAVO_TEST_CORE_MAIN(TestChatLog)
#include "tst_chatlog.moc"
