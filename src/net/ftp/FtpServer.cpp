#include "net/ftp/FtpServer.h"

#include "core/Errors.h"
#include "core/PubUtils.h"
#include "net/ftp/FtpNames.h"
#include "net/ftp/FtpServerCore.h"
#include "net/ftp/FtpSession.h"
#include "net/ftp/FtpSocket.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QThread>

#include <list>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace notavo {
namespace ftp {

// The connections of the listener, each a session on a thread of its own.
class TSessionPool
{
public:
    explicit TSessionPool(TServerCore &core)
        : m_core(core)
    {}
    ~TSessionPool() { stopAll(); }

    void accept(int fd);
    void stopAll();

private:
    TServerCore &m_core;
    std::mutex m_lock;
    std::list<std::unique_ptr<TSession>> m_sessions;
};

void TSessionPool::accept(int fd)
{
    {
        std::lock_guard guard(m_lock);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            if ((*it)->done) {
                (*it)->thread.join();
                it = m_sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    const quint32 address = sock::peerEndpoint(fd).address;
    if (const std::optional<QByteArray> busy = m_core.admit(address)) {
        const QByteArray line = *busy + "\r\n";
        ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        return;
    }
    std::lock_guard guard(m_lock);
    auto session = std::make_unique<TSession>(m_core, fd);
    TSession *raw = session.get();
    session->thread = std::thread([raw] { raw->run(); });
    m_sessions.push_back(std::move(session));
}

void TSessionPool::stopAll()
{
    std::lock_guard guard(m_lock);
    for (auto &s : m_sessions)
        s->stop = true;
    for (auto &s : m_sessions)
        s->thread.join();
    m_sessions.clear();
}

// Takes the connections QTcpServer accepts on the listener thread and gives each a session.
class TListener : public QTcpServer
{
public:
    explicit TListener(TSessionPool &pool)
        : m_pool(pool)
    {}

protected:
    void incomingConnection(qintptr socketDescriptor) override
    {
        m_pool.accept(int(socketDescriptor));
    }

private:
    TSessionPool &m_pool;
};

} // namespace ftp

TFtpServer::TFtpServer(const TFtpServerOptions &options, QObject *parent)
    : QObject(parent)
    , m_core(std::make_shared<ftp::TServerCore>())
    , m_thread(new QThread(this))
{
    m_core->options = options;
    m_core->clock.start();
    m_sessions = std::make_unique<ftp::TSessionPool>(*m_core);
    m_thread->setObjectName(QStringLiteral("ftp-listener"));
    m_thread->start();
    // Runs the listener's set-up and tear-down on the listener thread.
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    QString error;
    ftp::TSessionPool *sessions = m_sessions.get();
    QMetaObject::invokeMethod(
            m_context,
            [this, sessions, &options, &error] {
                auto *listener = new ftp::TListener(*sessions);
                listener->setMaxPendingConnections(64);
                if (!listener->listen(options.listenAddress, options.controlPort)) {
                    error = listener->errorString();
                    delete listener;
                    return;
                }
                m_listener = listener;
                m_port = listener->serverPort();
            },
            Qt::BlockingQueuedConnection);
    if (!m_listener) {
        QObject *context = m_context;
        QMetaObject::invokeMethod(
                context, [context] { delete context; }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        throw ftp::EFtpError(
                QStringLiteral("FTP服务端口%1无法打开：%2").arg(options.controlPort).arg(error));
    }
}

TFtpServer::~TFtpServer()
{
    ftp::TListener *listener = m_listener;
    QObject *context = m_context;
    QMetaObject::invokeMethod(
            context,
            [listener, context] {
                delete listener;
                delete context;
            },
            Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    m_sessions->stopAll();
}

void TFtpServer::SetSharePath(const QString &folder)
{
    const QString dir = NormalizeDir(folder);
    if (dir.isEmpty() || !QDir().mkpath(dir) || !QFileInfo(dir).isDir()) {
        throw EFileError(QStringLiteral("文件共享路径：%1 不存在，创建共享服务失败！").arg(folder));
    }
    std::lock_guard guard(m_core->lock);
    m_core->settings.shareRoot = dir;
}

QString TFtpServer::SharePath() const
{
    std::lock_guard guard(m_core->lock);
    return m_core->settings.shareRoot;
}

void TFtpServer::SetSharePassword(const QString &password)
{
    std::lock_guard guard(m_core->lock);
    m_core->settings.sharePassword = password;
}

void TFtpServer::AddOffered(const QStringList &paths)
{
    std::lock_guard guard(m_core->lock);
    for (const QString &path : paths) {
        const QString clean = QDir::cleanPath(path);
        if (QDir::isAbsolutePath(clean) && !m_core->settings.offered.contains(clean))
            m_core->settings.offered.append(clean);
    }
}

void TFtpServer::AddOfferRecipient(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    if (!ok)
        return;
    std::lock_guard guard(m_core->lock);
    m_core->settings.recipients.insert(v4);
}

quint16 TFtpServer::controlPort() const
{
    return m_port;
}

int TFtpServer::connectionCount() const
{
    return m_core->active.load();
}

void TFtpServer::serveConnection(int fd)
{
    {
        std::lock_guard guard(m_core->countsLock);
        ++m_core->active;
        ++m_core->perAddress[ftp::sock::peerEndpoint(fd).address];
    }
    ftp::TSession session(*m_core, fd);
    session.run();
}

} // namespace notavo
