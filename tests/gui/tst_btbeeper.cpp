#include <QApplication>

#include "TestEnvironment.h"
#include "gui/notes/BTBeeper.h"
#include "platform/fake/FakePlatform.h"

#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <functional>

using namespace notavo;

namespace {

// A player whose tune sounds until release() is called, for looking at the beeper while
// it waits.
class HeldTonePlayer final : public ITonePlayer
{
    Q_OBJECT

public:
    using ITonePlayer::ITonePlayer;
    bool play(const QList<TTone> &tones) override
    {
        if (sounding)
            return false;
        tunes.append(tones);
        sounding = true;
        return true;
    }
    void release()
    {
        if (!sounding)
            return;
        sounding = false;
        Q_EMIT finished();
    }

    QList<QList<TTone>> tunes;
    bool sounding = false;
};

class PaintCounter final : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// Runs the step from the event loop after the given time.
void after(int ms, QObject *context, std::function<void()> step)
{
    QTimer::singleShot(ms, context, std::move(step));
}

QString text(const QList<TTone> &tones)
{
    QStringList items;
    for (const TTone &tone : tones)
        items << QStringLiteral("%1/%2").arg(tone.frequency).arg(tone.milliseconds);
    return items.join(QLatin1Char(' '));
}

} // namespace

class TestBTBeeper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tunes_data();
    void tunes();
    void playsTheTuneOnThePlayer_data();
    void playsTheTuneOnThePlayer();
    void busyWhilePlayingAndDropsTunesMeanwhile();
    void refusedByThePlayerReturnsAtOnce();
    void singleTone();
    void ownerGoesAwayWhileItPlays_data();
    void ownerGoesAwayWhileItPlays();
    void windowsAndTimersRunWhileItPlays();
    void userInputWaitsForTheTune();
};

void TestBTBeeper::tunes_data()
{
    // Tones as "index=frequency/ms"; a negative index counts from the end.
    QTest::addColumn<int>("tune");
    QTest::addColumn<int>("totalMs");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("tones");
    QTest::newRow("psOK") << 0 << 300 << 3 << "0=932/100 1=988/100 2=1046/100";
    QTest::newRow("psError") << 1 << 850 << 3 << "0=92/150 1=1/200 2=65/500";
    QTest::newRow("psWelcome") << 2 << 700 << 7 << "2=1046/100 3=1/100 4=1046/100 6=932/100";
    QTest::newRow("psEmergency") << 3 << 1600 << 8 << "0=698/200 1=494/200 6=698/200 7=494/200";
    QTest::newRow("psWrong") << 4 << 1000 << 14
                             << "0=261/150 1=247/50 2=233/50 3=220/50 4=207/50 5=196/50 "
                                "6=189/50 7=174/50 8=165/50 9=155/50 10=149/50 11=138/50 "
                                "12=131/100 13=65/200";
    QTest::newRow("psCall") << 5 << 1250 << 3 << "0=196/650 1=1/100 2=165/500";
    QTest::newRow("psOfficial") << 6 << 3000 << 15
                                << "0=196/200 1=1/50 2=196/200 3=1/50 4=196/200 5=1/50 "
                                   "6=165/700 7=1/100 8=261/200 9=1/50 10=261/200 11=1/50 "
                                   "12=261/200 13=1/50 14=131/700";
    QTest::newRow("psDaze") << 7 << 1200 << 12 << "0=329/100 3=311/100 8=329/100 -1=311/100";
    QTest::newRow("psFall") << 8 << 1200 << 12 << "4=349/100 8=370/100 -1=349/100";
    QTest::newRow("psChord") << 9 << 960 << 12 << "0=494/80 6=349/80 -1=261/80";
    QTest::newRow("psWhisle") << 10 << 320 << 4 << "0=523/80 1=698/80 2=784/80 3=1046/80";
    QTest::newRow("psHanging") << 11 << 960 << 12 << "0=784/80 3=1109/80 8=988/80 -1=1397/80";
    QTest::newRow("psClimb") << 12 << 960 << 12 << "0=261/80 6=370/80 -1=494/80";
}

