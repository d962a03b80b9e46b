#include "gui/notes/BTBeeper.h"

#include <QEventLoop>
#include <QPointer>

#include <initializer_list>

namespace notavo {

namespace {

constexpr quint16 kRest = 1;

// Appends each frequency for the same duration.
void appendRun(QList<TTone> &tones, std::initializer_list<quint16> frequencies,
               quint32 milliseconds)
{
    for (const quint16 frequency : frequencies)
        tones.append({frequency, milliseconds});
}

void appendRepeated(QList<TTone> &tones, int times, const QList<TTone> &bar)
{
    for (int i = 0; i < times; ++i)
        tones.append(bar);
}

constexpr int kLastOrdinal = static_cast<int>(TPresetSound::psClimb);

} // namespace

TBTBeeper::TBTBeeper(ITonePlayer &player, QObject *parent)
    : QObject(parent)
    , m_player(player)
{}

void TBTBeeper::PlayDefault()
{
    Play(m_defaultSound);
}

void TBTBeeper::Play(TPresetSound tune)
{
    if (m_busy)
        return;
    QPointer<TBTBeeper> self(this);
    m_busy = true;
    sound(Tune(tune));
    if (self)
        m_busy = false;
}

void TBTBeeper::Play(int ordinal)
{
    if (ordinal >= 0 && ordinal <= kLastOrdinal) {
        Play(static_cast<TPresetSound>(ordinal));
        return;
    }
    if (m_busy)
        return;
    m_busy = true;
    m_busy = false;
}

void TBTBeeper::TTone(quint16 frequency, quint32 milliseconds)
{
    sound({notavo::TTone{frequency, milliseconds}});
}

void TBTBeeper::sound(const QList<notavo::TTone> &tones)
{
    QEventLoop wait;
    bool over = false;
    const auto end = [&over, &wait] {
        over = true;
        wait.quit();
    };
    connect(&m_player, &ITonePlayer::finished, &wait, end);
    connect(&m_player, &QObject::destroyed, &wait, end);
    if (!m_player.play(tones))
        return;
    // Repaints and timers go on; keys and clicks wait for the end of the tune.
    if (!over)
        wait.exec(QEventLoop::ExcludeUserInputEvents);
}

QList<TTone> TBTBeeper::Tune(TPresetSound tune)
{
    QList<notavo::TTone> tones;
    switch (tune) {
    case TPresetSound::psOK:
        appendRun(tones, {932, 988, 1046}, 100);
        break;
    case TPresetSound::psError:
        tones = {{92, 150}, {kRest, 200}, {65, 500}};
        break;
    case TPresetSound::psWelcome:
        appendRun(tones, {932, 988, 1046, kRest, 1046, 988, 932}, 100);
        break;
    case TPresetSound::psEmergency:
        appendRepeated(tones, 4, {{698, 200}, {494, 200}});
        break;
    case TPresetSound::psWrong:
        tones.append({261, 150});
        appendRun(tones, {247, 233, 220, 207, 196, 189, 174, 165, 155, 149, 138}, 50);
        tones.append({{131, 100}, {65, 200}});
        break;
    case TPresetSound::psCall:
        tones = {{196, 650}, {kRest, 100}, {165, 500}};
        break;
    case TPresetSound::psOfficial:
        appendRepeated(tones, 3, {{196, 200}, {kRest, 50}});
        tones.append({{165, 700}, {kRest, 100}});
        appendRepeated(tones, 3, {{261, 200}, {kRest, 50}});
        tones.append({131, 700});
        break;
    case TPresetSound::psDaze:
        appendRun(tones, {329, 311, 293, 311, 329, 311, 293, 311, 329, 311, 293, 311}, 100);
        break;
    case TPresetSound::psFall:
        appendRun(tones, {329, 311, 293, 311, 349, 329, 311, 329, 370, 349, 329, 349}, 100);
        break;
    case TPresetSound::psChord:
        appendRun(tones, {494, 466, 440, 415, 392, 370, 349, 329, 311, 293, 277, 261}, 80);
        break;
    case TPresetSound::psWhisle:
        appendRun(tones, {523, 698, 784, 1046}, 80);
        break;
    case TPresetSound::psHanging:
        appendRun(tones, {784, 1046, 830, 1109, 880, 1174, 932, 1244, 988, 1318, 1046, 1397}, 80);
        break;
    case TPresetSound::psClimb:
        appendRun(tones, {261, 277, 293, 311, 329, 349, 370, 392, 415, 440, 466, 494}, 80);
        break;
    }
    return tones;
}

} // namespace notavo
