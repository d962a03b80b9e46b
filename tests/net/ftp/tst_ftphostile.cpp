// The shared-folder server against hostile clients on the loopback network: connections that
// hold places without logging in, password guessing, and a client that takes back a
// transfer. Other client addresses are other loopback addresses (127.0.0.2, ...), which reach
// the server's 127.0.0.1 like another machine would. Time limits are short here; the
// defaults are the server's own.

#include "TestEnvironment.h"
#include "net/ftp/FtpServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <sys/socket.h>

using namespace notavo;

namespace {

const QString kPassword = QStringLiteral("s3cret");
constexpr qint64 kBigSize = qint64(256) << 20;

// A control connection driven line by line.
class TRawClient
{
public:
    bool open(quint16 port, const QHostAddress &from = QHostAddress::LocalHost)
    {
        m_socket.bind(from, 0);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(5000);
    }
    // One reply line; empty when none came in time or the server closed.
    QByteArray line(int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_socket.canReadLine()) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || !m_socket.waitForReadyRead(int(left)))
                return {};
        }
        return m_socket.readLine().trimmed();
    }
    QByteArray command(const QByteArray &line)
    {
        send(line + "\r\n");
        return this->line();
    }
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(1000);
    }
    // Logs in to the share; the reply to PASS.
    QByteArray login(const QByteArray &password, int timeoutMs = 5000)
    {
        if (!line().startsWith("220"))
            return "no greeting";
        if (!command("USER SharePath").startsWith("331"))
            return "no 331";
        send("PASS " + password + "\r\n");
        return line(timeoutMs);
    }
    // True when the server closed the connection within timeoutMs.
    bool closedWithin(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_socket.state() == QAbstractSocket::ConnectedState) {
            if (clock.elapsed() > timeoutMs)
                return false;
            m_socket.waitForReadyRead(50);
            m_socket.readAll();
        }
        return true;
    }
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
};

QHostAddress loopback(int last)
{
    return QHostAddress(quint32(0x7f000000u + quint32(last)));
}

} // namespace

