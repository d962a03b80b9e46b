#include <QApplication>

#include "TestEnvironment.h"
#include "core/AppConfigMgr.h"
#include "gui/dialogs/AboutFrm.h"
#include "gui/dialogs/ConfigFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/dialogs/ShortcutsFrm.h"
#include "gui/notes/NotesHost.h"
#include "gui/notes/OptionsCommands.h"
#include "gui/shell/DialogSeam.h"
#include "gui/shell/SysHotKey.h"
#include "gui/widgets/HotKeyEdit.h"
#include "platform/fake/FakePlatform.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <memory>

using namespace notavo;

namespace {

// A notes window as far as the commands see it: the owner of their dialogs.
class FakeHost : public INotesHost
{
public:
    TPadMemo *ActiveEditor() const override { return nullptr; }
    TPadMemo *EditorAt(int) const override { return nullptr; }
    int PageCount() const override { return 0; }
    QWidget *OwnerWindow() override { return &window; }

    QWidget window;
};

// Does something to the modal window once it is up; it must end up closed.
void whenShown(const std::function<void(QWidget *)> &act)
{
    QTimer::singleShot(0, [act] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        act(dialog);
        if (dialog->isVisible()) {
            qobject_cast<QDialog *>(dialog)->reject();
            QFAIL("the window stayed open");
        }
    });
}

} // namespace

class TestOptionsCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void commands_data();
    void commands();
    void configOkWritesAndReapplies();
    void configCancelChangesNothing_data();
    void configCancelChangesNothing();
    void configSaveFailureIsReported();
    void insertConfigOnlyChangesTheTemplates();
    void pageCommandsReportOk_data();
    void pageCommandsReportOk();
    void helpWindows_data();
    void helpWindows();

private:
    void makeConfig(const QString &fileName);
    // Registers Ctrl+D as the window does, and applies the settings again on request.
    void wireHotKey();

    FakeHost m_host;
    TFakeShell m_shell;
    TFakeGlobalHotKeys m_service;
    std::unique_ptr<TAppConfigMgr> m_config;
    std::unique_ptr<TSysHotKey> m_hotKey;
    std::unique_ptr<TOptionsCommands> m_commands;
    QString m_configFile;
};

void TestOptionsCommands::init()
{
    test::resetHome();
    dialogseam::reset();
    makeConfig(test::homeDir() + QStringLiteral("Config.ini"));
}

void TestOptionsCommands::cleanup()
{
    QVERIFY2(dialogseam::unexpected().isEmpty(),
             qPrintable(dialogseam::unexpected().join(QLatin1Char('\n'))));
    dialogseam::reset();
    m_commands.reset();
    m_hotKey.reset();
    m_config.reset();
    m_service.log.clear();
    m_service.registered.clear();
    m_shell.calls.clear();
}

void TestOptionsCommands::makeConfig(const QString &fileName)
{
    m_commands.reset();
    m_config.reset();
    m_configFile = fileName;
    m_config = std::make_unique<TAppConfigMgr>(fileName);
    m_config->setSaveOnDestroy(false);
    m_commands = std::make_unique<TOptionsCommands>(m_host, *m_config, m_shell);
}

void TestOptionsCommands::wireHotKey()
{
    m_hotKey = std::make_unique<TSysHotKey>(&m_host.window, m_service);
    THotKeyItem *item = m_hotKey->HotKeys().Add();
    auto apply = [this, item] {
        item->SetModifiers(HotKeyModifiersOfMask(m_config->HotKeyModifiers));
        item->SetVirtualKey(VirtualKeyOfOrdinal(m_config->HotKeyBase));
    };
    apply();
    connect(m_commands.get(), &TOptionsCommands::settingsChanged, item, apply);
    m_commands->SetHotKey(m_hotKey.get());
    QCOMPARE(m_service.registered.value(0), TFakeGlobalHotKeys::Combination(2, 68));
    m_service.log.clear();
}

void TestOptionsCommands::commands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::newRow("Tools: options") << "ConfigAction"
                                    << "设置(&O)..." << QKeySequence(Qt::Key_F8);
    QTest::newRow("Help: shortcuts") << "HotKeyListAction"
                                     << "快捷键(&S)..." << QKeySequence();
    QTest::newRow("Help: about") << "AboutAction"
                                 << "关于(&A)" << QKeySequence();
}

