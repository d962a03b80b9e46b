#include <QApplication>

#include "TestEnvironment.h"
#include "core/AppConfigMgr.h"
#include "core/TemplateEntries.h"
#include "gui/dialogs/ConfigFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/shell/DesktopSession.h"
#include "gui/shell/DialogSeam.h"
#include "gui/shell/StoredLook.h"
#include "gui/widgets/HotKeyEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>

#include <functional>
#include <memory>

using namespace notavo;

namespace {

// Does something to the options dialog once it is up; it must end up closed.
void whenShown(const std::function<void(TConfigForm *)> &act)
{
    QTimer::singleShot(0, [act] {
        auto *form = qobject_cast<TConfigForm *>(QApplication::activeModalWidget());
        QVERIFY(form);
        act(form);
        if (form->isVisible()) {
            form->reject();
            QFAIL("the dialog stayed open");
        }
    });
}

// Everything the settings hold, one "name=value" per field, to see what a dialog changed.
QStringList snapshot(const TAppConfigMgr &c)
{
    auto font = [](const TFontSpec &f) {
        return QStringLiteral("%1/%2/%3/%4/%5")
                .arg(f.Name)
                .arg(f.Size)
                .arg(f.Style)
                .arg(f.Color)
                .arg(f.Charset);
    };
    return {
            QStringLiteral("RunOnStartup=%1").arg(c.RunOnStartup),
            QStringLiteral("MinOnClose=%1").arg(c.MinOnClose),
            QStringLiteral("DblClickTitleActionType=%1").arg(c.DblClickTitleActionType),
            QStringLiteral("WordWrap=%1").arg(c.WordWrap),
            QStringLiteral("StayOnTop=%1").arg(c.StayOnTop),
            QStringLiteral("Font=") + font(c.Font),
            QStringLiteral("BgColor=%1").arg(c.BgColor),
            QStringLiteral("PromptMinToTray=%1").arg(c.PromptMinToTray),
            QStringLiteral("PageIndex=%1").arg(c.PageIndex),
            QStringLiteral("HotKeyBase=%1").arg(c.HotKeyBase),
            QStringLiteral("HotKeyModifiers=%1").arg(c.HotKeyModifiers),
            QStringLiteral("InsertLineText=") + c.InsertLineText,
            QStringLiteral("InsertDateText=") + c.InsertDateText,
            QStringLiteral("InsertLineDateText=") + c.InsertLineDateText,
            QStringLiteral("InsertCustomList=") + c.InsertCustomList.join(QLatin1Char('|')),
            QStringLiteral("Alarm=%1").arg(c.Alarm),
            QStringLiteral("Beep=%1").arg(c.Beep),
            QStringLiteral("ShutDown=%1").arg(c.ShutDown),
            QStringLiteral("ShutDownTime=") + c.ShutDownTime.toString(Qt::ISODateWithMs),
            QStringLiteral("OnDesktop=%1").arg(c.OnDesktop),
            QStringLiteral("DesktopFont=") + font(c.DesktopFont),
            QStringLiteral("SeperatorColor=%1").arg(c.SeperatorColor),
            QStringLiteral("DesktopAligment=%1").arg(c.DesktopAligment),
            QStringLiteral("AligmentSpace=%1").arg(c.AligmentSpace),
            QStringLiteral("ShowWallPaper=%1").arg(c.ShowWallPaper),
            QStringLiteral("Messager=%1").arg(c.Messager),
            QStringLiteral("HideOnStart=%1").arg(c.HideOnStart),
    };
}

bool &boolSetting(TAppConfigMgr &c, const QString &name)
{
    if (name == "RunOnStartup")
        return c.RunOnStartup;
    if (name == "MinOnClose")
        return c.MinOnClose;
    if (name == "Alarm")
        return c.Alarm;
    if (name == "Beep")
        return c.Beep;
    if (name == "ShutDown")
        return c.ShutDown;
    if (name == "OnDesktop")
        return c.OnDesktop;
    return c.ShowWallPaper;
}

const TFontSpec kPickedFont{QStringLiteral("楷体"), 20, 3, 0x123456, 134};
constexpr int kPickedColor = 0x0000FF; // red

// Answers the font and then the colour picker like a person who picks kPickedFont and
// kPickedColor, or who cancels both.
void answerPickers(bool confirm)
{
    dialogseam::setNextPick(confirm ? QVariant(look::fontOfStored(kPickedFont)) : QVariant());
    dialogseam::setNextPick(confirm ? QVariant(look::colorOfStored(kPickedColor, QPalette()))
                                    : QVariant());
}

template<typename T>
T *child(const QWidget *form, const char *name)
{
    T *w = form->findChild<T *>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

QStringList ticked(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            names << list->item(i)->text();
    return names;
}

void tick(QListWidget *list, const QStringList &names)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(names.contains(list->item(i)->text()) ? Qt::Checked
                                                                           : Qt::Unchecked);
}

} // namespace

class TestConfigForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void layout();
    void unsupportedDesktopIsNamed_data();
    void unsupportedDesktopIsNamed();
    void checkBoxes_data();
    void checkBoxes();
    void radioGroups_data();
    void radioGroups();
    void hotKeyField_data();
    void hotKeyField();
    void hotKeyFieldTakesKeys_data();
    void hotKeyFieldTakesKeys();
    void hotKeyModifiers_data();
    void hotKeyModifiers();
    void insertTexts();
    void customListCarriedThrough();
    void customListButtons();
    void shutDownTimeKeepsTheTimeOfDay();
    void marginField();
    void fontAndColourCopies_data();
    void fontAndColourCopies();
    void storeChangesOnlyItsSettings();
    void opensOnThePage_data();
    void opensOnThePage();
    void cancelKeepsEverything_data();
    void cancelKeepsEverything();
    void okStoresAndReportsIt();
    void emptyMarginKeepsTheDialogOpen();
    void answeredAhead();

private:
    std::unique_ptr<TAppConfigMgr> m_config;
};

void TestConfigForm::init()
{
    test::resetHome();
    dialogseam::reset();
    m_config = std::make_unique<TAppConfigMgr>(test::homeDir() + QStringLiteral("Config.ini"));
    m_config->setSaveOnDestroy(false);
}

void TestConfigForm::cleanup()
{
    QVERIFY2(dialogseam::unexpected().isEmpty(),
             qPrintable(dialogseam::unexpected().join(QLatin1Char('\n'))));
    dialogseam::reset();
    m_config.reset();
}

void TestConfigForm::unsupportedDesktopIsNamed_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("portal"); // the portal offers global shortcuts
    QTest::addColumn<bool>("hotKeys");
    QTest::addColumn<bool>("desktop");
    QTest::newRow("X11") << "xcb" << false << true << true;
    QTest::newRow("X11 with a portal") << "xcb" << true << true << true;
    QTest::newRow("Wayland") << "wayland" << false << false << false;
    QTest::newRow("Wayland with a portal") << "wayland" << true << true << false;
    QTest::newRow("no window system") << "offscreen" << false << false << false;
}

void TestConfigForm::unsupportedDesktopIsNamed()
{
    QFETCH(QString, platform);
    QFETCH(bool, portal);
    QFETCH(bool, hotKeys);
    QFETCH(bool, desktop);
    desktopsession::setPlatformNameForTests(platform);
    desktopsession::setPortalHotKeysAvailable(portal);
    TConfigForm form;
    desktopsession::setPlatformNameForTests(QString());
    desktopsession::setPortalHotKeysAvailable(false);
    const struct
    {
        const char *page;
        const char *label;
        QString text;
        bool supported;
    } notes[] = {
            {"HotKeyTabSheet", "HotKeyUnsupportedLabel",
             QStringLiteral("当前桌面不支持全局热键，热键不会生效。"), hotKeys},
            {"DesktopTabSheet", "DesktopUnsupportedLabel",
             QStringLiteral("当前桌面不支持在桌面上显示文字。"), desktop},
    };
    for (const auto &note : notes) {
        auto *page = form.findChild<QWidget *>(QLatin1String(note.page));
        QVERIFY(page);
        auto *label = page->findChild<QLabel *>(QLatin1String(note.label));
        QCOMPARE(label != nullptr, !note.supported);
        if (!label)
            continue;
        QCOMPARE(label->text(), note.text);
        // On the page, below what is there already.
        form.PageControl()->setCurrentWidget(page);
        form.show();
        QVERIFY(page->rect().contains(label->geometry()));
        QVERIFY(label->sizeHint().width() <= label->width() || label->wordWrap());
        for (QWidget *other : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other != label && other->isVisible())
                QVERIFY2(!other->geometry().intersects(label->geometry()),
                         qPrintable(other->objectName()));
        }
        form.hide();
    }
}

