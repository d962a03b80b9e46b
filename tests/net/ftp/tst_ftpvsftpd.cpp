// The download client against vsftpd, an independent RFC 959 server, on 127.0.0.1 in active
// mode. vsftpd serves anonymous logins only, while the client always logs in as the
// attachment user: a small relay in front of it rewrites the USER line and passes every other
// byte through. Data connections go straight from vsftpd (its own data port) to the client.

#include "TestEnvironment.h"
#include "net/ftp/DownloadTask.h"
#include "net/ftp/FtpNames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <unistd.h>

using namespace notavo;

namespace {

const QString kVsftpd = QStringLiteral("/usr/sbin/vsftpd");
constexpr qint64 kLargeSize = qint64(64) << 20;
// The cancel rows stop the download once this much has arrived: inside the large file.
constexpr qint64 kCancelAfter = qint64(4) << 20;

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void writeRandomFile(const QString &path, qint64 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QList<quint32> block(256 * 1024);
    for (qint64 left = size; left > 0;) {
        QRandomGenerator::global()->fillRange(block.data(), block.size());
        const qint64 n = std::min<qint64>(left, block.size() * 4);
        QCOMPARE(f.write(reinterpret_cast<const char *>(block.constData()), n), n);
        left -= n;
    }
}

QString sha(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

// Relative path → "<dir>" or the content's hash, for everything at and below root.
QMap<QString, QString> digest(const QString &root)
{
    QMap<QString, QString> t;
    if (QFileInfo(root).isFile()) {
        t.insert(QString(), sha(root));
        return t;
    }
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        t.insert(QDir(root).relativeFilePath(p),
                 it.fileInfo().isDir() ? QStringLiteral("<dir>") : sha(p));
    }
    return t;
}

// Copies the tree below from into to with every name hex-coded, world-readable, as the
// anonymous server needs it.
void mirrorCoded(const QString &from, const QString &to)
{
    QVERIFY(QDir().mkpath(to));
    const auto dirPerms = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(to, dirPerms));
    const QFileInfoList entries =
            QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &e : entries) {
        const QString coded = to + QLatin1Char('/') + ftp::encodeName(e.fileName());
        if (e.isDir()) {
            mirrorCoded(e.filePath(), coded);
        } else {
            QVERIFY(QFile::copy(e.filePath(), coded));
            QVERIFY(QFile::setPermissions(coded, QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ReadGroup | QFile::ReadOther));
        }
    }
}

// Passes a control connection through to the server, turning any USER line into an
// anonymous login.
class TAnonymousRelay : public QTcpServer
{
public:
    explicit TAnonymousRelay(quint16 serverPort)
        : m_serverPort(serverPort)
    {
        connect(this, &QTcpServer::newConnection, this, &TAnonymousRelay::pair);
    }

private:
    void pair()
    {
        while (QTcpSocket *client = nextPendingConnection()) {
            auto *server = new QTcpSocket(client);
            auto pending = std::make_shared<QByteArray>();
            connect(client, &QTcpSocket::readyRead, server, [client, server, pending] {
                *pending += client->readAll();
                for (qsizetype eol; (eol = pending->indexOf('\n')) >= 0;) {
                    QByteArray line = pending->left(eol + 1);
                    pending->remove(0, eol + 1);
                    if (line.toUpper().startsWith("USER "))
                        line = "USER anonymous\r\n";
                    server->write(line);
                }
            });
            connect(server, &QTcpSocket::readyRead, client,
                    [client, server] { client->write(server->readAll()); });
            connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        }
    }

    quint16 m_serverPort;
};

} // namespace