void TestBTBeeper::tunes()
{
    QFETCH(int, tune);
    QFETCH(int, totalMs);
    QFETCH(int, count);
    QFETCH(QString, tones);
    const QList<TTone> played = TBTBeeper::Tune(static_cast<TPresetSound>(tune));
    qint64 total = 0;
    for (const TTone &tone : played)
        total += tone.milliseconds;
    QCOMPARE(total, totalMs);
    QCOMPARE(played.size(), count);
    for (const QString &item : tones.split(QLatin1Char(' '))) {
        const QStringList parts = item.split(QRegularExpression(QStringLiteral("[=/]")));
        int index = parts[0].toInt();
        if (index < 0)
            index += int(played.size());
        QCOMPARE(text({played[index]}), parts[1] + QLatin1Char('/') + parts[2]);
    }
}

void TestBTBeeper::playsTheTuneOnThePlayer_data()
{
    // How the beeper is asked: "default", "default <ordinal>" (after setting it), "tune <n>",
    // "ordinal <n>"; the tune the player gets, -1 for none.
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("played");
    QTest::newRow("default when made") << "default" << 0;
    QTest::newRow("default set") << "default 6" << 6;
    QTest::newRow("tune") << "tune 11" << 11;
    QTest::newRow("first ordinal") << "ordinal 0" << 0;
    QTest::newRow("last ordinal") << "ordinal 12" << 12;
    QTest::newRow("ordinal past the end") << "ordinal 13" << -1;
    QTest::newRow("negative ordinal") << "ordinal -1" << -1;
    QTest::newRow("large ordinal") << "ordinal 1000000" << -1;
}

void TestBTBeeper::playsTheTuneOnThePlayer()
{
    QFETCH(QString, call);
    QFETCH(int, played);
    TFakeTonePlayer player;
    TBTBeeper beeper(player);
    QCOMPARE(beeper.DefaultSound(), TPresetSound::psOK);
    const QStringList words = call.split(QLatin1Char(' '));
    const int n = words.value(1).toInt();
    if (words[0] == QLatin1String("default")) {
        if (words.size() > 1) {
            beeper.SetDefaultSound(static_cast<TPresetSound>(n));
            QCOMPARE(beeper.DefaultSound(), static_cast<TPresetSound>(n));
        }
        beeper.PlayDefault();
    } else if (words[0] == QLatin1String("tune")) {
        beeper.Play(static_cast<TPresetSound>(n));
    } else {
        beeper.Play(n);
    }
    QCOMPARE(player.sounding, false);
    QCOMPARE(beeper.Busy(), false);
    QCOMPARE(player.tunes.size(), played < 0 ? 0 : 1);
    if (played >= 0)
        QCOMPARE(player.tunes[0], TBTBeeper::Tune(static_cast<TPresetSound>(played)));
}

// While a tune plays the beeper is busy, and every other tune is dropped at once, not queued.
void TestBTBeeper::busyWhilePlayingAndDropsTunesMeanwhile()
{
    HeldTonePlayer player;
    TBTBeeper beeper(player);
    QVERIFY(!beeper.Busy());
    bool busyMeanwhile = false;
    bool checked = false;
    after(20, this, [&] {
        busyMeanwhile = beeper.Busy();
        beeper.Play(TPresetSound::psOK);
        beeper.Play(3);
        beeper.Play(99);
        beeper.PlayDefault();
        beeper.TTone(440, 10);
        busyMeanwhile = busyMeanwhile && beeper.Busy();
        checked = true;
        player.release();
    });
    beeper.Play(TPresetSound::psCall);
    QVERIFY(checked);
    QVERIFY(busyMeanwhile);
    QVERIFY(!beeper.Busy());
    QCOMPARE(player.tunes.size(), 1);
    QCOMPARE(player.tunes[0], TBTBeeper::Tune(TPresetSound::psCall));
    // And the next tune plays again.
    after(0, this, [&player] { player.release(); });
    beeper.Play(TPresetSound::psOK);
    QCOMPARE(player.tunes.size(), 2);
}

