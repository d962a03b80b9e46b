#include <QApplication>

#include "TestEnvironment.h"
#include "gui/messenger/MsnPopUp.h"
#include "gui/shell/GuiFonts.h"

#include <QFrame>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace notavo;

namespace {

const QRect kScreen(0, 0, 1024, 768);

// The work area a 30-pixel panel leaves at each edge of a 1024 × 768 screen.
QRect workAreaFor(TTaskbarEdge edge)
{
    switch (edge) {
    case TTaskbarEdge::Left:
        return {30, 0, 994, 768};
    case TTaskbarEdge::Top:
        return {0, 30, 1024, 738};
    case TTaskbarEdge::Right:
        return {0, 0, 994, 768};
    case TTaskbarEdge::Bottom:
        return {0, 0, 1024, 738};
    case TTaskbarEdge::None:
        break;
    }
    return kScreen;
}

// Qt raises every tool window it shows, which the offscreen platform cannot do and says so.
QtMessageHandler g_testHandler = nullptr;
void dropRaiseNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message != QLatin1String("This plugin does not support raise()"))
        g_testHandler(type, context, message);
}

// Removes the notices that closed.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestMsnPopUp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void taskbarEdge_data();
    void taskbarEdge();
    void slideIn_data();
    void slideIn();
    void stayThenSlideOutAndDestroy();
    void runsOnItsOwnTimers();
    void clickCloses_data();
    void clickCloses();
    void closeInsideTheClickHandlerOnlyHides();
    void windowKind();
    void neverTakesTheFocus();
    void staysOffTheTaskbar();
    void stacksInsteadOfCovering();
    void noRoomShowsNothing();
    void withoutCascadingTheySharePlace();
    void textsAndFonts();
    void hyperlink();
    void gradient();
    void backgroundImage();

private:
    TfrmMSNPopUp *show(TTaskbarEdge edge);

    std::unique_ptr<TMSNPopUp> m_popup;
    TPopupScreen m_screen;
};

void TestMsnPopUp::initTestCase()
{
    g_testHandler = qInstallMessageHandler(dropRaiseNotes);
    installFontSubstitutes();
}

void TestMsnPopUp::init()
{
    m_popup = std::make_unique<TMSNPopUp>();
    m_popup->UseMessengerValues();
    m_screen = {kScreen, workAreaFor(TTaskbarEdge::Bottom)};
    m_popup->SetScreenSource([this] { return m_screen; });
}

void TestMsnPopUp::cleanup()
{
    m_popup.reset();
    flushDeletes();
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
                         [](QWidget *w) { return qobject_cast<TfrmMSNPopUp *>(w); }));
}

TfrmMSNPopUp *TestMsnPopUp::show(TTaskbarEdge edge)
{
    m_screen = {kScreen, workAreaFor(edge)};
    if (!m_popup->ShowNotice())
        return nullptr;
    return m_popup->Notices().constLast();
}

void TestMsnPopUp::taskbarEdge_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<int>("edge");
    for (const auto edge : {TTaskbarEdge::Left, TTaskbarEdge::Top, TTaskbarEdge::Right,
                            TTaskbarEdge::Bottom, TTaskbarEdge::None})
        QTest::addRow("%d", int(edge)) << workAreaFor(edge) << int(edge);
    QTest::newRow("top bar and wider left dock")
            << QRect(70, 32, 954, 736) << int(TTaskbarEdge::Left);
    QTest::newRow("equal panels at top and bottom")
            << QRect(0, 40, 1024, 688) << int(TTaskbarEdge::Bottom);
}

void TestMsnPopUp::taskbarEdge()
{
    QFETCH(QRect, workArea);
    QFETCH(int, edge);
    QCOMPARE(int(taskbarEdgeOf(kScreen, workArea)), edge);
}

