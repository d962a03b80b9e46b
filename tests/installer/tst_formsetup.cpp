#include <QApplication>

#include "TestEnvironment.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/shell/DialogSeam.h"
#include "installer/CFormSetup.h"
#include "installer/Shortcut.h"
#include "platform/fake/FakePlatform.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <memory>

using namespace notavo;
using namespace notavo::test;

namespace {

const QString kGame = QStringLiteral("打开就能玩的热门游戏.url");

QString root()
{
    return TIsolatedEnvironment::instance()->root();
}

// A distribution folder as the build makes it, in a temporary folder.
QString makeDistribution(const QString &folder)
{
    writeFile(folder + QStringLiteral("/Notavo"), "new program");
    QFile::setPermissions(folder + QStringLiteral("/Notavo"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(folder + QStringLiteral("/Reame.TXT"), "readme");
    writeFile(folder + QLatin1Char('/') + kGame,
              "[InternetShortcut]\r\nURL=https://x.example/\r\n");
    writeFile(folder + QStringLiteral("/Images/BackgroundImage.bmp"), "BM");
    return folder + QLatin1Char('/');
}

QString desktopEntry(const QString &folder)
{
    return folder + QStringLiteral("/Notavo.desktop");
}

} // namespace

class TestFormSetup : public QObject
{
    Q_OBJECT

private:
    TFakeShell m_shell;

    std::unique_ptr<TFormSetup> makeForm(const QString &source, bool administrator = false,
                                         TFormSetup::FolderPicker picker = {})
    {
        TFormSetup::Options o;
        o.sourceDir = source;
        o.administrator = administrator;
        o.pickFolder = std::move(picker);
        auto form = std::make_unique<TFormSetup>(m_shell, o);
        form->show();
        return form;
    }

private slots:
    void initTestCase()
    {
        // The system's temporary folder, away from the folders the test installs into.
        qputenv("TMPDIR", QFile::encodeName(root() + QStringLiteral("/systemp")));
        QDir().mkpath(root() + QStringLiteral("/systemp"));
    }

    void init()
    {
        m_shell.calls.clear();
        dialogseam::reset();
        for (const QString &folder :
             {TShortcut::DesktopFolder(), TShortcut::ProgramsFolder(), TShortcut::StartupFolder(),
              root() + QStringLiteral("/work"), root() + QStringLiteral("/systemp/dist")})
            QDir(folder).removeRecursively();
    }

    void windowAsDesigned()
    {
        auto form = makeForm(root() + QStringLiteral("/srv/Tools/Notavo/"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Notavo安装"));
        QCOMPARE(form->size(), QSize(313, 144));
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QCOMPARE(form->font().pixelSize(), 13);
        const struct
        {
            const char *name;
            QString caption;
            QRect rect;
        } controls[] = {
                {"Label3", QStringLiteral("Notavo存放文件夹："), {8, 11, 185, 13}},
                {"EditStoreDir", QString(), {8, 27, 265, 21}},
                {"btnBrowseFolder", QStringLiteral("..."), {275, 27, 25, 21}},
                {"CheckBoxCopy", QStringLiteral("拷贝文件"), {8, 48, 73, 17}},
                {"CheckBoxDesktop", QStringLiteral("在桌面建快捷方式"), {8, 71, 185, 17}},
                {"CheckBoxStartMenu", QStringLiteral("在开始菜单中加入快捷方式"), {8, 94, 177, 15}},
                {"chkGame", QStringLiteral("推荐游戏"), {8, 115, 185, 17}},
                {"btnStart", QStringLiteral("开始(&S)"), {214, 74, 75, 25}},
                {"btnClose", QStringLiteral("关闭(&C)"), {214, 106, 75, 25}},
        };
        for (const auto &c : controls) {
            auto *w = form->findChild<QWidget *>(QLatin1String(c.name));
            QVERIFY2(w, c.name);
            QCOMPARE(w->geometry(), c.rect);
            if (auto *label = qobject_cast<QLabel *>(w))
                QCOMPARE(label->text(), c.caption);
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                QCOMPARE(button->text(), c.caption);
        }
        QVERIFY(form->CheckBoxDesktop()->isChecked());
        QVERIFY(!form->CheckBoxStartMenu()->isChecked());
        QVERIFY(form->chkGame()->isChecked());
        QCOMPARE(form->focusWidget(), form->btnStart());
        QCOMPARE(form->btnStart()->nextInFocusChain(), form->btnClose());

        form->btnClose()->click();
        QVERIFY(!form->isVisible());
    }

    // Copying is on exactly when the installer runs from a temporary folder; the edit then
    // offers the default target, else the installer's own folder, greyed.
    void startUpRule_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("target");
        const QString home = root() + QStringLiteral("/user");
        QTest::newRow("unpacked in a Temp folder")
                << QStringLiteral("/srv/Temp/x/") << false << true
                << home + QStringLiteral("/.local/opt/Notavo");
        QTest::newRow("as root") << QStringLiteral("/srv/Temp/x/") << true << true
                                 << QStringLiteral("/opt/Notavo");
        QTest::newRow("in the system's temporary folder")
                << root() + QStringLiteral("/systemp/unpacked/") << false << true
                << home + QStringLiteral("/.local/opt/Notavo");
        QTest::newRow("final folder") << QStringLiteral("/srv/Tools/Notavo/") << true << false
                                      << QStringLiteral("/srv/Tools/Notavo/");
        QTest::newRow("lower-case temp is no temporary folder")
                << QStringLiteral("/srv/temp/x/") << false << false
                << QStringLiteral("/srv/temp/x/");
    }
    void startUpRule()
    {
        QFETCH(QString, source);
        QFETCH(bool, administrator);
        QFETCH(bool, copy);
        QFETCH(QString, target);
        auto form = makeForm(source, administrator);
        QCOMPARE(form->CheckBoxCopy()->isChecked(), copy);
        QCOMPARE(form->EditStoreDir()->text(), target);
        QCOMPARE(form->EditStoreDir()->isEnabled(), copy);
        QCOMPARE(form->btnBrowseFolder()->isEnabled(), copy);

        // Switching copying over and back gives the other text, then this one again.
        form->CheckBoxCopy()->click();
        QCOMPARE(form->EditStoreDir()->isEnabled(), !copy);
        QCOMPARE(form->EditStoreDir()->text(), copy ? source : form->DefaultTarget());
        form->CheckBoxCopy()->click();
        QCOMPARE(form->EditStoreDir()->text(), target);
    }

    void browsePutsThePickedFolderIntoTheEdit()
    {
        QStringList asked;
        QString answer = QStringLiteral("/srv/picked");
        auto form = makeForm(QStringLiteral("/srv/Temp/x/"), false,
                             [&](QWidget *owner, const QString &title, const QString &start) {
                                 asked << title << start;
                                 Q_UNUSED(owner);
                                 return answer;
                             });
        form->btnBrowseFolder()->click();
        QCOMPARE(asked,
                 (QStringList{QStringLiteral("请选择Notavo存放文件夹："), form->DefaultTarget()}));
        QCOMPARE(form->EditStoreDir()->text(), QStringLiteral("/srv/picked"));
        answer.clear(); // cancelled
        form->btnBrowseFolder()->click();
        QCOMPARE(form->EditStoreDir()->text(), QStringLiteral("/srv/picked"));
    }

    // Copy, shortcuts, game link, readme and the offer to start, in one run; the answer
    // decides whether the notes program starts.
    void installCopiesAndOffersToStart_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("是(&Y) starts Notavo") << int(ModalResult::Yes);
        QTest::newRow("否(&N) ends without starting") << int(ModalResult::No);
    }
    void installCopiesAndOffersToStart()
    {
        QFETCH(int, answer);
        const QString source = makeDistribution(root() + QStringLiteral("/systemp/dist"));
        const QString target = root() + QStringLiteral("/work/Notavo");
        auto form = makeForm(source);
        QVERIFY(form->CheckBoxCopy()->isChecked());
        form->CheckBoxStartMenu()->setChecked(true);
        form->EditStoreDir()->setText(QStringLiteral("  ") + target + QStringLiteral("/ "));
        dialogseam::setNextAnswer(answer);

        form->btnStart()->click();

        QCOMPARE(form->EditStoreDir()->text(), target);
        QCOMPARE(readFile(target + QStringLiteral("/Notavo")), QByteArray("new program"));
        QVERIFY(QFileInfo(target + QStringLiteral("/Notavo")).isExecutable());
        QCOMPARE(readFile(target + QStringLiteral("/Images/BackgroundImage.bmp")),
                 QByteArray("BM"));
        QVERIFY(QFileInfo::exists(desktopEntry(TShortcut::DesktopFolder())));
        QVERIFY(QFileInfo::exists(desktopEntry(TShortcut::ProgramsFolder())));
        QVERIFY(!QFileInfo::exists(desktopEntry(TShortcut::StartupFolder())));
        QVERIFY(readFile(desktopEntry(TShortcut::DesktopFolder()))
                        .contains(QStringLiteral("Exec=\"%1/Notavo\"\n").arg(target).toUtf8()));
        QCOMPARE(readFile(TShortcut::DesktopFolder() + QLatin1Char('/') + kGame),
                 readFile(source + kGame));

        QCOMPARE(dialogseam::shown(), QStringList{QStringLiteral("马上启动Notavo吗?")});
        QVERIFY(dialogseam::unexpected().isEmpty());
        QStringList calls;
        for (const auto &c : std::as_const(m_shell.calls))
            calls << c.what + QLatin1Char(' ') + c.target;
        QStringList expected{QStringLiteral("open ") + target + QStringLiteral("/Reame.TXT")};
        if (answer == ModalResult::Yes)
            expected << QStringLiteral("start ") + target + QStringLiteral("/Notavo");
        QCOMPARE(calls, expected);
        QVERIFY(!form->isVisible());
    }

    void tildeTargetIsTheHomeFolder()
    {
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(root() + QStringLiteral("/work")));
        const QString source = makeDistribution(root() + QStringLiteral("/systemp/dist"));
        auto form = makeForm(source);
        form->EditStoreDir()->setText(QStringLiteral(" ~/apps/Notavo/"));
        dialogseam::setNextAnswer(ModalResult::No);
        form->btnStart()->click();
        qputenv("HOME", savedHome);
        const QString target = root() + QStringLiteral("/work/apps/Notavo");
        QCOMPARE(form->EditStoreDir()->text(), target);
        QCOMPARE(readFile(target + QStringLiteral("/Notavo")), QByteArray("new program"));
    }

    // Without copying: no file moves, no readme, no offer; shortcuts and the game link are
    // still made or removed, here removed.
    void withoutCopyingOnlyShortcutsChange()
    {
        const QString source = makeDistribution(root() + QStringLiteral("/work/Notavo"));
        TShortcut earlier;
        earlier.Make(source + QStringLiteral("Notavo"), {}, QStringLiteral("Notavo"), {});
        QVERIFY(QFile::copy(source + kGame, TShortcut::DesktopFolder() + QLatin1Char('/') + kGame));
        auto form = makeForm(source);
        QVERIFY(!form->CheckBoxCopy()->isChecked());
        form->CheckBoxDesktop()->setChecked(false);
        form->chkGame()->setChecked(false);
        const QStringList before = QDir(root() + QStringLiteral("/work")).entryList();
        dialogseam::setNextAnswer(ModalResult::Ok); // for a box that must not come

        form->btnStart()->click();

        QCOMPARE(form->EditStoreDir()->text(), root() + QStringLiteral("/work/Notavo"));
        QCOMPARE(QDir(root() + QStringLiteral("/work")).entryList(), before);
        QVERIFY(!QFileInfo::exists(desktopEntry(TShortcut::DesktopFolder())));
        QVERIFY(!QFileInfo::exists(desktopEntry(TShortcut::ProgramsFolder())));
        QVERIFY(!QFileInfo::exists(TShortcut::DesktopFolder() + QLatin1Char('/') + kGame));
        QVERIFY(m_shell.calls.isEmpty());
        QVERIFY(dialogseam::shown().isEmpty());
        QCOMPARE(dialogseam::pending(), 1);
        QVERIFY(!form->isVisible());
    }

    // An empty target cannot be made: the error box, nothing else done, the window stays.
    void emptyTargetStopsWithTheCopyError_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("blanks") << QStringLiteral("   ");
        QTest::newRow("the root folder alone") << QStringLiteral("/");
    }
    void emptyTargetStopsWithTheCopyError()
    {
        QFETCH(QString, typed);
        auto form = makeForm(makeDistribution(root() + QStringLiteral("/systemp/dist")));
        form->EditStoreDir()->setText(typed);
        dialogseam::setNextAnswer(ModalResult::Ok);
        form->btnStart()->click();
        QCOMPARE(dialogseam::shown(), QStringList{QStringLiteral("文件拷贝失败！")});
        QCOMPARE(form->EditStoreDir()->text(), QString());
        QVERIFY(!QFileInfo::exists(desktopEntry(TShortcut::DesktopFolder())));
        QVERIFY(m_shell.calls.isEmpty());
        QVERIFY(form->isVisible());
    }