void TestConfigForm::layout()
{
    TConfigForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("设置"));
    QCOMPARE(form.size(), QSize(304, 292));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QTabWidget *pages = form.PageControl();
    QCOMPARE(pages->geometry(), QRect(6, 6, 292, 253));
    const QStringList captions = {"常规", "热键", "插入文本", "定时提醒", "桌面显示"};
    QCOMPARE(pages->count(), captions.size());
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(pages->tabText(i), captions.at(i));
    QCOMPARE(pages->currentIndex(), 0);
    // The five tabs fit side by side.
    QVERIFY(pages->tabBar()->sizeHint().width() <= pages->width());
    QCOMPARE(form.focusWidget(), child<QCheckBox>(&form, "RunOnStartupCheckBox"));

    // OK and Cancel in the bottom band, at the right edge.
    QCOMPARE(form.OkButton()->text(), QStringLiteral("确定"));
    QCOMPARE(form.CancelButton()->text(), QStringLiteral("取消"));
    QVERIFY(form.OkButton()->isDefault());
    QCOMPARE(form.CancelButton()->size(), QSize(75, 21));
    QCOMPARE(form.OkButton()->size(), QSize(75, 21));
    QCOMPARE(form.CancelButton()->geometry().right(), 304 - 6 - 1);
    QVERIFY(form.OkButton()->geometry().right() < form.CancelButton()->x());
    QVERIFY(form.OkButton()->y() >= pages->geometry().bottom());
    QVERIFY(form.OkButton()->geometry().bottom() < 292);
    QCOMPARE(form.OkButton()->nextInFocusChain(), form.CancelButton());

    // Every control lies inside its page.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int i = 0; i < pages->count(); ++i) {
        QWidget *page = pages->widget(i);
        for (QWidget *w : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(page->rect().contains(w->geometry()),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 on a page of %6x%7")
                                        .arg(w->objectName())
                                        .arg(w->x())
                                        .arg(w->y())
                                        .arg(w->width())
                                        .arg(w->height())
                                        .arg(page->width())
                                        .arg(page->height())));
    }
}

void TestConfigForm::checkBoxes_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("caption");
    QTest::newRow("RunOnStartup") << "RunOnStartupCheckBox"
                                  << "RunOnStartup"
                                  << "系统启动时自动运行";
    QTest::newRow("MinOnClose") << "MinOnCloseCheckBox"
                                << "MinOnClose"
                                << "点击主窗口的关闭按钮时最小化";
    QTest::newRow("Alarm") << "AlarmCheckBox"
                           << "Alarm"
                           << "定时提醒";
    QTest::newRow("Beep") << "BeepCheckBox"
                          << "Beep"
                          << "声音提醒";
    QTest::newRow("ShutDown") << "ShutDownCheckBox"
                              << "ShutDown"
                              << "定时关机";
    QTest::newRow("OnDesktop") << "OnDesktopCheckBox"
                               << "OnDesktop"
                               << "桌面显示";
    QTest::newRow("ShowWallPaper") << "ShowWallPaperCheckBox"
                                   << "ShowWallPaper"
                                   << "显示墙纸";
}

void TestConfigForm::checkBoxes()
{
    QFETCH(QString, control);
    QFETCH(QString, setting);
    QFETCH(QString, caption);
    for (const bool value : {true, false}) {
        boolSetting(*m_config, setting) = value;
        TConfigForm form(nullptr);
        form.LoadSettings(*m_config);
        auto *box = child<QCheckBox>(&form, control.toLatin1().constData());
        QVERIFY(box);
        QCOMPARE(box->text(), caption);
        QCOMPARE(box->isChecked(), value);
        box->setChecked(!value);
        form.StoreSettings(*m_config);
        QCOMPARE(boolSetting(*m_config, setting), !value);
    }
}