void TestMsnPopUp::slideIn_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<QRect>("start");
    QTest::addColumn<QRect>("afterOneStep");
    QTest::addColumn<QRect>("full");
    QTest::addColumn<int>("steps");
    // 1024 × 768 with a 30-pixel panel: 200 × 100 at 16 from the side and 2 from the panel
    QTest::newRow("bottom") << int(TTaskbarEdge::Bottom) << QRect(808, 736, 200, 1)
                            << QRect(808, 727, 200, 10) << QRect(808, 636, 200, 100) << 11;
    QTest::newRow("top") << int(TTaskbarEdge::Top) << QRect(808, 32, 200, 1)
                         << QRect(808, 32, 200, 10) << QRect(808, 32, 200, 100) << 11;
    QTest::newRow("left") << int(TTaskbarEdge::Left) << QRect(46, 666, 1, 100)
                          << QRect(46, 666, 10, 100) << QRect(46, 666, 200, 100) << 23;
    QTest::newRow("right") << int(TTaskbarEdge::Right) << QRect(978, 666, 1, 100)
                           << QRect(969, 666, 10, 100) << QRect(778, 666, 200, 100) << 23;
    // no panel: the bottom-right corner of the screen, sliding up
    QTest::newRow("none") << int(TTaskbarEdge::None) << QRect(808, 766, 200, 1)
                          << QRect(808, 757, 200, 10) << QRect(808, 666, 200, 100) << 11;
}

void TestMsnPopUp::slideIn()
{
    QFETCH(int, edge);
    QFETCH(QRect, start);
    QFETCH(QRect, afterOneStep);
    QFETCH(QRect, full);
    QFETCH(int, steps);
    TfrmMSNPopUp *notice = show(TTaskbarEdge(edge));
    QVERIFY(notice);
    QCOMPARE(int(m_popup->LastEdge()), edge);
    QCOMPARE(notice->FullRect(), full);
    QCOMPARE(notice->geometry(), start);
    QVERIFY(notice->isVisible());
    QVERIFY(notice->tmrScroll.isActive());
    QCOMPARE(notice->tmrScroll.interval(), 25);
    QVERIFY(!notice->tmrExit.isActive());

    notice->ScrollStep();
    QCOMPARE(notice->geometry(), afterOneStep);
    int n = 1;
    while (notice->tmrScroll.isActive() && n < 100) {
        const QRect before = notice->geometry();
        notice->ScrollStep();
        ++n;
        // grows by one step towards the inside, the side at the panel staying put
        const QRect now = notice->geometry();
        // the last step may move the far side by the pixel the collapsed window started on
        if (notice->tmrScroll.isActive()) {
            QVERIFY(now.contains(before));
            QCOMPARE(now.width() * now.height() - before.width() * before.height(),
                     9 * (now.width() == before.width() ? now.width() : now.height()));
        }
    }
    QCOMPARE(n, steps);
    QCOMPARE(notice->geometry(), full);
    QVERIFY(notice->tmrExit.isActive());
}

void TestMsnPopUp::stayThenSlideOutAndDestroy()
{
    QPointer<TfrmMSNPopUp> notice = show(TTaskbarEdge::Bottom);
    QVERIFY(notice);
    while (notice->tmrScroll.isActive())
        notice->ScrollStep();
    QCOMPARE(notice->tmrExit.interval(), 5000);
    QVERIFY(notice->tmrExit.isActive());
    QVERIFY(!notice->tmrScrollDown.isActive());

    notice->ExitTimeout();
    QVERIFY(!notice->tmrExit.isActive());
    QVERIFY(notice->tmrScrollDown.isActive());
    QCOMPARE(notice->tmrScrollDown.interval(), 25);

    notice->ScrollDownStep();
    QCOMPARE(notice->geometry(), QRect(808, 645, 200, 91)); // shrinks back down
    int steps = 1;
    while (notice && notice->tmrScrollDown.isActive()) {
        QVERIFY(notice->geometry().bottom() == 735);
        notice->ScrollDownStep();
        ++steps;
    }
    QCOMPARE(steps, 12); // eleven steps down to a height of 1, then it closes
    QCOMPARE(m_popup->Count(), 0);
    QVERIFY(notice);
    QVERIFY(!notice->isVisible());
    flushDeletes();
    QVERIFY(!notice);
}

void TestMsnPopUp::runsOnItsOwnTimers()
{
    m_popup->TimeOut = 0;
    QPointer<TfrmMSNPopUp> notice = show(TTaskbarEdge::Right);
    QVERIFY(notice);
    QSignalSpy destroyed(notice.data(), &QObject::destroyed);
    QTRY_VERIFY_WITH_TIMEOUT(!notice, 10000);
    QCOMPARE(destroyed.count(), 1);
    QCOMPARE(m_popup->Count(), 0);
}

void TestMsnPopUp::clickCloses_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<Qt::MouseButton>("button");
    for (const char *part : {"lblText", "lblTitle", "imgGradient", "pnlBorder"}) {
        QTest::addRow("%s left", part) << QString::fromLatin1(part) << Qt::LeftButton;
        QTest::addRow("%s right", part) << QString::fromLatin1(part) << Qt::RightButton;
    }
}

