#include <QApplication>

#include "TestEnvironment.h"
#include "core/ShortcutList.h"
#include "gui/dialogs/AboutFrm.h"
#include "gui/dialogs/ShortcutsFrm.h"
#include "gui/widgets/CrLfText.h"
#include "gui/widgets/HyperLabel.h"
#include "platform/fake/FakePlatform.h"

#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

using namespace notavo;

namespace {

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

void hover(QWidget *w)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &enter);
}

void unhover(QWidget *w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

// How many pixels of a row of the label's picture have the colour.
int pixelsInRow(const QImage &image, int y, const QColor &color)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, y) == color.rgb();
    return n;
}

int pixelsOf(const QImage &image, const QColor &color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += pixelsInRow(image, y, color);
    return n;
}

QImage picture(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A label on a plain white ground, as in the About box.
struct LinkOnWhite
{
    QWidget ground;
    THyperLabel *link;

    LinkOnWhite()
    {
        ground.setAutoFillBackground(true);
        QPalette p = ground.palette();
        p.setColor(QPalette::Window, Qt::white);
        ground.setPalette(p);
        ground.resize(200, 40);
        link = new THyperLabel(&ground);
        QFont f = link->font();
        f.setPixelSize(16);
        link->setFont(f);
        link->SetFontColor(kBlue);
        link->SetHoverStyle(THoverStyle{kRed, fsUnderline});
        link->SetCaption(QStringLiteral("www.notavo.example"));
    }
};

} // namespace

class TestHelpForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortcutListWindow();
    void shortcutListCannotBeEdited();
    void shortcutListFollowsTheWindow();
    void aboutCaptions();
    void aboutClosesWith_data();
    void aboutClosesWith();
    void aboutLinks_data();
    void aboutLinks();
    void mailTarget_data();
    void mailTarget();
    void hyperLabelDefaults();
    void hyperLabelAutoSize_data();
    void hyperLabelAutoSize();
    void hyperLabelHover_data();
    void hyperLabelHover();
    void hyperLabelDisabledIsEmbossed();
    void hyperLabelLayout_data();
    void hyperLabelLayout();
    void hyperLabelClicks_data();
    void hyperLabelClicks();
};

void TestHelpForms::shortcutListWindow()
{
    TShortcutsForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("快捷键列表"));
    QCOMPARE(form.size(), QSize(352, 346));
    QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    QPlainTextEdit *memo = form.Memo();
    QVERIFY(memo->isReadOnly());
    QCOMPARE(crlfText(memo->document()) + QStringLiteral("\r\n"), ShortcutListText());
    QCOMPARE(memo->geometry(), QRect(2, 3, 348, 341));
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->document()->documentMargin(), 4.0);
    QCOMPARE(memo->palette().color(QPalette::Base), memo->palette().color(QPalette::Button));
    // The key column is padded with blanks: every character cell is as wide as another.
    const QFontMetrics metrics(memo->font());
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("Ctrl+F")),
             metrics.horizontalAdvance(QStringLiteral("F3    ")));
}

void TestHelpForms::shortcutListCannotBeEdited()
{
    TShortcutsForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(form.Memo(), "abc");
    QTest::keyClick(form.Memo(), Qt::Key_Delete);
    QTest::keyClick(form.Memo(), Qt::Key_Backspace);
    QCOMPARE(crlfText(form.Memo()->document()) + QStringLiteral("\r\n"), ShortcutListText());
    // A new window shows the same text again.
    TShortcutsForm again;
    QCOMPARE(crlfText(again.Memo()->document()), crlfText(form.Memo()->document()));
}

void TestHelpForms::shortcutListFollowsTheWindow()
{
    TShortcutsForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(500, 420);
    QTRY_COMPARE(form.Memo()->geometry(), QRect(2, 3, 496, 415));
}

