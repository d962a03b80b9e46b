#include "TestEnvironment.h"
#include "core/AppConfigMgr.h"
#include "core/DataManager.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/messenger/MessagerFrm.h"
#include "gui/notes/AlarmHighlighter.h"
#include "gui/notes/MainFrm.h"
#include "gui/notes/ReminderCommands.h"
#include "gui/shell/DialogSeam.h"
#include "gui/shell/ProgramLaunchers.h"
#include "gui/widgets/LayerList.h"
#include "gui/widgets/PadMemo.h"
#include "gui/widgets/PadTabSet.h"
#include "net/MessengerSession.h"
#include "net/NetworkIdentity.h"
#include "net/fake/FakeDatagramSocket.h"
#include "platform/fake/FakePlatform.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace notavo;
using namespace notavo::test;

namespace {

// Presses a button of the next modal dialog as soon as it shows.
void answerNextDialog(const QString &buttonText)
{
    QTimer::singleShot(0, [buttonText] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            answerNextDialog(buttonText);
            return;
        }
        for (QAbstractButton *b : modal->findChildren<QAbstractButton *>()) {
            if (b->text().remove(QLatin1Char('&')).startsWith(buttonText)) {
                b->click();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no button %1 in the dialog").arg(buttonText)));
    });
}

// Presses the button on every modal dialog that shows while it lives; counts them.
class DialogAnswerer
{
public:
    explicit DialogAnswerer(const QString &buttonText)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, buttonText] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last)
                return;
            for (QAbstractButton *b : modal->findChildren<QAbstractButton *>()) {
                if (b->text().remove(QLatin1Char('&')).startsWith(buttonText)) {
                    m_last = modal;
                    ++count;
                    b->click();
                    return;
                }
            }
        });
        m_timer.start(5);
    }
    int count = 0;

private:
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The offscreen platform has no tray; Qt warns about it on every tray icon.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect.warning=false"));
    }
    void init();
    void cleanup();
    void freshStartHasDefaultPage();
    void menus();
    void commands_data();
    void commands();
    void startsHidden_data();
    void startsHidden();
    void pageNames();
    void deletePaths();
    void altKeys_data();
    void altKeys();
    void ctrlTabWhileEditorTakesTab();
    void keysTypeIntoTheShownPage();
    void pageMenuOpensOnce();
    void editorsFillTheirPage();
    void doubleClickRules_data();
    void doubleClickRules();
    void tabMoveSurvivesRestart();
    void pagesOpenWithTheirText();
    void editorsAreNamedAfterTheirPages();
    void droppedFilesBecomePages();
    void filesThatCannotBePagesMakeNoPage_data();
    void filesThatCannotBePagesMakeNoPage();
    void hideSavesAndShowsBalloonOnce();
    void bounds();
    void pageIndexOutOfRange();
    void stayOnTopAndWrap();
    void programsAreStarted();
    void trayToggleWaitsForModalDialogs();
    void minimisingKeepsModalDialogUsable();
    void failedPageCreationAddsNoTab();
    void globalHotKey();
    void unsavedTextIsKeptWhenDataIsAFile();
    void remindersAndDesktopAreWired();
    void messengerStartsShowsAndStops_data();
    void messengerStartsShowsAndStops();

private:
    void start();
    void restart();
    TMainForm &form() { return *m_form; }
    QString dataDir() const { return homeDir() + QStringLiteral("Data/"); }

    TFakePlatformServices m_platform;
    TFakeShell &m_shell = m_platform.shell;
    std::unique_ptr<TDataManager> m_store;
    std::unique_ptr<TAppConfigMgr> m_config;
    std::unique_ptr<TMainForm> m_form;
};

void TestMainForm::init()
{
    resetHome();
    m_shell.calls.clear();
    m_platform.hotKeys.log.clear();
    start();
}

void TestMainForm::cleanup()
{
    if (m_form)
        m_form->Shutdown();
    m_form.reset();
    m_config.reset();
    m_store.reset();
}

void TestMainForm::start()
{
    m_platform.deskHook = TFakeDeskHook();
    m_store = std::make_unique<TDataManager>(dataDir());
    m_config = std::make_unique<TAppConfigMgr>(homeDir() + QStringLiteral("Config.ini"));
    m_config->Messager = false; // the messenger has tests of its own (below with fakes)
    m_form = std::make_unique<TMainForm>(*m_store, *m_config, m_platform.services());
}

void TestMainForm::restart()
{
    cleanup();
    start();
}

void TestMainForm::freshStartHasDefaultPage()
{
    QCOMPARE(form().PageCount(), 1);
    QCOMPARE(form().PageTitle(0), QStringLiteral("默认页"));
    QCOMPARE(form().CurrentPage(), 0);
    QCOMPARE(m_store->Count(), 1);
    QCOMPARE(form().windowTitle(), QStringLiteral("Notavo"));
    QVERIFY(form().ActiveEditor() == form().EditorAt(0));
    // The autostart entry follows RunOnStartup at every start.
    QVERIFY(QFile::exists(QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) +
                          QStringLiteral("/autostart/Notavo.desktop")));
    m_config->RunOnStartup = false;
    form().ReapplySettings();
    QVERIFY(!QFile::exists(QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) +
                           QStringLiteral("/autostart/Notavo.desktop")));
}

