#include <QApplication>

#include "TestEnvironment.h"
#include "gui/dialogs/AboutFrm.h"
#include "gui/dialogs/ConfigFrm.h"
#include "gui/dialogs/FindFrm.h"
#include "gui/dialogs/InputFrm.h"
#include "gui/dialogs/InputMemoFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/dialogs/ShortcutsFrm.h"
#include "gui/messenger/DownSumFrm.h"
#include "gui/messenger/DownloadProgress.h"
#include "gui/shell/Application.h"
#include "platform/fake/FakePlatform.h"

#include <QAccessible>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

#include <functional>
#include <memory>

using namespace notavo;

namespace {

using DialogFactory = std::function<std::unique_ptr<QWidget>(QWidget *owner)>;

TFakeShell &fakeShell()
{
    static TFakeShell shell;
    return shell;
}

// The dialogs of both windows, each as the program opens it (prompts filled in).
QList<QPair<const char *, DialogFactory>> dialogs()
{
    return {
            {"about", [](QWidget *) { return std::make_unique<TAboutForm>(fakeShell()); }},
            {"options", [](QWidget *) { return std::make_unique<TConfigForm>(); }},
            {"find", [](QWidget *owner) { return std::make_unique<TFindForm>(owner); }},
            {"replace", [](QWidget *owner) { return std::make_unique<TReplaceForm>(owner); }},
            {"input",
             [](QWidget *) {
                 auto form = std::make_unique<TInputForm>();
                 form->PromptLabel()->setText(QStringLiteral("标题:"));
                 return form;
             }},
            {"input memo",
             [](QWidget *) {
                 auto form = std::make_unique<TInputMemoForm>();
                 form->PromptLabel()->setText(QStringLiteral("内容:"));
                 return form;
             }},
            {"shortcuts", [](QWidget *) { return std::make_unique<TShortcutsForm>(); }},
            {"message box",
             [](QWidget *owner) {
                 return std::make_unique<TMessageForm>(owner, QStringLiteral("确实删除页面吗？"),
                                                       MsgKind::Confirmation,
                                                       MsgButton::Yes | MsgButton::No, 0);
             }},
            {"download summary",
             [](QWidget *) {
                 return std::make_unique<TfrmDownSum>(fakeShell(), QStringLiteral("/tmp/a"));
             }},
            {"download progress",
             [](QWidget *) { return std::make_unique<TDownloadProgressForm>(TDownloadRequest{}); }},
    };
}

// Roles a screen reader announces by name; an unnamed one is read as "button" or "edit".
bool needsName(const QAccessibleInterface *iface)
{
    switch (iface->role()) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::HotkeyField:
    case QAccessible::ProgressBar:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::PageTabList:
    case QAccessible::PageTab:
        return true;
    case QAccessible::ScrollBar:
        return false;
    default:
        break;
    }
    // Whatever takes the keyboard focus is something the user works with.
    const auto *widget = qobject_cast<const QWidget *>(iface->object());
    return widget && widget->focusPolicy() != Qt::NoFocus;
}

QString describe(const QAccessibleInterface *iface)
{
    const QObject *object = iface->object();
    return QStringLiteral("%1 (%2, role 0x%3)")
            .arg(object ? object->objectName() : QString(),
                 object ? QLatin1String(object->metaObject()->className()) : QLatin1String("-"))
            .arg(static_cast<int>(iface->role()), 0, 16);
}

// Every control under iface, all pages of a page control included, whatever is shown.
void collectUnnamed(QAccessibleInterface *iface, QStringList &unnamed)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child)
            continue;
        if (needsName(child) && child->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << describe(child);
        // The rows of a list are its data, named by their text.
        const QAccessible::Role role = child->role();
        if (role != QAccessible::List && role != QAccessible::Tree && role != QAccessible::Table &&
            role != QAccessible::ComboBox)
            collectUnnamed(child, unnamed);
    }
}

