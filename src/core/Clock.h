#pragma once

#include <QDateTime>

namespace notavo {

// The source of "now" for everything that depends on the time of day (reminders, the
// scheduled shutdown, default settings), so tests can set the time.
class TClock
{
public:
    virtual ~TClock() = default;
    virtual QDateTime now() const = 0;

    // The system's local time.
    static const TClock &system();
};

} // namespace notavo