void TestMainForm::menus()
{
    QStringList titles;
    for (QAction *a : form().menuBar()->actions())
        titles << a->text();
    QCOMPARE(titles, (QStringList{"文件(&F)", "编辑(&E)", "页面(&P)", "格式(&O)", "插入(&I)",
                                  "提醒(&A)", "桌面(&D)", "信使(&M)", "工具(&T)", "帮助(&H)"}));
    auto names = [](const QMenu *menu) {
        QStringList n;
        for (QAction *a : menu->actions())
            n << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return n;
    };
    const auto menu = [this](int i) { return form().menuBar()->actions().at(i)->menu(); };
    QCOMPARE(names(menu(0)),
             (QStringList{"LoadFromFileAction", "SaveToFileAction", "-", "PrintAction",
                          "BackUpAction", "-", "HideAction", "-", "ExitAction"}));
    QCOMPARE(names(menu(1)),
             (QStringList{"UndoAction", "-", "CutAction", "CopyAction", "PasteAction", "-",
                          "FindAction", "FindNextAction", "ReplaceAction", "FindInPagesAction", "-",
                          "SelectAllAction"}));
    QCOMPARE(names(menu(2)),
             (QStringList{"NewPageAction", "DeletePageAction", "-", "ChgPageTitleAction"}));
    QCOMPARE(names(menu(3)), (QStringList{"FontAction", "BgColorAction", "-", "WordWrapAction"}));
    QCOMPARE(names(menu(4)), (QStringList{"InsertLineAction", "InsertDateAction",
                                          "InsertLineDateAction", "-", "-", "InsertConfigAction"}));
    QCOMPARE(names(menu(5)), (QStringList{"AlarmTimeAction", "SignCompleteAction", "-",
                                          "AlarmAction", "BeepAction", "ShutDownAction"}));
    QCOMPARE(names(menu(6)),
             (QStringList{"OnDesktopAction", "ShowWallPaperAction", "DesktoFontAction",
                          "SeperatorColorAction", "DesktopAligmentMenu", "-", "SignSeperatorAction",
                          "SignOnDeskAction", "-", "OnDeskAllAction"}));
    QCOMPARE(names(menu(8)),
             (QStringList{"StayOnTopAction", "-", "ConfigAction", "-", "NotepadAction",
                          "CalcAction", "InfoCardAction", "DatewheelAction", "GameAction"}));
    QCOMPARE(names(menu(9)), (QStringList{"ReadmeAction", "HotKeyListAction", "-", "AboutAction"}));
    QCOMPARE(names(form().TabSetPopupMenu()),
             (QStringList{"NewPageAction", "DeletePageAction", "-", "ChgPageTitleAction"}));
    QCOMPARE(names(menu(7)),
             (QStringList{"ShowMessagerAction", "MessagerAction", "HideOnStartAction"}));
    QCOMPARE(names(form().TrayPopupMenu()),
             (QStringList{"NotepadAction", "CalcAction", "InfoCardAction", "DatewheelAction",
                          "ShowMessagerAction", "GameAction", "-", "AboutAction", "BackUpAction",
                          "-", "TrayPopShowMainFormItem", "ExitAction"}));
    QVERIFY(!form().action(QStringLiteral("PrintAction"))->isVisible());
    QCOMPARE(form().TrayIcon()->toolTip(), QStringLiteral("Notavo"));
}

void TestMainForm::commands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("keys");
    QTest::newRow("print") << "PrintAction"
                           << "打印(&P)..."
                           << "Ctrl+P";
    QTest::newRow("hide") << "HideAction"
                          << "隐藏(&H)"
                          << "Esc";
    QTest::newRow("exit") << "ExitAction"
                          << "退出(&X)"
                          << "";
    QTest::newRow("undo") << "UndoAction"
                          << "撤销(&U)"
                          << "Ctrl+Z";
    QTest::newRow("cut") << "CutAction"
                         << "剪切(&T)"
                         << "Ctrl+X";
    QTest::newRow("copy") << "CopyAction"
                          << "复制(&C)"
                          << "Ctrl+C";
    QTest::newRow("paste") << "PasteAction"
                           << "粘贴(&P)"
                           << "Ctrl+V";
    QTest::newRow("select all") << "SelectAllAction"
                                << "全选(&A)"
                                << "Ctrl+A";
    QTest::newRow("find in pages") << "FindInPagesAction"
                                   << "全部页面查找(&L)..."
                                   << "Ctrl+Shift+F";
    QTest::newRow("new") << "NewPageAction"
                         << "新建(&N)"
                         << "Ctrl+N";
    QTest::newRow("delete") << "DeletePageAction"
                            << "删除(&D)"
                            << "Ctrl+Del; Alt+Shift+Del";
    QTest::newRow("title") << "ChgPageTitleAction"
                           << "改标题(&M)"
                           << "F2";
    QTest::newRow("next") << "NextPageAction"
                          << "下一页(&N)"
                          << "Ctrl+Tab";
    QTest::newRow("prev") << "PrevPageAction"
                          << "上一页(&P)"
                          << "Ctrl+Shift+Tab; Ctrl+Shift+Backtab";
    QTest::newRow("font") << "FontAction"
                          << "字体(&F)..."
                          << "";
    QTest::newRow("colour") << "BgColorAction"
                            << "背景色(&C)..."
                            << "";
    QTest::newRow("wrap") << "WordWrapAction"
                          << "自动换行(&W)"
                          << "";
    QTest::newRow("top") << "StayOnTopAction"
                         << "在最顶层(&T)"
                         << "F6";
    QTest::newRow("notepad") << "NotepadAction"
                             << "记事本(&N)"
                             << "";
    QTest::newRow("calc") << "CalcAction"
                          << "计算器(&C)"
                          << "";
    QTest::newRow("cards") << "InfoCardAction"
                           << "通讯录(&A)"
                           << "";
    QTest::newRow("datewheel") << "DatewheelAction"
                               << "公农历(&R)"
                               << "";
    QTest::newRow("game") << "GameAction"
                          << "轻松一下(&G)"
                          << "";
    QTest::newRow("readme") << "ReadmeAction"
                            << "自述(&R)..."
                            << "";
}

