#pragma once

#include "platform/TonePlayer.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <stop_token>
#include <thread>

namespace notavo {

// Sounds tunes on the ALSA device "default" as square waves: 16-bit mono samples, written by
// a worker thread so that play() never waits for the device. A rest is written as silence,
// so the stream keeps the tune's timing. finished() comes on the owner's thread once the
// tune's whole time has passed by the clock and the worker has let go of the device; when
// no device opens (no sound card, a device held by another program) the tune is timed
// silently. Destroying the player while it sounds stops the stream at once and emits
// nothing.
class TAlsaTonePlayer final : public ITonePlayer
{
    Q_OBJECT

public:
    // Samples per second of the stream written to the device.
    static constexpr unsigned SampleRate = 48000;
    // Peak sample value of the square wave (about a fifth of full scale).
    static constexpr qint16 Amplitude = 6000;

    explicit TAlsaTonePlayer(QObject *parent = nullptr);
    ~TAlsaTonePlayer() override;

    bool play(const QList<TTone> &tones) override;

    // The number of samples a tone of so many milliseconds takes: round(ms × rate / 1000).
    static qint64 samplesOf(quint32 milliseconds);
    // Whether a tone of this frequency is sounded; a rest (1), 0 and frequencies the stream
    // cannot carry (above half the sample rate) are silence.
    static bool isAudible(quint16 frequency);

protected:
    bool event(QEvent *event) override;

private:
    // Posted by the worker when it has let go of the device.
    static QEvent::Type workerDoneEvent();
    void sound(std::stop_token stop, const QList<TTone> &tones);
    void armClock();
    void finishIfDone();

    std::jthread m_worker;
    QTimer m_clock;
    QElapsedTimer m_elapsed;
    qint64 m_totalMs = 0;
    bool m_sounding = false;
    bool m_clockDone = false;
    bool m_workerDone = false;
};

} // namespace notavo
