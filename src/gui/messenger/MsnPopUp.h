#pragma once

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>

class QFrame;

namespace notavo {

// The screen edge the taskbar (the desktop's panel) sits at; None when no panel takes room.
enum class TTaskbarEdge { None = -1, Left = 0, Top = 1, Right = 2, Bottom = 3 };

// The edge whose side of the work area is inset from the screen. With panels on several
// sides the widest wins (ties: bottom, right, top, left); without any inset there is none.
TTaskbarEdge taskbarEdgeOf(const QRect &screen, const QRect &workArea);

// The screen a notice appears on: its whole area and the part the panels leave free.
struct TPopupScreen
{
    QRect Screen;
    QRect WorkArea;
};

enum TMSNPopUpOption : unsigned {
    msnAutoOpenURL = 0x01,
    msnSystemFont = 0x02,
    msnCascadePopups = 0x04,
    msnAllowScroll = 0x08,
    msnAllowHyperlink = 0x10,
};
Q_DECLARE_FLAGS(TMSNPopUpOptions, TMSNPopUpOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMSNPopUpOptions)

enum class TGradientOrientation { mbHorizontal, mbVertical };
enum class TBackgroundDrawMethod { dmActualSize, dmTile, dmFit };

// A font with its colour, as the notice's texts use them.
struct TPopupFont
{
    QFont Font;
    QColor Color;
};

// A label that reports the pointer entering and leaving it.
class TMouseLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TMouseLabel(QWidget *parent = nullptr);

Q_SIGNALS:
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

class TfrmMSNPopUp;

// Shows short notices in a small window in the corner next to the taskbar: each slides in,
// stays TimeOut seconds, slides out and is destroyed; a click removes it at once. The window
// never takes the focus and stays on top. With msnCascadePopups a new notice takes the
// lowest free place in a stack beside the ones still shown, so none covers another.
class TMSNPopUp : public QObject
{
    Q_OBJECT

public:
    explicit TMSNPopUp(QObject *parent = nullptr);
    // Destroys the notices still shown.
    ~TMSNPopUp() override;

    // The messenger's look: 200 × 100, five seconds, sliding, stacked, "宋体" fonts, and
    // Images/BackgroundImage.bmp from the program folder as the background when it exists.
    void UseMessengerValues();

    // Shows one notice with the current settings. False (and nothing shown) when another
    // notice is showing and no free place in the stack fits into the work area, or when
    // MaxOnScreen are showing.
    bool ShowNotice();
    static constexpr int MaxOnScreen = 3;

    // Where notices go; the primary screen by default.
    using ScreenSource = std::function<TPopupScreen()>;
    void SetScreenSource(ScreenSource source);
    static TPopupScreen primaryScreen();

    // The notices open now, oldest first.
    QList<TfrmMSNPopUp *> Notices() const;
    int Count() const { return static_cast<int>(Notices().size()); }
    TTaskbarEdge LastEdge() const { return m_lastEdge; }

    QString Title = QStringLiteral("title");
    QString Text = QStringLiteral("text");
    int Width = 148;
    int Height = 121;
    int TimeOut = 10;    // seconds fully shown
    int ScrollSpeed = 9; // pixels per slide step, 1..50
    QColor GradientColor1 = QColor(153, 204, 255);
    QColor GradientColor2 = QColor(255, 255, 255);
    TGradientOrientation GradientOrientation = TGradientOrientation::mbVertical;
    TPopupFont Font;
    TPopupFont HoverFont;
    TPopupFont TitleFont;
    TMSNPopUpOptions Options =
            msnAutoOpenURL | msnCascadePopups | msnAllowScroll | msnAllowHyperlink;
    Qt::Alignment TextAlignment = Qt::AlignHCenter;
    int PopupStartX = 16;
    int PopupStartY = 2;
    int PopupMarge = 2;
    QImage BackgroundImage;
    TBackgroundDrawMethod BackgroundDrawMethod = TBackgroundDrawMethod::dmActualSize;
    QImage IconBitmap;
    int IconLeft = 8;
    int IconTop = 8;
    QString URL;

Q_SIGNALS:
    void OnClick(QObject *sender);
    void OnURLClick(QObject *sender, const QString &url);

private:
    friend class TfrmMSNPopUp;
    void noticeClosed(TfrmMSNPopUp *notice);
    // The lowest offset from the corner whose place no notice at that edge takes.
    int freeOffset(TTaskbarEdge edge) const;

    ScreenSource m_screenSource;
    QList<QPointer<TfrmMSNPopUp>> m_notices;
    TTaskbarEdge m_lastEdge = TTaskbarEdge::None;
};

// One notice window. Its timers are public so that tests can drive the slides step by step.
class TfrmMSNPopUp : public QWidget
{
    Q_OBJECT

public:
    // Takes a copy of the owner's settings; Show places and starts it.
    TfrmMSNPopUp(TMSNPopUp &owner, TTaskbarEdge edge, const QRect &workArea, int offset);
    ~TfrmMSNPopUp() override;

    void Show();
    // Removes the notice (hides it only while its click handler runs).
    void Close();

    TTaskbarEdge Edge() const { return m_edge; }
    int Offset() const { return m_offset; }
    // The bounds the notice has when fully shown.
    QRect FullRect() const;

    // One 25 ms step of the slide in, the end of the stay, one step of the slide out.
    void ScrollStep();
    void ExitTimeout();
    void ScrollDownStep();

    QTimer tmrScroll;
    QTimer tmrExit;
    QTimer tmrScrollDown;

    QFrame *pnlBorder = nullptr;
    QLabel *imgGradient = nullptr;
    QLabel *imgIcon = nullptr;
    TMouseLabel *lblTitle = nullptr;
    TMouseLabel *lblText = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutText(const TPopupFont &font);
    QPixmap background() const;
    void clicked(QObject *over, Qt::MouseButton button);
    void setBounds(const QRect &r);

    QPointer<TMSNPopUp> m_owner;
    // The owner's settings at the time of the notice.
    QString m_title;
    QString m_text;
    int m_width;
    int m_height;
    int m_timeOut;
    int m_step;
    QColor m_color1;
    QColor m_color2;
    TGradientOrientation m_orientation;
    TPopupFont m_font;
    TPopupFont m_hoverFont;
    TPopupFont m_titleFont;
    TMSNPopUpOptions m_options;
    Qt::Alignment m_alignment;
    int m_startX;
    int m_startY;
    QImage m_backgroundImage;
    TBackgroundDrawMethod m_drawMethod;
    QImage m_icon;
    int m_iconLeft;
    int m_iconTop;
    QString m_url;

    TTaskbarEdge m_edge;
    QRect m_workArea;
    int m_offset;
    QRect m_bounds;
    bool m_inClick = false;
    bool m_closed = false;
};

} // namespace notavo
