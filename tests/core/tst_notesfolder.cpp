#include "TestEnvironment.h"
#include "core/DataManager.h"
#include "core/NotesFolder.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace notavo;
using namespace notavo::test;

namespace {

QString scratch()
{
    return TIsolatedEnvironment::instance()->root() + QStringLiteral("/scratch/");
}

QByteArray pageBytes(int number, const QString &title, const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return textcodec::encode(TPageFile::format(number, title, text), FileEncoding);
}

void writePage(const QString &folder, const QString &title, const QStringList &lines)
{
    writeFile(folder + QStringLiteral("Data/") + title + QStringLiteral(".txt"),
              pageBytes(0, title, lines));
}

// What a notes folder holds, file by file, with the bytes of each.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDir dir(folder);
    const QFileInfoList all = [&] {
        QFileInfoList found;
        QStringList pending{folder};
        while (!pending.isEmpty()) {
            const QDir d(pending.takeFirst());
            for (const QFileInfo &e :
                 d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
                if (e.isDir())
                    pending << e.absoluteFilePath();
                else
                    found << e;
            }
        }
        return found;
    }();
    for (const QFileInfo &e : all)
        files.insert(dir.relativeFilePath(e.absoluteFilePath()), readFile(e.absoluteFilePath()));
    return files;
}

// A notebook that was used: two pages with text, settings and the messenger's files.
void makeNotes(const QString &folder, const QString &word)
{
    writePage(folder, QStringLiteral("工作"), {word, QStringLiteral("交周报 @2026-12-18 17:00")});
    writePage(folder, QStringLiteral("购物"), {QStringLiteral("打印纸")});
    writeFile(folder + QStringLiteral("Config.ini"), "[Config]\r\nFontSize=12\r\n");
    writeFile(folder + QStringLiteral("MSGConfig.ini"), "[Messager]\r\nUserName=张三\r\n");
    writeFile(folder + QStringLiteral("chat.txt"), "chat");
    writeFile(folder + QStringLiteral("Images/BackgroundImage.bmp"), "BM");
}

} // namespace

class TestNotesFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QDir(scratch()).removeRecursively();
        for (const QString &dir :
             {QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
              QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)}) {
            QDir(dir).removeRecursively();
            QDir().mkpath(dir);
        }
    }

    // Only a page with text counts: a notebook that was started once (an empty page, default
    // settings) holds no notes.
    void holdsNotes_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("notes");
        QTest::newRow("text") << pageBytes(0, QStringLiteral("新页面"), {QStringLiteral("你好")})
                              << true;
        QTest::newRow("no text") << pageBytes(0, QStringLiteral("新页面"), {}) << false;
        QTest::newRow("blank lines")
                << pageBytes(3, QStringLiteral("页"), {QString(), QStringLiteral(" \t ")}) << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("not in the page layout") << QByteArray("plain text\r\n") << true;
        QTest::newRow("a large page") << QByteArray(2 * 1024 * 1024, ' ') << true;
    }
    void holdsNotes()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, notes);
        const QString folder = scratch() + QStringLiteral("n/");
        QVERIFY(!HoldsNotes(folder)); // no folder at all
        writeFile(folder + QStringLiteral("Config.ini"), "[Config]\r\n");
        writeFile(folder + QStringLiteral("Data/0.txt"), page);
        QCOMPARE(HoldsNotes(folder), notes);
    }

    void notesEntries_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("notes");
        for (const char *yes : {"Config.ini", "MSGConfig.ini", "chat.txt", "chat_bak.txt", "Data",
                                "Data/工作.txt", "Images/BackgroundImage.bmp", "./Data/x.txt"})
            QTest::newRow(yes) << QString::fromUtf8(yes) << true;
        for (const char *no : {"Notavo", "Notavo.lock", "Notavo.package", "Readme.txt",
                               "DataX/a.txt", "SharePath/a.txt", "sub/Config.ini"})
            QTest::newRow(no) << QString::fromUtf8(no) << false;
    }
    void notesEntries()
    {
        QFETCH(QString, path);
        QFETCH(bool, notes);
        QCOMPARE(IsNotesEntry(path), notes);
    }

    void packageFolder()
    {
        const QString folder = scratch() + QStringLiteral("opt/Notavo");
        QVERIFY(!IsPackageFolder(folder));
        writeFile(folder + QLatin1Char('/') + PackageMarkName(), "notavo");
        QVERIFY(IsPackageFolder(folder));
        QVERIFY(IsPackageFolder(folder + QLatin1Char('/')));
        QVERIFY(!IsPackageFolder(QString()));
    }

    // The places other installations of the user keep notes: the user's data folder, the
    // folders the user's Notavo entries start in, Setup's default, the program's folder;
    // each once, and never the own folder.
    void otherFolders()
    {
        const QString userData =
                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        writeFile(AutoRunEntryPath(QStringLiteral("Notavo")),
                  "[Desktop Entry]\nExec=\"/srv/setup one/Notavo\" /min\nPath=/srv/setup one\n");
        writeFile(apps + QStringLiteral("/Notavo.desktop"),
                  "[Desktop Entry]\nName=Notavo\nPath=/srv/menu/Notavo/\n");
        writeFile(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) +
                          QStringLiteral("/Notavo.desktop"),
                  "[Desktop Entry]\nName=Notavo\nPath=/srv/menu/Notavo\n"); // the same again
        const QString setupDefault = QDir::homePath() + QStringLiteral("/.local/opt/Notavo/");

        QCOMPARE(
                OtherNotesFolders(userData + QStringLiteral("/Notavo/"),
                                  QStringLiteral("/opt/Notavo/")),
                (QStringList{QStringLiteral("/srv/setup one/"), QStringLiteral("/srv/menu/Notavo/"),
                             setupDefault, QStringLiteral("/opt/Notavo/")}));
        // A copy installed by Setup in its default folder looks at the user's data folder.
        QCOMPARE(OtherNotesFolders(setupDefault, setupDefault),
                 (QStringList{userData + QStringLiteral("/Notavo/"),
                              QStringLiteral("/srv/setup one/"),
                              QStringLiteral("/srv/menu/Notavo/")}));
    }

    // A copy whose folder holds no notes takes over those of the other place: every notes
    // file byte for byte, the originals untouched, the program's own files left behind.
    void takesOverTheOtherPlace()
    {
        const QString setup = scratch() + QStringLiteral("setup/Notavo/");
        const QString own = scratch() + QStringLiteral("data/Notavo/");
        makeNotes(setup, QStringLiteral("你好"));
        writeFile(setup + QStringLiteral("Notavo"), "program");
        writeFile(setup + QStringLiteral("SharePath/big.bin"), "shared");
        const auto before = contents(setup);

        const NotesTakeOver r = TakeOverNotes(own, {scratch() + QStringLiteral("none/"), setup});

        QCOMPARE(int(r.result), int(NotesTakeOver::Result::Copied));
        QCOMPARE(r.from, setup);
        QCOMPARE(r.to, own);
        QCOMPARE(contents(setup), before);
        auto expected = before;
        expected.remove(QStringLiteral("Notavo"));
        expected.remove(QStringLiteral("SharePath/big.bin"));
        QCOMPARE(contents(own), expected);
        QVERIFY(r.message().contains(QStringLiteral("原来的文件保持不变")));
        QVERIFY(r.message().contains(setup));

        // From now on the own folder holds notes: nothing more is taken over.
        writePage(setup, QStringLiteral("新的"), {QStringLiteral("later")});
        QCOMPARE(int(TakeOverNotes(own, {setup}).result), int(NotesTakeOver::Result::None));
        QVERIFY(!QFileInfo::exists(own + QStringLiteral("Data/新的.txt")));
    }

    // What the own folder holds before (an empty page, default settings) goes to the trash,
    // so that no empty page stands beside the notes taken over.
    void untouchedNotebookGoesToTheTrash()
    {
        const QString other = scratch() + QStringLiteral("other/");
        const QString own = scratch() + QStringLiteral("own/");
        makeNotes(other, QStringLiteral("你好"));
        writePage(own, QStringLiteral("新页面"), {});
        writeFile(own + QStringLiteral("Config.ini"), "defaults");
        writeFile(own + QStringLiteral("Notavo"), "program");

        QCOMPARE(int(TakeOverNotes(own, {other}).result), int(NotesTakeOver::Result::Copied));
        QCOMPARE(QDir(own + QStringLiteral("Data")).entryList(QDir::Files),
                 (QStringList{QStringLiteral("工作.txt"), QStringLiteral("购物.txt")}));
        QCOMPARE(readFile(own + QStringLiteral("Config.ini")),
                 readFile(other + QStringLiteral("Config.ini")));
        QCOMPARE(readFile(own + QStringLiteral("Notavo")), QByteArray("program"));
        const QString trash =
                QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                QStringLiteral("/Trash/files/");
        QCOMPARE(readFile(trash + QStringLiteral("Config.ini")), QByteArray("defaults"));
        QVERIFY(QFileInfo::exists(trash + QStringLiteral("Data/新页面.txt")));
        QCOMPARE(QDir(own).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("chat.txt"), QStringLiteral("Config.ini"),
                              QStringLiteral("Data"), QStringLiteral("Images"),
                              QStringLiteral("MSGConfig.ini"), QStringLiteral("Notavo")}));
    }

    // Of several places with notes, the one written last.
    void newestNotesWin()
    {
        const QString older = scratch() + QStringLiteral("older/");
        const QString newer = scratch() + QStringLiteral("newer/");
        makeNotes(newer, QStringLiteral("新"));
        makeNotes(older, QStringLiteral("旧"));
        QFile page(older + QStringLiteral("Data/工作.txt"));
        QVERIFY(page.open(QIODevice::ReadWrite));
        QVERIFY(page.setFileTime(QDateTime::currentDateTime().addDays(-30),
                                 QFileDevice::FileModificationTime));
        page.close();
        QFile other(older + QStringLiteral("Data/购物.txt"));
        QVERIFY(other.open(QIODevice::ReadWrite));
        QVERIFY(other.setFileTime(QDateTime::currentDateTime().addDays(-30),
                                  QFileDevice::FileModificationTime));
        other.close();
        const QString own = scratch() + QStringLiteral("own/");
        const NotesTakeOver r = TakeOverNotes(own, {older, newer});
        QCOMPARE(r.from, newer);
        QCOMPARE(readFile(own + QStringLiteral("Data/工作.txt")),
                 readFile(newer + QStringLiteral("Data/工作.txt")));
    }

    // Notes a running copy uses are not copied under its hands; a lock left by a copy that
    // has ended holds nothing.
    void notesInUseStay()
    {
        const QString other = scratch() + QStringLiteral("other/");
        const QString own = scratch() + QStringLiteral("own/");
        makeNotes(other, QStringLiteral("你好"));
        const QString program = scratch() + QStringLiteral("bin/Notavo");
        QDir().mkpath(scratch() + QStringLiteral("bin"));
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), program));
        QProcess running;
        running.start(program, {QStringLiteral("60")});
        QVERIFY(running.waitForStarted());
        writeFile(other + QStringLiteral("Notavo.lock"),
                  QByteArray::number(running.processId()) + "\nNotavo\nhost\n");

        NotesTakeOver r = TakeOverNotes(own, {other});
        QCOMPARE(int(r.result), int(NotesTakeOver::Result::InUse));
        QVERIFY(r.message().contains(QStringLiteral("请先退出那个 Notavo")));
        QVERIFY(!QFileInfo::exists(own + QStringLiteral("Data")));

        running.kill();
        running.waitForFinished();
        r = TakeOverNotes(own, {other});
        QCOMPARE(int(r.result), int(NotesTakeOver::Result::Copied));
        QVERIFY(!QFileInfo::exists(own + QStringLiteral("Notavo.lock")));
    }

    // A copy that breaks off leaves the own folder as it was, and is tried again next time.
    void failedCopyLeavesTheOwnFolder()
    {
        const QString other = scratch() + QStringLiteral("other/");
        const QString own = scratch() + QStringLiteral("own/");
        makeNotes(other, QStringLiteral("你好"));
        QVERIFY(QFile::link(scratch() + QStringLiteral("gone.txt"),
                            other + QStringLiteral("Data/断开的链接.txt")));
        writePage(own, QStringLiteral("新页面"), {});
        const auto before = contents(own);

        NotesTakeOver r = TakeOverNotes(own, {other});
        QCOMPARE(int(r.result), int(NotesTakeOver::Result::Failed));
        QVERIFY2(r.message().contains(other + QStringLiteral("Data/断开的链接.txt")),
                 qPrintable(r.message()));
        QVERIFY(r.message().contains(QStringLiteral("下次启动时会再试")));
        QCOMPARE(contents(own), before);

        QFile::remove(other + QStringLiteral("Data/断开的链接.txt"));
        QCOMPARE(int(TakeOverNotes(own, {other}).result), int(NotesTakeOver::Result::Copied));
    }
};

NOTAVO_TEST_CORE_MAIN(TestNotesFolder)
#include "tst_notesfolder.moc"
