#include "gui/widgets/HyperLabel.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace notavo {

TFontStyles fontStylesOf(const QFont &font)
{
    TFontStyles styles;
    styles.setFlag(fsBold, font.bold());
    styles.setFlag(fsItalic, font.italic());
    styles.setFlag(fsUnderline, font.underline());
    styles.setFlag(fsStrikeOut, font.strikeOut());
    return styles;
}

void setFontStyles(QFont &font, TFontStyles styles)
{
    font.setBold(styles & fsBold);
    font.setItalic(styles & fsItalic);
    font.setUnderline(styles & fsUnderline);
    font.setStrikeOut(styles & fsStrikeOut);
}

THyperLabel::THyperLabel(QWidget *parent)
    : QWidget(parent)
    , m_fontColor(palette().color(QPalette::WindowText))
{
    resize(65, 18);
    setCursor(Qt::PointingHandCursor);
}

void THyperLabel::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    adjustBounds();
    update();
}

void THyperLabel::SetFontColor(const QColor &color)
{
    m_fontColor = color;
    update();
}

void THyperLabel::SetHoverStyle(const THoverStyle &style)
{
    m_hoverStyle = style;
    adjustBounds();
    update();
}

void THyperLabel::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void THyperLabel::SetLayout(TextLayout layout)
{
    m_layout = layout;
    update();
}

void THyperLabel::SetAutoSize(bool on)
{
    m_autoSize = on;
    adjustBounds();
}

void THyperLabel::SetTransparent(bool on)
{
    m_transparent = on;
    update();
}

int THyperLabel::textFlags() const
{
    return static_cast<int>(m_alignment) | Qt::AlignTop | Qt::TextExpandTabs;
}

QSize THyperLabel::textSize() const
{
    const QString text = m_caption.isEmpty() ? QStringLiteral(" ") : m_caption;
    QSize size = fontMetrics().size(Qt::TextExpandTabs, text);
    if (m_hoverStyle.Style & fsUnderline)
        size.rheight() += 1;
    return size;
}

void THyperLabel::adjustBounds()
{
    if (!m_autoSize)
        return;
    const QSize size = textSize();
    QRect bounds = geometry();
    if (m_alignment & Qt::AlignRight)
        bounds.setLeft(bounds.right() + 1 - size.width());
    bounds.setSize(size);
    setGeometry(bounds);
}

void THyperLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setFont(font());
    QRect area = rect();
    const int flags = textFlags();
    const int textHeight = painter.boundingRect(area, flags, m_caption).height();
    if (m_layout == TextLayout::Center)
        area.translate(0, (area.height() - textHeight) / 2);
    else if (m_layout == TextLayout::Bottom)
        area.translate(0, area.height() - textHeight);

    if (!isEnabled()) {
        // Embossed: a light copy one pixel down and right under the shadow-coloured text.
        const QPalette &p = palette();
        painter.setPen(p.color(QPalette::Active, QPalette::Light));
        painter.drawText(area.translated(1, 1), flags, m_caption);
        painter.setPen(p.color(QPalette::Active, QPalette::Dark));
        painter.drawText(area, flags, m_caption);
        return;
    }
    painter.setPen(m_fontColor);
    painter.drawText(area, flags, m_caption);
    if (m_hovered && (m_hoverStyle.Style & fsUnderline)) {
        const QColor line = m_hoverStyle.Color.isValid() ? m_hoverStyle.Color : m_fontColor;
        const int y = area.top() + textHeight;
        painter.setPen(QPen(line, 1));
        painter.drawLine(area.left(), y, area.right(), y);
    }
}

void THyperLabel::mouseEntered()
{
    m_savedColor = m_fontColor;
    m_savedStyle = fontStylesOf(font());
    if (m_hoverStyle.Color.isValid())
        m_fontColor = m_hoverStyle.Color;
    QFont f = font();
    setFontStyles(f, m_hoverStyle.Style & ~TFontStyles(fsUnderline));
    setFont(f);
    m_hovered = true;
    update();
    Q_EMIT OnMouseEnter();
}

void THyperLabel::mouseLeft()
{
    if (!m_hovered)
        return;
    m_fontColor = m_savedColor;
    QFont f = font();
    setFontStyles(f, m_savedStyle);
    setFont(f);
    m_hovered = false;
    update();
    Q_EMIT OnMouseLeave();
}

void THyperLabel::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (!m_hovered)
        mouseEntered();
}

void THyperLabel::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    mouseLeft();
}

void THyperLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void THyperLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (m_swallowRelease) {
        m_swallowRelease = false;
        return;
    }
    if (click)
        Q_EMIT OnClick();
}

void THyperLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_allowDblClick && event->button() == Qt::LeftButton) {
        m_swallowRelease = true;
        event->accept();
        Q_EMIT OnDblClick();
        return;
    }
    mousePressEvent(event); // the second click of the pair
}

void THyperLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        adjustBounds();
    else if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace notavo
