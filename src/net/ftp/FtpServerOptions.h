#pragma once

#include <QHostAddress>
#include <QString>

#include <functional>

namespace notavo {

// The settings of the shared-folder server. The defaults are the ones the messenger uses;
// tests choose free ports and short time-outs.
struct TFtpServerOptions
{
    quint16 controlPort = 5588;
    // The local port active-mode data connections come from (0: any).
    quint16 dataPort = 5599;
    QHostAddress listenAddress = QHostAddress(QHostAddress::AnyIPv4);
    // A connection that sends no whole command line for this long is closed with 421.
    int idleTimeoutMs = 5 * 60 * 1000;
    // A connection that has not logged in this long after it opened is closed with 421
    // (0: no limit).
    int loginTimeoutMs = 30 * 1000;
    // A data connection that cannot be opened, or moves no byte, for this long is given up.
    int transferTimeoutMs = 60 * 1000;
    // More connections at once, in all or from one client address, are greeted with 421 and
    // closed: one machine cannot take every place.
    int maxConnections = 32;
    int maxConnectionsPerAddress = 8;
    // Failed logins from one client address: after this many, every further login from that
    // address waits loginDelayMs, doubling with each failure up to maxLoginDelayMs (0: no
    // waits). Failures are forgotten after loginFailureMemoryMs without a new one. Other
    // addresses are not affected.
    int freeLoginFailures = 3;
    int loginDelayMs = 1000;
    int maxLoginDelayMs = 8000;
    int loginFailureMemoryMs = 15 * 60 * 1000;
    // Longer command lines are answered with 500 and passed over.
    int maxLineLength = 4096;
    // Receives one line per refused login (from the connections' threads, one at a time).
    // Empty: standard error with a time stamp.
    std::function<void(const QString &)> log;
};

} // namespace notavo
