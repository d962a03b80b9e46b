#include "TestEnvironment.h"
#include "core/Errors.h"
#include "net/ftp/FtpNames.h"
#include "net/ftp/FtpServer.h"
#include "net/ftp/FtpSocket.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace notavo;

namespace {

const QString kPassword = QStringLiteral("s3cret");

QString hex(const QString &name)
{
    return ftp::encodeName(name);
}

QString sha(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray randomBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// Reads one reply line from a raw control connection.
QByteArray readLine(QTcpSocket &s, int timeoutMs = 5000)
{
    while (!s.canReadLine()) {
        if (!s.waitForReadyRead(timeoutMs))
            return {};
    }
    return s.readLine().trimmed();
}

} // namespace

class TestFtpServer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    TFtpServerOptions m_options;
    std::unique_ptr<TFtpServer> m_server;
    QByteArray m_bin = randomBytes(300 * 1024);

    QString path(const QString &rel) const { return m_dir.path() + QLatin1Char('/') + rel; }
    QString offerFolderHex() const { return hex(path(QStringLiteral("offer/"))); }
    QString shareRoot() const { return path(QStringLiteral("share")); }

    void resetShare()
    {
        QDir(shareRoot()).removeRecursively();
        test::writeFile(shareRoot() + QStringLiteral("/甲.txt"), "jia");
        test::writeFile(shareRoot() + QStringLiteral("/乙.txt"), "yi");
        QDir().mkpath(shareRoot() + QStringLiteral("/sub"));
        QFile::link(path(QStringLiteral("secret.txt")), shareRoot() + QStringLiteral("/link-out"));
        QFile::link(path(QStringLiteral("offer")), shareRoot() + QStringLiteral("/dir-out"));
    }