void TestOptionsCommands::commands()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    const QList<QAction *> actions = m_commands->Actions();
    QCOMPARE(actions.size(), 3);
    auto *action = m_commands->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(action);
    QVERIFY(actions.contains(action));
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
}

void TestOptionsCommands::configOkWritesAndReapplies()
{
    wireHotKey();
    QFile::remove(m_configFile);
    QSignalSpy changed(m_commands.get(), &TOptionsCommands::settingsChanged);
    bool hotKeyOffWhileOpen = false;
    int page = -1;
    whenShown([&](QWidget *dialog) {
        auto *form = qobject_cast<TConfigForm *>(dialog);
        QVERIFY(form);
        page = form->PageControl()->currentIndex();
        hotKeyOffWhileOpen = m_service.registered.isEmpty();
        form->findChild<THotKeyEdit *>(QStringLiteral("BaseHotKey"))
                ->SetHotKey(CodeOfVirtualKey(vkF5));
        auto *mods = form->findChild<QListWidget *>(QStringLiteral("HotKeyModCheckListBox"));
        for (int i = 0; i < mods->count(); ++i)
            mods->item(i)->setCheckState(mods->item(i)->text() == "Alt" ? Qt::Checked
                                                                        : Qt::Unchecked);
        form->OkButton()->click();
    });
    m_commands->config();
    QCOMPARE(page, 0);
    QVERIFY(hotKeyOffWhileOpen);
    QCOMPARE(changed.size(), 1);
    // Written at once.
    const QString written = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(test::readFile(m_configFile).constData() + 2));
    QVERIFY(written.contains(QStringLiteral("HotKeyBase=80")));
    QVERIFY(written.contains(QStringLiteral("HotKeyModifiers=4")));
    // Released while open, then taken again with the new combination.
    QCOMPARE(m_service.log, (QStringList{"unregister 0", "register 0 4 116 ok"}));
}

void TestOptionsCommands::configCancelChangesNothing_data()
{
    QTest::addColumn<bool>("answeredAhead");
    QTest::newRow("Cancel pressed") << false;
    QTest::newRow("answered ahead") << true;
}

void TestOptionsCommands::configCancelChangesNothing()
{
    QFETCH(bool, answeredAhead);
    wireHotKey();
    QFile::remove(m_configFile);
    QSignalSpy changed(m_commands.get(), &TOptionsCommands::settingsChanged);
    if (answeredAhead) {
        dialogseam::setNextAnswer(ModalResult::Cancel);
    } else {
        whenShown([](QWidget *dialog) {
            dialog->findChild<THotKeyEdit *>(QStringLiteral("BaseHotKey"))
                    ->SetHotKey(CodeOfVirtualKey(vkF5));
            qobject_cast<TConfigForm *>(dialog)->CancelButton()->click();
        });
    }
    m_commands->config();
    QCOMPARE(changed.size(), 0);
    QVERIFY(!QFile::exists(m_configFile));
    QCOMPARE(m_config->HotKeyBase, int(vkD));
    // The old combination is back.
    QCOMPARE(m_service.log, (QStringList{"unregister 0", "register 0 2 68 ok"}));
}

void TestOptionsCommands::configSaveFailureIsReported()
{
    // Config.ini cannot be written where a file stands in for its folder.
    test::writeFile(test::homeDir() + QStringLiteral("blocker"), "not a folder");
    makeConfig(test::homeDir() + QStringLiteral("blocker/Config.ini"));
    wireHotKey();
    QSignalSpy changed(m_commands.get(), &TOptionsCommands::settingsChanged);
    dialogseam::setNextAnswer(ModalResult::Ok); // the options dialog
    dialogseam::setNextAnswer(ModalResult::Ok); // the error box
    m_commands->config();
    QCOMPARE(dialogseam::shown().size(), 2);
    QCOMPARE(dialogseam::shown().first(), QStringLiteral("设置"));
    QVERIFY2(dialogseam::shown().last().contains(QStringLiteral("blocker")),
             qPrintable(dialogseam::shown().last()));
    // The settings still apply for this run, and the hotkey is on again.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_service.registered.value(0), TFakeGlobalHotKeys::Combination(2, 68));
}