void TestMainForm::commands()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, keys);
    QAction *a = form().action(name);
    QVERIFY2(a, qPrintable(name));
    QCOMPARE(a->text(), caption);
    QStringList shortcuts;
    for (const QKeySequence &k : a->shortcuts())
        shortcuts << k.toString();
    QCOMPARE(shortcuts.join(QStringLiteral("; ")), keys);
}

void TestMainForm::startsHidden_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("none") << QStringList{"Notavo"} << false;
    QTest::newRow("/min") << QStringList{"Notavo", "/min"} << true;
    QTest::newRow("upper case") << QStringList{"Notavo", "/MIN"} << false;
    QTest::newRow("second argument") << QStringList{"Notavo", "x", "/min"} << false;
    QTest::newRow("more after") << QStringList{"Notavo", "/min", "x"} << true;
}

void TestMainForm::startsHidden()
{
    QFETCH(QStringList, args);
    QFETCH(bool, hidden);
    QCOMPARE(TMainForm::startsHidden(args), hidden);
}

void TestMainForm::pageNames()
{
    QAction *add = form().action(QStringLiteral("NewPageAction"));
    add->trigger();
    add->trigger();
    add->trigger();
    QCOMPARE(form().TabSet()->Tabs()->toStringList(),
             (QStringList{"默认页", "新建页", "新建页(1)", "新建页(2)"}));
    QCOMPARE(form().CurrentPage(), 3);
    form().TabSet()->SetTabIndex(1);
    form().action(QStringLiteral("DeletePageAction"))->trigger(); // empty: no question
    QCOMPARE(form().PageCount(), 3);
    QCOMPARE(form().NewPageName(), QStringLiteral("新建页"));
    QCOMPARE(m_store->Count(), 3);
}

void TestMainForm::deletePaths()
{
    form().action(QStringLiteral("NewPageAction"))->trigger();
    form().ActiveEditor()->insertPlainText(QStringLiteral("keep me"));
    form().SaveModifiedPages();
    const QString file = m_store->Files().at(1);

    answerNextDialog(QStringLiteral("否"));
    form().action(QStringLiteral("DeletePageAction"))->trigger();
    QCOMPARE(form().PageCount(), 2);
    QVERIFY(QFile::exists(file));

    answerNextDialog(QStringLiteral("是"));
    form().action(QStringLiteral("DeletePageAction"))->trigger();
    QCOMPARE(form().PageCount(), 1);
    QVERIFY(!QFile::exists(file));
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/Trash/files/") + QFileInfo(file).fileName();
    QVERIFY2(QFile::exists(trash), qPrintable(trash));

    // Shift held: deleted for good.
    form().action(QStringLiteral("NewPageAction"))->trigger();
    form().ActiveEditor()->insertPlainText(QStringLiteral("gone"));
    form().SaveModifiedPages();
    const QString second = m_store->Files().at(1);
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    answerNextDialog(QStringLiteral("是"));
    QTest::keyClick(form().windowHandle(), Qt::Key_Delete, Qt::ShiftModifier | Qt::AltModifier);
    QTRY_COMPARE(form().PageCount(), 1);
    QVERIFY(!QFile::exists(second));
    QVERIFY(!QFile::exists(QFileInfo(trash).absolutePath() + QLatin1Char('/') +
                           QFileInfo(second).fileName()));

    // The last page goes: the default page comes back at once.
    form().ActiveEditor()->clear();
    form().action(QStringLiteral("DeletePageAction"))->trigger();
    QCOMPARE(form().PageCount(), 1);
    QCOMPARE(form().PageTitle(0), QStringLiteral("默认页"));
    QCOMPARE(m_store->Count(), 1);
}

void TestMainForm::altKeys_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("Alt+1") << 3 << 2 << int(Qt::Key_1) << 0;
    QTest::newRow("Alt+3") << 3 << 0 << int(Qt::Key_3) << 2;
    QTest::newRow("Alt+4 missing") << 3 << 1 << int(Qt::Key_4) << 1;
    QTest::newRow("Alt+0 few pages") << 3 << 1 << int(Qt::Key_0) << 1;
    QTest::newRow("Alt+0 ten pages") << 10 << 1 << int(Qt::Key_0) << 9;
    QTest::newRow("Alt+Home") << 4 << 3 << int(Qt::Key_Home) << 0;
    QTest::newRow("Alt+End") << 4 << 0 << int(Qt::Key_End) << 3;
    QTest::newRow("Alt+Left wraps") << 4 << 0 << int(Qt::Key_Left) << 3;
    QTest::newRow("Alt+Right wraps") << 4 << 3 << int(Qt::Key_Right) << 0;
    QTest::newRow("Alt+Right") << 4 << 1 << int(Qt::Key_Right) << 2;
}

void TestMainForm::altKeys()
{
    QFETCH(int, pages);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    while (form().PageCount() < pages)
        form().CreatePage(form().NewPageName());
    form().TabSet()->SetTabIndex(from);
    form().show();
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    QCOMPARE(QApplication::focusWidget(), form().EditorAt(from));
    // Through the window, as the keyboard delivers it: one press, one step.
    QTest::keyClick(form().windowHandle(), Qt::Key(key), Qt::AltModifier);
    QCOMPARE(form().CurrentPage(), to);
    QCOMPARE(form().LayerList()->ActiveLayerIndex(), to);
    QCOMPARE(QApplication::focusWidget(), form().EditorAt(to));
    // The key is consumed: no page got its character.
    for (int i = 0; i < form().PageCount(); ++i)
        QVERIFY2(form().EditorAt(i)->toPlainText().isEmpty(), qPrintable(QString::number(i)));
    // With Ctrl as well, the page keys do nothing here.
    QTest::keyClick(form().windowHandle(), Qt::Key_Home, Qt::AltModifier | Qt::ControlModifier);
    QCOMPARE(form().CurrentPage(), to);
}

