#pragma once

#include <QList>
#include <QObject>

namespace notavo {

// One tone of a tune: a frequency in Hz for a number of milliseconds. Frequency 1 is a rest:
// silence for the duration.
struct TTone
{
    quint16 frequency = 1;
    quint32 milliseconds = 0;
    friend bool operator==(const TTone &, const TTone &) = default;
};

// Sounds tones as square waves on the sound device.
class ITonePlayer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ITonePlayer() override = default;

    // Starts sounding the tones one after another and returns at once; finished() follows,
    // from the event loop, when their whole time has passed by the clock (whether or not a
    // sound device took the samples: without one the tune is timed silently). Returns false
    // and does nothing while an earlier tune is still sounding.
    virtual bool play(const QList<TTone> &tones) = 0;

Q_SIGNALS:
    void finished();
};

} // namespace notavo
