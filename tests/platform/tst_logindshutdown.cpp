#include "TestEnvironment.h"
#include "platform/linux/LogindShutdown.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

using namespace notavo;

namespace {
const QString kMessage = QStringLiteral("这是由Notavo发起的自动关机！");

// A logind on a private system bus (tests/platform/logind_mock.py) for as long as it lives.
class LogindMock
{
public:
    explicit LogindMock(bool refuse = false)
    {
        QStringList arguments{QStringLiteral(NOTAVO_LOGIND_MOCK)};
        if (refuse)
            arguments << QStringLiteral("--refuse");
        m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
        if (m_process.waitForReadyRead(20000))
            address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~LogindMock()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    // The calls received so far: [method, arguments...] each.
    QList<QJsonArray> calls()
    {
        m_process.write("calls\n");
        QList<QJsonArray> result;
        for (;;) {
            while (!m_process.canReadLine())
                if (!m_process.waitForReadyRead(10000))
                    return result;
            const QByteArray line = m_process.readLine().trimmed();
            if (line == "end")
                return result;
            if (line.isEmpty())
                continue;
            result.append(QJsonDocument::fromJson(line).array());
        }
    }

    QString address;

private:
    QProcess m_process;
};
} // namespace

class TestLogindShutdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void requestGoesToTheSystemBus();
    void refusalIsReported();
    void noBusIsReported();
};

void TestLogindShutdown::initTestCase()
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        QSKIP("needs /usr/bin/python3 with python3-dbusmock");
}

void TestLogindShutdown::requestGoesToTheSystemBus()
{
    LogindMock logind;
    QVERIFY(!logind.address.isEmpty());
    // The program's default bus is the system bus named by the environment.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", logind.address.toUtf8());
    TLogindShutdown shutdown;
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(shutdown.requestPowerOff(kMessage, 30), qPrintable(shutdown.lastError()));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    const QList<QJsonArray> calls = logind.calls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0], (QJsonArray{QStringLiteral("SetWallMessage"), kMessage, 1}));
    QCOMPARE(calls[1][0].toString(), QStringLiteral("ScheduleShutdown"));
    QCOMPARE(calls[1][1].toString(), QStringLiteral("poweroff"));
    const qint64 when = qint64(calls[1][2].toDouble() / 1000); // microseconds to ms
    QVERIFY(when >= before + 30000 && when <= after + 30000);
}

void TestLogindShutdown::refusalIsReported()
{
    LogindMock logind(true);
    QVERIFY(!logind.address.isEmpty());
    TLogindShutdown shutdown(
            QDBusConnection::connectToBus(logind.address, QStringLiteral("refusing")));
    QVERIFY(!shutdown.requestPowerOff(kMessage, 30));
    QVERIFY(shutdown.lastError().contains(QStringLiteral("refused")));
}

void TestLogindShutdown::noBusIsReported()
{
    TLogindShutdown shutdown(QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/notavo-bus"), QStringLiteral("none")));
    QVERIFY(!shutdown.requestPowerOff(kMessage, 30));
    QVERIFY(!shutdown.lastError().isEmpty());
}

NOTAVO_TEST_CORE_MAIN(TestLogindShutdown)
#include "tst_logindshutdown.moc"
