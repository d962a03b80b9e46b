// The shared-folder server with ordinary FTP clients on 127.0.0.1: Python's ftplib after
// OPTS UTF8 ON (plain names everywhere, MLSD, MDTM, REST), lftp copying a share with Chinese
// names, curl resuming a download; and names that are no text in either coding.

#include "TestEnvironment.h"
#include "core/TextCodec.h"
#include "net/ftp/FtpNames.h"
#include "net/ftp/FtpServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

using namespace notavo;

namespace {

const QString kPassword = QStringLiteral("s3cret");

QString sha(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray randomBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// Relative path → content ("<dir>" for folders) of everything below root.
QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> t;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        t.insert(QDir(root).relativeFilePath(p),
                 it.fileInfo().isDir() ? QByteArray("<dir>") : test::readFile(p));
    }
    return t;
}

// Reads one whole reply, multi-line replies included, joined with " | ".
QByteArray readReply(QTcpSocket &s)
{
    QByteArray all;
    QByteArray code;
    for (;;) {
        while (!s.canReadLine()) {
            if (!s.waitForReadyRead(5000))
                return all + "<no reply>";
        }
        const QByteArray line = s.readLine().trimmed();
        all += (all.isEmpty() ? "" : " | ") + line;
        if (code.isEmpty()) {
            code = line.left(3);
            if (line.size() < 4 || line.at(3) != '-')
                return all;
        } else if (line.startsWith(code + ' ')) {
            return all;
        }
    }
}

QByteArray command(QTcpSocket &s, const QByteArray &line)
{
    s.write(line + "\r\n");
    return readReply(s);
}

} // namespace

