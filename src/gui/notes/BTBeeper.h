#pragma once

#include "platform/TonePlayer.h"

#include <QList>
#include <QObject>

namespace notavo {

// The tunes a beeper knows, by ordinal 0 to 12.
enum class TPresetSound {
    psOK,
    psError,
    psWelcome,
    psEmergency,
    psWrong,
    psCall,
    psOfficial,
    psDaze,
    psFall,
    psChord,
    psWhisle,
    psHanging,
    psClimb
};

// Plays fixed tunes on a tone player. Playing is synchronous for the caller: Play returns
// once the whole tune has sounded. Meanwhile events keep flowing except user input, so
// windows repaint and timers run, while keys and clicks wait until the tune is over. A tune
// asked for while another one plays is dropped, not queued.
class TBTBeeper : public QObject
{
    Q_OBJECT

public:
    explicit TBTBeeper(ITonePlayer &player, QObject *parent = nullptr);

    TPresetSound DefaultSound() const { return m_defaultSound; }
    void SetDefaultSound(TPresetSound value) { m_defaultSound = value; }
    // True exactly while a tune plays.
    bool Busy() const { return m_busy; }

    void PlayDefault();
    void Play(TPresetSound tune);
    // An ordinal outside 0 to 12 plays nothing.
    void Play(int ordinal);
    // One tone, or a rest for frequency 1; returns when it is over.
    void TTone(quint16 frequency, quint32 milliseconds);

    // The tones of a tune in order (frequency 1: rest).
    static QList<notavo::TTone> Tune(TPresetSound tune);

private:
    // Sounds the tones and waits for the player; returns at once when the player refuses.
    void sound(const QList<notavo::TTone> &tones);

    ITonePlayer &m_player;
    TPresetSound m_defaultSound = TPresetSound::psOK;
    bool m_busy = false;
};

} // namespace notavo
