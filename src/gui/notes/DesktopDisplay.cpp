#include "gui/notes/DesktopDisplay.h"

#include "core/AppConfigMgr.h"
#include "core/BaseConfigMgr.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/notes/NotesHost.h"
#include "gui/shell/Command.h"
#include "gui/shell/DialogSeam.h"
#include "gui/shell/Pickers.h"
#include "gui/shell/SessionEnd.h"
#include "gui/widgets/ClipboardPaste.h"
#include "gui/widgets/CrLfText.h"
#include "gui/widgets/PadMemo.h"
#include "platform/DeskHook.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QScreen>

#include <cmath>

namespace notavo {

namespace {

const QString kMarginCaption = QStringLiteral("边距(&S):");
const QString kSeparatorMark = QStringLiteral("-");
const QString kDisplayMarker = QStringLiteral("^");
// More lines than any screen shows.
constexpr int kMaxDeskLines = 2000;

// The platform's one-line question: title, prompt, edit box, OK and Cancel.
bool askLine(QWidget *owner, const QString &title, const QString &prompt, QString &value)
{
    if (const auto answer = dialogseam::take(prompt)) {
        if (answer->result != 1)
            return false;
        value = answer->text;
        return true;
    }
    bool ok = false;
    const QString text = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

double screenDotsPerInch()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

} // namespace

TDesktopDisplay::TDesktopDisplay(INotesHost &host, TAppConfigMgr &config, IDeskHook &hook,
                                 QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_config(config)
    , m_hook(hook)
{
    static const TCommandSpec commands[] = {
            {"OnDesktopAction", u"桌面显示(&D)", {}, {}, true},
            {"ShowWallPaperAction", u"显示墙纸(&W)", {}, {}, true},
            {"DesktoFontAction", u"文字字体(&F)..."},
            {"SeperatorColorAction", u"分隔线颜色(&S)..."},
            {"DesktopAligmentLeftAction", u"左对齐(&L)", {}, {}, true},
            {"DesktopAligmentMiddleAction", u"居中(&M)", {}, {}, true},
            {"DesktopAligmentRightAction", u"右对齐(&R)", {}, {}, true},
            {"AligmentSpaceAction", u"边距(&S):10"},
            {"SignSeperatorAction", u"插入分隔线(&S)",
             QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_L)},
            {"SignOnDeskAction", u"插入显示标记(&M)",
             QKeyCombination(Qt::ControlModifier, Qt::Key_M)},
            {"OnDeskAllAction", u"设置(&O)..."},
    };
    const QList<QAction *> actions = makeCommands(this, commands);
    m_onDesktop = actions[0];
    m_wallPaper = actions[1];
    m_font = actions[2];
    m_separatorColor = actions[3];
    m_left = actions[4];
    m_middle = actions[5];
    m_right = actions[6];
    m_margin = actions[7];
    m_signSeparator = actions[8];
    m_signOnDesk = actions[9];
    m_all = actions[10];
    m_alignment = new QActionGroup(this);
    m_alignment->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    int tag = 0;
    for (QAction *a : {m_left, m_middle, m_right}) {
        m_alignment->addAction(a);
        connect(a, &QAction::triggered, this, [this, tag] { setAlignment(tag); });
        ++tag;
    }

    // The action has flipped its check when it is triggered: the check is the state asked for.
    connect(m_onDesktop, &QAction::triggered, this, &TDesktopDisplay::switchDisplay);
    connect(m_wallPaper, &QAction::triggered, this, [this](bool on) {
        m_config.ShowWallPaper = on;
        m_hook.SetShowDesktopWallPaper(on);
    });
    connect(m_font, &QAction::triggered, this, &TDesktopDisplay::chooseFont);
    connect(m_separatorColor, &QAction::triggered, this, &TDesktopDisplay::chooseSeparatorColor);
    connect(m_margin, &QAction::triggered, this, &TDesktopDisplay::askMargin);
    connect(m_signSeparator, &QAction::triggered, this,
            [this] { pasteThroughClipboard(m_host.ActiveEditor(), kSeparatorMark); });
    connect(m_signOnDesk, &QAction::triggered, this,
            [this] { pasteThroughClipboard(m_host.ActiveEditor(), kDisplayMarker); });
}

QList<QAction *> TDesktopDisplay::Actions() const
{
    return {m_onDesktop, m_wallPaper, m_font,          m_separatorColor, m_left, m_middle,
            m_right,     m_margin,    m_signSeparator, m_signOnDesk,     m_all};
}

void TDesktopDisplay::FillMenu(QMenu *menu)
{
    menu->addAction(m_onDesktop);
    menu->addAction(m_wallPaper);
    menu->addAction(m_font);
    menu->addAction(m_separatorColor);
    QMenu *position = menu->addMenu(QStringLiteral("文字位置(&A)"));
    position->setObjectName(QStringLiteral("DesktopAligmentMenu"));
    position->menuAction()->setObjectName(QStringLiteral("DesktopAligmentMenu"));
    position->addAction(m_left);
    position->addAction(m_middle);
    position->addAction(m_right);
    position->addSeparator();
    position->addAction(m_margin);
    menu->addSeparator();
    menu->addAction(m_signSeparator);
    menu->addAction(m_signOnDesk);
    menu->addSeparator();
    menu->addAction(m_all);
}

QStringList TDesktopDisplay::ShownLines(const QStringList &pageLines)
{
    const qsizetype marker = pageLines.indexOf(kDisplayMarker);
    return marker < 0 ? pageLines : pageLines.mid(marker + 1);
}

DeskLogFont TDesktopDisplay::LogFontOf(const TFontSpec &font, double dotsPerInch)
{
    DeskLogFont record;
    // The character height in pixels, negative as the library expects it.
    record.height = -int(std::lround(font.Size * dotsPerInch / 72.0));
    record.weight = (font.Style & 1) ? 700 : 400;
    record.italic = (font.Style & 2) ? 1 : 0;
    record.underline = (font.Style & 4) ? 1 : 0;
    record.strikeOut = (font.Style & 8) ? 1 : 0;
    record.charSet = std::uint8_t(font.Charset);
    const QString face = font.Name.left(31);
    for (int i = 0; i < face.size(); ++i)
        record.faceName[i] = face.at(i).unicode();
    return record;
}

bool TDesktopDisplay::ShowOnDesk(bool on, QWidget *owner, TPadMemo *editor)
{
    if (!on) {
        m_hook.SetDeskHook(0);
        return false;
    }
    // Without an X11 desktop (Wayland) there is no window to draw the text on.
    if (!hasDesktopWindow()) {
        reportToUser(owner, QStringLiteral("当前桌面不支持在桌面上显示文字。"),
                     MsgKind::Information);
        return false;
    }
    if (m_hook.FindActiveDesktop() != 0) {
        reportToUser(owner, QStringLiteral("当活动桌面存在时，文字不能在桌面上显示！"),
                     MsgKind::Information);
        return false;
    }
    m_hook.SetShowClock(false);
    if (!m_hook.SetDeskHook(m_hook.GetDesktopListView()))
        reportToUser(owner, QStringLiteral("钩子安装失败！"), MsgKind::Error);
    UpdateDeskAll(editor);
    return true;
}

void TDesktopDisplay::UpdateDeskAll(TPadMemo *editor)
{
    m_hook.SetShowDesktopWallPaper(m_config.ShowWallPaper);
    UpdateDeskColor();
    UpdateDeskFont();
    UpdateDeskText(editor);
    UpdateDeskAlignment();
}

void TDesktopDisplay::UpdateDeskText(TPadMemo *editor)
{
    if (!editor)
        return;
    // The desktop shows what fits on a screen; a page of a million lines sends no more.
    const QStringList lines = memoLinesAfter(editor->document(), kDisplayMarker, kMaxDeskLines);
    for (int i = 0; i < lines.size(); ++i)
        m_hook.SetEssay(i, lines.at(i));
    m_hook.SetEssayCount(int(lines.size()));
}

void TDesktopDisplay::UpdateDeskFont()
{
    m_hook.SetEssayFont(LogFontOf(m_config.DesktopFont, screenDotsPerInch()));
    UpdateDeskColor();
}

void TDesktopDisplay::UpdateDeskColor()
{
    m_hook.SetEssayColor(std::uint32_t(m_config.SeperatorColor),
                         std::uint32_t(m_config.DesktopFont.Color));
}

void TDesktopDisplay::UpdateDeskAlignment()
{
    m_hook.SetEssayAligment(m_config.DesktopAligment - 1, m_config.AligmentSpace);
}

void TDesktopDisplay::RefreshText()
{
    if (m_started)
        UpdateDeskText(firstPage());
}

void TDesktopDisplay::UpdateMenuState()
{
    m_wallPaper->setChecked(m_config.ShowWallPaper);
    const int alignment = m_config.DesktopAligment;
    QAction *const items[] = {m_left, m_middle, m_right};
    for (int i = 0; i < 3; ++i)
        items[i]->setChecked(i == alignment);
    m_margin->setText(kMarginCaption + QString::number(m_config.AligmentSpace));
}

bool TDesktopDisplay::hasDesktopWindow() const
{
    return m_hook.GetDesktopListView() != 0;
}

void TDesktopDisplay::StartUp()
{
    m_started = true;
    UpdateMenuState();
    // A start on a desktop without the display leaves the setting for the next X11 session
    // and asks nothing: the options page says why it is off.
    if (m_config.OnDesktop && !hasDesktopWindow()) {
        m_onDesktop->setChecked(false);
        return;
    }
    const bool shown = ShowOnDesk(m_config.OnDesktop, m_host.OwnerWindow(), firstPage());
    m_onDesktop->setChecked(shown);
    m_config.OnDesktop = shown;
}

void TDesktopDisplay::Reapply()
{
    UpdateMenuState();
    if (!hasDesktopWindow())
        return; // the options page says why; the command says it when it is chosen
    if (m_config.OnDesktop != m_onDesktop->isChecked())
        switchDisplay(!m_onDesktop->isChecked());
    else if (m_config.OnDesktop)
        UpdateDeskAll(firstPage());
}

void TDesktopDisplay::Shutdown()
{
    m_started = false;
    if (m_config.OnDesktop)
        ShowOnDesk(false, m_host.OwnerWindow(), nullptr);
}

void TDesktopDisplay::switchDisplay(bool wanted)
{
    const bool shown = ShowOnDesk(wanted, m_host.OwnerWindow(), firstPage());
    m_onDesktop->setChecked(shown);
    m_config.OnDesktop = shown;
}

void TDesktopDisplay::chooseFont()
{
    TFontSpec font = m_config.DesktopFont;
    if (!pickers::storedFont(m_host.OwnerWindow(), font))
        return;
    m_config.DesktopFont = font;
    UpdateDeskFont();
}

void TDesktopDisplay::chooseSeparatorColor()
{
    int color = m_config.SeperatorColor;
    if (!pickers::storedColor(m_host.OwnerWindow(), color))
        return;
    m_config.SeperatorColor = color;
    UpdateDeskColor();
}

void TDesktopDisplay::setAlignment(int alignment)
{
    m_config.DesktopAligment = alignment;
    QAction *const items[] = {m_left, m_middle, m_right};
    items[alignment]->setChecked(true);
    UpdateDeskAlignment();
}

void TDesktopDisplay::askMargin()
{
    const QString caption = m_margin->text();
    QString value = caption.mid(caption.indexOf(QLatin1Char(':')) + 1);
    QWidget *owner = m_host.OwnerWindow();
    if (!askLine(owner, QStringLiteral("Notavo"), QStringLiteral("请输入新边距值:       "), value))
        return;
    const std::optional<int> margin = TBaseConfigMgr::toInteger(value);
    if (!margin) {
        MsgBox(owner, QStringLiteral("输入的不是数字!"), MsgKind::Error, MsgButton::Ok);
        return;
    }
    if (*margin < 0) {
        MsgBox(owner, QStringLiteral("边距值必须大于等于0"), MsgKind::Information, MsgButton::Ok);
        return;
    }
    m_margin->setText(kMarginCaption + value);
    m_config.AligmentSpace = *margin;
    UpdateDeskAlignment();
}

TPadMemo *TDesktopDisplay::firstPage() const
{
    return m_host.PageCount() > 0 ? m_host.EditorAt(0) : nullptr;
}

} // namespace notavo
