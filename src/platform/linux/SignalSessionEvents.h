#pragma once

#include "platform/SessionEvents.h"

class QSocketNotifier;

namespace notavo {

// Reports the end of the session from the session manager's commit-data request and from
// SIGTERM, SIGHUP and SIGINT. The signal handler only writes to a pipe; the notifier turns
// that into a Qt signal on the user-interface thread. Should that thread not take the signal
// within graceSeconds (it is held up in a call that does not return), the process ends
// anyway: a termination signal always ends the program.
class TSignalSessionEvents final : public ISessionEvents
{
    Q_OBJECT

public:
    static constexpr unsigned DefaultGraceSeconds = 15;

    explicit TSignalSessionEvents(QObject *parent = nullptr,
                                  unsigned graceSeconds = DefaultGraceSeconds);
    ~TSignalSessionEvents() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace notavo