void TestHelpForms::aboutCaptions()
{
    TFakeShell shell;
    TAboutForm form(shell);
    QCOMPARE(form.windowTitle(), QStringLiteral("关于"));
    QCOMPARE(form.size(), QSize(264, 192));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.SoftNameLabel()->text(), QStringLiteral("Notavo"));
    QCOMPARE(form.VersionLabel()->text(), QStringLiteral("4.0"));
    QCOMPARE(form.SoftNameLabel()->pos(), QPoint(70, 15));
    QCOMPARE(form.VersionLabel()->x(), form.SoftNameLabel()->geometry().right() + 1 + 8);
    QCOMPARE(form.VersionLabel()->y(), 15);
    QVERIFY(form.SoftNameLabel()->font().bold());
    QCOMPARE(form.SoftNameLabel()->font().pixelSize(), 14);
    QCOMPARE(form.EmailHyperLabel()->Caption(), TAboutForm::mailAddress());
    QCOMPARE(form.WebsiteHyperLabel()->Caption(), TAboutForm::webAddress());
    QVERIFY(!TAboutForm::mailAddress().isEmpty());
    QVERIFY(TAboutForm::webAddress().startsWith(QLatin1String("http")));
    QCOMPARE(form.EmailHyperLabel()->pos(), QPoint(94, 105));
    QCOMPARE(form.WebsiteHyperLabel()->pos(), QPoint(94, 123));
    for (THyperLabel *link : {form.EmailHyperLabel(), form.WebsiteHyperLabel()}) {
        QCOMPARE(link->FontColor(), kBlue);
        QCOMPARE(link->HoverStyle(), (THoverStyle{kRed, fsUnderline}));
        QCOMPARE(link->font().pixelSize(), 12);
    }
    QCOMPARE(form.OkButton()->text(), QStringLiteral("确定"));
    QCOMPARE(form.OkButton()->geometry(), QRect(93, 161, 75, 21));
    QVERIFY(form.OkButton()->isDefault());
    for (const char *name : {"Label1", "CompanyLabel", "Label2"}) {
        auto *label = form.findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(label && !label->text().isEmpty(), name);
        QVERIFY2(label->geometry().right() < 264, name);
    }
    auto *icon = form.findChild<QLabel *>(QStringLiteral("Image1"));
    QVERIFY(icon && !icon->pixmap().isNull());
}

void TestHelpForms::aboutClosesWith_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("OK button") << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void TestHelpForms::aboutClosesWith()
{
    QFETCH(int, key);
    TFakeShell shell;
    bool closed = false;
    QTimer::singleShot(0, [&] {
        auto *form = qobject_cast<TAboutForm *>(QApplication::activeModalWidget());
        QVERIFY(form);
        if (key == 0)
            form->OkButton()->click();
        else
            QTest::keyClick(form, static_cast<Qt::Key>(key));
        closed = !form->isVisible();
        if (!closed)
            form->reject();
    });
    ShowAboutBox(nullptr, shell);
    QVERIFY(closed);
    QVERIFY(shell.calls.isEmpty());
}

void TestHelpForms::aboutLinks_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("opened");
    QTest::newRow("mail") << true << "author@notavo.example"
                          << "mailto:author@notavo.example";
    QTest::newRow("web page") << false << " https://notavo.example/ "
                              << "https://notavo.example/";
}

void TestHelpForms::aboutLinks()
{
    QFETCH(bool, mail);
    QFETCH(QString, caption);
    QFETCH(QString, opened);
    TFakeShell shell;
    TAboutForm form(shell);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    THyperLabel *link = mail ? form.EmailHyperLabel() : form.WebsiteHyperLabel();
    link->SetCaption(caption);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(shell.calls.size(), 1);
    QCOMPARE(shell.calls.first().what, QStringLiteral("open"));
    QCOMPARE(shell.calls.first().target, opened);
}

void TestHelpForms::mailTarget_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("target");
    QTest::newRow("plain") << "a@b.example"
                           << "mailto:a@b.example";
    QTest::newRow("trimmed") << "  a@b.example "
                             << "mailto:a@b.example";
    QTest::newRow("prefix kept") << "mailto:a@b.example"
                                 << "mailto:a@b.example";
    QTest::newRow("capital prefix gets another") << "MAILTO:a@b.example"
                                                 << "mailto:MAILTO:a@b.example";
}

