#include "gui/messenger/MsnPopUp.h"

#include "core/PubUtils.h"
#include "gui/widgets/AccessibleRole.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace notavo {

namespace {

constexpr int kSlideMilliseconds = 25;
constexpr int kBevel = 2;
constexpr int kTitleLeftWithIcon = 48;
constexpr int kTitleLeft = 8;
constexpr int kTitleTop = 8;

// Halves go to the even neighbour.
int roundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

int rightOf(const QRect &r)
{
    return r.x() + r.width();
}

int bottomOf(const QRect &r)
{
    return r.y() + r.height();
}

QFont songTi(int pixels)
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(pixels);
    return f;
}

// The image with the colour of its bottom-left pixel made transparent.
QPixmap transparentPixmap(const QImage &image)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    if (image.isNull())
        return pixmap;
    const QColor key = image.pixelColor(0, image.height() - 1);
    pixmap.setMask(pixmap.createMaskFromColor(key, Qt::MaskInColor));
    return pixmap;
}

void applyFont(QLabel *label, const TPopupFont &font)
{
    label->setFont(font.Font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, font.Color);
    label->setPalette(p);
}

} // namespace

TTaskbarEdge taskbarEdgeOf(const QRect &screen, const QRect &workArea)
{
    struct Inset
    {
        TTaskbarEdge edge;
        int size;
    };
    const Inset insets[] = {
            {TTaskbarEdge::Bottom, bottomOf(screen) - bottomOf(workArea)},
            {TTaskbarEdge::Right, rightOf(screen) - rightOf(workArea)},
            {TTaskbarEdge::Top, workArea.y() - screen.y()},
            {TTaskbarEdge::Left, workArea.x() - screen.x()},
    };
    TTaskbarEdge edge = TTaskbarEdge::None;
    int widest = 0;
    for (const Inset &inset : insets) {
        if (inset.size > widest) {
            widest = inset.size;
            edge = inset.edge;
        }
    }
    return edge;
}

// ---------------------------------------------------------------- TMouseLabel

TMouseLabel::TMouseLabel(QWidget *parent)
    : QLabel(parent)
{}

void TMouseLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    Q_EMIT OnMouseEnter();
}

void TMouseLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    Q_EMIT OnMouseLeave();
}

// ---------------------------------------------------------------- TMSNPopUp

TMSNPopUp::TMSNPopUp(QObject *parent)
    : QObject(parent)
    , m_screenSource(&TMSNPopUp::primaryScreen)
{
    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    Font = {QApplication::font(), windowText};
    HoverFont = Font;
    HoverFont.Font.setUnderline(true);
    HoverFont.Color = QColor(0, 0, 255);
    TitleFont = Font;
    TitleFont.Font.setBold(true);
}

TMSNPopUp::~TMSNPopUp()
{
    const QList<QPointer<TfrmMSNPopUp>> notices = m_notices;
    m_notices.clear();
    for (const QPointer<TfrmMSNPopUp> &notice : notices)
        delete notice.data();
}

void TMSNPopUp::UseMessengerValues()
{
    Width = 200;
    Height = 100;
    TimeOut = 5;
    ScrollSpeed = 9;
    GradientColor1 = QColor(153, 204, 255);
    GradientColor2 = QColor(255, 255, 255);
    GradientOrientation = TGradientOrientation::mbVertical;
    Font = {songTi(12), QApplication::palette().color(QPalette::WindowText)};
    HoverFont = {songTi(12), QColor(0, 0, 255)};
    HoverFont.Font.setUnderline(true);
    TitleFont = {songTi(13), QColor(0, 0, 255)};
    Options = msnAllowScroll | msnCascadePopups;
    TextAlignment = Qt::AlignHCenter;
    PopupStartX = 16;
    PopupStartY = 2;
    PopupMarge = 2;
    BackgroundDrawMethod = TBackgroundDrawMethod::dmActualSize;
    const QString image = GetAppPath() + QStringLiteral("Images/BackgroundImage.bmp");
    BackgroundImage = QFileInfo(image).isFile() ? QImage(image) : QImage();
}

void TMSNPopUp::SetScreenSource(ScreenSource source)
{
    m_screenSource = source ? std::move(source) : ScreenSource(&TMSNPopUp::primaryScreen);
}

TPopupScreen TMSNPopUp::primaryScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return {screen->geometry(), screen->availableGeometry()};
}