void TestMainForm::keysTypeIntoTheShownPage()
{
    cleanup();
    resetHome();
    for (int n = 0; n < 3; ++n)
        writeFile(dataDir() + QStringLiteral("p%1.txt").arg(n),
                  textcodec::encode(QStringLiteral("%1\r\nP%1\r\n\r\nold %1\r\n").arg(n),
                                    FileEncoding));
    start();
    form().show();
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    // Each way to a page not shown yet in this run; then select all and type.
    const auto typeOver = [this](const QString &text) {
        QTest::keyClick(form().windowHandle(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(form().windowHandle(), c.toLatin1());
    };
    QTest::keyClick(form().windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
    typeOver(QStringLiteral("one"));
    QTest::keyClick(form().windowHandle(), Qt::Key_End, Qt::AltModifier);
    typeOver(QStringLiteral("two"));
    QCOMPARE(form().EditorAt(0)->toPlainText(), QStringLiteral("old 0\n"));
    QCOMPARE(form().EditorAt(1)->toPlainText(), QStringLiteral("one"));
    QCOMPARE(form().EditorAt(2)->toPlainText(), QStringLiteral("two"));
}

void TestMainForm::editorsFillTheirPage()
{
    writeFile(dataDir() + QStringLiteral("p1.txt"),
              textcodec::encode(QStringLiteral("1\r\nP1\r\n\r\n"), FileEncoding));
    restart();
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    const auto fills = [this](int page) {
        QTest::qWait(0);
        const TPadMemo *editor = form().EditorAt(page);
        const QRect area = editor->parentWidget()->rect();
        return editor->isVisible() && editor->geometry() == area && area.width() > 300;
    };
    form().TabSet()->SetTabIndex(1); // first shown in this run
    QVERIFY(fills(1));
    form().action(QStringLiteral("NewPageAction"))->trigger();
    QVERIFY(fills(2));
    form().ActiveEditor()->clear();
    form().action(QStringLiteral("DeletePageAction"))->trigger();
    form().TabSet()->SetTabIndex(0);
    QVERIFY(fills(0));
}

void TestMainForm::pageMenuOpensOnce()
{
    form().CreatePage(QStringLiteral("b"));
    form().show();
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    int shown = 0;
    const auto count = [&shown](QObject *, QEvent *e) {
        if (e->type() == QEvent::Show)
            ++shown;
    };
    struct Spy : QObject
    {
        std::function<void(QObject *, QEvent *)> f;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (qobject_cast<QMenu *>(o))
                f(o, e);
            return false;
        }
    } spy;
    spy.f = count;
    qApp->installEventFilter(&spy);
    QTest::keyClick(form().windowHandle(), Qt::Key_D, Qt::AltModifier);
    qApp->removeEventFilter(&spy);
    QCOMPARE(shown, 1);
    QVERIFY(form().ActiveEditor()->toPlainText().isEmpty());
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void TestMainForm::ctrlTabWhileEditorTakesTab()
{
    form().CreatePage(QStringLiteral("b"));
    form().CreatePage(QStringLiteral("c"));
    form().TabSet()->SetTabIndex(2);
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    form().ActiveEditor()->setFocus();
    QTest::keyClick(form().windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(form().CurrentPage(), 0);
    QTest::keyClick(form().windowHandle(), Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form().CurrentPage(), 2);
    QVERIFY(form().ActiveEditor()->toPlainText().isEmpty()); // no tab typed
    QTest::keyClick(form().ActiveEditor(), Qt::Key_Tab);
    QCOMPARE(form().ActiveEditor()->toPlainText(), QStringLiteral("\t"));
}

void TestMainForm::doubleClickRules_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("onTab");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("nothing") << 0 << true << 2 << QString();
    QTest::newRow("delete") << 1 << true << 1 << QString();
    QTest::newRow("rename") << 2 << true << 2 << QStringLiteral("取消");
    QTest::newRow("empty part adds") << 0 << false << 3 << QString();
    QTest::newRow("empty part adds always") << 1 << false << 3 << QString();
}

void TestMainForm::doubleClickRules()
{
    QFETCH(int, type);
    QFETCH(bool, onTab);
    QFETCH(int, pages);
    QFETCH(QString, dialog);
    m_config->DblClickTitleActionType = type;
    form().CreatePage(QStringLiteral("second"));
    form().resize(560, 430);
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    TPadTabSet *strip = form().TabSet();
    const QPoint where = onTab ? strip->TabRect(1).center()
                               : QPoint(strip->TabRect(1).right() + 40, strip->height() / 2);
    if (!dialog.isEmpty())
        answerNextDialog(dialog);
    QTest::mouseDClick(strip, Qt::LeftButton, {}, where);
    QTRY_COMPARE(form().PageCount(), pages);
}

void TestMainForm::tabMoveSurvivesRestart()
{
    form().CreatePage(QStringLiteral("b"));
    form().CreatePage(QStringLiteral("c"));
    // What the strip does while a tab is dragged from 0 to the end.
    Q_EMIT form().TabSet()->OnTabMoved(0, 2);
    form().TabSet()->Tabs()->move(0, 2);
    QCOMPARE(form().LayerList()->Layers(2), form().EditorAt(2)->parentWidget());
    restart();
    QCOMPARE(form().TabSet()->Tabs()->toStringList(), (QStringList{"b", "c", "默认页"}));
}

void TestMainForm::pagesOpenWithTheirText()
{
    form().ActiveEditor()->insertPlainText(QStringLiteral("zero"));
    for (const char *t : {"one", "two"}) {
        form().CreatePage(QLatin1String(t));
        form().ActiveEditor()->insertPlainText(QLatin1String(t) + QStringLiteral(" text\n"));
    }
    form().SaveModifiedPages();
    restart();
    const QList<QByteArray> before = {readFile(m_store->Files().at(0)),
                                      readFile(m_store->Files().at(1)),
                                      readFile(m_store->Files().at(2))};
    // A save point before the other pages were ever shown writes nothing and loses nothing.
    QCOMPARE(form().CurrentPage(), 2); // kept from the last run
    form().HideToTray();
    form().ActivateWindow();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(readFile(m_store->Files().at(i)), before.at(i));
    form().TabSet()->SetTabIndex(1);
    QCOMPARE(form().ActiveEditor(), form().EditorAt(1));
    QVERIFY(form().ActiveEditor()->isVisibleTo(&form()));
    QCOMPARE(form().ActiveEditor()->toPlainText(), QStringLiteral("one text\n"));
    QVERIFY(!form().ActiveEditor()->document()->isModified());
    QCOMPARE(form().EditorAt(0)->toPlainText(), QStringLiteral("zero\n"));
    form().SaveModifiedPages();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(readFile(m_store->Files().at(i)), before.at(i));
}

void TestMainForm::editorsAreNamedAfterTheirPages()
{
    // A screen reader says the page's title when the focus reaches its editor: editors made
    // at once, editors made when their page is first shown after a start, and after renaming.
    form().CreatePage(QStringLiteral("工作"));
    QCOMPARE(form().ActiveEditor()->accessibleName(), QStringLiteral("工作"));
    form().CreatePage(QStringLiteral("生活"));
    restart();
    for (int i = 0; i < form().PageCount(); ++i)
        QCOMPARE(form().EditorAt(i)->accessibleName(), form().PageTitle(i));
    form().TabSet()->SetTabIndex(1);
    dialogseam::setNextAnswer(ModalResult::Ok, QStringLiteral("计划"));
    form().action(QStringLiteral("ChgPageTitleAction"))->trigger();
    dialogseam::reset();
    QCOMPARE(form().PageTitle(1), QStringLiteral("计划"));
    QCOMPARE(form().EditorAt(1)->accessibleName(), QStringLiteral("计划"));
}

void TestMainForm::droppedFilesBecomePages()
{
    const QString a = homeDir() + QStringLiteral("a.txt");
    const QString b = homeDir() + QStringLiteral("b.txt");
    const QString c = homeDir() + QStringLiteral("c.txt");
    writeFile(a, textcodec::encode(QStringLiteral("甲\r\n"), TextEncoding::Utf16LE));
    writeFile(b, QByteArray("\xD2\xD2")); // 乙 in the Chinese code page
    writeFile(c, QStringLiteral("丙").toUtf8());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(c)});
    QWidget *target = form().ActiveEditor()->viewport();
    // What the window system delivers: the drag enters, then drops.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCOMPARE(form().TabSet()->Tabs()->toStringList(),
             (QStringList{"默认页", "新建页", "新建页(1)", "新建页(2)"}));
    QCOMPARE(form().EditorAt(1)->toPlainText(), QStringLiteral("甲\n"));
    QCOMPARE(form().EditorAt(2)->toPlainText(), QStringLiteral("乙"));
    QCOMPARE(form().EditorAt(3)->toPlainText(), QStringLiteral("丙"));
    QCOMPARE(m_store->GetPage(2).Content, QString()); // written at the next save point
    form().HideToTray();
    QCOMPARE(m_store->GetPage(2).Content, QStringLiteral("乙\r\n"));
    QCOMPARE(m_store->GetPage(1).Content, QStringLiteral("甲\r\n"));
}

