#include <QApplication>

#include "OnePageHost.h"
#include "TestEnvironment.h"
#include "core/AppConfigMgr.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/notes/DesktopDisplay.h"
#include "gui/shell/DialogSeam.h"
#include "platform/fake/FakePlatform.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QtTest>

#include <memory>

using namespace notavo;

class TestDesktopDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shownLines_data();
    void shownLines();
    void logFont();
    void startUpSendsEverythingInOrder();
    void startUpFailures_data();
    void startUpFailures();
    void switchingAndExit();
    void noDesktopWindow();
    void settingsAreSentAtOnce();
    void margin_data();
    void margin();
    void reapply();
    void marksGoThroughTheClipboard();
    void menu();

private:
    std::unique_ptr<test::OnePageHost> m_host;
    std::unique_ptr<TAppConfigMgr> m_config;
    TFakeDeskHook m_hook;
    std::unique_ptr<TDesktopDisplay> m_display;
};

void TestDesktopDisplay::init()
{
    test::resetHome();
    dialogseam::reset();
    m_hook = TFakeDeskHook();
    m_host = std::make_unique<test::OnePageHost>();
    m_config = std::make_unique<TAppConfigMgr>(test::homeDir() + QStringLiteral("Config.ini"));
    m_config->setSaveOnDestroy(false);
    m_display = std::make_unique<TDesktopDisplay>(*m_host, *m_config, m_hook);
}

void TestDesktopDisplay::cleanup()
{
    QVERIFY2(dialogseam::unexpected().isEmpty(),
             qPrintable(dialogseam::unexpected().join(QLatin1Char('\n'))));
    dialogseam::reset();
    m_display.reset();
    m_config.reset();
    m_host.reset();
}

void TestDesktopDisplay::shownLines_data()
{
    QTest::addColumn<QStringList>("page");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("no marker") << QStringList{"a", "", "b"} << QStringList{"a", "", "b"};
    QTest::newRow("marker first") << QStringList{"^", "a", "-"} << QStringList{"a", "-"};
    QTest::newRow("marker last") << QStringList{"a", "b", "^"} << QStringList{};
    QTest::newRow("blanks make no marker")
            << QStringList{"a", " ^", "^ ", "b"} << QStringList{"a", " ^", "^ ", "b"};
    QTest::newRow("only the first marker cuts")
            << QStringList{"a", "^", "b", "^", "c"} << QStringList{"b", "^", "c"};
}

void TestDesktopDisplay::shownLines()
{
    QFETCH(QStringList, page);
    QFETCH(QStringList, shown);
    QCOMPARE(TDesktopDisplay::ShownLines(page), shown);
}

void TestDesktopDisplay::logFont()
{
    TFontSpec font{QStringLiteral("宋体"), 11, 1 | 2 | 8, 0xFFFFFF, 134};
    const DeskLogFont record = TDesktopDisplay::LogFontOf(font, 96);
    QCOMPARE(record.height, -15);
    QCOMPARE(record.weight, 700);
    QCOMPARE(int(record.italic), 1);
    QCOMPARE(int(record.underline), 0);
    QCOMPARE(int(record.strikeOut), 1);
    QCOMPARE(int(record.charSet), 134);
    QCOMPARE(QString::fromUtf16(record.faceName), QStringLiteral("宋体"));
    // A family name longer than the record keeps its NUL.
    font.Name = QString(40, QLatin1Char('x'));
    QCOMPARE(QString::fromUtf16(TDesktopDisplay::LogFontOf(font, 96).faceName).size(), 31);
}

void TestDesktopDisplay::startUpSendsEverythingInOrder()
{
    m_host->editor.setPlainText(QStringLiteral("hidden\n^\n交周报 @2009-05-22 17:00\n-\n\nend\n"));
    m_config->AligmentSpace = 12;
    m_config->ShowWallPaper = false;
    m_display->StartUp();
    const QString font =
            QStringLiteral("SetEssayFont 宋体 %1")
                    .arg(TDesktopDisplay::LogFontOf(m_config->DesktopFont,
                                                    qApp->primaryScreen()->logicalDotsPerInchY())
                                 .height);
    QCOMPARE(m_hook.log,
             (QStringList{"SetShowClock 0", "SetDeskHook 481 -> ok", "SetShowDesktopWallPaper 0",
                          "SetEssayColor 65280 16777215", font, "SetEssayColor 65280 16777215",
                          "SetEssay 0 交周报 @2009-05-22 17:00", "SetEssay 1 -", "SetEssay 2 ",
                          "SetEssay 3 end", "SetEssayCount 4", "SetEssayAligment 1 12"}));
    QVERIFY(m_display->OnDesktopAction()->isChecked());
    QVERIFY(m_config->OnDesktop);
    QVERIFY(!m_display->ShowWallPaperAction()->isChecked());
    QVERIFY(m_display->DesktopAligmentRightAction()->isChecked());
    QCOMPARE(m_display->AligmentSpaceAction()->text(), QStringLiteral("边距(&S):12"));

    // Editing the page changes nothing on the desktop until the next refresh point.
    m_hook.log.clear();
    m_host->editor.appendPlainText(QStringLiteral("more"));
    QVERIFY(m_hook.log.isEmpty());
    m_display->RefreshText();
    QCOMPARE(m_hook.shown().last(), QStringLiteral("more"));
}

