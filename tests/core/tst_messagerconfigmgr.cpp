#include "TestEnvironment.h"
#include "core/Errors.h"
#include "core/MessagerConfigMgr.h"
#include "core/PubUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace notavo;
using namespace notavo::test;

namespace {
QString fileText(const QString &path)
{
    return textcodec::decode(readFile(path));
}

// Every key of the file with a value other than its default, as a user's file would hold
// them: UTF-16LE with byte-order mark, CR LF, the keys in the order the program writes them
// (the settings store writes its sections in the order of its hash table).
const QString kEveryKey = QStringLiteral("[Messager]\r\n"
                                         "MessageJump=False\r\n"
                                         "MessagePrompt=False\r\n"
                                         "ChatSeft=False\r\n"
                                         "UserName=张三\r\n"
                                         "SharePath=/srv/共享/\r\n"
                                         "WorkPath=/home/zs/工作\r\n"
                                         "ServerAddress=rendezvous.example\r\n"
                                         "UserGroup=\"同事_李四_王五\"|朋友_赵六\r\n"
                                         "SharePassword=口令 s3cret\r\n"
                                         "\r\n"
                                         "[Config]\r\n"
                                         "ShowHint=False\r\n"
                                         "WinLeft=-8\r\n"
                                         "WinTop=20\r\n"
                                         "WinRight=1016\r\n"
                                         "WinBottom=700\r\n"
                                         "\r\n");
} // namespace

class TestMessagerConfigMgr : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void freshRunWritesDefaults();
    void roundTripIsByteExact();
    void readsKeys_data();
    void readsKeys();
    void unknownKeysSurvive();
    void unreadableFileIsNeverOverwritten();
    void damagedFileIsReported();
    void linkOutOfTheFolderIsNeverWritten();

private:
    QString m_path;
};

void TestMessagerConfigMgr::init()
{
    resetHome();
    m_path = homeDir() + QStringLiteral("MSGConfig.ini");
}

void TestMessagerConfigMgr::freshRunWritesDefaults()
{
    QCOMPARE(TMessagerConfigMgr::DefaultConfigFileName(), m_path);
    {
        TMessagerConfigMgr cfg;
        QVERIFY(cfg.loadError().isEmpty());
        QVERIFY(cfg.ShowHint && cfg.MessageJump && cfg.MessagePrompt && cfg.ChatSeft);
        QCOMPARE(cfg.WinRect, TWinRect{});
        QCOMPARE(cfg.UserName, GetLocalComputerName());
        QCOMPARE(cfg.SharePath, homeDir() + QStringLiteral("SharePath/"));
        QCOMPARE(cfg.WorkPath, homeDir() + QStringLiteral("WorkPath"));
        QVERIFY(cfg.ServerAddress.isEmpty() && cfg.UserGroup.isEmpty());
        QVERIFY(cfg.SharePassword.isEmpty());
    }
    QVERIFY(readFile(m_path).startsWith("\xFF\xFE"));
    const QString text = fileText(m_path);
    const QStringList blocks = {
            QStringLiteral("[Config]\r\nShowHint=True\r\nWinLeft=0\r\nWinTop=0\r\nWinRight=0\r\n"
                           "WinBottom=0\r\n\r\n"),
            QStringLiteral("[Messager]\r\nMessageJump=True\r\nMessagePrompt=True\r\n"
                           "ChatSeft=True\r\nUserName=%1\r\nSharePath=%2SharePath/\r\n"
                           "WorkPath=%2WorkPath\r\nServerAddress=\r\nUserGroup=\r\n"
                           "SharePassword=\r\n\r\n")
                    .arg(GetLocalComputerName(), homeDir()),
    };
    for (const QString &block : blocks)
        QVERIFY2(text.contains(block), qPrintable(text));
    QCOMPARE(text.size(), blocks.join(QString()).size());
}

