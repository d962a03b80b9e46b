#include "gui/dialogs/AboutFrm.h"

#include "gui/shell/DialogSeam.h"
#include "gui/widgets/HyperLabel.h"
#include "platform/Shell.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#ifndef NOTAVO_AUTHOR_MAIL
#define NOTAVO_AUTHOR_MAIL "author@notavo.example"
#endif
#ifndef NOTAVO_GAME_URL
#define NOTAVO_GAME_URL "https://notavo.example/"
#endif

// Resource initialisation must happen outside any namespace.
static void initAboutIcons()
{
    Q_INIT_RESOURCE(icons);
}

namespace notavo {

namespace {

constexpr int kIconSize = 16;

QFont pixelFont(const QFont &base, int pixels, bool bold)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QLabel *textLabel(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLabel *pictureLabel(QWidget *parent, const char *name, const QPixmap &picture, const QRect &at)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setPixmap(picture);
    label->setGeometry(at);
    return label;
}

// A small envelope.
QPixmap mailIcon()
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(1.5, 3.5, 13, 9);
    p.setPen(QPen(QColor(0x40, 0x50, 0x80), 1));
    p.setBrush(QColor(0xFF, 0xF4, 0xD0));
    p.drawRect(body);
    p.drawLine(body.topLeft(), QPointF(8, 9));
    p.drawLine(QPointF(8, 9), body.topRight());
    return pixmap;
}

// A small globe.
QPixmap webIcon()
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ball(1.5, 1.5, 13, 13);
    p.setPen(QPen(QColor(0x20, 0x50, 0xA0), 1));
    p.setBrush(QColor(0xC8, 0xE0, 0xFF));
    p.drawEllipse(ball);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
    return pixmap;
}

// The line that closes the text part off from the button: a sunken line along the bottom.
class TBottomLine : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int y = height() - 2;
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(0, y, width() - 1, y);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, y + 1, width() - 1, y + 1);
    }
};

THyperLabel *linkLabel(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *link = new THyperLabel(parent);
    link->setObjectName(QLatin1String(name));
    link->move(x, y);
    link->setFont(pixelFont(parent->font(), 12, false));
    link->SetFontColor(QColor(0, 0, 255));
    link->SetHoverStyle(THoverStyle{QColor(255, 0, 0), fsUnderline});
    link->SetCaption(text);
    return link;
}

} // namespace

QString MailToTarget(const QString &address)
{
    const QString prefix = QStringLiteral("mailto:");
    const QString trimmed = address.trimmed();
    return trimmed.startsWith(prefix, Qt::CaseSensitive) ? trimmed : prefix + trimmed;
}

QString TAboutForm::mailAddress()
{
    return QStringLiteral(NOTAVO_AUTHOR_MAIL);
}

QString TAboutForm::webAddress()
{
    return QStringLiteral(NOTAVO_GAME_URL);
}

TAboutForm::TAboutForm(IShell &shell, QWidget *owner)
    : TBaseForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_shell(shell)
{
    initAboutIcons();
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("关于"));
    setPosition(Position::OwnerFormCenter);
    setFixedSize(264, 192);

    pictureLabel(this, "Image1",
                 QPixmap(QStringLiteral(":/icons/notavo.png"))
                         .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                 QRect(16, 15, 32, 32));
    const QFont title = pixelFont(font(), 14, true);
    m_softName = textLabel(this, "SoftNameLabel", QString(), 70, 15);
    m_softName->setFont(title);
    m_version = textLabel(this, "VersionLabel", QString(), 70, 15);
    m_version->setFont(title);
    textLabel(this, "Label1", QStringLiteral("欢迎提出意见和建议！—— 作者"), 70, 40);
    textLabel(this, "CompanyLabel", QStringLiteral("感谢每一位参与测试的朋友，"), 70, 58);
    textLabel(this, "Label2", QStringLiteral("以及所有提出改进建议的用户。"), 70, 76);
    pictureLabel(this, "Image3", mailIcon(), QRect(72, 105, kIconSize, kIconSize));
    pictureLabel(this, "Image4", webIcon(), QRect(72, 122, kIconSize, kIconSize));
    m_email = linkLabel(this, "EmailHyperLabel", QString(), 94, 105);
    m_website = linkLabel(this, "WebsiteHyperLabel", QString(), 94, 123);
    auto *bevel = new TBottomLine(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setGeometry(9, 143, 245, 9);
    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_okButton->setGeometry(93, 161, 75, 21);
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    m_softName->setText(QStringLiteral("Notavo"));
    m_softName->adjustSize();
    m_version->setText(QStringLiteral("4.0"));
    m_version->adjustSize();
    m_version->move(m_softName->geometry().right() + 1 + 8, m_softName->y());
    m_email->SetCaption(mailAddress());
    m_website->SetCaption(webAddress());
    connect(m_email, &THyperLabel::OnClick, this,
            [this] { m_shell.openDocument(MailToTarget(m_email->Caption())); });
    connect(m_website, &THyperLabel::OnClick, this,
            [this] { m_shell.openDocument(m_website->Caption().trimmed()); });
}

void ShowAboutBox(QWidget *owner, IShell &shell)
{
    TAboutForm form(shell, owner);
    if (!dialogseam::take(form.windowTitle()))
        form.exec();
}

} // namespace notavo
