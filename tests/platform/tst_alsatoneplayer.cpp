#include "TestEnvironment.h"
#include "platform/linux/AlsaTonePlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>
#include <memory>

using namespace notavo;
using namespace notavo::test;

namespace {

// "196/200 1/50" → tones (frequency/milliseconds; 1 is a rest).
QList<TTone> tonesOf(const QString &text)
{
    QList<TTone> tones;
    for (const QString &item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char('/'));
        tones.append({parts[0].toUShort(), parts[1].toUInt()});
    }
    return tones;
}

qint64 totalMs(const QList<TTone> &tones)
{
    qint64 total = 0;
    for (const TTone &tone : tones)
        total += tone.milliseconds;
    return total;
}

const char *const kOfficial = "196/200 1/50 196/200 1/50 196/200 1/50 165/700 1/100 "
                              "261/200 1/50 261/200 1/50 261/200 1/50 131/700";
const char *const kWhistle = "523/80 698/80 784/80 1046/80";

} // namespace

class TestAlsaTonePlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void capturedStream_data();
    void capturedStream();
    void timedSilentlyWithoutDevice();
    void refusesWhileSoundingAndPlaysAgainAfter();
    void destroyedWhileSounding_data();
    void destroyedWhileSounding();

private:
    // Points ALSA's "default" device at the capture file or at a card that does not exist.
    void useCapture();
    void useNoDevice();
    void useConfig(const QString &name, const QByteArray &text);

    QTemporaryDir m_dir;
    QString m_capture;
};

void TestAlsaTonePlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_capture = m_dir.filePath(QStringLiteral("capture.raw"));
}

void TestAlsaTonePlayer::useConfig(const QString &name, const QByteArray &text)
{
    const QString path = m_dir.filePath(name);
    writeFile(path, text);
    qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + QFile::encodeName(path));
}

void TestAlsaTonePlayer::useCapture()
{
    QFile::remove(m_capture);
    useConfig(QStringLiteral("capture.conf"),
              "pcm.!default { type file slave.pcm \"null\" file \"" + QFile::encodeName(m_capture) +
                      "\" format \"raw\" }\n");
}

void TestAlsaTonePlayer::useNoDevice()
{
    useConfig(QStringLiteral("nodevice.conf"),
              "pcm.!default { type hw card \"NotavoNoSuchCard\" }\n");
}

void TestAlsaTonePlayer::capturedStream_data()
{
    QTest::addColumn<QString>("tune");
    QTest::newRow("slow, with rests") << QString::fromLatin1(kOfficial);
    QTest::newRow("fast") << QString::fromLatin1(kWhistle);
    QTest::newRow("uneven periods, a tone between samples")
            << QStringLiteral("92/150 1/200 65/500 7001/33 1/1 1318/7");
}