    QStringList probe(quint16 port, const QString &user, const QString &password,
                      const QStringList &ops)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                QStringList{QStringLiteral(FTP_PROBE), QString::number(port), user, password} +
                        ops);
        if (!p.waitForFinished(60000))
            p.kill();
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        if (p.exitCode() != 0)
            qWarning().noquote() << QString::fromUtf8(p.readAllStandardError());
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList attach(const QStringList &ops)
    {
        return probe(m_options.controlPort, QStringLiteral("ParentDir"), offerFolderHex(), ops);
    }
    QStringList share(const QStringList &ops)
    {
        return probe(m_options.controlPort, QStringLiteral("SharePath"), kPassword, ops);
    }
    static void checkOutput(const QStringList &out, const QStringList &expected,
                            const QStringList &absent)
    {
        const QString all = out.join(QLatin1Char('\n'));
        for (const QString &e : expected) {
            if (!all.contains(e))
                QFAIL(qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(e, all)));
        }
        for (const QString &a : absent) {
            if (all.contains(a))
                QFAIL(qPrintable(QStringLiteral("unexpected \"%1\" in:\n%2").arg(a, all)));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        test::writeFile(path(QStringLiteral("secret.txt")), "secret");
        test::writeFile(path(QStringLiteral("offer/文件A.txt")), "alpha");
        test::writeFile(path(QStringLiteral("offer/neighbour.txt")), "no");
        test::writeFile(path(QStringLiteral("offer/资料夹/b.bin")), m_bin);
        test::writeFile(path(QStringLiteral("offer/资料夹/sub/deep.txt")), "deep");
        test::writeFile(path(QStringLiteral("offer/资料夹/big.bin")), QByteArray(48 << 20, 'x'));
        QVERIFY(QFile::link(path(QStringLiteral("secret.txt")),
                            path(QStringLiteral("offer/资料夹/escape"))));
        QDir().mkpath(path(QStringLiteral("lonely")));
        resetShare();

        m_options.controlPort = freePort();
        m_options.dataPort = freePort();
        m_options.listenAddress = QHostAddress::LocalHost;
        m_options.idleTimeoutMs = 1500;
        m_options.transferTimeoutMs = 1500;
        m_options.maxConnections = 4;
        // The refused logins here would slow every later login from 127.0.0.1 (that is
        // tst_ftphostile's subject).
        m_options.loginDelayMs = 0;
        m_options.log = [](const QString &) {};
        m_server = std::make_unique<TFtpServer>(m_options);
        m_server->AddOffered(
                {path(QStringLiteral("offer/文件A.txt")), path(QStringLiteral("offer/资料夹"))});
        m_server->AddOfferRecipient(QHostAddress::LocalHost);
        m_server->SetSharePath(shareRoot());
        m_server->SetSharePassword(kPassword);
    }

    void logins_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("offered folder") << "ParentDir" << offerFolderHex() << true;
        QTest::newRow("offered folder, lower-case hex")
                << "ParentDir" << offerFolderHex().toLower() << true;
        QTest::newRow("folder without offers")
                << "ParentDir" << hex(path(QStringLiteral("lonely/"))) << false;
        QTest::newRow("missing folder")
                << "ParentDir" << hex(path(QStringLiteral("gone/"))) << false;
        QTest::newRow("relative folder") << "ParentDir" << hex(QStringLiteral("offer/")) << false;
        QTest::newRow("not hex") << "ParentDir"
                                 << "zz" << false;
        QTest::newRow("share password") << "SharePath" << kPassword << true;
        QTest::newRow("wrong share password") << "SharePath"
                                              << "guess" << false;
        QTest::newRow("empty share password") << "SharePath"
                                              << "" << false;
        QTest::newRow("anonymous") << "anonymous"
                                   << "a@b" << false;
    }
    void logins()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        const QStringList out = probe(m_options.controlPort, user, password, {});
        QVERIFY(!out.isEmpty());
        QCOMPARE(out.first().startsWith(QStringLiteral("login-ok")), accepted);
        if (!accepted)
            QVERIFY(out.first().contains(QStringLiteral("530")));
    }

    // Attachment logins only from addresses an offer went to; share logins only with a
    // password set.
    void refusedWithoutRecipientOrPassword()
    {
        TFtpServerOptions o = m_options;
        o.controlPort = freePort();
        TFtpServer other(o);
        other.AddOffered({path(QStringLiteral("offer/文件A.txt"))});
        other.SetSharePath(shareRoot());
        QVERIFY(probe(o.controlPort, QStringLiteral("ParentDir"), offerFolderHex(), {})
                        .first()
                        .startsWith(QStringLiteral("login-refused 530")));
        QVERIFY(probe(o.controlPort, QStringLiteral("SharePath"), QString(), {})
                        .first()
                        .startsWith(QStringLiteral("login-refused 530")));
        other.AddOfferRecipient(QHostAddress::LocalHost);
        QVERIFY(probe(o.controlPort, QStringLiteral("ParentDir"), offerFolderHex(), {})
                        .first()
                        .startsWith(QStringLiteral("login-ok")));
    }

    void attachmentCommands_data()
    {
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        const QString dir = hex(QStringLiteral("资料夹"));
        QTest::newRow("root lists only the offered items")
                << QStringList{QStringLiteral("nlst"), QStringLiteral("list")}
                << QStringList{QStringLiteral("N ") + hex(QStringLiteral("文件A.txt")),
                               QStringLiteral("N ") + dir, QStringLiteral(" ") + dir}
                << QStringList{hex(QStringLiteral("neighbour.txt"))};
        QTest::newRow("offered file")
                << QStringList{QStringLiteral("retr:") + hex(QStringLiteral("文件A.txt"))}
                << QStringList{QStringLiteral("R ") + sha("alpha") + QStringLiteral(" 5")}
                << QStringList{QStringLiteral("err")};
        QTest::newRow("neighbour of an offered file")
                << QStringList{QStringLiteral("retr:") + hex(QStringLiteral("neighbour.txt"))}
                << QStringList{QStringLiteral("err 550")} << QStringList{QStringLiteral("R ")};
        QTest::newRow("offered folder, down and back up")
                << QStringList{QStringLiteral("raw:CWD ") + dir,
                               QStringLiteral("list"),
                               QStringLiteral("retr:") + hex(QStringLiteral("b.bin")),
                               QStringLiteral("raw:CWD ") + hex(QStringLiteral("sub")),
                               QStringLiteral("retr:") + hex(QStringLiteral("deep.txt")),
                               QStringLiteral("raw:CDUP"),
                               QStringLiteral("raw:CWD .."),
                               QStringLiteral("raw:CWD .."),
                               QStringLiteral("raw:PWD")}
                << QStringList{QStringLiteral("L drwx"),
                               QStringLiteral(" 2E"),
                               QStringLiteral(" 2E2E"),
                               QStringLiteral("R ") + sha(m_bin) + QStringLiteral(" 307200"),
                               QStringLiteral("R ") + sha("deep"),
                               QStringLiteral("ok 257 \"/\"")}
                << QStringList{QStringLiteral("err"), hex(QStringLiteral("escape"))};
        QTest::newRow("link out of the offered folder")
                << QStringList{QStringLiteral("raw:CWD ") + dir,
                               QStringLiteral("retr:") + hex(QStringLiteral("escape"))}
                << QStringList{QStringLiteral("err 550")} << QStringList{QStringLiteral("R ")};
        QTest::newRow("parent of the root and absolute paths")
                << QStringList{QStringLiteral("raw:CWD ") + hex(QStringLiteral("..")),
                               QStringLiteral("raw:CWD ") + hex(path(QString())),
                               QStringLiteral("retr:") + hex(QStringLiteral("../secret.txt")),
                               QStringLiteral("retr:") + hex(path(QStringLiteral("secret.txt"))),
                               QStringLiteral("retr:/") + hex(QStringLiteral("neighbour.txt"))}
                << QStringList{QStringLiteral("err 550 Failed to change directory."),
                               QStringLiteral("err 550 File not found.")}
                << QStringList{QStringLiteral("R "), QStringLiteral("ok 250")};
        QTest::newRow("a neighbouring folder is no offer")
                << QStringList{QStringLiteral("raw:CWD ") + hex(QStringLiteral("lonely"))}
                << QStringList{QStringLiteral("err 550")} << QStringList{QStringLiteral("ok 250")};
        QTest::newRow("file commands refused")
                << QStringList{QStringLiteral("raw:SIZE ") + hex(QStringLiteral("文件A.txt")),
                               QStringLiteral("raw:DELE ") + hex(QStringLiteral("文件A.txt")),
                               QStringLiteral("raw:MKD x"),
                               QStringLiteral("raw:RMD ") + dir,
                               QStringLiteral("raw:RNFR ") + hex(QStringLiteral("文件A.txt")),
                               QStringLiteral("stor:x:y")}
                << QStringList{QStringLiteral("err 550")}
                << QStringList{QStringLiteral("ok 2"), QStringLiteral("ok 3")};
        QTest::newRow("unknown command")
                << QStringList{QStringLiteral("raw:XYZZY")}
                << QStringList{QStringLiteral("err 500 Syntax error, command unrecognized.")}
                << QStringList{};
        QTest::newRow("standard commands")
                << QStringList{QStringLiteral("raw:SYST"), QStringLiteral("raw:FEAT"),
                               QStringLiteral("raw:NOOP"), QStringLiteral("raw:TYPE I")}
                << QStringList{QStringLiteral("ok 215 UNIX"), QStringLiteral("ok 211-Features"),
                               QStringLiteral("ok 200 NOOP"),
                               QStringLiteral("ok 200 Type set to I")}
                << QStringList{QStringLiteral("err")};
        QTest::newRow("data connections only to the client")
                << QStringList{QStringLiteral("raw:PORT 192,0,2,1,19,137"),
                               QStringLiteral("raw:EPRT |1|192.0.2.1|5001|"),
                               QStringLiteral("raw:PORT 127,0,0,1,0,21")}
                << QStringList{QStringLiteral("err 504")} << QStringList{QStringLiteral("ok 200")};
        QTest::newRow("passive mode")
                << QStringList{QStringLiteral("--passive"),
                               QStringLiteral("retr:") + hex(QStringLiteral("文件A.txt"))}
                << QStringList{QStringLiteral("R ") + sha("alpha")} << QStringList{};
    }
    void attachmentCommands()
    {
        QFETCH(QStringList, ops);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        checkOutput(attach(ops), expected, absent);
    }

    void shareCommands_data()
    {
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("hex listing, plain names elsewhere")
                << QStringList{QStringLiteral("nlst"), QStringLiteral("retr:甲.txt"),
                               QStringLiteral("raw:SIZE 甲.txt"), QStringLiteral("raw:SIZE none")}
                << QStringList{QStringLiteral("N ") + hex(QStringLiteral("甲.txt")),
                               QStringLiteral("R ") + sha("jia"), QStringLiteral("ok 213 3"),
                               QStringLiteral("err 550 No such file.")}
                << QStringList{QStringLiteral("ok 213 0")};
        QTest::newRow("store, rename, delete")
                << QStringList{QStringLiteral("stor:新.txt:内容"),
                               QStringLiteral("retr:新.txt"),
                               QStringLiteral("raw:RNFR 新.txt"),
                               QStringLiteral("raw:RNTO sub/丙.txt"),
                               QStringLiteral("retr:sub/丙.txt"),
                               QStringLiteral("raw:DELE sub/丙.txt"),
                               QStringLiteral("retr:sub/丙.txt")}
                << QStringList{QStringLiteral("R ") + sha(QStringLiteral("内容").toUtf8()),
                               QStringLiteral("ok 350"), QStringLiteral("ok 250 Rename"),
                               QStringLiteral("ok 250 File deleted"), QStringLiteral("err 550")}
                << QStringList{};
        QTest::newRow("rename onto an existing name")
                << QStringList{QStringLiteral("raw:RNFR 甲.txt"), QStringLiteral("raw:RNTO 乙.txt"),
                               QStringLiteral("retr:乙.txt")}
                << QStringList{QStringLiteral(
                                       "553-Rename refused. | 乙.txt已经存在,请重新改变文件名称. "
                                       "| . | 553 "),
                               QStringLiteral("R ") + sha("yi")}
                << QStringList{QStringLiteral("ok 250")};
        QTest::newRow("folders")
                << QStringList{QStringLiteral("raw:MKD 新夹"), QStringLiteral("stor:新夹/f:x"),
                               QStringLiteral("raw:MKD 新夹/d"), QStringLiteral("raw:RMD 新夹"),
                               QStringLiteral("raw:CWD ") + hex(QStringLiteral("新夹"))}
                << QStringList{QStringLiteral("ok 257"), QStringLiteral("ok 250 Directory removed"),
                               QStringLiteral("err 550 Failed")}
                << QStringList{};
        QTest::newRow("never out of the root")
                << QStringList{QStringLiteral("retr:../secret.txt"),
                               QStringLiteral("retr:link-out"),
                               QStringLiteral("retr:") + path(QStringLiteral("secret.txt")),
                               QStringLiteral("retr:dir-out/neighbour.txt"),
                               QStringLiteral("stor:../planted:x"),
                               QStringLiteral("stor:link-out:x"),
                               QStringLiteral("stor:dir-out/planted:x"),
                               QStringLiteral("raw:DELE ../secret.txt"),
                               QStringLiteral("raw:MKD ../planted"),
                               QStringLiteral("raw:RNFR ../secret.txt"),
                               QStringLiteral("raw:CWD ") + hex(QStringLiteral("dir-out")),
                               QStringLiteral("raw:CWD ..")}
                << QStringList{QStringLiteral("err 550"), QStringLiteral("err 553"),
                               QStringLiteral("ok 250 Directory successfully changed.")}
                << QStringList{QStringLiteral("R "), QStringLiteral("ok 226"),
                               QStringLiteral("ok 257"), QStringLiteral("ok 350")};
        QTest::newRow("never the root itself")
                << QStringList{QStringLiteral("raw:RMD /"), QStringLiteral("raw:RMD ."),
                               QStringLiteral("raw:RMD sub/.."), QStringLiteral("raw:RMD ..")}
                << QStringList{QStringLiteral("err 550")} << QStringList{QStringLiteral("ok 250")};
    }
    void shareCommands()
    {
        QFETCH(QStringList, ops);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        resetShare();
        checkOutput(share(ops), expected, absent);
        QCOMPARE(test::readFile(path(QStringLiteral("secret.txt"))), QByteArray("secret"));
        QCOMPARE(test::readFile(shareRoot() + QStringLiteral("/乙.txt")), QByteArray("yi"));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("planted"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("offer/planted"))));
        QVERIFY(QFileInfo(shareRoot()).isDir());
    }

    void dataConnectionsComeFromTheDataPort()
    {
        checkOutput(attach({QStringLiteral("dataport")}),
                    {QStringLiteral("P %1").arg(m_options.dataPort)}, {});
    }

    void stalledTransferTimesOut()
    {
        checkOutput(attach({QStringLiteral("raw:CWD ") + hex(QStringLiteral("资料夹")),
                            QStringLiteral("stall:") + hex(QStringLiteral("big.bin")),
                            QStringLiteral("raw:NOOP")}),
                    {QStringLiteral("stalled 426"), QStringLiteral("ok 200")}, {});
    }

    void idleConnectionIsClosed()
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_options.controlPort);
        QVERIFY(readLine(s).startsWith("220"));
        QVERIFY(readLine(s, 10000).startsWith("421 Timeout"));
        QVERIFY(s.state() == QAbstractSocket::UnconnectedState || s.waitForDisconnected(3000));
    }

    void longCommandLineIsRefused()
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_options.controlPort);
        QVERIFY(readLine(s).startsWith("220"));
        s.write(QByteArray(100000, 'A') + "\r\nNOOP\r\n");
        QCOMPARE(readLine(s), QByteArray("500 Command line too long."));
        QVERIFY(readLine(s).startsWith("200")); // the next command is served
    }

    void connectionCap()
    {
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < m_options.maxConnections; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QHostAddress::LocalHost, m_options.controlPort);
            QVERIFY(readLine(*s).startsWith("220"));
            held.push_back(std::move(s));
        }
        QTcpSocket extra;
        extra.connectToHost(QHostAddress::LocalHost, m_options.controlPort);
        QCOMPARE(readLine(extra), QByteArray("421 Too many connections (4), try again later."));
        held.clear();
        QTRY_COMPARE_WITH_TIMEOUT(m_server->connectionCount(), 0, 5000);
        QTcpSocket again;
        again.connectToHost(QHostAddress::LocalHost, m_options.controlPort);
        QVERIFY(readLine(again).startsWith("220"));
    }

    void curlActive_data()
    {
        QTest::addColumn<QStringList>("mode");
        QTest::newRow("EPRT") << QStringList{QStringLiteral("--ftp-port"), QStringLiteral("-")};
        QTest::newRow("PORT") << QStringList{QStringLiteral("--ftp-port"), QStringLiteral("-"),
                                             QStringLiteral("--disable-eprt")};
    }
    // The attachment connection refuses SIZE, so curl is told not to ask for it.
    void curlActive()
    {
        QFETCH(QStringList, mode);
        const QString base = QStringLiteral("ftp://127.0.0.1:%1/").arg(m_options.controlPort);
        const QString out = path(QStringLiteral("curl.bin"));
        QFile::remove(out);
        const QStringList common =
                mode + QStringList{QStringLiteral("-sS"), QStringLiteral("--ignore-content-length"),
                                   QStringLiteral("-u"),
                                   QStringLiteral("ParentDir:") + offerFolderHex()};
        QCOMPARE(QProcess::execute(QStringLiteral("curl"),
                                   common + QStringList{base + hex(QStringLiteral("资料夹")) + '/' +
                                                                hex(QStringLiteral("b.bin")),
                                                        QStringLiteral("-o"), out}),
                 0);
        QCOMPARE(test::readFile(out), m_bin);
        QProcess list;
        list.start(QStringLiteral("curl"), common + QStringList{base});
        QVERIFY(list.waitForFinished(30000));
        const QByteArray listing = list.readAllStandardOutput();
        QVERIFY(listing.contains(hex(QStringLiteral("文件A.txt")).toLatin1()));
        QVERIFY(!listing.contains(hex(QStringLiteral("neighbour.txt")).toLatin1()));
    }

    // lftp switches to plain names itself when the server offers UTF8; with that switched
    // off it uses the hex-coded names like the messenger's own client.
    void lftpActive_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::newRow("hex-coded names") << false;
        QTest::newRow("plain names") << true;
    }
    void lftpActive()
    {
        QFETCH(bool, plain);
        const QString out = path(QStringLiteral("lftp.bin"));
        QFile::remove(out);
        const auto name = [plain](const QString &n) { return plain ? n : hex(n); };
        const QString script =
                QStringLiteral(
                        "set ftp:passive-mode off; set ftp:ssl-allow no; set net:max-retries 1; "
                        "set net:timeout 10; set ftp:use-utf8 %1; "
                        "open -u ParentDir,%2 ftp://127.0.0.1:%3; cd %4; get %5 -o %6; cls -1")
                        .arg(plain ? QStringLiteral("on") : QStringLiteral("off"))
                        .arg(offerFolderHex())
                        .arg(m_options.controlPort)
                        .arg(name(QStringLiteral("资料夹")), name(QStringLiteral("b.bin")), out);
        QProcess p;
        p.start(QStringLiteral("lftp"), {QStringLiteral("-c"), script});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(test::readFile(out), m_bin);
        QVERIFY(p.readAllStandardOutput().contains(name(QStringLiteral("sub")).toUtf8()));
    }

    // A receiver that goes away in the middle of a file (a cancelled download) must cost the
    // sender one failed transfer, not its life: sending to a closed peer raises SIGPIPE.
    void sendingToAGonePeerFailsQuietly()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("big.bin")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(4 << 20, 'x'));
        file.flush();
        file.seek(0);
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        ::close(pair[1]);
        qint64 sent = -1;
        QVERIFY(!ftp::sock::sendFile(pair[0], file.handle(), file.size(), 1000, nullptr, &sent));
        QVERIFY(!ftp::sock::writeAll(pair[0], QByteArray("226 done\r\n"), 1000, nullptr));
        ::close(pair[0]);
    }

    void sharePathThatCannotBeCreated()
    {
        const QString bad = path(QStringLiteral("secret.txt/share"));
        try {
            m_server->SetSharePath(bad);
            QFAIL("no error");
        } catch (const EFileError &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("文件共享路径：%1 不存在，创建共享服务失败！").arg(bad));
        }
        QCOMPARE(m_server->SharePath(), shareRoot() + QLatin1Char('/'));
    }

    void controlPortInUse() { QVERIFY_THROWS_EXCEPTION(ftp::EFtpError, TFtpServer{m_options}); }
};

NOTAVO_TEST_CORE_MAIN(TestFtpServer)
#include "tst_ftpserver.moc"