class TestFtpVsftpd : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QProcess m_vsftpd;
    std::unique_ptr<TAnonymousRelay> m_relay;
    QString m_source; // the tree as the offering side has it, plain names

    QString path(const QString &rel) const { return m_dir.path() + QLatin1Char('/') + rel; }

    // runDownload on a thread of its own while this thread serves the relay. With
    // cancelAfter > 0 the download is cancelled once that many bytes have arrived, and
    // cancelledIn is the local file being written at that moment.
    TDownloadResult download(const QString &item, const QString &target, qint64 cancelAfter,
                             QString *cancelledIn = nullptr)
    {
        TDownloadRequest r;
        r.host = QHostAddress::LocalHost;
        r.port = m_relay->serverPort();
        r.item = item;
        r.target = target;
        r.timeoutMs = 20000;
        std::atomic_bool cancel{false};
        std::atomic_bool done{false};
        TDownloadResult result;
        QString current;
        std::thread worker([&] {
            result = runDownload(r, cancel, [&](const TDownloadProgress &p) {
                if (cancelAfter > 0 && p.bytes >= cancelAfter && !cancel) {
                    current = p.currentFile;
                    cancel = true;
                }
            });
            done = true;
        });
        const bool finished = QTest::qWaitFor([&] { return done.load(); }, 120000);
        if (!finished)
            cancel = true;
        worker.join();
        if (cancelledIn)
            *cancelledIn = current;
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QFileInfo(kVsftpd).isExecutable())
            QSKIP("vsftpd is not installed");
        if (::geteuid() != 0)
            QSKIP("vsftpd needs root to start");
        QVERIFY(m_dir.isValid());

        m_source = path(QStringLiteral("source"));
        test::writeFile(m_source + QStringLiteral("/资料夹/说明 一.txt"), "shuo ming");
        test::writeFile(m_source + QStringLiteral("/资料夹/子/空.txt"), QByteArray());
        writeRandomFile(m_source + QStringLiteral("/资料夹/子/深.bin"), 300 * 1024 + 7);
        QVERIFY(QDir().mkpath(m_source + QStringLiteral("/资料夹/空夹")));
        writeRandomFile(m_source + QStringLiteral("/资料夹/大.bin"), kLargeSize);

        // The anonymous root belongs to root and is not writable by the ftp user.
        const QString anonRoot = path(QStringLiteral("anon"));
        mirrorCoded(m_source, anonRoot);
        // A file item is fetched from the login folder: the large file is there too.
        const QString large = ftp::encodeName(QStringLiteral("大.bin"));
        QCOMPARE(::link(QFile::encodeName(anonRoot + QLatin1Char('/') +
                                          ftp::encodeName(QStringLiteral("资料夹")) +
                                          QLatin1Char('/') + large)
                                .constData(),
                        QFile::encodeName(anonRoot + QLatin1Char('/') + large).constData()),
                 0);
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::permissions(anonRoot)));

        const quint16 port = freePort();
        const QString config = path(QStringLiteral("vsftpd.conf"));
        test::writeFile(config, QStringLiteral("listen=YES\n"
                                               "listen_address=127.0.0.1\n"
                                               "listen_port=%1\n"
                                               "background=NO\n"
                                               "anonymous_enable=YES\n"
                                               "local_enable=NO\n"
                                               "write_enable=NO\n"
                                               "anon_root=%2\n"
                                               "seccomp_sandbox=NO\n"
                                               "port_enable=YES\n"
                                               "connect_from_port_20=YES\n"
                                               "ftp_data_port=%3\n")
                                        .arg(port)
                                        .arg(anonRoot)
                                        .arg(freePort())
                                        .toUtf8());
        m_vsftpd.setProcessChannelMode(QProcess::ForwardedChannels);
        m_vsftpd.start(kVsftpd, {config});
        QVERIFY(m_vsftpd.waitForStarted());
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            up = s.waitForConnected(100) && s.waitForReadyRead(1000) &&
                 s.readLine().startsWith("220");
            if (!up)
                QTest::qWait(100);
        }
        QVERIFY2(up, "vsftpd did not start");
        m_relay = std::make_unique<TAnonymousRelay>(port);
        QVERIFY(m_relay->listen(QHostAddress::LocalHost, 0));
    }

    void cleanupTestCase()
    {
        m_relay.reset();
        if (m_vsftpd.state() != QProcess::NotRunning) {
            m_vsftpd.terminate();
            if (!m_vsftpd.waitForFinished(5000)) {
                m_vsftpd.kill();
                m_vsftpd.waitForFinished();
            }
        }
    }

    void byteExact_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("source");
        QTest::newRow("folder tree") << "Dir=/files/资料夹"
                                     << "资料夹";
        QTest::newRow("64 MB file") << "File=/files/大.bin"
                                    << "资料夹/大.bin";
    }
    void byteExact()
    {
        QFETCH(QString, item);
        QFETCH(QString, source);
        const QString into =
                path(QStringLiteral("got/") + QString::fromLatin1(QTest::currentDataTag()));
        QDir(into).removeRecursively();
        QVERIFY(QDir().mkpath(into));
        const bool isFile = item.startsWith(QLatin1String("File="));
        const TDownloadResult r =
                download(item, isFile ? into + QStringLiteral("/saved.bin") : into, 0);
        QVERIFY2(r.ok, qPrintable(r.detail));
        QCOMPARE(digest(r.localPath), digest(m_source + QLatin1Char('/') + source));
    }

    void cancelLeavesNoFinalFile_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("file") << "File=/files/大.bin";
        QTest::newRow("folder") << "Dir=/files/资料夹";
    }
    void cancelLeavesNoFinalFile()
    {
        QFETCH(QString, item);
        const QString into =
                path(QStringLiteral("cancel/") + QString::fromLatin1(QTest::currentDataTag()));
        QDir(into).removeRecursively();
        QVERIFY(QDir().mkpath(into));
        const bool isFile = item.startsWith(QLatin1String("File="));
        const QString target = isFile ? into + QStringLiteral("/saved.bin") : into;
        QString cancelledIn;
        const TDownloadResult r = download(item, target, kCancelAfter, &cancelledIn);
        QVERIFY(!r.ok);
        QVERIFY2(r.cancelled, qPrintable(r.detail));
        QVERIFY(cancelledIn.endsWith(isFile ? QStringLiteral("/saved.bin")
                                            : QStringLiteral("/大.bin")));
        QVERIFY(!QFileInfo::exists(cancelledIn));
        const QStringList left = digest(into).keys();
        for (const QString &l : left) {
            QVERIFY2(!l.endsWith(QStringLiteral(".part")), qPrintable(l));
            QVERIFY2(!l.endsWith(QStringLiteral("大.bin")), qPrintable(l));
        }
    }
};

NOTAVO_TEST_CORE_MAIN(TestFtpVsftpd)
#include "tst_ftpvsftpd.moc"