void TestMainForm::filesThatCannotBePagesMakeNoPage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // A pipe with no writer would hold the window in open() for good.
    QTest::newRow("named pipe") << "fifo" << QStringLiteral("它是一个命名管道，不是普通文件");
    QTest::newRow("folder") << "folder" << QStringLiteral("它是一个文件夹，不是普通文件");
    // 40 MB of one-byte characters are 80 MB as a page: it would be refused at the next start.
    QTest::newRow("too large as a page") << "large" << QStringLiteral("太大，不能作为页面打开");
    QTest::newRow("too large to read") << "huge" << QStringLiteral("文件超过");
}

void TestMainForm::filesThatCannotBePagesMakeNoPage()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString path = homeDir() + kind;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(kind == QLatin1String("large") ? qint64(40) << 20 : qint64(200) << 20));
    }
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QWidget *target = form().ActiveEditor()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    dialogseam::setNextAnswer(ModalResult::Ok);
    QApplication::sendEvent(target, &drop);
    const QStringList shown = dialogseam::shown();
    dialogseam::reset();
    QCOMPARE(form().TabSet()->Tabs()->toStringList(), QStringList{"默认页"});
    QCOMPARE(m_store->Count(), 1);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(reason), qPrintable(shown.first()));
}

void TestMainForm::hideSavesAndShowsBalloonOnce()
{
    form().show();
    form().ActiveEditor()->insertPlainText(QStringLiteral("line one\nline two"));
    QVERIFY(m_config->PromptMinToTray);
    form().HideToTray();
    QVERIFY(!form().isVisible());
    QVERIFY(!form().isEnabled());
    QCOMPARE(m_store->GetPage(0).Content, QStringLiteral("line one\r\nline two\r\n"));
    QVERIFY(!form().ActiveEditor()->document()->isModified());
    // The flag is cleared only once the balloon could show: not without a tray (offscreen).
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    QCOMPARE(m_config->PromptMinToTray, !tray);
    form().ActivateWindow();
    QVERIFY(form().isVisible());
    QVERIFY(form().isEnabled());
    restart(); // the flag is kept across restarts
    QCOMPARE(m_config->PromptMinToTray, !tray);
    form().show();
    // Esc hides as well.
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    QTest::keyClick(form().windowHandle(), Qt::Key_Escape);
    QVERIFY(!form().isVisible());
}