// A player that is already sounding (someone else's tune) refuses; the beeper does not wait.
void TestBTBeeper::refusedByThePlayerReturnsAtOnce()
{
    HeldTonePlayer player;
    QVERIFY(player.play({{440, 1000}}));
    TBTBeeper beeper(player);
    bool released = false;
    after(300, this, [&] {
        released = true;
        player.release();
    });
    beeper.Play(TPresetSound::psOfficial);
    beeper.TTone(440, 100);
    QVERIFY(!released);
    QVERIFY(!beeper.Busy());
    QCOMPARE(player.tunes.size(), 1);
    QTRY_VERIFY(released);
}

void TestBTBeeper::singleTone()
{
    TFakeTonePlayer player;
    TBTBeeper beeper(player);
    beeper.TTone(440, 30);
    beeper.TTone(1, 20);
    QCOMPARE(text(player.tunes.value(0)), QStringLiteral("440/30"));
    QCOMPARE(text(player.tunes.value(1)), QStringLiteral("1/20"));
    QVERIFY(!beeper.Busy());
}

void TestBTBeeper::ownerGoesAwayWhileItPlays_data()
{
    QTest::addColumn<bool>("player");
    QTest::newRow("the player") << true;
    QTest::newRow("the beeper") << false;
}

// Something run during the wait destroys the player or the beeper: Play still returns.
void TestBTBeeper::ownerGoesAwayWhileItPlays()
{
    QFETCH(bool, player);
    auto *held = new HeldTonePlayer(this);
    auto *beeper = new TBTBeeper(*held, this);
    after(20, this, [&] {
        if (player) {
            delete held;
            held = nullptr;
        } else {
            delete beeper;
            beeper = nullptr;
            held->release();
        }
    });
    beeper->Play(TPresetSound::psOK);
    QVERIFY(player ? held == nullptr : beeper == nullptr);
    if (beeper)
        QVERIFY(!beeper->Busy());
    delete beeper;
    delete held;
}

void TestBTBeeper::windowsAndTimersRunWhileItPlays()
{
    HeldTonePlayer player;
    TBTBeeper beeper(player);
    PaintCounter window;
    window.resize(100, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.paints > 0);
    int paintsBefore = -1;
    int paintsMeanwhile = -1;
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start(10);
    after(30, this, [&] {
        paintsBefore = window.paints;
        window.update();
    });
    after(200, this, [&] {
        paintsMeanwhile = window.paints;
        player.release();
    });
    beeper.Play(TPresetSound::psWelcome);
    QVERIFY(paintsBefore >= 0);
    QVERIFY2(paintsMeanwhile > paintsBefore, qPrintable(QString::number(paintsMeanwhile)));
    QVERIFY(ticks >= 3);
}

// On a real display (run under scripts/xsession.sh): a key typed while the tune plays reaches
// the editor only after Play has returned.
void TestBTBeeper::userInputWaitsForTheTune()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X11 display");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    HeldTonePlayer player;
    TBTBeeper beeper(player);
    QLineEdit editor;
    editor.resize(200, 40);
    editor.show();
    editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    editor.setFocus();
    QTRY_VERIFY(editor.hasFocus());
    int typed = -1;
    QString meanwhile = QStringLiteral("(not looked at)");
    after(20, this, [&typed] {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("x")});
        typed = xdotool.waitForFinished(10000) ? xdotool.exitCode() : -2;
    });
    after(600, this, [&] {
        meanwhile = editor.text();
        player.release();
    });
    beeper.Play(TPresetSound::psOfficial);
    QCOMPARE(typed, 0);
    QCOMPARE(meanwhile, QString());
    QTRY_COMPARE(editor.text(), QStringLiteral("x"));
}

NOTAVO_TEST_GUI_MAIN(TestBTBeeper)
#include "tst_btbeeper.moc"