void TestConfigForm::radioGroups_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("expected");
    const QStringList dbl = {"无动作", "删除页面", "修改标题"};
    const QStringList align = {"左对齐", "居中", "右对齐"};
    QTest::newRow("double click: rename shown") << "DblClickTitleRadioGroup"
                                                << "双击页面标题时" << dbl << 2 << 2 << 0 << 0;
    QTest::newRow("double click: delete to none") << "DblClickTitleRadioGroup"
                                                  << "双击页面标题时" << dbl << 1 << 1 << 0 << 0;
    QTest::newRow("double click: none to rename") << "DblClickTitleRadioGroup"
                                                  << "双击页面标题时" << dbl << 0 << 0 << 2 << 2;
    QTest::newRow("double click: past the end shows the last")
            << "DblClickTitleRadioGroup"
            << "双击页面标题时" << dbl << 9 << 2 << -1 << 2;
    QTest::newRow("double click: negative shows none, kept")
            << "DblClickTitleRadioGroup"
            << "双击页面标题时" << dbl << -1 << -1 << -1 << -1;
    QTest::newRow("alignment: right to centre") << "DesktopAligmentRadioGroup"
                                                << "对齐方式" << align << 2 << 2 << 1 << 1;
    QTest::newRow("alignment: left to right") << "DesktopAligmentRadioGroup"
                                              << "对齐方式" << align << 0 << 0 << 2 << 2;
}

void TestConfigForm::radioGroups()
{
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(QStringList, items);
    QFETCH(int, stored);
    QFETCH(int, shown);
    QFETCH(int, chosen);
    QFETCH(int, expected);
    const bool dbl = control.startsWith("Dbl");
    (dbl ? m_config->DblClickTitleActionType : m_config->DesktopAligment) = stored;
    TConfigForm form;
    form.LoadSettings(*m_config);
    auto *group = child<TRadioGroup>(&form, control.toLatin1().constData());
    QVERIFY(group);
    QCOMPARE(group->title(), caption);
    QStringList captions;
    for (QAbstractButton *b : group->findChildren<QAbstractButton *>())
        captions << b->text();
    QCOMPARE(captions, items);
    QCOMPARE(group->ItemIndex(), shown);
    if (chosen >= 0)
        group->findChildren<QAbstractButton *>().at(chosen)->click();
    form.StoreSettings(*m_config);
    QCOMPARE(dbl ? m_config->DblClickTitleActionType : m_config->DesktopAligment, expected);
}

void TestConfigForm::hotKeyField_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("storedBack");
    QTest::newRow("D, the default") << 37 << "D" << 37;
    QTest::newRow("F5") << 80 << "F5" << 80;
    QTest::newRow("Apps, the last key") << 102 << "Apps" << 102;
    QTest::newRow("none") << 0 << "无" << 0;
    QTest::newRow("outside the table") << 200 << "无" << 0;
    QTest::newRow("negative") << -3 << "无" << 0;
}

void TestConfigForm::hotKeyField()
{
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(int, storedBack);
    m_config->HotKeyBase = stored;
    TConfigForm form;
    form.LoadSettings(*m_config);
    auto *field = child<THotKeyEdit>(&form, "BaseHotKey");
    QVERIFY(field);
    QCOMPARE(field->text(), shown);
    form.StoreSettings(*m_config);
    QCOMPARE(m_config->HotKeyBase, storedBack);
}

void TestConfigForm::hotKeyFieldTakesKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    QTest::newRow("E") << int(Qt::Key_E) << int(Qt::NoModifier) << "E" << int(vkE);
    QTest::newRow("Ctrl+Alt+E drops the modifiers")
            << int(Qt::Key_E) << int(Qt::ControlModifier | Qt::AltModifier) << "E" << int(vkE);
    QTest::newRow("Shift+1 is 1") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << "1"
                                  << int(vk1);
    QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << "Numpad5"
                              << int(vkNumpad5);
    QTest::newRow("keypad /") << int(Qt::Key_Slash) << int(Qt::KeypadModifier) << "Divide"
                              << int(vkDivide);
    QTest::newRow("F12") << int(Qt::Key_F12) << int(Qt::NoModifier) << "F12" << int(vkF12);
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << int(Qt::NoModifier) << "Prior"
                             << int(vkPrior);
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << "Apps" << int(vkApps);
    QTest::newRow("Shift alone changes nothing")
            << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "D" << int(vkD);
    QTest::newRow("a key the table lacks changes nothing")
            << int(Qt::Key_Semicolon) << int(Qt::NoModifier) << "D" << int(vkD);
    QTest::newRow("Backspace empties the field")
            << int(Qt::Key_Backspace) << int(Qt::NoModifier) << "无" << int(vkNone);
}

