#pragma once

#include <QColor>
#include <QFlags>
#include <QWidget>

namespace notavo {

// Font style bits, as the settings store them.
enum TFontStyle : unsigned { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

TFontStyles fontStylesOf(const QFont &font);
void setFontStyles(QFont &font, TFontStyles styles);

// How a hyperlink label looks while the pointer is over it. An invalid colour ("none")
// leaves the text colour as it is.
struct THoverStyle
{
    QColor Color = QColor(0, 0, 255);
    TFontStyles Style = fsUnderline;

    bool operator==(const THoverStyle &) const = default;
};

// A label that draws itself and reacts to the pointer like a link: over it, the text takes
// the hover colour and style (the underline drawn as a line under the text); it shows the
// hand cursor and reports clicks. A disabled label shows its text embossed. With AutoSize
// (the default) it takes the size of its text.
class THyperLabel : public QWidget
{
    Q_OBJECT

public:
    enum class TextLayout { Top, Center, Bottom };

    explicit THyperLabel(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    // The text colour when not hovered (the label's font colour).
    QColor FontColor() const { return m_fontColor; }
    void SetFontColor(const QColor &color);
    THoverStyle HoverStyle() const { return m_hoverStyle; }
    void SetHoverStyle(const THoverStyle &style);
    Qt::Alignment Alignment() const { return m_alignment; }
    // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    void SetAlignment(Qt::Alignment alignment);
    TextLayout Layout() const { return m_layout; }
    void SetLayout(TextLayout layout);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);
    bool AllowDblClick() const { return m_allowDblClick; }
    void SetAllowDblClick(bool on) { m_allowDblClick = on; }
    bool Hovered() const { return m_hovered; }

    // The size the text needs (a blank for no text), one pixel higher when the hover style
    // underlines.
    QSize textSize() const;

Q_SIGNALS:
    void OnClick();
    // Only with AllowDblClick; otherwise a double click is two clicks.
    void OnDblClick();
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void mouseEntered();
    void mouseLeft();
    void adjustBounds();
    int textFlags() const;

    QString m_caption;
    QColor m_fontColor;
    THoverStyle m_hoverStyle;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    TextLayout m_layout = TextLayout::Top;
    bool m_autoSize = true;
    bool m_transparent = true;
    bool m_allowDblClick = false;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_swallowRelease = false;
    QColor m_savedColor;
    TFontStyles m_savedStyle;
};

} // namespace notavo
