// Shows the note-editor widgets on a real display so that scripts/screenshots.sh can take
// pictures of them and drive them with xdotool.
//
//   notavo_gui_showcase tabs          a small notes window: tab strip over the page editors
//   notavo_gui_showcase tabs-many     a tab strip of 600 pages; prints "page=<n>" when one is
//                                     chosen, then ends
//   notavo_gui_showcase msgbox        a confirmation box (是/否) over a window
//   notavo_gui_showcase msgbox-long   an information box with a long text, no owner
//   notavo_gui_showcase msgbox-word   a quick-calculation error quoting a 5,000-character line
//   notavo_gui_showcase input         the rename dialog over a window
//   notavo_gui_showcase config <page> the options dialog on a page (0-4) over a window, the
//                                     hotkey field focused on page 1; prints the stored
//                                     hotkey and margin when confirmed
//   notavo_gui_showcase shortcuts     the shortcut list over a window
//   notavo_gui_showcase about         the About box over a window; prints "open=<target>"
//                                     for each link clicked
//
// The dialogs print "result=<n>" (and "value=<text>") on standard output when they close.
#include "core/AppConfigMgr.h"
#include "gui/dialogs/AboutFrm.h"
#include "gui/dialogs/ConfigFrm.h"
#include "gui/dialogs/InputFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/dialogs/ShortcutsFrm.h"
#include "gui/shell/GuiFonts.h"
#include "gui/widgets/HotKeyEdit.h"
#include "gui/widgets/LayerList.h"
#include "gui/widgets/PadMemo.h"
#include "gui/widgets/PadTabSet.h"
#include "platform/Shell.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

using namespace notavo;