void TestConfigForm::hotKeyFieldTakesKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    TConfigForm form;
    form.LoadSettings(*m_config); // Ctrl+D
    auto *field = child<THotKeyEdit>(&form, "BaseHotKey");
    QTest::keyClick(field, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(field->text(), shown);
    form.StoreSettings(*m_config);
    QCOMPARE(m_config->HotKeyBase, stored);
}

void TestConfigForm::hotKeyModifiers_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("tickedByUser");
    QTest::addColumn<int>("expected");
    QTest::newRow("Ctrl, the default; Shift and Win ticked")
            << 2 << QStringList{"Ctrl"} << QStringList{"Shift", "Win"} << 9;
    QTest::newRow("all four") << 15 << QStringList{"Ctrl", "Alt", "Shift", "Win"}
                              << QStringList{"Ctrl", "Alt"} << 6;
    QTest::newRow("none to Alt") << 0 << QStringList{} << QStringList{"Alt"} << 4;
    QTest::newRow("bits above Win are dropped")
            << (16 | 4) << QStringList{"Alt"} << QStringList{"Alt"} << 4;
    QTest::newRow("nothing ticked stores 0") << 1 << QStringList{"Shift"} << QStringList{} << 0;
}

void TestConfigForm::hotKeyModifiers()
{
    QFETCH(int, stored);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, tickedByUser);
    QFETCH(int, expected);
    m_config->HotKeyModifiers = stored;
    TConfigForm form;
    form.LoadSettings(*m_config);
    auto *list = child<QListWidget>(&form, "HotKeyModCheckListBox");
    QVERIFY(list);
    QCOMPARE(list->count(), 4);
    QCOMPARE(ticked(list), shown);
    tick(list, tickedByUser);
    form.StoreSettings(*m_config);
    QCOMPARE(m_config->HotKeyModifiers, expected);
}

void TestConfigForm::insertTexts()
{
    TConfigForm form;
    form.LoadSettings(*m_config);
    auto *line = child<QLineEdit>(&form, "InsLineEdit");
    auto *date = child<QLineEdit>(&form, "InsDateEdit");
    auto *lineDate = child<QLineEdit>(&form, "InsLineDateEdit");
    QCOMPARE(line->text(), QStringLiteral("crlf() + chars('-', 80) + crlf()"));
    QCOMPARE(date->text(), QStringLiteral("date() + ' ' + time()"));
    QCOMPARE(lineDate->text(), m_config->InsertLineDateText);
    // Each edit has its caption beside it for the keyboard.
    QStringList captions;
    for (QLineEdit *edit : {line, date, lineDate}) {
        for (QLabel *l : form.findChildren<QLabel *>())
            if (l->buddy() == edit)
                captions << l->text();
    }
    QCOMPARE(captions, (QStringList{"分隔行:", "日期时间:", "日期时间分隔行:"}));

    line->setText("chars('=', 40)");
    date->setText("date()");
    lineDate->setText("'--' + time()");
    form.StoreSettings(*m_config);
    QCOMPARE(m_config->InsertLineText, QStringLiteral("chars('=', 40)"));
    QCOMPARE(m_config->InsertDateText, QStringLiteral("date()"));
    QCOMPARE(m_config->InsertLineDateText, QStringLiteral("'--' + time()"));
}

void TestConfigForm::customListCarriedThrough()
{
    const QStringList entries = {CustomEntryOfTemplate("Line one\r\nLine two"),
                                 CustomEntryOfTemplate("say \"hi\", bye"), QString(), "date()"};
    m_config->SetInsertCustomList(entries);
    TConfigForm form;
    form.show();
    form.SelectPage(TConfigForm::InsertTextPage);
    form.LoadSettings(*m_config);
    for (const char *name : {"Label3", "InsCustomListBox", "InsCustomAddButton",
                             "InsCustomModifyButton", "InsCustomDeleteButton"}) {
        QWidget *w = child<QWidget>(&form, name);
        QVERIFY2(w && !w->isVisible(), name);
    }
    m_config->SetInsertCustomList({});
    form.StoreSettings(*m_config);
    QCOMPARE(m_config->InsertCustomList, entries);
}