QList<TfrmMSNPopUp *> TMSNPopUp::Notices() const
{
    QList<TfrmMSNPopUp *> notices;
    for (const QPointer<TfrmMSNPopUp> &notice : m_notices)
        if (notice)
            notices.append(notice.data());
    return notices;
}

int TMSNPopUp::freeOffset(TTaskbarEdge edge) const
{
    if (!(Options & msnCascadePopups))
        return 0;
    // Each notice at this edge takes its offset up to its height and the gap after it.
    std::vector<std::pair<int, int>> taken;
    for (const TfrmMSNPopUp *notice : Notices())
        if (notice->Edge() == edge)
            taken.emplace_back(notice->Offset(),
                               notice->Offset() + notice->FullRect().height() + PopupMarge);
    std::vector<int> candidates{0};
    for (const auto &place : taken)
        candidates.push_back(place.second);
    std::sort(candidates.begin(), candidates.end());
    const int needs = Height + PopupMarge;
    for (const int offset : candidates) {
        const bool free = std::none_of(taken.begin(), taken.end(), [&](const auto &place) {
            return offset < place.second && place.first < offset + needs;
        });
        if (free)
            return offset;
    }
    return candidates.back(); // not reached: the last end is always free
}

bool TMSNPopUp::ShowNotice()
{
    // A few at once: more would only cover the desktop (a colleague's notices are rationed
    // as they come).
    if (Count() >= MaxOnScreen)
        return false;
    const TPopupScreen screen = m_screenSource();
    const TTaskbarEdge seen = taskbarEdgeOf(screen.Screen, screen.WorkArea);
    m_lastEdge = seen;
    // Without a panel the notice goes where most desktops keep it: the bottom-right corner.
    const TTaskbarEdge edge = seen == TTaskbarEdge::None ? TTaskbarEdge::Bottom : seen;
    const int offset = freeOffset(edge);
    auto *notice = new TfrmMSNPopUp(*this, edge, screen.WorkArea, offset);
    if (offset > 0 && !screen.WorkArea.contains(notice->FullRect())) {
        delete notice;
        return false;
    }
    m_notices.append(notice);
    notice->Show();
    return true;
}

void TMSNPopUp::noticeClosed(TfrmMSNPopUp *notice)
{
    m_notices.removeIf([notice](const QPointer<TfrmMSNPopUp> &p) { return !p || p == notice; });
}

// ---------------------------------------------------------------- TfrmMSNPopUp

TfrmMSNPopUp::TfrmMSNPopUp(TMSNPopUp &owner, TTaskbarEdge edge, const QRect &workArea, int offset)
    // Unmanaged by the window manager on X11: a notice gets no taskbar button and never the
    // focus; elsewhere a frameless tool window.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
    , m_owner(&owner)
    , m_title(owner.Title)
    , m_text(owner.Text)
    , m_width(std::max(1, owner.Width))
    , m_height(std::max(1, owner.Height))
    , m_timeOut(std::max(0, owner.TimeOut))
    , m_step(std::clamp(owner.ScrollSpeed, 1, 50))
    , m_color1(owner.GradientColor1)
    , m_color2(owner.GradientColor2)
    , m_orientation(owner.GradientOrientation)
    , m_font(owner.Font)
    , m_hoverFont(owner.HoverFont)
    , m_titleFont(owner.TitleFont)
    , m_options(owner.Options)
    , m_alignment(owner.TextAlignment)
    , m_startX(owner.PopupStartX)
    , m_startY(owner.PopupStartY)
    , m_backgroundImage(owner.BackgroundImage)
    , m_drawMethod(owner.BackgroundDrawMethod)
    , m_icon(owner.IconBitmap)
    , m_iconLeft(owner.IconLeft)
    , m_iconTop(owner.IconTop)
    , m_url(owner.URL)
    , m_edge(edge)
    , m_workArea(workArea)
    , m_offset(offset)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("frmMSNPopUp"));
    // Read out as it appears, like the notices of the desktop, without taking the focus.
    SetAccessibleRole(this, QAccessible::Notification);
    setAccessibleName(m_title);
    setAccessibleDescription(m_text);

    // The parts keep the full size while the window grows and shrinks around them: the
    // window shows as much of the notice as it is large.
    pnlBorder = new QFrame(this);
    pnlBorder->setObjectName(QStringLiteral("pnlBorder"));
    pnlBorder->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlBorder->setLineWidth(kBevel);
    pnlBorder->setAutoFillBackground(true);
    pnlBorder->setGeometry(0, 0, m_width, m_height);

    imgGradient = new QLabel(pnlBorder);
    imgGradient->setObjectName(QStringLiteral("imgGradient"));
    imgGradient->setGeometry(kBevel, kBevel, std::max(1, m_width - 2 * kBevel),
                             std::max(1, m_height - 2 * kBevel));

    imgIcon = new QLabel(pnlBorder);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));

    lblTitle = new TMouseLabel(pnlBorder);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->move(kTitleLeftWithIcon, kTitleTop);

    lblText = new TMouseLabel(pnlBorder);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);

    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(pnlBorder),
                       static_cast<QWidget *>(imgGradient), static_cast<QWidget *>(imgIcon),
                       static_cast<QWidget *>(lblTitle), static_cast<QWidget *>(lblText)}) {
        w->setFocusPolicy(Qt::NoFocus);
        w->installEventFilter(this);
    }

    tmrScroll.setInterval(kSlideMilliseconds);
    tmrScrollDown.setInterval(kSlideMilliseconds);
    connect(&tmrScroll, &QTimer::timeout, this, &TfrmMSNPopUp::ScrollStep);
    connect(&tmrExit, &QTimer::timeout, this, &TfrmMSNPopUp::ExitTimeout);
    connect(&tmrScrollDown, &QTimer::timeout, this, &TfrmMSNPopUp::ScrollDownStep);

    if (m_options & msnAllowHyperlink) {
        connect(lblText, &TMouseLabel::OnMouseEnter, this, [this] { layoutText(m_hoverFont); });
        connect(lblText, &TMouseLabel::OnMouseLeave, this, [this] { layoutText(m_font); });
    }
}