void TestMsnPopUp::clickCloses()
{
    QFETCH(QString, part);
    QFETCH(Qt::MouseButton, button);
    QSignalSpy clicks(m_popup.get(), &TMSNPopUp::OnClick);
    QPointer<TfrmMSNPopUp> notice = show(TTaskbarEdge::Bottom);
    QVERIFY(notice);
    auto *widget = notice->findChild<QWidget *>(part);
    QVERIFY(widget);
    QTest::mouseClick(widget, button, {}, QPoint(2, 2));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).value<QObject *>(), notice.data());
    QCOMPARE(m_popup->Count(), 0);
    flushDeletes();
    QVERIFY(!notice);
}

void TestMsnPopUp::closeInsideTheClickHandlerOnlyHides()
{
    QPointer<TfrmMSNPopUp> notice = show(TTaskbarEdge::Bottom);
    bool aliveInHandler = false;
    connect(m_popup.get(), &TMSNPopUp::OnClick, this, [&](QObject *sender) {
        auto *n = qobject_cast<TfrmMSNPopUp *>(sender);
        n->Close();
        flushDeletes();
        aliveInHandler = notice && !notice->isVisible() && m_popup->Count() == 1;
    });
    QTest::mouseClick(notice->lblText, Qt::LeftButton);
    QVERIFY(aliveInHandler);
    QCOMPARE(m_popup->Count(), 0);
    flushDeletes();
    QVERIFY(!notice);
}

void TestMsnPopUp::windowKind()
{
    TfrmMSNPopUp *notice = show(TTaskbarEdge::Bottom);
    QVERIFY(notice);
    const Qt::WindowFlags flags = notice->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(notice->focusPolicy(), Qt::NoFocus);
}

// The window manager is not given the notice to manage: it gets no taskbar button.
void TestMsnPopUp::staysOffTheTaskbar()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X11 display");
    m_popup->SetScreenSource({});
    m_popup->TimeOut = 1;
    QWidget window;
    window.setWindowTitle(QStringLiteral("managed"));
    window.show();
    QVERIFY(m_popup->ShowNotice());
    QPointer<TfrmMSNPopUp> notice = m_popup->Notices().constLast();
    QVERIFY(QTest::qWaitForWindowExposed(notice));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto managed = [] {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
        xprop.waitForFinished();
        QList<quint64> ids;
        const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
        for (const QString &part :
             out.mid(out.indexOf(QLatin1Char('#')) + 1).split(QLatin1Char(',')))
            ids << part.trimmed().toULongLong(nullptr, 16);
        return ids;
    };
    QTRY_VERIFY(managed().contains(quint64(window.winId()))); // the window manager is there
    QVERIFY(!managed().contains(quint64(notice->winId())));
}

void TestMsnPopUp::neverTakesTheFocus()
{
    // The offscreen platform activates every window it shows: this needs a window manager.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X11 display");
    QWidget editor;
    editor.setWindowTitle(QStringLiteral("editor"));
    editor.resize(300, 200);
    editor.show();
    editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor));

    // on the real screen, beside the real panel
    m_popup->SetScreenSource({});
    m_popup->TimeOut = 1;
    QVERIFY(m_popup->ShowNotice());
    QPointer<TfrmMSNPopUp> notice = m_popup->Notices().constLast();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(work.contains(notice->FullRect()), qPrintable(QStringLiteral("%1 %2 in %3 %4")
                                                                   .arg(notice->FullRect().x())
                                                                   .arg(notice->FullRect().y())
                                                                   .arg(work.width())
                                                                   .arg(work.height())));
    QVERIFY(QTest::qWaitForWindowExposed(notice));
    for (int i = 0; i < 20 && notice; ++i) {
        QTest::qWait(50);
        QCOMPARE(QApplication::activeWindow(), &editor);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!notice, 10000);
    QCOMPARE(QApplication::activeWindow(), &editor);
}