namespace {

const QStringList kPages = {
        QStringLiteral("便签"),
        QStringLiteral("工作计划"),
        QStringLiteral("读书笔记"),
        QStringLiteral("购物清单"),
        QStringLiteral("会议纪要：第三季度预算讨论与人员安排"),
        QStringLiteral("提醒"),
        QStringLiteral("Ideas & links"),
        QStringLiteral("杂项"),
};

const QStringList kTexts = {
        QStringLiteral("交周报 @2009-05-22 17:00\n给张经理回电话\n12*3 = 36\n"),
        QStringLiteral("一、整理需求文档\n二、安排评审会议\n三、更新项目进度表\n"),
};

void print(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

QWidget *ownerWindow()
{
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Notavo 主窗口"));
    window->setFont(notesWindowFont());
    window->setGeometry(150, 120, 600, 400);
    window->show();
    return window;
}

int showTabs()
{
    const auto owned = std::make_unique<QWidget>();
    QWidget *window = owned.get();
    window->setWindowTitle(QStringLiteral("Notavo 标签栏"));
    window->setFont(notesWindowFont());
    window->resize(420, 240); // too narrow for all tabs: the scroll buttons have work

    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *tabs = new TPadTabSet(window);
    tabs->setObjectName(QStringLiteral("TabSet"));
    tabs->setFixedHeight(25);
    layout->addWidget(tabs);

    auto *memoPanel = new QWidget(window);
    QFont editorFont(QStringLiteral("宋体"));
    editorFont.setPointSize(11);
    memoPanel->setFont(editorFont);
    auto *panelLayout = new QVBoxLayout(memoPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto *layers = new TLayerList(memoPanel);
    panelLayout->addWidget(layers);
    layout->addWidget(memoPanel, 1);

    for (int i = 0; i < kPages.size(); ++i) {
        TLayer *layer = layers->AddLayer();
        auto *memo = new TPadMemo(layer);
        memo->setFrameShape(QFrame::NoFrame);
        memo->SetWrap(true);
        memo->setPlainText(kTexts.value(i));
    }
    QObject::connect(tabs, &TCustomPadTabSet::OnClick, layers,
                     [tabs, layers] { layers->SetActiveLayerIndex(tabs->TabIndex()); });
    QObject::connect(tabs, &TCustomPadTabSet::OnTabMoved, layers,
                     [layers](int from, int to) { layers->Layers(from)->SetLayerIndex(to); });
    tabs->SetTabs(kPages);
    tabs->SetTabIndex(1);
    window->show();
    return QApplication::exec();
}

int showManyTabs()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Notavo 六百页"));
    window.setFont(notesWindowFont());
    window.resize(420, 25);
    auto *tabs = new TPadTabSet(&window);
    tabs->resize(420, 25);
    QStringList captions;
    for (int i = 1; i <= 600; ++i) {
        captions << (i % 3 == 0
                             ? QStringLiteral("页%1 很长的页面标题，长到页面菜单里要截短才放得下")
                             : QStringLiteral("页%1"))
                            .arg(i);
    }
    tabs->SetTabs(captions);
    QObject::connect(tabs, &TCustomPadTabSet::OnClick, tabs, [tabs] {
        print(QStringLiteral("page=%1").arg(tabs->TabIndex()));
        QApplication::quit();
    });
    window.show();
    return QApplication::exec();
}

enum class MessageText { Confirmation, Long, LongWord };

int showMessage(MessageText which)
{
    // Wait for the event loop so the owner is mapped before the box centres on it.
    QTimer::singleShot(200, [which] {
        int result;
        if (which == MessageText::LongWord) {
            const QString line = QStringLiteral("(1+2)*").repeated(833) + QStringLiteral("(3");
            result = MsgBox(nullptr, QStringLiteral("表达式错误: 此处 '%1' 有语法错误。").arg(line),
                            MsgKind::Information, MsgButton::Ok);
        } else if (which == MessageText::Long) {
            const QString text = QStringLiteral(
                    "备份已完成。以下页面文件在复制时被跳过，因为它们正在被其他程序使用，"
                    "或者您没有读取它们的权限：工作计划、读书笔记、会议纪要。请关闭正在使用"
                    "这些文件的程序后再试一次。备份文件夹中原有的同名文件没有被改动。");
            result = MsgBox(nullptr, text, MsgKind::Information, MsgButton::Ok);
        } else {
            QWidget *owner = ownerWindow();
            result = MsgBox(owner, QStringLiteral("确实要删除页面“工作计划”吗？\n删除后无法恢复。"),
                            MsgKind::Confirmation, MsgButton::Yes | MsgButton::No);
        }
        print(QStringLiteral("result=%1").arg(result));
        QApplication::quit();
    });
    return QApplication::exec();
}

int showInput()
{
    QTimer::singleShot(200, [] {
        QWidget *owner = ownerWindow();
        QString value = QStringLiteral("工作计划");
        const bool ok = InputText(owner, QStringLiteral("修改页面标题"), QStringLiteral("标题:"),
                                  value, false, false);
        print(QStringLiteral("result=%1").arg(ok ? 1 : 2));
        print(QStringLiteral("value=%1").arg(value));
        QApplication::quit();
    });
    return QApplication::exec();
}

int showConfig(int page)
{
    QTimer::singleShot(200, [page] {
        QWidget *owner = ownerWindow();
        const QTemporaryDir folder;
        TAppConfigMgr config(folder.filePath(QStringLiteral("Config.ini")));
        config.setSaveOnDestroy(false);
        config.SetInsertCustomList({QStringLiteral("\"Line one\",\"Line two\"")});
        TConfigForm form(owner);
        form.SelectPage(page);
        form.LoadSettings(config);
        if (page == TConfigForm::HotKeyPage)
            form.findChild<THotKeyEdit *>(QStringLiteral("BaseHotKey"))->setFocus();
        const bool ok = form.exec() == QDialog::Accepted;
        if (ok)
            form.StoreSettings(config);
        print(QStringLiteral("result=%1").arg(ok ? 1 : 2));
        print(QStringLiteral("HotKeyBase=%1").arg(config.HotKeyBase));
        print(QStringLiteral("HotKeyModifiers=%1").arg(config.HotKeyModifiers));
        print(QStringLiteral("AligmentSpace=%1").arg(config.AligmentSpace));
        QApplication::quit();
    });
    return QApplication::exec();
}

// Says what the About box's links would open instead of opening it.
class PrintingShell final : public IShell
{
public:
    bool openDocument(const QString &target) override
    {
        print(QStringLiteral("open=") + target);
        return true;
    }
    bool startProgram(const QString &, const QStringList &, const QString &) override
    {
        return false;
    }
    QString textEditor() override { return {}; }
    QString calculator() override { return {}; }
};

int showHelpWindow(bool about)
{
    QTimer::singleShot(200, [about] {
        QWidget *owner = ownerWindow();
        PrintingShell shell;
        if (about)
            ShowAboutBox(owner, shell);
        else
            ShowShortcutList(owner);
        print(QStringLiteral("closed"));
        QApplication::quit();
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Notavo"));
    installFontSubstitutes();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("tabs"))
        return showTabs();
    if (mode == QLatin1String("tabs-many"))
        return showManyTabs();
    if (mode == QLatin1String("msgbox"))
        return showMessage(MessageText::Confirmation);
    if (mode == QLatin1String("msgbox-long"))
        return showMessage(MessageText::Long);
    if (mode == QLatin1String("msgbox-word"))
        return showMessage(MessageText::LongWord);
    if (mode == QLatin1String("input"))
        return showInput();
    if (mode == QLatin1String("config") && argc > 2)
        return showConfig(QString::fromLocal8Bit(argv[2]).toInt());
    if (mode == QLatin1String("shortcuts"))
        return showHelpWindow(false);
    if (mode == QLatin1String("about"))
        return showHelpWindow(true);
    std::fprintf(stderr,
                 "usage: %s tabs|tabs-many|msgbox|msgbox-long|msgbox-word|input|config "
                 "<page>|shortcuts|about\n",
                 argv[0]);
    return 2;
}