void TestConfigForm::customListButtons()
{
    m_config->SetInsertCustomList({"first", "second"});
    TConfigForm form;
    form.LoadSettings(*m_config);
    auto *list = child<QListWidget>(&form, "InsCustomListBox");
    for (const char *name : {"Label3", "InsCustomListBox", "InsCustomAddButton",
                             "InsCustomModifyButton", "InsCustomDeleteButton"})
        child<QWidget>(&form, name)->setVisible(true);
    QCOMPARE(child<QPushButton>(&form, "InsCustomAddButton")->text(), QStringLiteral("添加"));
    QCOMPARE(child<QPushButton>(&form, "InsCustomModifyButton")->text(), QStringLiteral("修改"));
    QCOMPARE(child<QPushButton>(&form, "InsCustomDeleteButton")->text(), QStringLiteral("删除"));

    // Add: the memo's lines become one entry at the end.
    dialogseam::setNextAnswer(ModalResult::Ok, "Line one\r\nLine two\r\n");
    child<QPushButton>(&form, "InsCustomAddButton")->click();
    // Modify and delete do nothing without a selected line.
    list->setCurrentRow(-1);
    child<QPushButton>(&form, "InsCustomModifyButton")->click();
    child<QPushButton>(&form, "InsCustomDeleteButton")->click();
    // Modify the first line: the dialog starts with its template.
    list->setCurrentRow(0);
    dialogseam::setNextAnswer(ModalResult::Ok, "1st\r\n");
    child<QPushButton>(&form, "InsCustomModifyButton")->click();
    // Delete the second, after saying No once.
    list->setCurrentRow(1);
    dialogseam::setNextAnswer(ModalResult::No);
    child<QPushButton>(&form, "InsCustomDeleteButton")->click();
    QCOMPARE(list->count(), 3);
    dialogseam::setNextAnswer(ModalResult::Yes);
    child<QPushButton>(&form, "InsCustomDeleteButton")->click();
    // Cancelled add changes nothing.
    dialogseam::setNextAnswer(ModalResult::Cancel);
    child<QPushButton>(&form, "InsCustomAddButton")->click();

    QCOMPARE(dialogseam::shown(),
             (QStringList{"添加\n请输入自定义文本:", "修改\n请输入自定义文本:", "确实删除吗？",
                          "确实删除吗？", "添加\n请输入自定义文本:"}));
    form.StoreSettings(*m_config);
    QCOMPARE(m_config->InsertCustomList, (QStringList{"1st", "\"Line one\",\"Line two\""}));
}

void TestConfigForm::shutDownTimeKeepsTheTimeOfDay()
{
    const QDateTime stored(QDate(2009, 5, 22), QTime(17, 5, 42, 345));
    m_config->ShutDownTime = stored;
    TConfigForm form;
    form.LoadSettings(*m_config);
    auto *date = child<QDateEdit>(&form, "ShutDownTimeDatePicker");
    auto *time = child<QTimeEdit>(&form, "ShutDownTimeTimePicker");
    QCOMPARE(date->date(), stored.date());
    QCOMPARE(time->time(), stored.time());
    // Up-down pickers side by side.
    QVERIFY(!date->calendarPopup());
    QCOMPARE(date->y(), time->y());
    QVERIFY(date->geometry().right() < time->x());

    date->setFocus();
    date->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(date, Qt::Key_Up);
    QCOMPARE(date->date(), QDate(2009, 5, 23));
    form.StoreSettings(*m_config);
    QCOMPARE(m_config->ShutDownTime, QDateTime(QDate(2009, 5, 23), QTime(17, 5, 42, 345)));

    time->setTime(QTime(8, 0));
    form.StoreSettings(*m_config);
    QCOMPARE(m_config->ShutDownTime, QDateTime(QDate(2009, 5, 23), QTime(8, 0)));
}

void TestConfigForm::marginField()
{
    m_config->AligmentSpace = 10;
    TConfigForm form;
    form.LoadSettings(*m_config);
    auto *edit = child<QLineEdit>(&form, "AligmentSpaceLabeledEdit");
    QCOMPARE(edit->text(), QStringLiteral("10"));
    QVERIFY(form.MarginIsValid());
    // Digits only; the largest margin fits the field.
    edit->clear();
    QTest::keyClicks(edit, "2a-5 ");
    QCOMPARE(edit->text(), QStringLiteral("25"));
    edit->setText("999999999");
    QVERIFY(form.MarginIsValid());
    QVERIFY(edit->fontMetrics().horizontalAdvance(edit->text()) < edit->contentsRect().width() - 4);
    // A longer number shows whole and is refused, never cut to nine digits without a word.
    edit->clear();
    QTest::keyClicks(edit, "12345678901");
    QCOMPARE(edit->text(), QStringLiteral("12345678901"));
    QVERIFY(!form.MarginIsValid());
    edit->setText("25");
    form.StoreSettings(*m_config);
    QCOMPARE(m_config->AligmentSpace, 25);
    edit->clear();
    QVERIFY(!form.MarginIsValid());
}

