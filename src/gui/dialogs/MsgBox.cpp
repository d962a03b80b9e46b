#include "gui/dialogs/MsgBox.h"

#include "gui/shell/DialogSeam.h"
#include "gui/shell/WindowPlacement.h"

#include "gui/dialogs/BaseFrm.h"
#include "gui/shell/GuiFonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>

namespace notavo {

namespace {

struct TButtonInfo
{
    MsgButton button;
    const char *name;
    const char *caption;
    int result;
};

// The one table of texts; QT_TRANSLATE_NOOP marks them for the translation tools.
constexpr std::array<TButtonInfo, 12> kButtons{{
        {MsgButton::Yes, "Yes", QT_TRANSLATE_NOOP("MsgBox", "是(&Y)"), ModalResult::Yes},
        {MsgButton::No, "No", QT_TRANSLATE_NOOP("MsgBox", "否(&N)"), ModalResult::No},
        {MsgButton::Ok, "OK", QT_TRANSLATE_NOOP("MsgBox", "确定"), ModalResult::Ok},
        {MsgButton::Cancel, "Cancel", QT_TRANSLATE_NOOP("MsgBox", "取消"), ModalResult::Cancel},
        {MsgButton::Abort, "Abort", QT_TRANSLATE_NOOP("MsgBox", "终止"), ModalResult::Abort},
        {MsgButton::Retry, "Retry", QT_TRANSLATE_NOOP("MsgBox", "重试"), ModalResult::Retry},
        {MsgButton::Ignore, "Ignore", QT_TRANSLATE_NOOP("MsgBox", "忽略"), ModalResult::Ignore},
        {MsgButton::All, "All", QT_TRANSLATE_NOOP("MsgBox", "全部"), ModalResult::All},
        {MsgButton::NoToAll, "NoToAll", QT_TRANSLATE_NOOP("MsgBox", "全部不"),
         ModalResult::NoToAll},
        {MsgButton::YesToAll, "YesToAll", QT_TRANSLATE_NOOP("MsgBox", "全部是"),
         ModalResult::YesToAll},
        {MsgButton::Help, "Help", QT_TRANSLATE_NOOP("MsgBox", "帮助"), ModalResult::None},
        {MsgButton::Close, "Close", QT_TRANSLATE_NOOP("MsgBox", "关闭"), ModalResult::Close},
}};

constexpr std::array<const char *, 4> kKindCaptions{
        QT_TRANSLATE_NOOP("MsgBox", "警告"),
        QT_TRANSLATE_NOOP("MsgBox", "错误"),
        QT_TRANSLATE_NOOP("MsgBox", "提示"),
        QT_TRANSLATE_NOOP("MsgBox", "确认"),
};

constexpr int kIconSize = 32;
constexpr int kButtonHeight = 23;
constexpr int kButtonCaptionPadding = 50;
// Room left on the screen for the window manager's title bar and borders.
constexpr int kWindowFrameAllowance = 48;

int ordinalOf(MsgButton button)
{
    return std::countr_zero(static_cast<unsigned>(button));
}

// a * b / c, rounded to the nearest integer (halves away from zero).
int mulDiv(int a, int b, int c)
{
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextExpandTabs;
// Past this many characters a text whose words do not fit is broken anywhere, not first
// between words: looking for a word boundary again on every line of one huge word takes
// time that grows with the square of its length.
constexpr qsizetype kBreakAnywhereLength = 10000;

// How the text of a box is laid out: its size, and for a text with words too long for a
// line (paths, a long expression quoted in an error message) the lines it is broken into.
struct TMessageLayout
{
    QSize size;
    std::shared_ptr<QTextLayout> brokenLines;
};

std::shared_ptr<QTextLayout> breakIntoLines(const QString &text, const QFont &font, int wrapWidth)
{
    // Line breaks as the painter's text drawing takes them: CR LF, CR or LF.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QChar(QChar::LineSeparator));
    lines.replace(QLatin1Char('\r'), QChar(QChar::LineSeparator));
    lines.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
    auto layout = std::make_shared<QTextLayout>(lines, font);
    QTextOption option(Qt::AlignLeading);
    option.setTextDirection(QGuiApplication::layoutDirection());
    option.setWrapMode(text.size() > kBreakAnywhereLength
                               ? QTextOption::WrapAnywhere
                               : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(wrapWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

// Text wraps between words at wrapWidth; only when a word is wider than that is it broken
// as well, so ordinary text wraps exactly as it always has.
TMessageLayout layOutMessage(const QString &text, const QFont &font, int wrapWidth)
{
    const QFontMetrics metrics(font);
    const QRect wrapped =
            metrics.boundingRect(QRect(0, 0, wrapWidth, 0), kTextFlags | Qt::AlignLeft, text);
    if (wrapped.width() <= wrapWidth)
        return {wrapped.size(), nullptr};
    auto layout = breakIntoLines(text, font, wrapWidth);
    const QRectF bounds = layout->boundingRect();
    return {QSize(std::min(static_cast<int>(std::ceil(bounds.width())), wrapWidth),
                  static_cast<int>(std::ceil(bounds.height()))),
            layout};
}

// The text of the box, drawn the way it was measured, so it wraps where the measurement
// said it would.
class TMessageText : public QWidget
{
public:
    TMessageText(const QString &text, std::shared_ptr<QTextLayout> brokenLines, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
        , m_brokenLines(std::move(brokenLines))
    {
        setObjectName(QStringLiteral("Message"));
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        if (!m_brokenLines) {
            painter.drawText(rect(), kTextFlags | Qt::AlignVCenter | Qt::AlignLeading, m_text);
            return;
        }
        // Laid out once; only the lines in the exposed part are drawn (a long text scrolls).
        const qreal top = (height() - m_brokenLines->boundingRect().height()) / 2;
        m_brokenLines->draw(&painter, QPointF(0, std::max(top, 0.0)), {}, QRectF(event->rect()));
    }

private:
    QString m_text;
    std::shared_ptr<QTextLayout> m_brokenLines;
};

QStyle::StandardPixmap iconFor(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Error:
        return QStyle::SP_MessageBoxCritical;
    case MsgKind::Information:
        return QStyle::SP_MessageBoxInformation;
    case MsgKind::Warning:
    case MsgKind::Confirmation:
    case MsgKind::Custom:
        break;
    }
    return QStyle::SP_MessageBoxWarning;
}

} // namespace

QString msgKindCaption(MsgKind kind)
{
    if (kind == MsgKind::Custom)
        return QGuiApplication::applicationDisplayName();
    return QCoreApplication::translate("MsgBox", kKindCaptions[static_cast<int>(kind)]);
}

QString msgButtonCaption(MsgButton button)
{
    return QCoreApplication::translate("MsgBox", kButtons[ordinalOf(button)].caption);
}

int msgButtonResult(MsgButton button)
{
    return kButtons[ordinalOf(button)].result;
}

TMessageForm::TMessageForm(QWidget *owner, const QString &text, MsgKind kind, MsgButtons buttons,
                           int focusIndex)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("MessageForm"));
    setFont(dialogFont());
    setLayoutDirection(QGuiApplication::layoutDirection());
    setWindowTitle(msgKindCaption(kind));
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;

    // Dialog units: the average width and the height of the letters in the dialog's font.
    const QFontMetrics metrics(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int unitWidth = metrics.horizontalAdvance(letters) / 52;
    const int unitHeight = metrics.height();
    const int horzMargin = mulDiv(8, unitWidth, 4);
    const int vertMargin = mulDiv(7, unitHeight, 8);
    const int iconSpacing = mulDiv(15, unitWidth, 4);
    const int textButtonSpacing = mulDiv(10, unitHeight, 8);
    const int buttonSpacing = mulDiv(4, unitWidth, 4);

    // Caption widths are measured once per process; the font does not change between boxes.
    static std::array<int, kButtons.size()> captionWidths = [] {
        std::array<int, kButtons.size()> widths{};
        widths.fill(-1);
        return widths;
    }();
    int buttonWidth = mulDiv(50, unitWidth, 4);
    int buttonCount = 0;
    for (const TButtonInfo &info : kButtons) {
        if (!buttons.testFlag(info.button))
            continue;
        ++buttonCount;
        int &width = captionWidths[ordinalOf(info.button)];
        if (width < 0)
            width = metrics.size(Qt::TextShowMnemonic, msgButtonCaption(info.button)).width();
        buttonWidth = std::max(buttonWidth, width + kButtonCaptionPadding);
    }

    const QScreen *screen = QGuiApplication::primaryScreen();
    const int wrapWidth = (screen ? screen->geometry().width() : 1024) / 2;
    TMessageLayout textLayout = layOutMessage(text, font(), wrapWidth);
    // A text taller than the screen scrolls inside the box; its scroll bar comes out of the
    // wrapping width, so the box is no wider than for any other long text.
    const int screenHeight = screen ? screen->availableGeometry().height() : 768;
    const int maxTextHeight = std::max(screenHeight - kWindowFrameAllowance - kButtonHeight -
                                               textButtonSpacing - 2 * vertMargin,
                                       kIconSize);
    const bool scrolls = textLayout.size.height() > maxTextHeight;
    int scrollBarWidth = 0;
    if (scrolls) {
        scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        textLayout = layOutMessage(text, font(), wrapWidth - scrollBarWidth);
    }
    const int textWidth = textLayout.size.width() + scrollBarWidth;
    const int textHeight = scrolls ? maxTextHeight : textLayout.size.height();

    const bool hasIcon = kind != MsgKind::Custom;
    int blockWidth = textWidth;
    int blockHeight = textHeight;
    if (hasIcon) {
        blockWidth += kIconSize + iconSpacing;
        blockHeight = std::max(blockHeight, kIconSize);
    }
    const int rowWidth = buttonCount * buttonWidth + std::max(buttonCount - 1, 0) * buttonSpacing;
    const int clientWidth = 2 * horzMargin + std::max(blockWidth, rowWidth);
    const int clientHeight = blockHeight + kButtonHeight + textButtonSpacing + 2 * vertMargin;
    setFixedSize(clientWidth, clientHeight);

    const auto place = [&](QWidget *w, int x, int y, int width, int height) {
        w->setGeometry(rightToLeft ? clientWidth - x - width : x, y, width, height);
    };
    if (hasIcon) {
        m_icon = new QLabel(this);
        m_icon->setObjectName(QStringLiteral("Image"));
        m_icon->setPixmap(
                style()->standardIcon(iconFor(kind), nullptr, this).pixmap(kIconSize, kIconSize));
        place(m_icon, horzMargin, vertMargin, kIconSize, kIconSize);
    }
    m_text = new TMessageText(text, textLayout.brokenLines, this);
    if (scrolls) {
        auto *area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("MessageScroller"));
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->viewport()->setAutoFillBackground(false);
        m_text->resize(textLayout.size);
        area->setWidget(m_text);
        place(area, blockWidth - textWidth + horzMargin, vertMargin, textWidth, blockHeight);
    } else {
        place(m_text, blockWidth - textWidth + horzMargin, vertMargin, textWidth, blockHeight);
    }

    MsgButton defaultButton = buttons.testFlag(MsgButton::Ok)    ? MsgButton::Ok
                              : buttons.testFlag(MsgButton::Yes) ? MsgButton::Yes
                                                                 : MsgButton::Retry;
    MsgButton cancelButton = buttons.testFlag(MsgButton::Cancel) ? MsgButton::Cancel
                             : buttons.testFlag(MsgButton::No)   ? MsgButton::No
                                                                 : MsgButton::Ok;
    int x = (clientWidth - rowWidth) / 2;
    const int top = blockHeight + vertMargin + textButtonSpacing;
    for (const TButtonInfo &info : kButtons) {
        if (!buttons.testFlag(info.button))
            continue;
        auto *button = new QPushButton(msgButtonCaption(info.button), this);
        button->setObjectName(QString::fromLatin1(info.name));
        button->setGeometry(x, top, buttonWidth, kButtonHeight);
        button->setAutoDefault(true);
        if (info.button == defaultButton)
            button->setDefault(true);
        if (info.button == cancelButton)
            m_cancelButton = button;
        const int result = info.result;
        connect(button, &QPushButton::clicked, this, [this, result] {
            // Help asks for help on the box and leaves it open; there is no help file.
            if (result != ModalResult::None)
                done(result);
        });
        m_buttons.append(button);
        m_kinds.append(info.button);
        x += buttonWidth + buttonSpacing;
    }

    // The focused button comes first in the tab order; the others follow in their order.
    if (focusIndex >= 0 && focusIndex < m_buttons.size()) {
        QPushButton *focused = m_buttons.at(focusIndex);
        QWidget *previous = focused;
        for (QPushButton *button : std::as_const(m_buttons)) {
            if (button == focused)
                continue;
            setTabOrder(previous, button);
            previous = button;
        }
        focused->setFocus(Qt::OtherFocusReason);
    }
}

QPushButton *TMessageForm::button(MsgButton which) const
{
    const auto it = std::find(m_kinds.cbegin(), m_kinds.cend(), which);
    return it == m_kinds.cend() ? nullptr : m_buttons.at(it - m_kinds.cbegin());
}

QPoint TMessageForm::centredPosition(QWidget *owner) const
{
    return dialogAnchor(owner) - QPoint(width() / 2, height() / 2);
}

void TMessageForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc presses the cancel button; a box without one ignores Esc.
        if (m_cancelButton)
            m_cancelButton->click();
        event->accept();
        return;
    }
    // A plain letter presses the button whose caption underlines it ("是(&Y)": Y).
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) &&
        event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
        const QChar letter(u'A' + (event->key() - Qt::Key_A));
        for (QPushButton *button : std::as_const(m_buttons)) {
            const QString caption = button->text();
            const qsizetype amp = caption.indexOf(QLatin1Char('&'));
            if (amp >= 0 && amp + 1 < caption.size() && caption.at(amp + 1).toUpper() == letter) {
                event->accept();
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void TMessageForm::reject()
{
    done(ModalResult::Cancel);
}

int MsgBox(QWidget *owner, const QString &text, MsgKind kind, MsgButtons buttons, int focusIndex)
{
    if (const auto answer = dialogseam::take(text))
        return answer->result;
    TMessageForm form(owner, text, kind, buttons, focusIndex);
    placeDialog(&form, owner);
    const int result = form.exec();
    if (result == ModalResult::Cancel && !buttons.testFlag(MsgButton::Cancel)) {
        if (buttons.testFlag(MsgButton::No))
            return ModalResult::No;
        if (buttons.testFlag(MsgButton::Abort))
            return ModalResult::Abort;
    }
    return result;
}

} // namespace notavo
