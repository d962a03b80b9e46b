#include "platform/linux/AlsaTonePlayer.h"

#include <QCoreApplication>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <vector>

namespace notavo {

namespace {

constexpr snd_pcm_uframes_t kChunkFrames = 1024;
constexpr unsigned kLatencyMicroseconds = 100000;
constexpr int kWaitMilliseconds = 50; // how long a full device is waited for between checks

// ALSA reports every failed open on standard error; without a sound card that is every tune.
void quietAlsa(const char *, int, const char *, int, const char *, ...) {}

// Writes the frames, waiting for room on the device; false when the device failed for good or
// the worker is asked to stop.
bool writeAll(snd_pcm_t *pcm, const qint16 *frames, snd_pcm_uframes_t count,
              const std::stop_token &stop)
{
    while (count > 0) {
        if (stop.stop_requested())
            return false;
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm, frames, count);
        if (written >= 0) {
            frames += written;
            count -= static_cast<snd_pcm_uframes_t>(written);
            continue;
        }
        if (written == -EAGAIN) {
            const int ready = snd_pcm_wait(pcm, kWaitMilliseconds);
            if (ready < 0 && snd_pcm_recover(pcm, ready, 1) < 0)
                return false;
            continue;
        }
        if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0)
            return false;
    }
    return true;
}

snd_pcm_t *openDevice()
{
    snd_pcm_t *pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           TAlsaTonePlayer::SampleRate, 1, kLatencyMicroseconds) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return pcm;
}

} // namespace

TAlsaTonePlayer::TAlsaTonePlayer(QObject *parent)
    : ITonePlayer(parent)
{
    static std::once_flag quieted;
    std::call_once(quieted, [] { snd_lib_error_set_handler(quietAlsa); });
    m_clock.setSingleShot(true);
    m_clock.setTimerType(Qt::PreciseTimer);
    connect(&m_clock, &QTimer::timeout, this, &TAlsaTonePlayer::armClock);
}

TAlsaTonePlayer::~TAlsaTonePlayer()
{
    // Stops and joins the worker before the object goes; the notice it may have posted is
    // dropped with the object.
    m_worker.request_stop();
    if (m_worker.joinable())
        m_worker.join();
}

qint64 TAlsaTonePlayer::samplesOf(quint32 milliseconds)
{
    return (qint64(milliseconds) * SampleRate + 500) / 1000;
}

bool TAlsaTonePlayer::isAudible(quint16 frequency)
{
    return frequency > 1 && frequency <= SampleRate / 2;
}

bool TAlsaTonePlayer::play(const QList<TTone> &tones)
{
    if (m_sounding)
        return false;
    m_sounding = true;
    m_clockDone = false;
    m_workerDone = false;
    m_totalMs = 0;
    for (const TTone &tone : tones)
        m_totalMs += tone.milliseconds;
    m_elapsed.start();
    m_worker = std::jthread([this, tones](std::stop_token stop) {
        sound(stop, tones);
        QCoreApplication::postEvent(this, new QEvent(workerDoneEvent()));
    });
    armClock();
    return true;
}

// Runs on the worker thread.
void TAlsaTonePlayer::sound(std::stop_token stop, const QList<TTone> &tones)
{
    snd_pcm_t *pcm = openDevice();
    if (!pcm)
        return;
    std::vector<qint16> chunk(kChunkFrames);
    bool ok = true;
    for (const TTone &tone : tones) {
        const bool audible = isAudible(tone.frequency);
        // The wave's position within its period, in periods; kept fractional so that a
        // period of rate/f samples comes out right on average for any frequency.
        const double step = double(tone.frequency) / SampleRate;
        double phase = 0;
        for (qint64 left = samplesOf(tone.milliseconds); ok && left > 0;) {
            const auto frames = static_cast<snd_pcm_uframes_t>(
                    std::min<qint64>(left, static_cast<qint64>(kChunkFrames)));
            for (snd_pcm_uframes_t i = 0; i < frames; ++i) {
                if (!audible) {
                    chunk[i] = 0;
                    continue;
                }
                chunk[i] = phase < 0.5 ? Amplitude : qint16(-Amplitude);
                phase += step;
                if (phase >= 1)
                    phase -= 1;
            }
            ok = writeAll(pcm, chunk.data(), frames, stop);
            left -= static_cast<qint64>(frames);
        }
        if (!ok)
            break;
    }
    if (ok && !stop.stop_requested()) {
        snd_pcm_nonblock(pcm, 0);
        snd_pcm_drain(pcm);
    } else {
        snd_pcm_drop(pcm);
    }
    snd_pcm_close(pcm);
}

// Waits out the tune's time by the clock, in steps a timer can take, never ending early.
void TAlsaTonePlayer::armClock()
{
    const qint64 left = m_totalMs - m_elapsed.elapsed();
    if (left > 0) {
        m_clock.start(int(std::min<qint64>(left, INT_MAX)));
        return;
    }
    m_clockDone = true;
    finishIfDone();
}

QEvent::Type TAlsaTonePlayer::workerDoneEvent()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool TAlsaTonePlayer::event(QEvent *event)
{
    if (event->type() != workerDoneEvent())
        return ITonePlayer::event(event);
    m_workerDone = true;
    finishIfDone();
    return true;
}

void TAlsaTonePlayer::finishIfDone()
{
    if (!m_sounding || !m_clockDone || !m_workerDone)
        return;
    m_worker.join();
    m_sounding = false;
    Q_EMIT finished();
}

} // namespace notavo