void TestHelpForms::mailTarget()
{
    QFETCH(QString, address);
    QFETCH(QString, target);
    QCOMPARE(MailToTarget(address), target);
}

void TestHelpForms::hyperLabelDefaults()
{
    THyperLabel label;
    QCOMPARE(label.size(), QSize(65, 18));
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(label.AutoSize());
    QVERIFY(label.Transparent());
    QVERIFY(!label.AllowDblClick());
    QCOMPARE(label.HoverStyle().Color, kBlue);
    QCOMPARE(label.HoverStyle().Style, TFontStyles(fsUnderline));
    QCOMPARE(label.Alignment(), Qt::Alignment(Qt::AlignLeft));
    QCOMPARE(label.Layout(), THyperLabel::TextLayout::Top);
}

void TestHelpForms::hyperLabelAutoSize_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("right");
    QTest::newRow("text, underlined when hovered") << "notavo.example" << true << false;
    QTest::newRow("text, no hover underline") << "notavo.example" << false << false;
    QTest::newRow("empty counts as a blank") << "" << true << false;
    QTest::newRow("right aligned keeps its right edge") << "notavo.example" << true << true;
}

void TestHelpForms::hyperLabelAutoSize()
{
    QFETCH(QString, caption);
    QFETCH(bool, underline);
    QFETCH(bool, right);
    QWidget parent;
    auto *label = new THyperLabel(&parent);
    label->setGeometry(100, 10, 65, 18);
    if (right)
        label->SetAlignment(Qt::AlignRight);
    label->SetHoverStyle(THoverStyle{kRed, underline ? TFontStyles(fsUnderline) : TFontStyles()});
    label->SetCaption(caption.isEmpty() ? QStringLiteral("x") : caption);
    label->SetCaption(caption);
    const QFontMetrics metrics(label->font());
    const QSize text = metrics.size(Qt::TextExpandTabs, caption.isEmpty() ? " " : caption);
    QCOMPARE(label->size(), QSize(text.width(), text.height() + (underline ? 1 : 0)));
    QCOMPARE(right ? label->geometry().right() : label->x(), right ? 164 : 100);

    // A bigger font grows the label.
    QFont big = label->font();
    big.setPixelSize(30);
    label->setFont(big);
    QCOMPARE(label->height(), QFontMetrics(big).height() + (underline ? 1 : 0));
    // Switched off, the size stays as set.
    label->SetAutoSize(false);
    label->resize(300, 50);
    label->SetCaption("other");
    QCOMPARE(label->size(), QSize(300, 50));
}

void TestHelpForms::hyperLabelHover_data()
{
    QTest::addColumn<QColor>("hoverColor");
    QTest::addColumn<QColor>("hoveredColor");
    QTest::newRow("red hover") << kRed << kRed;
    QTest::newRow("hover colour none keeps the text colour") << QColor() << kBlue;
}

void TestHelpForms::hyperLabelHover()
{
    QFETCH(QColor, hoverColor);
    QFETCH(QColor, hoveredColor);
    LinkOnWhite w;
    THyperLabel *link = w.link;
    link->SetHoverStyle(THoverStyle{hoverColor, fsUnderline | fsBold});
    QSignalSpy entered(link, &THyperLabel::OnMouseEnter);
    QSignalSpy left(link, &THyperLabel::OnMouseLeave);
    const int lineRow = QFontMetrics(link->font()).height();
    QImage image = picture(link);
    QVERIFY(pixelsOf(image, kBlue) > 0);
    QCOMPARE(pixelsInRow(image, lineRow, kBlue), 0);

    hover(link);
    QVERIFY(link->Hovered());
    QCOMPARE(entered.size(), 1);
    QCOMPARE(link->FontColor(), hoveredColor);
    // The hover style applies, but the underline is a line of its own.
    QVERIFY(link->font().bold());
    QVERIFY(!link->font().underline());
    image = picture(link);
    const int boldRow = QFontMetrics(link->font()).height();
    QCOMPARE(pixelsInRow(image, boldRow, hoveredColor), link->width());

    unhover(link);
    QVERIFY(!link->Hovered());
    QCOMPARE(left.size(), 1);
    QCOMPARE(link->FontColor(), kBlue);
    QVERIFY(!link->font().bold());
    image = picture(link);
    QCOMPARE(pixelsOf(image, kRed), 0);
    QCOMPARE(pixelsInRow(image, lineRow, kBlue), 0);
}

