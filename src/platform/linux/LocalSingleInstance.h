#pragma once

#include "platform/SingleInstance.h"

#include <QString>

class QLocalServer;

namespace notavo {

// A local socket named after the user and the display. The first copy listens on it; a later
// copy connects, sends an activation request and ends. Binding the socket is atomic, so of
// two simultaneous starts exactly one listens; a socket file left by a crashed copy is
// detected (nobody answers) and replaced.
class TLocalSingleInstance final : public ISingleInstance
{
    Q_OBJECT

public:
    explicit TLocalSingleInstance(QObject *parent = nullptr);
    explicit TLocalSingleInstance(const QString &serverName, QObject *parent = nullptr);
    ~TLocalSingleInstance() override;

    bool claim() override;
    QString serverName() const { return m_name; }
    static QString defaultServerName();

private:
    bool askRunningCopy();
    void onNewConnection();

    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace notavo
