#include "OnePageHost.h"
#include "TestEnvironment.h"
#include "core/PubUtils.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/notes/FileCommands.h"
#include "gui/notes/NotesHost.h"
#include "gui/shell/DialogSeam.h"
#include "gui/widgets/PadMemo.h"
#include "platform/fake/FakePlatform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>

using namespace notavo;
using namespace notavo::test;

class TestFileCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        resetHome();
        dialogseam::reset();
    }
    void saveAsWritesUtf16WithCrLf();
    void openHandsTheFileToTheWindow();
    void backupSavesFirstThenCopiesAndShowsTheFolder();
    void backupNamesWhatFailed();
    void backupNeverGoesAmongThePages_data();
    void backupNeverGoesAmongThePages();

private:
    TFakeShell m_shell;
};

void TestFileCommands::saveAsWritesUtf16WithCrLf()
{
    OnePageHost host;
    TFileCommands files(host, m_shell, {});
    const QString path = homeDir() + QStringLiteral("out.txt");
    dialogseam::setNextPick(path);
    host.editor.setPlainText(QStringLiteral("a\n页"));
    host.editor.document()->setModified(false);
    files.SaveToFileAction()->trigger();
    QCOMPARE(readFile(path), bytes("\xFF\xFE"
                                   "a\0\r\0\n\0\x75\x98\r\0\n\0"));
    QVERIFY(!host.editor.document()->isModified()); // the page itself is unchanged
    // Cancel in the picker: nothing written.
    QFile::remove(path);
    dialogseam::setNextPick(QVariant());
    files.SaveToFileAction()->trigger();
    QVERIFY(!QFile::exists(path));
}

void TestFileCommands::openHandsTheFileToTheWindow()
{
    OnePageHost host;
    QStringList opened;
    TFileCommands files(host, m_shell, {{}, [&](const QString &p) { opened << p; }});
    dialogseam::setNextPick(QStringLiteral("/tmp/x.txt"));
    files.LoadFromFileAction()->trigger();
    QCOMPARE(opened, QStringList{QStringLiteral("/tmp/x.txt")});
    QCOMPARE(files.LoadFromFileAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(files.BackUpAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
}

void TestFileCommands::backupSavesFirstThenCopiesAndShowsTheFolder()
{
    OnePageHost host;
    writeFile(GetAppPath() + QStringLiteral("Config.ini"), QByteArray("settings"));
    // The state is saved before anything is copied: text typed a moment ago is in the backup.
    const auto saveNotesState = [] {
        writeFile(GetAppPath() + QStringLiteral("Data/page.txt"), QByteArray("typed"));
    };
    TFileCommands files(host, m_shell, {saveNotesState, {}});
    const QString folder = homeDir() + QStringLiteral("backup");
    dialogseam::setNextPick(QStringLiteral("  ") + folder + QStringLiteral(" "));
    m_shell.calls.clear();
    files.BackUpAction()->trigger();
    QCOMPARE(readFile(folder + QStringLiteral("/Data/page.txt")), QByteArray("typed"));
    QCOMPARE(readFile(folder + QStringLiteral("/Config.ini")), QByteArray("settings"));
    QCOMPARE(m_shell.calls.size(), 1);
    QCOMPARE(m_shell.calls.first().target, folder + QLatin1Char('/'));
    QVERIFY(dialogseam::shown().isEmpty()); // success says nothing
}

void TestFileCommands::backupNamesWhatFailed()
{
    OnePageHost host;
    writeFile(GetAppPath() + QStringLiteral("Config.ini"), QByteArray("settings"));
    const QString folder = homeDir() + QStringLiteral("backup/");
    QDir().mkpath(folder + QStringLiteral("Config.ini.part"));
    TFileCommands files(host, m_shell, {});
    dialogseam::setNextAnswer(ModalResult::Ok);
    QCOMPARE(files.BackUpTo(folder).size(), 1);
    QCOMPARE(dialogseam::shown().size(), 1);
    QVERIFY2(dialogseam::shown().first().contains(QStringLiteral("Config.ini")),
             qPrintable(dialogseam::shown().first()));
    QVERIFY(dialogseam::unexpected().isEmpty());
    QCOMPARE(readFile(GetAppPath() + QStringLiteral("Config.ini")), QByteArray("settings"));
}

void TestFileCommands::backupNeverGoesAmongThePages_data()
{
    QTest::addColumn<QString>("target"); // relative to the program folder; "@" a link to Data
    QTest::addColumn<bool>("refused");
    QTest::newRow("Data") << QStringLiteral("Data") << true;
    QTest::newRow("a folder in Data") << QStringLiteral("Data/备份/新") << true;
    QTest::newRow("through ..") << QStringLiteral("x/../Data") << true;
    QTest::newRow("a link to Data") << QStringLiteral("@") << true;
    QTest::newRow("the program folder") << QString() << true;
    QTest::newRow("a folder beside Data") << QStringLiteral("Data2") << false;
}

void TestFileCommands::backupNeverGoesAmongThePages()
{
    QFETCH(QString, target);
    QFETCH(bool, refused);
    OnePageHost host;
    const QString program = GetAppPath();
    writeFile(program + QStringLiteral("Data/page.txt"), QByteArray("page"));
    writeFile(program + QStringLiteral("chat.txt"), QByteArray("chat"));
    QString folder = program + target;
    if (target == QLatin1String("@")) {
        folder = homeDir() + QStringLiteral("link");
        QVERIFY(QFile::link(program + QStringLiteral("Data"), folder));
    }
    TFileCommands files(host, m_shell, {});
    dialogseam::setNextAnswer(ModalResult::Ok);
    const QStringList problems = files.BackUpTo(folder);
    QCOMPARE(QFileInfo::exists(program + QStringLiteral("Data/chat.txt")), false);
    QCOMPARE(QFileInfo::exists(program + QStringLiteral("Data/备份/新/chat.txt")), false);
    QCOMPARE(!problems.isEmpty(), refused);
    QCOMPARE(dialogseam::shown().size(), refused ? 1 : 0);
    if (refused)
        QVERIFY(dialogseam::shown().first().startsWith(
                QStringLiteral("不能备份到 Notavo 自己的文件夹")));
    else
        QCOMPARE(readFile(folder + QStringLiteral("/chat.txt")), QByteArray("chat"));
}

NOTAVO_TEST_GUI_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