void TestHelpForms::hyperLabelDisabledIsEmbossed()
{
    LinkOnWhite w;
    QPalette ground = w.ground.palette();
    ground.setColor(QPalette::Window, QColor(0x40, 0x80, 0x40));
    w.ground.setPalette(ground);
    THyperLabel *link = w.link;
    link->setEnabled(false);
    hover(link);
    const QImage image = picture(link);
    // No colour of the link and no hover line: the text in the light and shadow colours.
    QCOMPARE(pixelsOf(image, kBlue), 0);
    QCOMPARE(pixelsOf(image, kRed), 0);
    const QColor light = link->palette().color(QPalette::Active, QPalette::Light);
    const QColor dark = link->palette().color(QPalette::Active, QPalette::Dark);
    QVERIFY(pixelsOf(image, light) > 0);
    QVERIFY(pixelsOf(image, dark) > 0);
    const int lineRow = QFontMetrics(link->font()).height();
    QVERIFY(pixelsInRow(image, lineRow, dark) < link->width() / 2);
}

void TestHelpForms::hyperLabelLayout_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("firstInkRow"); // in thirds of the free height
    QTest::newRow("top") << int(THyperLabel::TextLayout::Top) << 0;
    QTest::newRow("centre") << int(THyperLabel::TextLayout::Center) << 1;
    QTest::newRow("bottom") << int(THyperLabel::TextLayout::Bottom) << 2;
}

void TestHelpForms::hyperLabelLayout()
{
    QFETCH(int, layout);
    QFETCH(int, firstInkRow);
    LinkOnWhite w;
    THyperLabel *link = w.link;
    link->SetAutoSize(false);
    link->SetTransparent(false);
    QPalette p = link->palette();
    p.setColor(QPalette::Window, Qt::white);
    link->setPalette(p);
    const int textHeight = QFontMetrics(link->font()).height();
    link->resize(link->width(), textHeight * 3);
    link->SetLayout(static_cast<THyperLabel::TextLayout>(layout));
    const QImage image = picture(link);
    int first = -1;
    for (int y = 0; y < image.height() && first < 0; ++y)
        if (pixelsInRow(image, y, Qt::white) < image.width())
            first = y;
    QVERIFY(first >= 0);
    QCOMPARE(first / textHeight, firstInkRow);
}

void TestHelpForms::hyperLabelClicks_data()
{
    QTest::addColumn<bool>("allowDblClick");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("doubleClicks");
    QTest::newRow("double click is two clicks") << false << 2 << 0;
    QTest::newRow("double click allowed") << true << 1 << 1;
}

void TestHelpForms::hyperLabelClicks()
{
    QFETCH(bool, allowDblClick);
    QFETCH(int, clicks);
    QFETCH(int, doubleClicks);
    LinkOnWhite w;
    w.ground.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.ground));
    THyperLabel *link = w.link;
    link->SetAllowDblClick(allowDblClick);
    QSignalSpy clicked(link, &THyperLabel::OnClick);
    QSignalSpy doubleClicked(link, &THyperLabel::OnDblClick);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseDClick(link, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(clicked.size(), clicks);
    QCOMPARE(doubleClicked.size(), doubleClicks);
    // A press that is released outside is no click.
    QTest::mousePress(link, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(link->width() + 20, 3));
    QCOMPARE(clicked.size(), clicks);
}

NOTAVO_TEST_GUI_MAIN(TestHelpForms)
#include "tst_helpforms.moc"