    // Installing into the folder the installer runs from keeps every file as it is.
    void installIntoItsOwnFolderKeepsTheFiles()
    {
        const QString source = makeDistribution(root() + QStringLiteral("/systemp/dist"));
        auto form = makeForm(source);
        form->EditStoreDir()->setText(source);
        dialogseam::setNextAnswer(ModalResult::Ok); // what happened
        dialogseam::setNextAnswer(ModalResult::No);
        form->btnStart()->click();
        QCOMPARE(readFile(source + QStringLiteral("Notavo")), QByteArray("new program"));
        QCOMPARE(readFile(source + QStringLiteral("Reame.TXT")), QByteArray("readme"));
        QCOMPARE(QDir(source).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("Images"), QStringLiteral("Notavo"),
                              QStringLiteral("Reame.TXT"), kGame}));
        QCOMPARE(dialogseam::shown().size(), 2);
        QVERIFY(dialogseam::shown().first().contains(QStringLiteral("安装程序所在的文件夹")));
        QVERIFY(dialogseam::unexpected().isEmpty());
    }

    // A distribution folder that was tried out holds the notes program's own files: they go
    // to a new installation, but an installation in use keeps its own, and the lock of the
    // tried copy never goes along.
    void installKeepsTheNotesOfAnInstallationInUse()
    {
        const QString source = makeDistribution(root() + QStringLiteral("/systemp/dist"));
        for (const char *name : {"Config.ini", "MSGConfig.ini", "chat.txt", "Notavo.lock",
                                 "Data/{B}.txt", "Data/{A}.txt"})
            writeFile(source + QLatin1String(name), "tried");
        const QString target = root() + QStringLiteral("/work/Notavo");
        for (const char *name : {"Notavo", "Config.ini", "chat.txt", "Data/{A}.txt"})
            writeFile(target + QLatin1Char('/') + QLatin1String(name), "in use");

        auto form = makeForm(source);
        form->EditStoreDir()->setText(target);
        dialogseam::setNextAnswer(ModalResult::No);
        form->btnStart()->click();

        const struct
        {
            const char *name;
            QByteArray content;
        } expected[] = {{"Notavo", "new program"},    {"Config.ini", "in use"},
                        {"chat.txt", "in use"},       {"Data/{A}.txt", "in use"},
                        {"MSGConfig.ini", "tried"},   {"Data/{B}.txt", "tried"},
                        {"Notavo.lock", QByteArray()}};
        for (const auto &e : expected)
            QCOMPARE(readFile(target + QLatin1Char('/') + QLatin1String(e.name)), e.content);
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/Notavo.lock")));
        QCOMPARE(dialogseam::shown(), QStringList{QStringLiteral("马上启动Notavo吗?")});
    }

    // Enter installs with what is shown, whichever control the user touched before: the
    // folder, a box, the browse button (whose dialog was cancelled).
    void enterInstallsWithWhatIsShown_data()
    {
        QTest::addColumn<QString>("touched");
        QTest::newRow("nothing") << QString();
        for (const char *name :
             {"EditStoreDir", "CheckBoxDesktop", "CheckBoxStartMenu", "chkGame", "btnBrowseFolder"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void enterInstallsWithWhatIsShown()
    {
        QFETCH(QString, touched);
        const QString source = makeDistribution(root() + QStringLiteral("/systemp/dist"));
        const QString target = root() + QStringLiteral("/work/Notavo");
        auto form = makeForm(source, false, [](QWidget *, const QString &, const QString &) {
            return QString(); // the folder dialog, cancelled
        });
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        dialogseam::setNextAnswer(ModalResult::No);
        form->EditStoreDir()->setText(target);
        if (!touched.isEmpty()) {
            auto *control = form->findChild<QWidget *>(touched);
            QVERIFY(control);
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
            if (control == form->EditStoreDir()) {
                QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(control, target);
            }
        }
        const bool desktop = form->CheckBoxDesktop()->isChecked();
        const bool menu = form->CheckBoxStartMenu()->isChecked();

        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClick(focused, Qt::Key_Return);

        QVERIFY2(QFileInfo::exists(target + QStringLiteral("/Notavo")),
                 qPrintable(QStringLiteral("Enter in %1 did not install").arg(touched)));
        QCOMPARE(QFileInfo::exists(desktopEntry(TShortcut::DesktopFolder())), desktop);
        QCOMPARE(QFileInfo::exists(desktopEntry(TShortcut::ProgramsFolder())), menu);
        QCOMPARE(dialogseam::shown(), QStringList{QStringLiteral("马上启动Notavo吗?")});
        QVERIFY(!form->isVisible());
    }

    // On the focused close button Enter closes, as on any button, and installs nothing.
    void enterOnTheCloseButtonCloses()
    {
        const QString source = makeDistribution(root() + QStringLiteral("/systemp/dist"));
        auto form = makeForm(source);
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->btnClose()->setFocus(Qt::TabFocusReason);
        dialogseam::setNextAnswer(ModalResult::No);
        QTest::keyClick(form->btnClose(), Qt::Key_Return);
        QVERIFY(!form->isVisible());
        QVERIFY(!QFileInfo::exists(form->DefaultTarget() + QStringLiteral("/Notavo")));
        QVERIFY(dialogseam::shown().isEmpty());
    }

    // A desktop without a program for text files: Setup shows the notes itself, then asks.
    void notesShownWhenTheDesktopCannotOpenThem()
    {
        const QString source = makeDistribution(root() + QStringLiteral("/systemp/dist"));
        writeFile(source + QStringLiteral("Reame.TXT"), "Notavo 安装说明\n");
        auto form = makeForm(source);
        form->EditStoreDir()->setText(root() + QStringLiteral("/work/Notavo"));
        m_shell.succeed = false;
        dialogseam::setNextAnswer(ModalResult::Ok); // the notes, closed
        dialogseam::setNextAnswer(ModalResult::No);
        form->btnStart()->click();
        m_shell.succeed = true;
        QCOMPARE(dialogseam::shown(), (QStringList{QStringLiteral("Notavo 安装说明\n"),
                                                   QStringLiteral("马上启动Notavo吗?")}));
        QVERIFY(dialogseam::unexpected().isEmpty());
    }

    // The package's folder is the package manager's: Setup says so and installs nothing
    // there; and a copy made from the package's folder carries no mark of the package.
    void packageFolderIsLeftToThePackageManager()
    {
        const QString package = root() + QStringLiteral("/work/opt/Notavo");
        writeFile(package + QStringLiteral("/Notavo"), "packaged program");
        writeFile(package + QStringLiteral("/Notavo.package"), "notavo");
        const QString source = makeDistribution(root() + QStringLiteral("/systemp/dist"));
        auto form = makeForm(source, true);
        form->EditStoreDir()->setText(package);
        dialogseam::setNextAnswer(ModalResult::Ok);
        form->btnStart()->click();
        QCOMPARE(dialogseam::shown().size(), 1);
        QVERIFY2(dialogseam::shown().first().contains(QStringLiteral("软件包")),
                 qPrintable(dialogseam::shown().first()));
        QCOMPARE(readFile(package + QStringLiteral("/Notavo")), QByteArray("packaged program"));
        QVERIFY(!QFileInfo::exists(package + QStringLiteral("/Reame.TXT")));
        QVERIFY(!QFileInfo::exists(desktopEntry(TShortcut::DesktopFolder())));
        QVERIFY(m_shell.calls.isEmpty());
        QVERIFY(form->isVisible());

        dialogseam::reset();
        const QString copy = root() + QStringLiteral("/work/copy");
        auto fromPackage = makeForm(package + QLatin1Char('/'));
        fromPackage->CheckBoxCopy()->setChecked(true);
        fromPackage->EditStoreDir()->setText(copy);
        dialogseam::setNextAnswer(ModalResult::No);
        fromPackage->btnStart()->click();
        QCOMPARE(readFile(copy + QStringLiteral("/Notavo")), QByteArray("packaged program"));
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral("/Notavo.package")));
    }

    // Over a running copy, each file is replaced whole: the running program goes on with its
    // old file, the folder holds the new one, and the user is told. A file that cannot be
    // replaced is named, and the rest is installed.
    void installOverARunningProgram()
    {
        const QString source = makeDistribution(root() + QStringLiteral("/systemp/dist"));
        const QString target = root() + QStringLiteral("/work/Notavo");
        QDir().mkpath(target);
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")),
                            target + QStringLiteral("/Notavo")));
        QDir().mkpath(target + QStringLiteral("/Reame.TXT")); // in the way of the readme
        QProcess running;
        running.start(target + QStringLiteral("/Notavo"), {QStringLiteral("600")});
        QVERIFY(running.waitForStarted());

        auto form = makeForm(source);
        form->EditStoreDir()->setText(target);
        dialogseam::setNextAnswer(ModalResult::Ok);
        dialogseam::setNextAnswer(ModalResult::No);
        form->btnStart()->click();

        QCOMPARE(running.state(), QProcess::Running);
        running.kill();
        running.waitForFinished();
        QCOMPARE(readFile(target + QStringLiteral("/Notavo")), QByteArray("new program"));
        QCOMPARE(readFile(target + QLatin1Char('/') + kGame), readFile(source + kGame));
        QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("Notavo"), kGame})); // no temporary copies left
        QCOMPARE(dialogseam::shown().size(), 2);
        const QString told = dialogseam::shown().first();
        QVERIFY2(told.contains(QStringLiteral("Notavo正在运行")), qPrintable(told));
        QVERIFY2(told.contains(target + QStringLiteral("/Reame.TXT")), qPrintable(told));
    }
};

NOTAVO_TEST_GUI_MAIN(TestFormSetup)
#include "tst_formsetup.moc"