void TestMainForm::bounds()
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(form().geometry(), QRect(work.right() + 1 - 560, work.bottom() + 1 - 430, 560, 430));

    m_config->WinRect = TWinRect{100, 50, 500, 350};
    form().RestoreBounds();
    QCOMPARE(form().geometry(), QRect(100, 50, 400, 300));
    form().SaveNotesState();
    QCOMPARE(m_config->WinRect, (TWinRect{100, 50, 500, 350}));

    m_config->WinMaximized = true;
    form().RestoreBounds();
    form().show();
    QTRY_VERIFY(form().isMaximized());
    form().SaveNotesState();
    QVERIFY(m_config->WinMaximized);
    QCOMPARE(m_config->WinRect, (TWinRect{100, 50, 500, 350})); // left as it was

    // A saved rectangle that no longer lies on the screen is moved back onto it.
    restart();
    m_config->WinMaximized = false;
    m_config->WinRect = TWinRect{work.right() + 300, work.bottom() + 200, work.right() + 700,
                                 work.bottom() + 500};
    form().RestoreBounds();
    form().show();
    QTRY_VERIFY(work.contains(form().frameGeometry()));
    QCOMPARE(form().size(), QSize(400, 300));
}

void TestMainForm::pageIndexOutOfRange()
{
    form().CreatePage(QStringLiteral("b")); // the current page is kept across a restart
    restart();
    QCOMPARE(form().CurrentPage(), 1);
    m_config->PageIndex = 7;
    form().ApplySettings();
    QCOMPARE(form().CurrentPage(), 0);
}

void TestMainForm::stayOnTopAndWrap()
{
    QAction *top = form().action(QStringLiteral("StayOnTopAction"));
    QVERIFY(!top->isChecked());
    top->trigger();
    QVERIFY(m_config->StayOnTop);
    QVERIFY(form().windowFlags() & Qt::WindowStaysOnTopHint);
    top->trigger();
    QVERIFY(!(form().windowFlags() & Qt::WindowStaysOnTopHint));

    QAction *wrap = form().action(QStringLiteral("WordWrapAction"));
    QVERIFY(wrap->isChecked());
    form().CreatePage(QStringLiteral("b"));
    wrap->trigger();
    QVERIFY(!m_config->WordWrap);
    for (int i = 0; i < form().PageCount(); ++i)
        QCOMPARE(form().EditorAt(i)->lineWrapMode(), QPlainTextEdit::NoWrap);
}

void TestMainForm::programsAreStarted()
{
    for (const char *name : {"NotepadAction", "CalcAction", "InfoCardAction", "DatewheelAction",
                             "GameAction", "ReadmeAction"})
        form().action(QLatin1String(name))->trigger();
    QStringList targets;
    for (const TFakeShell::Call &c : m_shell.calls)
        targets << c.what + QLatin1Char(' ') + QFileInfo(c.target).fileName();
    QCOMPARE(targets, (QStringList{"start fake-editor", "start fake-calc", "start Rolodeck",
                                   "start Datewheel",
                                   "open " + QUrl(TProgramLaunchers::gameUrl()).fileName(),
                                   "open Readme.txt"}));
    QCOMPARE(m_shell.calls.at(4).target, TProgramLaunchers::gameUrl());
}

void TestMainForm::trayToggleWaitsForModalDialogs()
{
    form().show();
    QAction *toggle =
            form().TrayPopupMenu()->findChild<QAction *>(QStringLiteral("TrayPopShowMainFormItem"));
    QVERIFY(toggle);
    form().UpdateTrayMenu();
    QCOMPARE(toggle->text(), QStringLiteral("隐藏(&D)"));
    QDialog dialog(&form());
    dialog.setModal(true);
    dialog.show();
    QTRY_VERIFY(QApplication::activeModalWidget());
    toggle->trigger();
    QVERIFY(form().isVisible());
    dialog.close();
    toggle->trigger();
    QVERIFY(!form().isVisible());
    form().UpdateTrayMenu();
    QCOMPARE(toggle->text(), QStringLiteral("打开(&O)"));
    toggle->trigger();
    QVERIFY(form().isVisible());
}

void TestMainForm::minimisingKeepsModalDialogUsable()
{
    // Minimising the window (its button, a "show desktop" key) while one of its modal
    // dialogs is open must not hide it into the tray: the dialog would be left disabled,
    // with the tray and the hotkey waiting for it.
    form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&form()));
    QDialog dialog(&form());
    dialog.setModal(true);
    dialog.show();
    QTRY_VERIFY(QApplication::activeModalWidget());
    form().setWindowState(form().windowState() | Qt::WindowMinimized);
    QTest::qWait(50);
    QVERIFY(form().isVisible());
    QVERIFY(!form().isMinimized());
    QVERIFY(dialog.isEnabled());
    QVERIFY(dialog.isVisible());
    dialog.close();

    // Without a dialog it goes into the tray as before.
    form().setWindowState(form().windowState() | Qt::WindowMinimized);
    QTRY_VERIFY(!form().isVisible());
}