class TestFtpStandard : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFtpServer> m_server;
    QByteArray m_big = randomBytes(8 << 20);
    QByteArray m_deep = randomBytes(300 * 1024 + 7);

    QString path(const QString &rel) const { return m_dir.path() + QLatin1Char('/') + rel; }
    QString share() const { return path(QStringLiteral("share")); }
    quint16 port() const { return m_server->controlPort(); }

    QStringList probe(const QString &user, const QString &password, const QStringList &ops)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                QStringList{QStringLiteral(FTP_PROBE), QString::number(port()), user, password} +
                        ops);
        if (!p.waitForFinished(60000))
            p.kill();
        if (p.exitCode() != 0)
            qWarning().noquote() << QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput())
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void resetShare()
    {
        QDir(share()).removeRecursively();
        test::writeFile(share() + QStringLiteral("/甲.txt"), "jia");
        test::writeFile(share() + QStringLiteral("/资料/说明 一.txt"), "shuo ming");
        test::writeFile(share() + QStringLiteral("/资料/子夹/深.bin"), m_deep);
        test::writeFile(share() + QStringLiteral("/资料/大.bin"), m_big);
        QVERIFY(QDir().mkpath(share() + QStringLiteral("/资料/空夹")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        resetShare();
        test::writeFile(path(QStringLiteral("offer/文件A.txt")), "alpha");
        test::writeFile(path(QStringLiteral("offer/neighbour.txt")), "no");
        test::writeFile(path(QStringLiteral("offer/资料夹/b.bin")), m_deep);
        TFtpServerOptions o;
        o.controlPort = 0;
        o.dataPort = 0;
        o.listenAddress = QHostAddress::LocalHost;
        o.transferTimeoutMs = 5000;
        o.log = [](const QString &) {};
        m_server = std::make_unique<TFtpServer>(o);
        m_server->SetSharePath(share());
        m_server->SetSharePassword(kPassword);
        m_server->AddOffered(
                {path(QStringLiteral("offer/文件A.txt")), path(QStringLiteral("offer/资料夹"))});
        m_server->AddOfferRecipient(QHostAddress::LocalHost);
    }

    void featuresAndOptions()
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port());
        QVERIFY(readReply(s).startsWith("220"));
        const QByteArray feat = command(s, "FEAT");
        for (const char *f :
             {" | UTF8", " | REST STREAM", " | MLST type*;size*;modify*;", " | MDTM", " | SIZE"})
            QVERIFY2(feat.contains(f), feat.constData());
        QVERIFY(feat.endsWith(" | 211 End"));
        QVERIFY(command(s, "OPTS UTF8 ON").startsWith("200 "));
        QVERIFY(command(s, "OPTS MLST type;size;").startsWith("200 "));
        QVERIFY(command(s, "OPTS UTF8 MAYBE").startsWith("501 "));
        QVERIFY(command(s, "REST 10").startsWith("530 ")); // not before a login
    }

    void plainNames_data()
    {
        QTest::addColumn<bool>("shareLogin");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("share listings")
                << true
                << QStringList{QStringLiteral("utf8"), QStringLiteral("nlst"),
                               QStringLiteral("mlsd"), QStringLiteral("list"),
                               QStringLiteral("raw:PWD")}
                << QStringList{QStringLiteral("N 甲.txt"),        QStringLiteral("N 资料"),
                               QStringLiteral("M 甲.txt file 3"), QStringLiteral("M 资料 dir -"),
                               QStringLiteral(" 资料"),           QStringLiteral("ok 257 \"/\"")}
                << QStringList{ftp::encodeName(QStringLiteral("甲.txt")), QStringLiteral("N ."),
                               QStringLiteral("M ."), QStringLiteral(" ..")};
        QTest::newRow("share commands")
                << true
                << QStringList{QStringLiteral("utf8"),
                               QStringLiteral("raw:CWD 资料"),
                               QStringLiteral("raw:PWD"),
                               QStringLiteral("retr:说明 一.txt"),
                               QStringLiteral("retr:/资料/子夹/深.bin"),
                               QStringLiteral("raw:SIZE 说明 一.txt"),
                               QStringLiteral("raw:MDTM 说明 一.txt"),
                               QStringLiteral("raw:MLST 子夹"),
                               QStringLiteral("mlsd:子夹"),
                               QStringLiteral("stor:新.txt:内容"),
                               QStringLiteral("raw:RNFR 新.txt"),
                               QStringLiteral("raw:RNTO 新二.txt"),
                               QStringLiteral("retr:新二.txt"),
                               QStringLiteral("raw:DELE 新二.txt"),
                               QStringLiteral("raw:MKD 新夹"),
                               QStringLiteral("raw:RMD 新夹")}
                << QStringList{QStringLiteral("ok 250 Directory successfully changed."),
                               QStringLiteral("ok 257 \"/资料\""),
                               QStringLiteral("R ") + sha("shuo ming"),
                               QStringLiteral("R ") + sha(m_deep),
                               QStringLiteral("ok 213 9"),
                               QStringLiteral("ok 213 20"),
                               QStringLiteral("ok 250-Listing /资料/子夹 |  type=dir;modify="),
                               QStringLiteral("; /资料/子夹 | 250 End."),
                               QStringLiteral("M 深.bin file 307207"),
                               QStringLiteral("R ") + sha(QStringLiteral("内容").toUtf8()),
                               QStringLiteral("ok 250 Rename successful."),
                               QStringLiteral("ok 250 File deleted."),
                               QStringLiteral("ok 257 \"/资料/新夹\" created."),
                               QStringLiteral("ok 250 Directory removed.")}
                << QStringList{QStringLiteral("err")};
        QTest::newRow("missing entries, both codings")
                << true
                << QStringList{QStringLiteral("raw:SIZE none"), QStringLiteral("raw:SIZE 资料"),
                               QStringLiteral("raw:MDTM none"), QStringLiteral("utf8"),
                               QStringLiteral("raw:SIZE none"), QStringLiteral("raw:MLST none")}
                << QStringList{QStringLiteral("err 550")} << QStringList{QStringLiteral("ok 213")};
        QTest::newRow("resumed retrievals")
                << true
                << QStringList{QStringLiteral("raw:CWD 资料"),
                               QStringLiteral("rest:1000000:大.bin"),
                               QStringLiteral("rest:%1:大.bin").arg(m_big.size()),
                               QStringLiteral("rest:%1:大.bin").arg(m_big.size() + 1),
                               QStringLiteral("retr:大.bin")}
                << QStringList{QStringLiteral("ok 250"),
                               QStringLiteral("R ") + sha(m_big.mid(1000000)) +
                                       QStringLiteral(" %1").arg(m_big.size() - 1000000),
                               QStringLiteral("R ") + sha(QByteArray()) + QStringLiteral(" 0"),
                               QStringLiteral("err 554"), QStringLiteral("R ") + sha(m_big)}
                << QStringList{};
        QTest::newRow("attachment connection")
                << false
                << QStringList{QStringLiteral("utf8"),
                               QStringLiteral("nlst"),
                               QStringLiteral("retr:neighbour.txt"),
                               QStringLiteral("raw:CWD 资料夹"),
                               QStringLiteral("mlsd"),
                               QStringLiteral("rest:7:b.bin"),
                               QStringLiteral("raw:SIZE b.bin"),
                               QStringLiteral("retr:../neighbour.txt")}
                << QStringList{QStringLiteral("N 文件A.txt"),
                               QStringLiteral("N 资料夹"),
                               QStringLiteral("ok 250"),
                               QStringLiteral("M b.bin file 307207"),
                               QStringLiteral("R ") + sha(m_deep.mid(7)),
                               QStringLiteral("err 550 Requested action not taken."),
                               QStringLiteral("err 550 File not found.")}
                << QStringList{QStringLiteral("N neighbour"), QStringLiteral("M neighbour")};
    }
    void plainNames()
    {
        QFETCH(bool, shareLogin);
        QFETCH(QStringList, ops);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        resetShare();
        const QStringList out =
                shareLogin ? probe(QStringLiteral("SharePath"), kPassword, ops)
                           : probe(QStringLiteral("ParentDir"),
                                   ftp::encodeName(path(QStringLiteral("offer/"))), ops);
        const QString all = out.join(QLatin1Char('\n')) + QLatin1Char('\n');
        for (const QString &e : expected)
            QVERIFY2(all.contains(e),
                     qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(e, all)));
        for (const QString &a : absent)
            QVERIFY2(!all.contains(a),
                     qPrintable(QStringLiteral("unexpected \"%1\" in:\n%2").arg(a, all)));
    }

    // A created name must be text in the connection's coding; otherwise different names
    // would all become one name with U+FFFD in it.
    void namesThatAreNoText_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("created");
        const QByteArray gb = textcodec::toAnsi(QStringLiteral("中文.txt"));
        QTest::newRow("neither UTF-8 nor GB18030")
                << false << QByteArray("STOR") << QByteArray("\xff\xfe.txt") << QByteArray("553")
                << QString();
        QTest::newRow("GB18030") << false << QByteArray("STOR") << gb << QByteArray("150")
                                 << QStringLiteral("中文.txt");
        QTest::newRow("GB18030 after OPTS UTF8 ON")
                << true << QByteArray("STOR") << gb << QByteArray("553") << QString();
        QTest::newRow("UTF-8 after OPTS UTF8 ON")
                << true << QByteArray("STOR") << QStringLiteral("中文.txt").toUtf8()
                << QByteArray("150") << QStringLiteral("中文.txt");
        QTest::newRow("folder") << false << QByteArray("MKD") << QByteArray("\xff\xfe")
                                << QByteArray("550") << QString();
        QTest::newRow("new name") << false << QByteArray("RNTO") << QByteArray("\xff.txt")
                                  << QByteArray("553") << QString();
    }
    void namesThatAreNoText()
    {
        QFETCH(bool, utf8);
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, reply);
        QFETCH(QString, created);
        resetShare();
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port());
        QVERIFY(readReply(s).startsWith("220"));
        QVERIFY(command(s, "USER SharePath").startsWith("331"));
        QVERIFY(command(s, "PASS " + kPassword.toUtf8()).startsWith("230"));
        if (utf8)
            QVERIFY(command(s, "OPTS UTF8 ON").startsWith("200"));
        if (verb == "RNTO")
            QVERIFY(command(s, "RNFR 甲.txt").startsWith("350"));
        QTcpSocket data;
        if (verb == "STOR") {
            const QByteArray epsv = command(s, "EPSV");
            data.connectToHost(QHostAddress::LocalHost, quint16(epsv.split('|').value(3).toUInt()));
            QVERIFY(data.waitForConnected(5000));
        }
        const QByteArray answer = command(s, verb + ' ' + name);
        QVERIFY2(answer.startsWith(reply), answer.constData());
        if (reply == "150") {
            data.write("x");
            data.waitForBytesWritten(2000);
            data.disconnectFromHost();
            if (data.state() != QAbstractSocket::UnconnectedState)
                data.waitForDisconnected(2000);
            QVERIFY(readReply(s).startsWith("226"));
        }
        if (!created.isEmpty())
            QCOMPARE(test::readFile(share() + QLatin1Char('/') + created), QByteArray("x"));
        const QStringList names = QDir(share()).entryList(QDir::AllEntries | QDir::Hidden);
        for (const QString &n : names)
            QVERIFY2(!n.contains(QChar::ReplacementCharacter), qPrintable(n));
        QVERIFY(QFileInfo(share() + QStringLiteral("/甲.txt")).isFile());
    }

    // lftp copies the whole share, Chinese names, empty folder and all, byte for byte.
    void lftpMirrorCopiesTheShare()
    {
        resetShare();
        const QString into = path(QStringLiteral("mirror"));
        QDir(into).removeRecursively();
        const QString script =
                QStringLiteral("set ftp:ssl-allow no; set net:max-retries 1; set net:timeout 10; "
                               "open -u SharePath,%1 ftp://127.0.0.1:%2; mirror / %3")
                        .arg(kPassword)
                        .arg(port())
                        .arg(into);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("lftp"), {QStringLiteral("-c"), script});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAll().constData());
        QCOMPARE(tree(into), tree(share()));
    }

    // curl continues a download that stopped half-way and fetches only the rest.
    void curlResumes()
    {
        resetShare();
        const QString local = path(QStringLiteral("curl-big.bin"));
        const qsizetype have = 3 << 20;
        test::writeFile(local, m_big.left(have));
        const QString url = QStringLiteral("ftp://127.0.0.1:%1/").arg(port()) +
                            QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("资料"))) +
                            QLatin1Char('/') +
                            QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("大.bin")));
        QProcess p;
        p.start(QStringLiteral("curl"),
                {QStringLiteral("-sS"), QStringLiteral("-C"), QStringLiteral("-"),
                 QStringLiteral("-u"), QStringLiteral("SharePath:") + kPassword,
                 QStringLiteral("-o"), local, QStringLiteral("-w"),
                 QStringLiteral("%{size_download}"), url});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QCOMPARE(p.readAllStandardOutput(), QByteArray::number(m_big.size() - have));
        QVERIFY(test::readFile(local) == m_big);
    }
};

NOTAVO_TEST_CORE_MAIN(TestFtpStandard)
#include "tst_ftpstandard.moc"
