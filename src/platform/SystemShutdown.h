#pragma once

#include <QString>

namespace notavo {

// Powers the computer off on request.
class ISystemShutdown
{
public:
    virtual ~ISystemShutdown() = default;
    // Asks the system to power off (never restart) after delaySeconds, telling the logged-in
    // users message meanwhile; applications are then closed without being asked. Returns
    // whether the system accepted the request.
    virtual bool requestPowerOff(const QString &message, int delaySeconds) = 0;
};

} // namespace notavo