void TestDesktopDisplay::startUpFailures_data()
{
    QTest::addColumn<bool>("activeDesktop");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("on");
    QTest::newRow("active desktop")
            << true << QStringLiteral("当活动桌面存在时，文字不能在桌面上显示！") << false;
    // A display that could not be installed still counts as on; the exit takes it down.
    QTest::newRow("hook refused") << false << QStringLiteral("钩子安装失败！") << true;
}

void TestDesktopDisplay::startUpFailures()
{
    QFETCH(bool, activeDesktop);
    QFETCH(QString, message);
    QFETCH(bool, on);
    m_hook.activeDesktop = activeDesktop ? 0x99 : 0;
    m_hook.installs = false;
    dialogseam::setNextAnswer(ModalResult::Ok);
    m_display->StartUp();
    QCOMPARE(dialogseam::shown(), QStringList{message});
    QCOMPARE(m_config->OnDesktop, on);
    QCOMPARE(m_display->OnDesktopAction()->isChecked(), on);
}

void TestDesktopDisplay::switchingAndExit()
{
    // Off at start: the library is told so.
    m_config->OnDesktop = false;
    m_display->StartUp();
    QCOMPARE(m_hook.log, QStringList{"SetDeskHook 0 -> off"});
    QVERIFY(!m_config->OnDesktop);

    m_display->OnDesktopAction()->trigger();
    QVERIFY(m_hook.installed);
    QVERIFY(m_config->OnDesktop && m_display->OnDesktopAction()->isChecked());

    // The window goes: the display goes with it, the setting stays for the next start.
    m_hook.log.clear();
    m_display->Shutdown();
    QCOMPARE(m_hook.log, QStringList{"SetDeskHook 0 -> off"});
    QVERIFY(m_config->OnDesktop);

    m_display->OnDesktopAction()->trigger();
    QVERIFY(!m_config->OnDesktop && !m_display->OnDesktopAction()->isChecked());
}

void TestDesktopDisplay::noDesktopWindow()
{
    // A Wayland session: no window to draw on.
    m_hook.listView = 0;
    m_config->OnDesktop = true;
    // The start asks nothing and draws nothing; the setting waits for an X11 session.
    m_display->StartUp();
    QCOMPARE(dialogseam::shown(), QStringList{});
    QVERIFY(!m_hook.installed);
    QVERIFY(!m_display->OnDesktopAction()->isChecked());
    QVERIFY(m_config->OnDesktop);
    m_display->Reapply();
    QCOMPARE(dialogseam::shown(), QStringList{});
    QVERIFY(!m_hook.installed);

    // Switched on: it says why it stays off.
    dialogseam::setNextAnswer(ModalResult::Ok);
    m_display->OnDesktopAction()->trigger();
    QCOMPARE(dialogseam::shown(), QStringList{"当前桌面不支持在桌面上显示文字。"});
    QVERIFY(!m_hook.installed);
    QVERIFY(!m_display->OnDesktopAction()->isChecked());
    QVERIFY(!m_config->OnDesktop);
}

void TestDesktopDisplay::settingsAreSentAtOnce()
{
    // With the display off, too.
    m_config->OnDesktop = false;
    m_config->DesktopFont.Color = 255;
    m_display->StartUp();
    m_hook.log.clear();
    dialogseam::setNextPick(QFont(QStringLiteral("黑体")));
    dialogseam::setNextPick(QColor(Qt::red));
    m_display->DesktoFontAction()->trigger();
    m_display->SeperatorColorAction()->trigger();
    m_display->ShowWallPaperAction()->trigger();
    m_display->DesktopAligmentMiddleAction()->trigger();
    // The item already checked sends again.
    m_display->DesktopAligmentMiddleAction()->trigger();
    QCOMPARE(m_config->DesktopFont.Name, QStringLiteral("黑体"));
    QCOMPARE(m_config->SeperatorColor, 255);
    QCOMPARE(m_config->DesktopAligment, 1);
    QVERIFY(!m_config->ShowWallPaper);
    QVERIFY(m_display->DesktopAligmentMiddleAction()->isChecked());
    QVERIFY(!m_display->DesktopAligmentRightAction()->isChecked());
    QCOMPARE(m_hook.log.mid(1), (QStringList{"SetEssayColor 65280 255", "SetEssayColor 255 255",
                                             "SetShowDesktopWallPaper 0", "SetEssayAligment 0 10",
                                             "SetEssayAligment 0 10"}));
    QVERIFY(m_hook.log.first().startsWith(QStringLiteral("SetEssayFont 黑体 ")));

    // A cancelled picker changes nothing.
    m_hook.log.clear();
    dialogseam::setNextPick(QVariant());
    m_display->DesktoFontAction()->trigger();
    QCOMPARE(m_config->DesktopFont.Name, QStringLiteral("黑体"));
    QVERIFY(m_hook.log.isEmpty());
}