void TestMainForm::globalHotKey()
{
    // The settings' default Ctrl+D (Control = 2, D = 68) is registered once, modifiers first.
    QCOMPARE(m_platform.hotKeys.log, QStringList{QStringLiteral("register 0 2 68 ok")});
    form().show();
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    m_platform.hotKeys.press(2, 68);
    QVERIFY(!form().isVisible());
    m_platform.hotKeys.press(2, 68);
    QVERIFY(form().isVisible());
    // While a modal dialog is open the hotkey does nothing.
    QDialog modal(&form());
    modal.setModal(true);
    modal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&modal));
    m_platform.hotKeys.press(2, 68);
    QVERIFY(form().isVisible());
    modal.close();
    // A new key in the settings takes effect when they are applied again: Alt+F5.
    m_config->HotKeyModifiers = 4;
    m_config->HotKeyBase = 80;
    form().ReapplySettings();
    QVERIFY(m_platform.hotKeys.registered.value(0) == TFakeGlobalHotKeys::Combination(4, 116));
}

void TestMainForm::failedPageCreationAddsNoTab()
{
    // Data/ made unusable for a moment: a folder cannot be made where a file stands.
    const QString data = dataDir().chopped(1);
    QVERIFY(QDir().rename(data, data + QStringLiteral(".away")));
    writeFile(data, QByteArray("in the way"));
    {
        DialogAnswerer ok(QStringLiteral("确定"));
        form().action(QStringLiteral("NewPageAction"))->trigger();
        QCOMPARE(ok.count, 1);
    }
    QCOMPARE(form().PageCount(), 1);
    QCOMPARE(m_store->Count(), 1);
    QVERIFY(QFile::remove(data));
    QVERIFY(QDir().rename(data + QStringLiteral(".away"), data));

    const QString first = m_store->Files().at(0);
    form().action(QStringLiteral("NewPageAction"))->trigger();
    QCOMPARE(form().PageCount(), 2);
    form().ActiveEditor()->insertPlainText(QStringLiteral("TEXT"));
    form().SaveModifiedPages();
    const QString second = m_store->Files().at(1);
    QVERIFY(readFile(second).contains(
            textcodec::encode(QStringLiteral("TEXT"), FileEncoding).mid(2)));

    // Deleting the first page deletes its own file, and the typed page stays whole.
    form().TabSet()->SetTabIndex(0);
    form().action(QStringLiteral("DeletePageAction"))->trigger();
    QCOMPARE(form().PageCount(), 1);
    QVERIFY(!QFile::exists(first));
    QVERIFY(QFile::exists(second));
    QCOMPARE(m_store->Files(), QStringList{second});
}

void TestMainForm::unsavedTextIsKeptWhenDataIsAFile()
{
    cleanup();
    resetHome();
    writeFile(dataDir().chopped(1), QByteArray("not a folder"));
    {
        DialogAnswerer ok(QStringLiteral("确定"));
        start();
        QCOMPARE(ok.count, 1); // the default page could not be made
    }
    QCOMPARE(form().PageCount(), 1);
    form().ActiveEditor()->insertPlainText(QStringLiteral("typed text"));
    {
        // Every save point says that the page could not be written.
        DialogAnswerer ok(QStringLiteral("确定"));
        form().HideToTray();
        QCOMPARE(ok.count, 1);
        QVERIFY(form().ActiveEditor()->document()->isModified());
        // At the end the text goes to a recovery file beside Config.ini, named in a message.
        QVERIFY(!form().Shutdown());
        QCOMPARE(ok.count, 3);
    }
    const QStringList kept = QDir(homeDir()).entryList({QStringLiteral("未保存的页面-*.txt")});
    QCOMPARE(kept.size(), 1);
    const QString text = textcodec::decode(readFile(homeDir() + kept.first()));
    QVERIFY2(text.contains(QStringLiteral("typed text")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("默认页")));
    QCOMPARE(readFile(dataDir().chopped(1)), QByteArray("not a folder"));
}

void TestMainForm::remindersAndDesktopAreWired()
{
    // At start the first page goes to the desktop, and the menus show the settings.
    TFakeDeskHook &desk = m_platform.deskHook;
    QCOMPARE(desk.log.mid(0, 2), (QStringList{"SetShowClock 0", "SetDeskHook 481 -> ok"}));
    QVERIFY(form().action(QStringLiteral("OnDesktopAction"))->isChecked());
    QVERIFY(form().action(QStringLiteral("AlarmAction"))->isChecked());
    QVERIFY(form().action(QStringLiteral("BeepAction"))->isChecked());
    QCOMPARE(form().action(QStringLiteral("ShutDownAction"))->text(),
             QStringLiteral("定时关机(&S)..."));

    // Hiding sends the first page when it changed, and only then.
    form().EditorAt(0)->insertPlainText(QStringLiteral("one\n-\ntwo"));
    form().HideToTray();
    QCOMPARE(desk.shown(), (QStringList{"one", "-", "two"}));
    form().ActivateWindow();
    desk.log.clear();
    form().HideToTray();
    QVERIFY(desk.log.isEmpty());
    form().ActivateWindow();

    // A marked reminder line refreshes the desktop.
    form().EditorAt(0)->appendPlainText(QStringLiteral("three"));
    Q_EMIT form().Reminders()->lineMarked();
    QCOMPARE(desk.shown().last(), QStringLiteral("three"));

    // The alarm lines are shown in whichever page comes first.
    form().CreatePage(QStringLiteral("b"));
    const auto highlighted = [this](int page) {
        return form().EditorAt(page)->document()->findChild<TAlarmHighlighter *>() != nullptr;
    };
    QVERIFY(highlighted(0) && !highlighted(1));
    Q_EMIT form().TabSet()->OnTabMoved(1, 0);
    form().TabSet()->Tabs()->move(1, 0);
    QVERIFY(highlighted(0) && !highlighted(1));
    QCOMPARE(form().PageTitle(0), QStringLiteral("b"));
    // The desktop follows the page that came first, without waiting for an edit.
    QCOMPARE(desk.shown(), QStringList{});

    // ShutDownAction: the options dialog on its reminder page; OK shows the armed time.
    m_config->ShutDown = true;
    m_config->ShutDownTime = QDateTime(QDate(2026, 12, 16), QTime(18, 0));
    dialogseam::setNextAnswer(ModalResult::Ok);
    form().action(QStringLiteral("ShutDownAction"))->trigger();
    QCOMPARE(dialogseam::shown(), QStringList{"设置"});
    dialogseam::reset();
    QCOMPARE(form().action(QStringLiteral("ShutDownAction"))->text(),
             QStringLiteral("定时关机(&X)@2026-12-16 18:00"));
    QVERIFY(form().action(QStringLiteral("ShutDownAction"))->isChecked());

    // The window's end takes the display down and keeps the setting.
    desk.log.clear();
    form().Shutdown();
    QCOMPARE(desk.log, QStringList{"SetDeskHook 0 -> off"});
    QVERIFY(m_config->OnDesktop);
}

