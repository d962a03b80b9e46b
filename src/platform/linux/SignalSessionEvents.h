#pragma once

#include "platform/SessionEvents.h"

class QSocketNotifier;

namespace notavo {

// Reports the end of the session from the session manager's commit-data request and from
// SIGTERM, SIGHUP and SIGINT. The signal handler only writes to a pipe; the notifier turns
// that into a Qt signal on the user-interface thread.
class TSignalSessionEvents final : public ISessionEvents
{
    Q_OBJECT

public:
    explicit TSignalSessionEvents(QObject *parent = nullptr);
    ~TSignalSessionEvents() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace notavo