// The order Tab visits the dialog's own controls in. Disabled ones count: they take their
// place once enabled. Qt's inner parts (a spin box's editor, a tab bar's arrows, which come
// and go with the width of the captions) do not.
QStringList focusChain(QWidget *dialog)
{
    QStringList names;
    QWidget *w = dialog;
    for (int guard = 0; guard < 200; ++guard) {
        w = w->nextInFocusChain();
        if (w == dialog)
            break;
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
            qobject_cast<QTabBar *>(w->parentWidget()))
            continue;
        if (w->isVisibleTo(dialog) && (w->focusPolicy() & Qt::TabFocus))
            names << name;
    }
    return names;
}

} // namespace

class TestDialogLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void tabOrderFollowsTheLayout_data();
    void tabOrderFollowsTheLayout();
};

void TestDialogLabels::initTestCase()
{
    InstallAccessibility();
}

void TestDialogLabels::everyControlIsNamed_data()
{
    QTest::addColumn<DialogFactory>("factory");
    for (const auto &[name, factory] : dialogs())
        QTest::newRow(name) << factory;
}

void TestDialogLabels::everyControlIsNamed()
{
    QFETCH(DialogFactory, factory);
    QWidget owner;
    const std::unique_ptr<QWidget> dialog = factory(&owner);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(dialog.get());
    QVERIFY(iface);
    QVERIFY(!iface->text(QAccessible::Name).isEmpty());
    QStringList unnamed;
    collectUnnamed(iface, unnamed);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
}

void TestDialogLabels::tabOrderFollowsTheLayout_data()
{
    QTest::addColumn<DialogFactory>("factory");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("expected");

    // The fields top to bottom, then the column or row of buttons.
    const QList<QPair<const char *, DialogFactory>> all = dialogs();
    QTest::newRow("find") << all.at(2).second << -1
                          << QStringList{"FindEdit",  "MatchCaseCheck", "UpRadio",
                                         "DownRadio", "FindNextButton", "CancelButton"};
    QTest::newRow("replace") << all.at(3).second << -1
                             << QStringList{"FindEdit",       "ReplaceEdit",   "MatchCaseCheck",
                                            "FindNextButton", "ReplaceButton", "ReplaceAllButton",
                                            "CancelButton"};
    QTest::newRow("input") << all.at(4).second << -1
                           << QStringList{"ValueEdit", "OkButton", "CancelButton"};
    QTest::newRow("input memo") << all.at(5).second << -1
                                << QStringList{"Memo", "OkButton", "CancelButton"};
    QTest::newRow("download summary")
            << all.at(8).second << -1 << QStringList{"btnOpenFile", "btnOpenDir", "btnClose"};

    // The options: the page tabs, the page shown, then OK and Cancel below the pages.
    const QStringList pages[] = {
            {"RunOnStartupCheckBox", "MinOnCloseCheckBox"},
            {"BaseHotKey", "HotKeyModCheckListBox"},
            {"InsLineEdit", "InsDateEdit", "InsLineDateEdit"},
            {"AlarmCheckBox", "BeepCheckBox", "ShutDownCheckBox", "ShutDownTimeDatePicker",
             "ShutDownTimeTimePicker"},
            {"OnDesktopCheckBox", "ShowWallPaperCheckBox", "AligmentSpaceLabeledEdit",
             "DesktoFontButton", "SeperatorColorButton"},
    };
    for (int page = 0; page < 5; ++page) {
        QTest::addRow("options page %d", page) << all.at(1).second << page
                                               << QStringList{"PageControl"} + pages[page] +
                                                          QStringList{"OkButton", "CancelButton"};
    }
}

void TestDialogLabels::tabOrderFollowsTheLayout()
{
    QFETCH(DialogFactory, factory);
    QFETCH(int, page);
    QFETCH(QStringList, expected);
    QWidget owner;
    const std::unique_ptr<QWidget> dialog = factory(&owner);
    if (page >= 0)
        dialog->findChild<QTabWidget *>()->setCurrentIndex(page);
    QCOMPARE(focusChain(dialog.get()), expected);
}

NOTAVO_TEST_GUI_MAIN(TestDialogLabels)
#include "tst_dialoglabels.moc"
