#pragma once

#include <QObject>

namespace notavo {

// Tells the program that the desktop session or the system is ending it (log-out, shutdown,
// a termination signal), so it can save everything before it goes.
class ISessionEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ISessionEvents() override = default;

Q_SIGNALS:
    void sessionEnding();
};

} // namespace notavo