void TestMessagerConfigMgr::roundTripIsByteExact()
{
    const QByteArray fixture = textcodec::encode(kEveryKey, TextEncoding::Utf16LE);
    QVERIFY(fixture.startsWith("\xFF\xFE"));
    writeFile(m_path, fixture);
    {
        TMessagerConfigMgr cfg;
        QVERIFY(!cfg.ShowHint && !cfg.MessageJump && !cfg.MessagePrompt && !cfg.ChatSeft);
        QCOMPARE(cfg.WinRect, (TWinRect{-8, 20, 1016, 700}));
        QCOMPARE(cfg.UserName, QStringLiteral("张三"));
        QCOMPARE(cfg.SharePath, QStringLiteral("/srv/共享/"));
        QCOMPARE(cfg.WorkPath, QStringLiteral("/home/zs/工作"));
        QCOMPARE(cfg.ServerAddress, QStringLiteral("rendezvous.example"));
        QCOMPARE(textcodec::fromListText(cfg.UserGroup),
                 (QStringList{QStringLiteral("同事_李四_王五"), QStringLiteral("朋友_赵六")}));
        QCOMPARE(cfg.SharePassword, QStringLiteral("口令 s3cret"));
    }
    QCOMPARE(readFile(m_path), fixture);

    // The same fields written from scratch give the same bytes.
    {
        TMessagerConfigMgr from(m_path);
        from.setSaveOnDestroy(false);
        QFile::remove(m_path);
        TMessagerConfigMgr to(m_path);
        to.ShowHint = from.ShowHint;
        to.WinRect = from.WinRect;
        to.MessageJump = from.MessageJump;
        to.MessagePrompt = from.MessagePrompt;
        to.ChatSeft = from.ChatSeft;
        to.UserName = from.UserName;
        to.SharePath = from.SharePath;
        to.WorkPath = from.WorkPath;
        to.ServerAddress = from.ServerAddress;
        to.UserGroup = from.UserGroup;
        to.SharePassword = from.SharePassword;
        to.Save();
    }
    QCOMPARE(readFile(m_path), fixture);
}

void TestMessagerConfigMgr::readsKeys_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("bool as number") << "[Messager]\r\nChatSeft=0"
                                    << "ChatSeft"
                                    << "0";
    QTest::newRow("bad bool keeps default") << "[Messager]\r\nMessageJump=nope"
                                            << "MessageJump"
                                            << "1";
    QTest::newRow("key in wrong section") << "[Config]\r\nUserName=x"
                                          << "UserName" << GetLocalComputerName();
    QTest::newRow("names ignore case") << "[MESSAGER]\r\nusername=李四"
                                       << "UserName"
                                       << "李四";
    QTest::newRow("empty path kept") << "[Messager]\r\nSharePath="
                                     << "SharePath" << QString();
    QTest::newRow("hex rect") << "[Config]\r\nWinBottom=$20"
                              << "WinBottom"
                              << "32";
    QTest::newRow("bad integer keeps default") << "[Config]\r\nWinLeft=1e3"
                                               << "WinLeft"
                                               << "0";
}

void TestMessagerConfigMgr::readsKeys()
{
    QFETCH(QString, ini);
    QFETCH(QString, field);
    QFETCH(QString, value);
    writeFile(m_path, ini.toUtf8());
    TMessagerConfigMgr cfg(m_path);
    const QHash<QString, QString> fields = {
            {"ChatSeft", QString::number(cfg.ChatSeft)},
            {"MessageJump", QString::number(cfg.MessageJump)},
            {"UserName", cfg.UserName},
            {"SharePath", cfg.SharePath},
            {"WinBottom", QString::number(cfg.WinRect.Bottom)},
            {"WinLeft", QString::number(cfg.WinRect.Left)},
    };
    QVERIFY(fields.contains(field));
    QCOMPARE(fields.value(field), value);
}