void TestMainForm::messengerStartsShowsAndStops_data()
{
    QTest::addColumn<bool>("portTaken");
    QTest::addColumn<bool>("settingsStuck");
    QTest::newRow("starts") << false << false;
    QTest::newRow("port taken") << true << false;
    QTest::newRow("settings cannot be written") << false << true;
}

void TestMainForm::messengerStartsShowsAndStops()
{
    QFETCH(bool, portTaken);
    QFETCH(bool, settingsStuck);
    cleanup();
    TFakeGlobalHotKeys messengerKeys;
    auto makeSession = [&] {
        TMessengerSessionParts parts;
        auto socket = std::make_unique<TFakeDatagramSocket>();
        socket->FailOpen = portTaken;
        parts.socket = std::move(socket);
        parts.identity = std::make_unique<TFixedNetworkIdentity>(QStringLiteral("0A0000000001"),
                                                                 QStringLiteral("127.0.0.1"));
        return std::make_unique<TMessengerSession>(std::move(parts));
    };
    m_store = std::make_unique<TDataManager>(dataDir());
    m_config = std::make_unique<TAppConfigMgr>(homeDir() + QStringLiteral("Config.ini"));
    m_config->Messager = true; // the defaults
    m_config->HideOnStart = true;
    if (portTaken)
        dialogseam::setNextAnswer(ModalResult::Ok);
    m_form = std::make_unique<TMainForm>(*m_store, *m_config, m_platform.services(),
                                         TClock::system(),
                                         TMessengerWiring{makeSession, &messengerKeys});
    QCOMPARE(form().action(QStringLiteral("MessagerAction"))->isChecked(), !portTaken);
    QVERIFY(form().action(QStringLiteral("HideOnStartAction"))->isChecked());
    if (portTaken) {
        // The notes go on without the messenger, and say why.
        QCOMPARE(dialogseam::shown().size(), 1);
        QVERIFY(dialogseam::shown().first().startsWith(QStringLiteral("信使启用失败！原因是：")));
        QVERIFY(!form().Messenger()->IsRunning());
        QVERIFY(!m_config->Messager);
        dialogseam::reset();
        return;
    }
    TMessagerForm *messenger = form().Messenger()->Window();
    QVERIFY(messenger);
    QVERIFY(!messenger->isVisible()); // hidden at start
    QVERIFY(!messenger->Command(QStringLiteral("ActionExit"))->isVisible());
    form().action(QStringLiteral("ShowMessagerAction"))->trigger();
    QVERIFY(messenger->isVisible());
    QCOMPARE(messenger->windowTitle(), QStringLiteral("Notavo-信使"));
    // Once the messenger is hidden again, what is typed in the notes window stays there.
    messenger->HideMessenger();
    form().show();
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    dialogseam::setNextAnswer(ModalResult::Ok); // no box may block the test; none is expected
    for (const char c : {'1', '+', '2'})
        QTest::keyClick(form().windowHandle(), c);
    QTest::keyClick(form().windowHandle(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(form().EditorAt(0)->toPlainText().startsWith(QStringLiteral("1+2 = 3")));
    QVERIFY(messenger->InputBox()->toPlainText().isEmpty());
    QVERIFY(dialogseam::shown().isEmpty());
    dialogseam::reset();
    // Unticking only changes what happens at the next start.
    form().action(QStringLiteral("MessagerAction"))->trigger();
    QVERIFY(!m_config->Messager);
    QVERIFY(form().Messenger()->IsRunning());
    // The program's end stops it and writes its settings, or says why it could not.
    const QString settingsFile = homeDir() + QStringLiteral("MSGConfig.ini");
    if (settingsStuck) {
        QFile::remove(settingsFile);
        QVERIFY(QDir().mkdir(settingsFile));
        dialogseam::setNextAnswer(ModalResult::Ok);
    }
    form().Shutdown();
    QVERIFY(!form().Messenger()->IsRunning());
    if (settingsStuck) {
        QCOMPARE(dialogseam::shown().size(), 1);
        QVERIFY(dialogseam::shown().first().startsWith(QStringLiteral("信使关闭失败！原因是：")));
        QVERIFY(dialogseam::shown().first().contains(QStringLiteral("MSGConfig.ini")));
        dialogseam::reset();
        return;
    }
    QVERIFY(QFileInfo(settingsFile).isFile());
}

NOTAVO_TEST_GUI_MAIN(TestMainForm)
#include "tst_mainform.moc"