void TestOptionsCommands::insertConfigOnlyChangesTheTemplates()
{
    wireHotKey();
    QFile::remove(m_configFile);
    QSignalSpy changed(m_commands.get(), &TOptionsCommands::settingsChanged);
    int page = -1;
    whenShown([&](QWidget *dialog) {
        auto *form = qobject_cast<TConfigForm *>(dialog);
        page = form->PageControl()->currentIndex();
        form->findChild<QLineEdit *>(QStringLiteral("InsLineEdit"))->setText("chars('=', 10)");
        form->OkButton()->click();
    });
    m_commands->insertConfig();
    QCOMPARE(page, int(TConfigForm::InsertTextPage));
    QCOMPARE(m_config->InsertLineText, QStringLiteral("chars('=', 10)"));
    // Nothing follows: no file, no re-applying, the hotkey untouched.
    QCOMPARE(changed.size(), 0);
    QVERIFY(!QFile::exists(m_configFile));
    QVERIFY(m_service.log.isEmpty());
}

void TestOptionsCommands::pageCommandsReportOk_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("ok");
    QTest::newRow("shutdown OK") << false << true;
    QTest::newRow("shutdown Cancel") << false << false;
    QTest::newRow("desktop OK") << true << true;
    QTest::newRow("desktop Cancel") << true << false;
}

void TestOptionsCommands::pageCommandsReportOk()
{
    // The reminder and desktop pages: opened on their page; OK is reported to the window,
    // which applies that part again; nothing is written.
    QFETCH(bool, desktop);
    QFETCH(bool, ok);
    QFile::remove(m_configFile);
    QSignalSpy alarm(m_commands.get(), &TOptionsCommands::alarmSettingsChanged);
    QSignalSpy desk(m_commands.get(), &TOptionsCommands::desktopSettingsChanged);
    int page = -1;
    whenShown([&](QWidget *dialog) {
        auto *form = qobject_cast<TConfigForm *>(dialog);
        page = form->PageControl()->currentIndex();
        (ok ? form->OkButton() : form->CancelButton())->click();
    });
    if (desktop)
        m_commands->desktopConfig();
    else
        m_commands->alarmConfig();
    QCOMPARE(page, int(desktop ? TConfigForm::DesktopPage : TConfigForm::AlarmPage));
    QCOMPARE(alarm.size(), !desktop && ok ? 1 : 0);
    QCOMPARE(desk.size(), desktop && ok ? 1 : 0);
    QVERIFY(!QFile::exists(m_configFile));
}

void TestOptionsCommands::helpWindows_data()
{
    QTest::addColumn<bool>("about");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("caption");
    QTest::newRow("shortcut list") << false << false << "快捷键列表";
    QTest::newRow("About box") << true << false << "关于";
    // The tray menu offers the About box while the notes window is hidden and disabled: the
    // box still takes clicks and keys.
    QTest::newRow("About box from the tray") << true << true << "关于";
}

void TestOptionsCommands::helpWindows()
{
    QFETCH(bool, about);
    QFETCH(bool, hidden);
    QFETCH(QString, caption);
    m_host.window.setEnabled(!hidden);
    QString shownCaption;
    QWidget *shownOwner = nullptr;
    bool enabled = false;
    whenShown([&](QWidget *dialog) {
        shownCaption = dialog->windowTitle();
        shownOwner = dialog->parentWidget();
        enabled = dialog->isEnabled();
        qobject_cast<QDialog *>(dialog)->accept();
    });
    about ? m_commands->showAbout() : m_commands->showShortcuts();
    m_host.window.setEnabled(true);
    QCOMPARE(shownCaption, caption);
    QVERIFY(enabled);
    QCOMPARE(shownOwner, &m_host.window);
    // Tests of the notes window answer them ahead.
    dialogseam::setNextAnswer(ModalResult::Ok);
    about ? m_commands->showAbout() : m_commands->showShortcuts();
    QCOMPARE(dialogseam::shown(), QStringList{caption});
}

NOTAVO_TEST_GUI_MAIN(TestOptionsCommands)
#include "tst_optionscommands.moc"