void TestDesktopDisplay::margin_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("margin");
    QTest::newRow("number") << int(ModalResult::Ok) << "25"
                            << ""
                            << "边距(&S):25" << 25;
    QTest::newRow("as typed") << int(ModalResult::Ok) << " 007"
                              << ""
                              << "边距(&S): 007" << 7;
    QTest::newRow("zero") << int(ModalResult::Ok) << "0"
                          << ""
                          << "边距(&S):0" << 0;
    QTest::newRow("not a number") << int(ModalResult::Ok) << "abc"
                                  << "输入的不是数字!"
                                  << "边距(&S):10" << 10;
    QTest::newRow("negative") << int(ModalResult::Ok) << "-1"
                              << "边距值必须大于等于0"
                              << "边距(&S):10" << 10;
    QTest::newRow("cancel") << int(ModalResult::Cancel) << "99"
                            << ""
                            << "边距(&S):10" << 10;
}

void TestDesktopDisplay::margin()
{
    QFETCH(int, result);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(int, margin);
    m_display->UpdateMenuState();
    dialogseam::setNextAnswer(result, typed);
    if (!message.isEmpty())
        dialogseam::setNextAnswer(ModalResult::Ok);
    m_display->AligmentSpaceAction()->trigger();
    QStringList shown{QStringLiteral("请输入新边距值:       ")};
    if (!message.isEmpty())
        shown << message;
    QCOMPARE(dialogseam::shown(), shown);
    QCOMPARE(m_display->AligmentSpaceAction()->text(), caption);
    QCOMPARE(m_config->AligmentSpace, margin);
    const bool sent = margin != 10;
    QCOMPARE(m_hook.log, sent ? QStringList{QStringLiteral("SetEssayAligment 1 %1").arg(margin)}
                              : QStringList{});
}

void TestDesktopDisplay::reapply()
{
    m_display->StartUp();
    QVERIFY(m_config->OnDesktop);
    // The options dialog switched the display off: it goes off.
    m_config->OnDesktop = false;
    m_config->DesktopAligment = 0;
    m_hook.log.clear();
    m_display->Reapply();
    QCOMPARE(m_hook.log, QStringList{"SetDeskHook 0 -> off"});
    QVERIFY(!m_display->OnDesktopAction()->isChecked());
    QVERIFY(m_display->DesktopAligmentLeftAction()->isChecked());
    // Off and staying off: nothing is sent.
    m_hook.log.clear();
    m_display->Reapply();
    QVERIFY(m_hook.log.isEmpty());
    // On again, then on and staying on: everything is sent again.
    m_config->OnDesktop = true;
    m_display->Reapply();
    QVERIFY(m_hook.installed);
    m_hook.log.clear();
    m_display->Reapply();
    QCOMPARE(m_hook.log.first(), QStringLiteral("SetShowDesktopWallPaper 1"));
    QCOMPARE(m_hook.log.last(), QStringLiteral("SetEssayAligment -1 10"));
}

void TestDesktopDisplay::marksGoThroughTheClipboard()
{
    m_host->editor.setPlainText(QStringLiteral("abcd"));
    QTextCursor cursor = m_host->editor.textCursor();
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    m_host->editor.setTextCursor(cursor);
    m_display->SignOnDeskAction()->trigger();
    QCOMPARE(m_host->editor.toPlainText(), QStringLiteral("a^d"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("^"));
    m_display->SignSeperatorAction()->trigger();
    QCOMPARE(m_host->editor.toPlainText(), QStringLiteral("a^-d"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("-"));
}

void TestDesktopDisplay::menu()
{
    QMenu menu;
    m_display->FillMenu(&menu);
    QStringList items;
    for (QAction *a : menu.actions())
        items << (a->isSeparator() ? QStringLiteral("-")
                  : a->menu()      ? a->text() + QLatin1Char('>')
                                   : a->objectName());
    QCOMPARE(items,
             (QStringList{"OnDesktopAction", "ShowWallPaperAction", "DesktoFontAction",
                          "SeperatorColorAction", "文字位置(&A)>", "-", "SignSeperatorAction",
                          "SignOnDeskAction", "-", "OnDeskAllAction"}));
    QCOMPARE(m_display->SignSeperatorAction()->shortcut(),
             QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));
    QCOMPARE(m_display->SignOnDeskAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
}

NOTAVO_TEST_GUI_MAIN(TestDesktopDisplay)
#include "tst_desktopdisplay.moc"
