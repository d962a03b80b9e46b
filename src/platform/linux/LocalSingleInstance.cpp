#include "platform/linux/LocalSingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace notavo {

namespace {
const QByteArray kActivateRequest = QByteArrayLiteral("activate\n");
}

TLocalSingleInstance::TLocalSingleInstance(QObject *parent)
    : TLocalSingleInstance(defaultServerName(), parent)
{}

TLocalSingleInstance::TLocalSingleInstance(const QString &serverName, QObject *parent)
    : ISingleInstance(parent)
    , m_name(serverName)
{}

TLocalSingleInstance::~TLocalSingleInstance() = default;

QString TLocalSingleInstance::defaultServerName()
{
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = QStringLiteral("none");
    display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    const QString name = QStringLiteral("notavo-%1-%2").arg(getuid()).arg(display);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : runtime + QLatin1Char('/') + name;
}

bool TLocalSingleInstance::askRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(kActivateRequest);
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return true;
}

bool TLocalSingleInstance::claim()
{
    if (m_server)
        return true;
    // Copies that start at the same moment take turns from asking to listening: Qt puts the
    // listening socket in place with a rename, which replaces another copy's socket instead
    // of failing, so two copies could each believe they were first. A lock that cannot be had
    // (an unwritable folder) leaves each copy to itself, as before.
    const QFileInfo socketFile(m_name);
    QLockFile turn(
            (socketFile.isAbsolute() ? m_name : QDir::tempPath() + QLatin1Char('/') + m_name) +
            QStringLiteral(".lock"));
    turn.tryLock(5000);
    if (askRunningCopy())
        return false;
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (server->listen(m_name)) {
            m_server = server;
            connect(server, &QLocalServer::newConnection, this,
                    &TLocalSingleInstance::onNewConnection);
            return true;
        }
        if (server->serverError() != QAbstractSocket::AddressInUseError)
            break;
        // Somebody holds the name: a copy that started at the same moment (it answers
        // once it listens) or a socket file left behind by a crash (nobody ever answers).
        for (int wait = 0; wait < 10; ++wait) {
            if (askRunningCopy()) {
                delete server;
                return false;
            }
            QThread::msleep(50);
        }
        QLocalServer::removeServer(m_name);
    }
    // No socket can be had at all (an unwritable runtime folder): run without the guard
    // rather than not at all.
    delete server;
    return true;
}

void TLocalSingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto handle = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == kActivateRequest)
                    Q_EMIT activateRequested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, handle);
        connect(socket, &QLocalSocket::disconnected, this, [socket, handle] {
            handle();
            socket->deleteLater();
        });
        handle();
    }
}

} // namespace notavo