void TestConfigForm::fontAndColourCopies_data()
{
    QTest::addColumn<bool>("pickerConfirms");
    QTest::addColumn<bool>("dialogConfirms");
    QTest::addColumn<bool>("changed");
    QTest::newRow("picked, OK") << true << true << true;
    QTest::newRow("picked, dialog cancelled") << true << false << false;
    QTest::newRow("picker cancelled, OK") << false << true << false;
}

void TestConfigForm::fontAndColourCopies()
{
    QFETCH(bool, pickerConfirms);
    QFETCH(bool, dialogConfirms);
    QFETCH(bool, changed);
    const TFontSpec before = m_config->DesktopFont;
    const int beforeColor = m_config->SeperatorColor;
    answerPickers(pickerConfirms);
    whenShown([&](TConfigForm *form) {
        QCOMPARE(form->PageControl()->currentIndex(), int(TConfigForm::DesktopPage));
        auto *font = child<QPushButton>(form, "DesktoFontButton");
        auto *color = child<QPushButton>(form, "SeperatorColorButton");
        QCOMPARE(font->text(), QStringLiteral("文字字体"));
        QCOMPARE(color->text(), QStringLiteral("分割线颜色"));
        font->click();
        color->click();
        // The copies change at once; the settings only at OK.
        QCOMPARE(form->DesktopFontCopy().Name, pickerConfirms ? kPickedFont.Name : before.Name);
        QCOMPARE(m_config->DesktopFont, before);
        (dialogConfirms ? form->OkButton() : form->CancelButton())->click();
    });
    QCOMPARE(ShowConfigDialog(nullptr, *m_config, TConfigForm::DesktopPage), dialogConfirms);
    QCOMPARE(dialogseam::picked(), (QStringList{"字体", "颜色"}));
    const TFontSpec expectedFont =
            changed ? TFontSpec{kPickedFont.Name, kPickedFont.Size, kPickedFont.Style, before.Color,
                                before.Charset}
                    : before;
    QCOMPARE(m_config->DesktopFont, expectedFont);
    QCOMPARE(m_config->SeperatorColor, changed ? kPickedColor : beforeColor);
}

void TestConfigForm::storeChangesOnlyItsSettings()
{
    // Settings the dialog does not show keep whatever they hold.
    m_config->WordWrap = false;
    m_config->StayOnTop = true;
    m_config->BgColor = 0x00FF00;
    m_config->PageIndex = 4;
    m_config->Messager = false;
    m_config->HideOnStart = false;
    const QStringList before = snapshot(*m_config);
    TConfigForm form;
    form.LoadSettings(*m_config);
    form.StoreSettings(*m_config);
    QCOMPARE(snapshot(*m_config), before);
}

void TestConfigForm::opensOnThePage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Tools: general") << 0 << "常规";
    QTest::newRow("hotkey") << 1 << "热键";
    QTest::newRow("Insert menu") << 2 << "插入文本";
    QTest::newRow("Reminder menu") << 3 << "定时提醒";
    QTest::newRow("Desktop menu") << 4 << "桌面显示";
    QTest::newRow("out of range stays on the first") << 7 << "常规";
}

void TestConfigForm::opensOnThePage()
{
    QFETCH(int, page);
    QFETCH(QString, caption);
    QString shown;
    whenShown([&](TConfigForm *form) {
        shown = form->PageControl()->tabText(form->PageControl()->currentIndex());
        form->reject();
    });
    QVERIFY(!ShowConfigDialog(nullptr, *m_config, page));
    QCOMPARE(shown, caption);
}

void TestConfigForm::cancelKeepsEverything_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
}