void TestMsnPopUp::stacksInsteadOfCovering()
{
    QList<QPointer<TfrmMSNPopUp>> notices;
    for (int i = 0; i < 3; ++i)
        notices.append(show(TTaskbarEdge::Bottom));
    QCOMPARE(m_popup->Count(), 3);
    // A few at once, however many notices come.
    QVERIFY(!m_popup->ShowNotice());
    QCOMPARE(m_popup->Count(), 3);
    QCOMPARE(notices[0]->Offset(), 0);
    QCOMPARE(notices[1]->Offset(), 102);
    QCOMPARE(notices[2]->Offset(), 204);
    QCOMPARE(notices[0]->FullRect(), QRect(808, 636, 200, 100));
    QCOMPARE(notices[1]->FullRect(), QRect(808, 534, 200, 100));
    QCOMPARE(notices[2]->FullRect(), QRect(808, 432, 200, 100));
    // each slides in from its own place
    QCOMPARE(notices[2]->geometry(), QRect(808, 532, 200, 1));

    // the middle one goes: a new notice fills its place, the next one goes on top
    QTest::mouseClick(notices[1]->lblText, Qt::LeftButton);
    flushDeletes();
    QVERIFY(!notices[1]);
    QCOMPARE(show(TTaskbarEdge::Bottom)->Offset(), 102);
    QVERIFY(!show(TTaskbarEdge::Bottom)); // three are showing
    QTest::mouseClick(notices[2]->lblText, Qt::LeftButton);
    flushDeletes();
    QCOMPARE(show(TTaskbarEdge::Bottom)->Offset(), 204);
    for (TfrmMSNPopUp *notice : m_popup->Notices())
        QTest::mouseClick(notice->lblText, Qt::LeftButton);
    flushDeletes();

    // at another edge the stack starts afresh
    TfrmMSNPopUp *top = show(TTaskbarEdge::Top);
    QCOMPARE(top->Offset(), 0);
    QCOMPARE(top->FullRect(), QRect(808, 32, 200, 100));
    QCOMPARE(show(TTaskbarEdge::Top)->FullRect(), QRect(808, 134, 200, 100));
}

void TestMsnPopUp::noRoomShowsNothing()
{
    m_screen = {QRect(0, 0, 640, 250), QRect(0, 0, 640, 220)};
    m_popup->SetScreenSource([this] { return m_screen; });
    QVERIFY(m_popup->ShowNotice());
    QVERIFY(m_popup->ShowNotice()); // 220 - 2 - 100 - 102 = 16
    QVERIFY(!m_popup->ShowNotice());
    QCOMPARE(m_popup->Count(), 2);
}

void TestMsnPopUp::withoutCascadingTheySharePlace()
{
    m_popup->Options = msnAllowScroll;
    TfrmMSNPopUp *first = show(TTaskbarEdge::Bottom);
    TfrmMSNPopUp *second = show(TTaskbarEdge::Bottom);
    QCOMPARE(second->FullRect(), first->FullRect());
    QCOMPARE(m_popup->Count(), 2);
}

void TestMsnPopUp::textsAndFonts()
{
    m_popup->Title = QStringLiteral("上线提示：");
    m_popup->Text = QStringLiteral("好友：张三 上线啦！");
    TfrmMSNPopUp *notice = show(TTaskbarEdge::Bottom);
    QVERIFY(notice);

    QCOMPARE(notice->lblTitle->text(), QStringLiteral("上线提示："));
    QCOMPARE(notice->lblTitle->pos(), QPoint(8, 8)); // no icon
    const QFont title = notice->lblTitle->font();
    QCOMPARE(title.family(), QStringLiteral("宋体"));
    QCOMPARE(title.pixelSize(), 13);
    QVERIFY(!title.bold());
    QCOMPARE(notice->lblTitle->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    QCOMPARE(notice->lblText->text(), QStringLiteral("好友：张三 上线啦！"));
    const QFont body = notice->lblText->font();
    QCOMPARE(body.family(), QStringLiteral("宋体"));
    QCOMPARE(body.pixelSize(), 12);
    QVERIFY(!body.underline());
    QCOMPARE(notice->lblText->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::WindowText));
    QVERIFY(notice->lblText->wordWrap());
    QVERIFY(notice->lblText->alignment() & Qt::AlignHCenter);
    const QRect text = notice->lblText->geometry();
    QCOMPARE(text.width(), 185);
    QCOMPARE(text.left(), 8); // 7.5 to the even neighbour
    QCOMPARE(text.height(), notice->lblText->heightForWidth(185));
    QCOMPARE(text.top(), int(std::nearbyint((100 - text.height()) / 2.0)));

    // hovering changes nothing without hyperlinks
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(notice->lblText, &enter);
    QVERIFY(!notice->lblText->font().underline());

    // an icon moves the title to its right
    m_popup->IconBitmap = QImage(16, 16, QImage::Format_RGB32);
    m_popup->IconBitmap.fill(Qt::red);
    TfrmMSNPopUp *withIcon = show(TTaskbarEdge::Bottom);
    QCOMPARE(withIcon->lblTitle->pos(), QPoint(48, 8));
    QCOMPARE(withIcon->imgIcon->geometry(), QRect(8, 8, 16, 16));
}

