#pragma once

#include "platform/SystemShutdown.h"

#include <QDBusConnection>

namespace notavo {

// Powers off through systemd-logind on the system bus (DBUS_SYSTEM_BUS_ADDRESS, when set,
// names another bus): the message goes to every terminal as the wall message, and logind
// powers off when the delay is over, closing what still runs.
class TLogindShutdown final : public ISystemShutdown
{
public:
    // The system bus by default; tests hand in a bus of their own.
    explicit TLogindShutdown(const QDBusConnection &bus = QDBusConnection::systemBus());
    bool requestPowerOff(const QString &message, int delaySeconds) override;
    // Why the last request was refused; empty after an accepted one.
    QString lastError() const { return m_error; }

private:
    QDBusConnection m_bus;
    QString m_error;
};

} // namespace notavo
