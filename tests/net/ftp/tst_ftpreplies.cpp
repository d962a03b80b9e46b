// The framing of the shared-folder server's replies as a client reads them (RFC 959, 4.2):
// every multi-line reply ends where its closing line says, whatever text it carries, so the
// next reply belongs to the next command.

#include "TestEnvironment.h"
#include "net/ftp/FtpServer.h"

#include <QDir>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

using namespace notavo;

namespace {

// Reads one whole reply, multi-line replies included; its lines, empty on time-out.
QList<QByteArray> readReply(QTcpSocket &s)
{
    QList<QByteArray> lines;
    for (;;) {
        while (!s.canReadLine()) {
            if (!s.waitForReadyRead(5000))
                return {};
        }
        const QByteArray line = s.readLine().chopped(2);
        lines.append(line);
        const QByteArray code = lines.first().left(3);
        if (lines.size() == 1 ? line.size() < 4 || line.at(3) != '-' : line.startsWith(code + ' '))
            return lines;
    }
}

QList<QByteArray> command(QTcpSocket &s, const QByteArray &line)
{
    s.write(line + "\r\n");
    return readReply(s);
}

} // namespace

class TestFtpReplies : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFtpServer> m_server;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TFtpServerOptions o;
        o.controlPort = 0;
        o.dataPort = 0;
        o.listenAddress = QHostAddress::LocalHost;
        m_server = std::make_unique<TFtpServer>(o);
        m_server->SetSharePath(m_dir.path() + QStringLiteral("/share"));
        m_server->SetSharePassword(QStringLiteral("pw"));
    }

    // A refused rename answers with a note that names the existing entry.
    void renameRefusalKeepsStep_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain name") << QByteArray("已有");
        QTest::newRow("name like a closing line") << QByteArray("553 x");
        QTest::newRow("name like another reply") << QByteArray("230 ok");
    }
    void renameRefusalKeepsStep()
    {
        QFETCH(QByteArray, name);
        const QString share = m_dir.path() + QStringLiteral("/share/");
        QVERIFY(QDir(share).removeRecursively());
        QVERIFY(QDir().mkpath(share + QStringLiteral("from")));
        QVERIFY(QDir().mkpath(share + QString::fromUtf8(name)));

        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_server->controlPort());
        QVERIFY(s.waitForConnected(5000));
        QVERIFY(readReply(s).value(0).startsWith("220 "));
        QVERIFY(command(s, "USER SharePath").value(0).startsWith("331 "));
        QVERIFY(command(s, "PASS pw").value(0).startsWith("230 "));
        QVERIFY(command(s, "RNFR from").value(0).startsWith("350 "));
        const QList<QByteArray> refusal = command(s, "RNTO " + name);
        QVERIFY(refusal.value(0).startsWith("553-"));
        QCOMPARE(refusal.last(), QByteArray("553 Requested action not taken."));
        QVERIFY(refusal.join('\n').contains(name + "已经存在"));
        QCOMPARE(command(s, "NOOP"), QList<QByteArray>{"200 NOOP ok."});
        QVERIFY(QFileInfo(share + QStringLiteral("from")).isDir());
    }
};

NOTAVO_TEST_CORE_MAIN(TestFtpReplies)
#include "tst_ftpreplies.moc"