void TestMsnPopUp::hyperlink()
{
    m_popup->Options |= msnAllowHyperlink;
    m_popup->URL = QStringLiteral("https://notavo.example/");
    QSignalSpy urls(m_popup.get(), &TMSNPopUp::OnURLClick);
    QSignalSpy clicks(m_popup.get(), &TMSNPopUp::OnClick);
    TfrmMSNPopUp *notice = show(TTaskbarEdge::Bottom);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(notice->lblText, &enter);
    QVERIFY(notice->lblText->font().underline());
    QCOMPARE(notice->lblText->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(notice->lblText, &leave);
    QVERIFY(!notice->lblText->font().underline());

    QTest::mouseClick(notice->lblText, Qt::LeftButton);
    QCOMPARE(urls.count(), 1);
    QCOMPARE(urls.at(0).at(1).toString(), QStringLiteral("https://notavo.example/"));
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(m_popup->Count(), 0);
}

void TestMsnPopUp::gradient()
{
    TfrmMSNPopUp *notice = show(TTaskbarEdge::Bottom);
    QCOMPARE(notice->pnlBorder->geometry(), QRect(0, 0, 200, 100));
    const QImage image = notice->imgGradient->pixmap().toImage();
    QCOMPARE(image.size(), QSize(196, 96)); // inside the 2-pixel bevel
    // each row c1 + (c2 - c1) * y / h, halves to the even neighbour
    QCOMPARE(image.pixelColor(0, 0), QColor(153, 204, 255));
    QCOMPARE(image.pixelColor(195, 0), QColor(153, 204, 255));
    QCOMPARE(image.pixelColor(100, 48), QColor(204, 230, 255));
    QCOMPARE(image.pixelColor(100, 95), QColor(254, 254, 255));

    m_popup->GradientOrientation = TGradientOrientation::mbHorizontal;
    const QImage across = show(TTaskbarEdge::Bottom)->imgGradient->pixmap().toImage();
    QCOMPARE(across.pixelColor(0, 50), QColor(153, 204, 255));
    QCOMPARE(across.pixelColor(98, 0), QColor(204, 230, 255));
}

void TestMsnPopUp::backgroundImage()
{
    // the messenger takes Images/BackgroundImage.bmp from the program folder
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255)); // the bottom-left pixel's colour is see-through
    for (int x = 0; x < 10; ++x)
        picture.setPixelColor(x, 0, QColor(200, 0, 0));
    QDir().mkpath(test::homeDir() + QStringLiteral("Images"));
    const QString file = test::homeDir() + QStringLiteral("Images/BackgroundImage.bmp");
    QVERIFY(picture.save(file, "BMP"));
    m_popup->UseMessengerValues();
    QCOMPARE(m_popup->BackgroundImage.size(), QSize(20, 10));
    QFile::remove(file);

    const auto pixel = [this](TBackgroundDrawMethod method, QPoint at) {
        m_popup->BackgroundDrawMethod = method;
        TfrmMSNPopUp *notice = show(TTaskbarEdge::Bottom);
        const QColor colour = notice->imgGradient->pixmap().toImage().pixelColor(at);
        notice->Close(); // at most three notices stand at once
        flushDeletes();
        return colour;
    };
    QCOMPARE(pixel(TBackgroundDrawMethod::dmActualSize, {5, 0}), QColor(200, 0, 0));
    QCOMPARE(pixel(TBackgroundDrawMethod::dmActualSize, {5, 5}).alpha(), 0);
    QCOMPARE(pixel(TBackgroundDrawMethod::dmActualSize, {25, 0}).alpha(), 0); // no gradient
    QCOMPARE(pixel(TBackgroundDrawMethod::dmTile, {25, 10}), QColor(200, 0, 0));
    QCOMPARE(pixel(TBackgroundDrawMethod::dmFit, {90, 5}), QColor(200, 0, 0));
    QCOMPARE(pixel(TBackgroundDrawMethod::dmFit, {110, 5}).alpha(), 0);
}

NOTAVO_TEST_GUI_MAIN(TestMsnPopUp)
#include "tst_msnpopup.moc"