TfrmMSNPopUp::~TfrmMSNPopUp()
{
    if (m_owner)
        m_owner->noticeClosed(this);
}

QRect TfrmMSNPopUp::FullRect() const
{
    const int waRight = rightOf(m_workArea);
    const int waBottom = bottomOf(m_workArea);
    switch (m_edge) {
    case TTaskbarEdge::Left:
        return {m_workArea.x() + m_startX, waBottom - m_startY - m_height - m_offset, m_width,
                m_height};
    case TTaskbarEdge::Top:
        return {waRight - m_width - m_startX, m_workArea.y() + m_startY + m_offset, m_width,
                m_height};
    case TTaskbarEdge::Right:
    case TTaskbarEdge::Bottom:
    case TTaskbarEdge::None:
        break;
    }
    return {waRight - m_width - m_startX, waBottom - m_startY - m_height - m_offset, m_width,
            m_height};
}

void TfrmMSNPopUp::setBounds(const QRect &r)
{
    m_bounds = r;
    setGeometry(r);
}

void TfrmMSNPopUp::Show()
{
    QRect r = FullRect();
    setBounds(r);

    applyFont(lblTitle, m_titleFont);
    lblTitle->setText(m_title);
    lblTitle->adjustSize();

    // Made off screen, so that nothing flashes at the final place.
    create();

    imgGradient->setPixmap(background());

    if (!m_icon.isNull()) {
        imgIcon->setPixmap(transparentPixmap(m_icon));
        imgIcon->setGeometry(m_iconLeft, m_iconTop, m_icon.width(), m_icon.height());
        imgIcon->show();
    } else {
        imgIcon->hide();
        lblTitle->move(kTitleLeft, kTitleTop);
    }

    tmrExit.setInterval(m_timeOut * 1000);

    if (m_options & msnAllowScroll) {
        switch (m_edge) {
        case TTaskbarEdge::Left:
            r.setWidth(1);
            break;
        case TTaskbarEdge::Top:
            r.setHeight(1);
            break;
        case TTaskbarEdge::Right:
            r = QRect(r.x() + r.width(), r.y(), 1, r.height());
            break;
        case TTaskbarEdge::Bottom:
        case TTaskbarEdge::None:
            r = QRect(r.x(), r.y() + r.height(), r.width(), 1);
            break;
        }
        setBounds(r);
        tmrScroll.start();
    } else {
        tmrExit.start();
    }

    show();

    layoutText(m_hoverFont);
    layoutText(m_font);
}

void TfrmMSNPopUp::layoutText(const TPopupFont &font)
{
    applyFont(lblText, font);
    lblText->setAlignment(m_alignment | Qt::AlignVCenter);
    lblText->setText(m_text);
    const int width = std::max(1, m_width - 15);
    const int height = lblText->heightForWidth(width);
    lblText->setGeometry(roundHalfEven((m_width - width) / 2.0),
                         roundHalfEven((m_height - height) / 2.0), width, height);
}