// Every tone takes exactly its samples and has its frequency; rests are silent; finished()
// comes once, on this thread, no earlier than the tune's length, with the stream complete.
void TestAlsaTonePlayer::capturedStream()
{
    QFETCH(QString, tune);
    const QList<TTone> tones = tonesOf(tune);
    useCapture();
    TAlsaTonePlayer player;
    QThread *finishedOn = nullptr;
    connect(&player, &ITonePlayer::finished, this,
            [&finishedOn] { finishedOn = QThread::currentThread(); });
    QSignalSpy finished(&player, &ITonePlayer::finished);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(player.play(tones));
    QVERIFY(finished.wait(int(totalMs(tones)) + 5000));
    QVERIFY2(clock.elapsed() >= totalMs(tones), qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(finishedOn, QThread::currentThread());

    const QByteArray raw = readFile(m_capture);
    qint64 expectedSamples = 0;
    for (const TTone &tone : tones)
        expectedSamples += TAlsaTonePlayer::samplesOf(tone.milliseconds);
    QCOMPARE(raw.size(), expectedSamples * 2);
    QList<qint16> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.constData(), size_t(raw.size()));

    qint64 at = 0;
    for (int t = 0; t < tones.size(); ++t) {
        const TTone tone = tones[t];
        const qint64 n = TAlsaTonePlayer::samplesOf(tone.milliseconds);
        QCOMPARE(n, (qint64(tone.milliseconds) * TAlsaTonePlayer::SampleRate + 500) / 1000);
        const QString where = QStringLiteral("tone %1 (%2 Hz, %3 ms)")
                                      .arg(t)
                                      .arg(tone.frequency)
                                      .arg(tone.milliseconds);
        if (tone.frequency == 1) {
            for (qint64 i = at; i < at + n; ++i)
                QVERIFY2(samples[i] == 0, qPrintable(where));
            at += n;
            continue;
        }
        QVERIFY2(samples[at] == TAlsaTonePlayer::Amplitude, qPrintable(where));
        qint64 changes = 0, first = -1, last = -1;
        for (qint64 i = at; i < at + n; ++i) {
            QVERIFY2(qAbs(samples[i]) == TAlsaTonePlayer::Amplitude, qPrintable(where));
            if (i > at && samples[i] != samples[i - 1]) {
                ++changes;
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        // Two sign changes per period; the span between the first and the last change holds
        // (changes - 1) half periods.
        const double expectedChanges = 2.0 * tone.frequency * tone.milliseconds / 1000.0;
        QVERIFY2(qAbs(changes - expectedChanges) <= 2, qPrintable(where));
        if (changes >= 3) {
            const double measured =
                    (changes - 1) / 2.0 / (double(last - first) / TAlsaTonePlayer::SampleRate);
            QVERIFY2(qAbs(measured - tone.frequency) <= tone.frequency * 0.01,
                     qPrintable(where + QStringLiteral(": %1 Hz").arg(measured)));
        }
        at += n;
    }
    QCOMPARE(finished.count(), 1);
}

void TestAlsaTonePlayer::timedSilentlyWithoutDevice()
{
    useNoDevice();
    const QList<TTone> tones = tonesOf(QString::fromLatin1(kWhistle));
    TAlsaTonePlayer player;
    QSignalSpy finished(&player, &ITonePlayer::finished);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(player.play(tones));
    QVERIFY(finished.wait(5000));
    QVERIFY(clock.elapsed() >= totalMs(tones));
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
}

void TestAlsaTonePlayer::refusesWhileSoundingAndPlaysAgainAfter()
{
    useNoDevice();
    TAlsaTonePlayer player;
    const QList<TTone> tones = tonesOf(QStringLiteral("440/60"));
    int plays = 0;
    // A listener may start the next tune from finished() itself.
    connect(&player, &ITonePlayer::finished, this, [&] {
        if (++plays < 3)
            QVERIFY(player.play(tones));
    });
    QVERIFY(player.play(tones));
    QVERIFY(!player.play(tones));
    QTRY_COMPARE(plays, 3);
    QTest::qWait(150);
    QCOMPARE(plays, 3);
}

void TestAlsaTonePlayer::destroyedWhileSounding_data()
{
    QTest::addColumn<bool>("device");
    QTest::newRow("device") << true;
    QTest::newRow("no device") << false;
}

void TestAlsaTonePlayer::destroyedWhileSounding()
{
    QFETCH(bool, device);
    device ? useCapture() : useNoDevice();
    int finished = 0;
    for (int waitMs : {0, 5, 30}) {
        auto player = std::make_unique<TAlsaTonePlayer>();
        connect(player.get(), &ITonePlayer::finished, this, [&finished] { ++finished; });
        QVERIFY(player->play(tonesOf(QStringLiteral("440/20000 1/20000"))));
        QTest::qWait(waitMs);
        player.reset();
    }
    QTest::qWait(100);
    QCOMPARE(finished, 0);
}

NOTAVO_TEST_CORE_MAIN(TestAlsaTonePlayer)
#include "tst_alsatoneplayer.moc"