void TestConfigForm::cancelKeepsEverything()
{
    QFETCH(QString, how);
    const QStringList before = snapshot(*m_config);
    answerPickers(true);
    whenShown([how](TConfigForm *form) {
        // Change every page.
        child<QCheckBox>(form, "RunOnStartupCheckBox")->toggle();
        child<TRadioGroup>(form, "DblClickTitleRadioGroup")->SetItemIndex(2);
        child<THotKeyEdit>(form, "BaseHotKey")->SetHotKey(CodeOfVirtualKey(vkF5));
        tick(child<QListWidget>(form, "HotKeyModCheckListBox"), {"Alt"});
        child<QLineEdit>(form, "InsLineEdit")->setText("x");
        child<QCheckBox>(form, "ShutDownCheckBox")->toggle();
        child<QDateEdit>(form, "ShutDownTimeDatePicker")->setDate(QDate(2001, 1, 1));
        child<QLineEdit>(form, "AligmentSpaceLabeledEdit")->setText("99");
        child<QPushButton>(form, "DesktoFontButton")->click();
        child<QPushButton>(form, "SeperatorColorButton")->click();
        if (how == "cancel")
            form->CancelButton()->click();
        else if (how == "esc")
            QTest::keyClick(form, Qt::Key_Escape);
        else
            form->close();
    });
    QVERIFY(!ShowConfigDialog(nullptr, *m_config, 0));
    QCOMPARE(snapshot(*m_config), before);
}

void TestConfigForm::okStoresAndReportsIt()
{
    whenShown([](TConfigForm *form) {
        child<QCheckBox>(form, "MinOnCloseCheckBox")->setChecked(false);
        tick(child<QListWidget>(form, "HotKeyModCheckListBox"), {"Shift", "Win"});
        child<QLineEdit>(form, "AligmentSpaceLabeledEdit")->setText("0");
        QTest::keyClick(child<QLineEdit>(form, "InsDateEdit"), Qt::Key_Return); // default button
    });
    QVERIFY(ShowConfigDialog(nullptr, *m_config, 2));
    QCOMPARE(m_config->MinOnClose, false);
    QCOMPARE(m_config->HotKeyModifiers, 9);
    QCOMPARE(m_config->AligmentSpace, 0);
}

void TestConfigForm::emptyMarginKeepsTheDialogOpen()
{
    const QStringList before = snapshot(*m_config);
    bool stayedOpen = false;
    int pageShown = -1;
    bool marginFocused = false;
    dialogseam::setNextPick(QColor(Qt::blue));
    whenShown([&](TConfigForm *form) {
        child<QCheckBox>(form, "RunOnStartupCheckBox")->toggle();
        tick(child<QListWidget>(form, "HotKeyModCheckListBox"), {"Win"});
        child<QPushButton>(form, "SeperatorColorButton")->click();
        auto *margin = child<QLineEdit>(form, "AligmentSpaceLabeledEdit");
        margin->clear();
        // The warning is answered like a person would: OK.
        dialogseam::setNextAnswer(ModalResult::Ok);
        form->OkButton()->click();
        stayedOpen = form->isVisible();
        pageShown = form->PageControl()->currentIndex();
        marginFocused = form->focusWidget() == margin;
        form->CancelButton()->click();
    });
    QVERIFY(!ShowConfigDialog(nullptr, *m_config, 0));
    QVERIFY(stayedOpen);
    QCOMPARE(pageShown, int(TConfigForm::DesktopPage));
    QVERIFY(marginFocused);
    QCOMPARE(dialogseam::shown(), QStringList{"请输入边距（一个整数），边距不能为空。"});
    // Nothing was half-stored.
    QCOMPARE(snapshot(*m_config), before);
}

void TestConfigForm::answeredAhead()
{
    // Tests of the commands that open the dialog answer it ahead like a message box.
    m_config->HotKeyModifiers = 18;
    const QStringList before = snapshot(*m_config);
    dialogseam::setNextAnswer(ModalResult::Cancel);
    QVERIFY(!ShowConfigDialog(nullptr, *m_config, 0));
    dialogseam::setNextAnswer(ModalResult::Ok);
    QVERIFY(ShowConfigDialog(nullptr, *m_config, 0));
    QCOMPARE(dialogseam::shown(), (QStringList{"设置", "设置"}));
    // OK as loaded stores what was shown: only the meaningless modifier bit is gone.
    m_config->HotKeyModifiers = 18;
    QCOMPARE(snapshot(*m_config), before);
}

NOTAVO_TEST_GUI_MAIN(TestConfigForm)
#include "tst_configfrm.moc"