class TestFtpHostile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFtpServer> m_server;
    std::mutex m_logLock;
    QStringList m_log;

    QString share() const { return m_dir.path() + QStringLiteral("/share"); }

    void start(TFtpServerOptions o)
    {
        m_server.reset();
        {
            std::lock_guard guard(m_logLock);
            m_log.clear();
        }
        o.controlPort = 0;
        o.dataPort = 0;
        o.listenAddress = QHostAddress::LocalHost;
        o.log = [this](const QString &line) {
            std::lock_guard guard(m_logLock);
            m_log << line;
        };
        m_server = std::make_unique<TFtpServer>(o);
        m_server->SetSharePath(share());
        m_server->SetSharePassword(kPassword);
    }
    QStringList log()
    {
        std::lock_guard guard(m_logLock);
        return m_log;
    }
    quint16 port() const { return m_server->controlPort(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        test::writeFile(share() + QStringLiteral("/small.txt"), "small");
        QFile big(share() + QStringLiteral("/big.bin"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(kBigSize));
    }

    // One host with 40 connections that never log in takes its own share of the places, not
    // all of them: a colleague still logs in, and the cap over all addresses stays.
    void oneHostCannotTakeEveryPlace()
    {
        TFtpServerOptions o;
        o.maxConnections = 32;
        o.maxConnectionsPerAddress = 8;
        start(o);
        std::vector<std::unique_ptr<TRawClient>> held;
        int greeted = 0;
        int turnedAway = 0;
        for (int i = 0; i < 40; ++i) {
            auto c = std::make_unique<TRawClient>();
            QVERIFY(c->open(port(), loopback(2)));
            const QByteArray greeting = c->line();
            if (greeting.startsWith("220"))
                ++greeted;
            else if (greeting == "421 Too many connections from your address (8), try again later.")
                ++turnedAway;
            held.push_back(std::move(c));
        }
        QCOMPARE(greeted, 8);
        QCOMPARE(turnedAway, 32);

        TRawClient colleague;
        QVERIFY(colleague.open(port()));
        QCOMPARE(colleague.login(kPassword.toUtf8()), QByteArray("230 User logged in, proceed."));

        // Three more hosts fill the remaining places; the next host finds the server full.
        for (int host = 3; host <= 5; ++host) {
            for (int i = 0; i < 8; ++i) {
                auto c = std::make_unique<TRawClient>();
                QVERIFY(c->open(port(), loopback(host)));
                const QByteArray greeting = c->line();
                QVERIFY2(greeting.startsWith(host < 5 || i < 7 ? "220" : "421 Too many "),
                         greeting.constData());
                held.push_back(std::move(c));
            }
        }
        TRawClient late;
        QVERIFY(late.open(port(), loopback(6)));
        QCOMPARE(late.line(), QByteArray("421 Too many connections (32), try again later."));
    }

    // Until it logs in, a connection has a short time in all: neither silence, nor a byte
    // now and then, nor whole commands keep its place. After a login the idle time counts
    // whole lines only.
    void loginDeadline_data()
    {
        QTest::addColumn<bool>("logIn");
        QTest::addColumn<QByteArray>("drip"); // sent every 200 ms
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("silent") << false << QByteArray() << QByteArray("421 Login timeout");
        QTest::newRow("a byte now and then") << false << QByteArray("N") << QByteArray("421 Login");
        QTest::newRow("commands without a login")
                << false << QByteArray("NOOP\r\n") << QByteArray("421 Login timeout");
        QTest::newRow("logged in, a byte now and then")
                << true << QByteArray("N") << QByteArray("421 Timeout");
    }
    void loginDeadline()
    {
        QFETCH(bool, logIn);
        QFETCH(QByteArray, drip);
        QFETCH(QByteArray, expected);
        TFtpServerOptions o;
        o.loginTimeoutMs = 1000;
        o.idleTimeoutMs = 1500;
        start(o);
        TRawClient c;
        QVERIFY(c.open(port()));
        if (logIn)
            QCOMPARE(c.login(kPassword.toUtf8()), QByteArray("230 User logged in, proceed."));
        else
            QVERIFY(c.line().startsWith("220"));
        QElapsedTimer clock;
        clock.start();
        QByteArray last;
        while (clock.elapsed() < 5000 && c.socket().state() == QAbstractSocket::ConnectedState) {
            if (!drip.isEmpty())
                c.send(drip);
            for (QByteArray l = c.line(200); !l.isEmpty(); l = c.line(0))
                last = l;
            if (last.startsWith("421"))
                break;
        }
        QVERIFY2(last.startsWith(expected), last.constData());
        QVERIFY(c.closedWithin(2000));
    }

    // A connection that logged in keeps its place past the login time.
    void loggedInConnectionStays()
    {
        TFtpServerOptions o;
        o.loginTimeoutMs = 500;
        start(o);
        TRawClient c;
        QVERIFY(c.open(port()));
        QCOMPARE(c.login(kPassword.toUtf8()), QByteArray("230 User logged in, proceed."));
        QTest::qWait(1000);
        QCOMPARE(c.command("NOOP"), QByteArray("200 NOOP ok."));
    }

    // After a few failures every further login from that address waits, longer each time;
    // other addresses are not slowed, and the right password still works from there.
    void failedLoginsAreSlowedPerAddress()
    {
        TFtpServerOptions o;
        o.freeLoginFailures = 3;
        o.loginDelayMs = 100;
        o.maxLoginDelayMs = 1600;
        start(o);
        QElapsedTimer clock;
        clock.start();
        int attempts = 0;
        while (attempts < 8) {
            TRawClient c;
            QVERIFY(c.open(port(), loopback(2)));
            QCOMPARE(c.login("guess", 10000), QByteArray("530 Login incorrect."));
            ++attempts;
            // Three refusals close a connection.
            for (int i = 1; i < 3 && attempts < 8; ++i, ++attempts) {
                c.send("USER SharePath\r\n");
                QVERIFY(c.line().startsWith("331"));
                c.send("PASS guess\r\n");
                QCOMPARE(c.line(10000), QByteArray("530 Login incorrect."));
            }
        }
        // Waits of 100, 200, 400, 800 and 1600 ms before attempts 4 to 8.
        QVERIFY2(clock.elapsed() >= 3100, qPrintable(QString::number(clock.elapsed())));

        // Another address: at once, also after a failure of its own.
        clock.restart();
        TRawClient other;
        QVERIFY(other.open(port(), loopback(1)));
        QCOMPARE(other.login("wrong"), QByteArray("530 Login incorrect."));
        other.send("USER SharePath\r\nPASS " + kPassword.toUtf8() + "\r\n");
        QVERIFY(other.line().startsWith("331"));
        QCOMPARE(other.line(), QByteArray("230 User logged in, proceed."));
        QVERIFY2(clock.elapsed() < 800, qPrintable(QString::number(clock.elapsed())));

        // The guessing address is slowed, not shut out.
        TRawClient again;
        QVERIFY(again.open(port(), loopback(2)));
        QCOMPARE(again.login(kPassword.toUtf8(), 10000),
                 QByteArray("230 User logged in, proceed."));

        const QStringList lines = log();
        QCOMPARE(lines.filter(QStringLiteral("from 127.0.0.2")).size(), 8);
        QCOMPARE(lines.filter(QStringLiteral("from 127.0.0.1")).size(), 1);
        QVERIFY2(lines.value(7).startsWith(
                         QStringLiteral("refused login as \"SharePath\" from 127.0.0.2 (8 failed "
                                        "from there); its next login waits ")),
                 qPrintable(lines.value(7)));
    }

    // A user name is written to the log with its control characters spelled out.
    void loggedNamesCannotForgeLines()
    {
        start({});
        TRawClient c;
        QVERIFY(c.open(port()));
        QVERIFY(c.line().startsWith("220"));
        QVERIFY(c.command("USER x\rrefused login as \"admin\" from 10.0.0.1").startsWith("331"));
        QCOMPARE(c.command("PASS y"), QByteArray("530 Login incorrect."));
        const QStringList lines = log();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(
                         QStringLiteral("refused login as \"x\\x0drefused login as \"admin\" "
                                        "from 10.0.0.1\" from 127.0.0.1 (1 failed")),
                 qPrintable(lines.first()));
        QVERIFY(!lines.first().contains(QLatin1Char('\r')));
    }

    // ABOR in the middle of a retrieval ends it: 426 for the transfer, then 226 for ABOR,
    // and the connection goes on. Some clients send ABOR behind the Telnet interrupt and
    // synch bytes, the latter as urgent data.
    void abortStopsARetrieval_data()
    {
        QTest::addColumn<bool>("urgent");
        QTest::newRow("ABOR") << false;
        QTest::newRow("Telnet IP, urgent synch, ABOR") << true;
    }
    void abortStopsARetrieval()
    {
        QFETCH(bool, urgent);
        TFtpServerOptions o;
        o.transferTimeoutMs = 20000;
        start(o);
        TRawClient c;
        QVERIFY(c.open(port()));
        QCOMPARE(c.login(kPassword.toUtf8()), QByteArray("230 User logged in, proceed."));
        const QByteArray epsv = c.command("EPSV");
        QVERIFY2(epsv.startsWith("229"), epsv.constData());
        const quint16 dataPort = quint16(epsv.split('|').value(3).toUInt());
        QTcpSocket data;
        data.connectToHost(QHostAddress::LocalHost, dataPort);
        QVERIFY(data.waitForConnected(5000));
        QVERIFY(c.command("RETR big.bin").startsWith("150"));
        qint64 received = 0;
        bool asked = false;
        QElapsedTimer clock;
        clock.start();
        while (data.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 20000) {
            if (data.waitForReadyRead(1000))
                received += data.readAll().size();
            if (!asked && received >= (1 << 20)) {
                asked = true;
                if (urgent) {
                    const int fd = int(c.socket().socketDescriptor());
                    QCOMPARE(::send(fd, "\xff\xf4\xff", 3, MSG_NOSIGNAL), ssize_t(3));
                    QCOMPARE(::send(fd, "\xf2", 1, MSG_NOSIGNAL | MSG_OOB), ssize_t(1));
                    QCOMPARE(::send(fd, "ABOR\r\n", 6, MSG_NOSIGNAL), ssize_t(6));
                } else {
                    c.send("ABOR\r\n");
                }
            }
        }
        received += data.readAll().size();
        QVERIFY(asked);
        QVERIFY2(received < kBigSize, qPrintable(QString::number(received)));
        QCOMPARE(c.line(), QByteArray("426 Connection closed; transfer aborted."));
        QVERIFY(c.line().startsWith("226 "));
        QCOMPARE(c.command("NOOP"), QByteArray("200 NOOP ok."));
    }

    // A client that has sent its last command and closed its side of the control connection
    // still gets the whole file: only ABOR ends a transfer.
    void halfClosedClientGetsTheWholeFile()
    {
        start({});
        TRawClient c;
        QVERIFY(c.open(port()));
        QCOMPARE(c.login(kPassword.toUtf8()), QByteArray("230 User logged in, proceed."));
        const QByteArray epsv = c.command("EPSV");
        QTcpSocket data;
        data.connectToHost(QHostAddress::LocalHost, quint16(epsv.split('|').value(3).toUInt()));
        QVERIFY(data.waitForConnected(5000));
        c.send("RETR big.bin\r\n");
        QCOMPARE(::shutdown(int(c.socket().socketDescriptor()), SHUT_WR), 0);
        qint64 received = 0;
        QElapsedTimer clock;
        clock.start();
        while (data.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 20000) {
            if (data.waitForReadyRead(1000))
                received += data.readAll().size();
        }
        received += data.readAll().size();
        QCOMPARE(received, kBigSize);
        QVERIFY(c.line().startsWith("150"));
        QCOMPARE(c.line(), QByteArray("226 Transfer complete."));
    }
};

NOTAVO_TEST_CORE_MAIN(TestFtpHostile)
#include "tst_ftphostile.moc"