QPixmap TfrmMSNPopUp::background() const
{
    const QSize size = imgGradient->size();
    if (m_backgroundImage.isNull()) {
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        const bool vertical = m_orientation == TGradientOrientation::mbVertical;
        const int n = vertical ? size.height() : size.width();
        const auto mix = [n](int c1, int c2, int i) {
            return roundHalfEven(c1 + double(c2 - c1) * i / std::max(1, n));
        };
        for (int i = 0; i <= n; ++i) {
            p.setPen(QColor(mix(m_color1.red(), m_color2.red(), i),
                            mix(m_color1.green(), m_color2.green(), i),
                            mix(m_color1.blue(), m_color2.blue(), i)));
            if (vertical)
                p.drawLine(0, i, size.width() - 1, i);
            else
                p.drawLine(i, 0, i, size.height() - 1);
        }
        return QPixmap::fromImage(image);
    }
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QPixmap picture = transparentPixmap(m_backgroundImage);
    switch (m_drawMethod) {
    case TBackgroundDrawMethod::dmActualSize:
        p.drawPixmap(0, 0, picture);
        break;
    case TBackgroundDrawMethod::dmTile:
        p.drawTiledPixmap(QRect(QPoint(0, 0), size), picture);
        break;
    case TBackgroundDrawMethod::dmFit:
        p.drawPixmap(QRect(QPoint(0, 0), size), picture);
        break;
    }
    return pixmap;
}

void TfrmMSNPopUp::ScrollStep()
{
    QRect r = m_bounds;
    const QRect full = FullRect();
    const bool horizontal = m_edge == TTaskbarEdge::Left || m_edge == TTaskbarEdge::Right;
    const int size = horizontal ? r.width() : r.height();
    if (size + m_step >= (horizontal ? m_width : m_height)) {
        setBounds(full);
        tmrScroll.stop();
        tmrExit.start();
        return;
    }
    switch (m_edge) {
    case TTaskbarEdge::Left:
        r.setWidth(r.width() + m_step);
        break;
    case TTaskbarEdge::Top:
        r.setHeight(r.height() + m_step);
        break;
    case TTaskbarEdge::Right:
        r.setLeft(r.left() - m_step);
        break;
    case TTaskbarEdge::Bottom:
    case TTaskbarEdge::None:
        r.setTop(r.top() - m_step);
        break;
    }
    setBounds(r);
}

void TfrmMSNPopUp::ExitTimeout()
{
    // Hovering does not extend the stay.
    tmrExit.stop();
    tmrScrollDown.start();
}

void TfrmMSNPopUp::ScrollDownStep()
{
    QRect r = m_bounds;
    const bool horizontal = m_edge == TTaskbarEdge::Left || m_edge == TTaskbarEdge::Right;
    if ((horizontal ? r.width() : r.height()) - m_step <= 0) {
        tmrScrollDown.stop();
        Close();
        return;
    }
    switch (m_edge) {
    case TTaskbarEdge::Left:
        r.setWidth(r.width() - m_step);
        break;
    case TTaskbarEdge::Top:
        r.setHeight(r.height() - m_step);
        break;
    case TTaskbarEdge::Right:
        r.setLeft(r.left() + m_step);
        break;
    case TTaskbarEdge::Bottom:
    case TTaskbarEdge::None:
        r.setTop(r.top() + m_step);
        break;
    }
    setBounds(r);
}

void TfrmMSNPopUp::Close()
{
    if (m_inClick) {
        hide();
        return;
    }
    if (m_closed)
        return;
    m_closed = true;
    tmrScroll.stop();
    tmrExit.stop();
    tmrScrollDown.stop();
    hide();
    if (m_owner)
        m_owner->noticeClosed(this);
    deleteLater();
}

bool TfrmMSNPopUp::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseButtonRelease:
        clicked(watched, static_cast<QMouseEvent *>(event)->button());
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void TfrmMSNPopUp::clicked(QObject *over, Qt::MouseButton button)
{
    if (m_closed)
        return;
    const QPointer<TfrmMSNPopUp> self(this);
    const QPointer<TMSNPopUp> owner = m_owner;
    m_inClick = true;
    if (owner) {
        if (over == lblText && button == Qt::LeftButton && (m_options & msnAllowHyperlink))
            Q_EMIT owner->OnURLClick(this, m_url);
        else
            Q_EMIT owner->OnClick(this);
    }
    if (!self)
        return;
    m_inClick = false;
    Close();
}

} // namespace notavo