void TestMessagerConfigMgr::unknownKeysSurvive()
{
    writeFile(m_path, QStringLiteral("[Plugin]\r\nX=y\r\n[Messager]\r\nFuture=1\r\n"
                                     "UserName=王五\r\n")
                              .toUtf8());
    {
        TMessagerConfigMgr cfg(m_path);
        QCOMPARE(cfg.UserName, QStringLiteral("王五"));
        cfg.UserName = QStringLiteral("赵六");
    }
    const QString text = fileText(m_path);
    QVERIFY2(text.contains(QStringLiteral("[Plugin]\r\nX=y\r\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("[Messager]\r\nFuture=1\r\nUserName=赵六\r\n")),
             qPrintable(text));
    QVERIFY(!readFile(m_path).startsWith("\xFF\xFE")); // stays in the encoding it was found in
}

void TestMessagerConfigMgr::unreadableFileIsNeverOverwritten()
{
    QDir().mkpath(m_path); // a folder in the file's place cannot be read, even by root
    const QByteArray user("[Messager]\r\nUserName=mine\r\n");
    {
        TMessagerConfigMgr cfg(m_path);
        QVERIFY(!cfg.canSave());
        QVERIFY2(cfg.loadError().startsWith(QStringLiteral("无法读取设置文件")),
                 qPrintable(cfg.loadError()));
        QCOMPARE(cfg.UserName, GetLocalComputerName());
        QDir(m_path).removeRecursively();
        writeFile(m_path, user);
        cfg.ChatSeft = false;
        QVERIFY_THROWS_EXCEPTION(EFileError, cfg.Save());
    } // nor by the destructor
    QCOMPARE(readFile(m_path), user);
}

void TestMessagerConfigMgr::damagedFileIsReported()
{
    const QByteArray garbage("[Messager]\r\nSharePassword=geheim\r\n\x00\xFF\xFE junk", 42);
    writeFile(m_path, garbage);
    const QString copy = m_path + QStringLiteral(".bad");
    {
        TMessagerConfigMgr cfg(m_path);
        QCOMPARE(cfg.damagedCopy(), copy);
        QVERIFY(cfg.canSave());
        QCOMPARE(cfg.loadError(),
                 QStringLiteral("设置文件 \"%1\" 已损坏，无法读取的设置已恢复为默认值；"
                                "原文件已另存为 \"%2\"。")
                         .arg(m_path, copy));
        QCOMPARE(cfg.SharePassword, QStringLiteral("geheim"));
    }
    QCOMPARE(readFile(copy), garbage);
    TMessagerConfigMgr again(m_path);
    QVERIFY(again.loadError().isEmpty());
    QCOMPARE(again.SharePassword, QStringLiteral("geheim"));
}

// MSGConfig.ini as a link to a file elsewhere: its settings are read, but the file it leads
// to is never written (neither at load nor at the end), and the user hears why.
void TestMessagerConfigMgr::linkOutOfTheFolderIsNeverWritten()
{
    const QString elsewhere = homeDir() + QStringLiteral("elsewhere/theirs.ini");
    QDir().mkpath(homeDir() + QStringLiteral("elsewhere"));
    const QByteArray theirs("[Messager]\r\nUserName=Lin\r\n");
    writeFile(elsewhere, theirs);
    QVERIFY(QFile::link(elsewhere, m_path));
    {
        TMessagerConfigMgr cfg;
        QCOMPARE(cfg.UserName, QStringLiteral("Lin"));
        QVERIFY2(cfg.loadError().contains(QStringLiteral("链接")), qPrintable(cfg.loadError()));
        cfg.UserName = QStringLiteral("Changed");
        QVERIFY_THROWS_EXCEPTION(EFileError, cfg.Save());
        cfg.setSaveOnDestroy(false);
    }
    QCOMPARE(readFile(elsewhere), theirs);
    QVERIFY(QFileInfo(m_path).isSymLink());
}

NOTAVO_TEST_CORE_MAIN(TestMessagerConfigMgr)
#include "tst_messagerconfigmgr.moc"
