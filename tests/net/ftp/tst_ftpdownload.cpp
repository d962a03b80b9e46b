#include "TestEnvironment.h"
#include "net/ftp/DownloadTask.h"
#include "net/ftp/FtpNames.h"
#include "net/ftp/FtpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace notavo;

namespace {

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

// Relative path → content ("<dir>" for folders) of everything below root.
QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> t;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString rel = QDir(root).relativeFilePath(p);
        t.insert(rel, it.fileInfo().isDir() ? QByteArray("<dir>") : test::readFile(p));
    }
    return t;
}

} // namespace

class TestFtpDownload : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TFtpServer> m_server;
    quint16 m_port = 0;
    QString m_remote; // the offering side's folder ("…/remote")
    QProcess m_pyftpd;
    quint16 m_pyPort = 0;
    QString m_pyRoot;

    QString path(const QString &rel) const { return m_dir.path() + QLatin1Char('/') + rel; }

    TDownloadRequest request(quint16 port, const QString &item, const QString &target) const
    {
        TDownloadRequest r;
        r.host = QHostAddress::LocalHost;
        r.port = port;
        r.item = item;
        r.target = target;
        r.timeoutMs = 10000;
        return r;
    }
    static TDownloadResult run(const TDownloadRequest &r)
    {
        std::atomic_bool cancel{false};
        return runDownload(r, cancel, {});
    }
    QString freshTarget(const QString &name)
    {
        const QString t = path(QStringLiteral("got/") + name);
        QDir(t).removeRecursively();
        QDir().mkpath(t);
        return t;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_remote = path(QStringLiteral("remote"));
        test::writeFile(m_remote + QStringLiteral("/资料夹/文件.txt"), "wen jian");
        test::writeFile(m_remote + QStringLiteral("/资料夹/sub/深.bin"), randomBytes(700 * 1024));
        test::writeFile(m_remote + QStringLiteral("/资料夹/sub/空.txt"), QByteArray());
        QDir().mkpath(m_remote + QStringLiteral("/资料夹/空夹"));
        test::writeFile(m_remote + QStringLiteral("/大.bin"), randomBytes(8 << 20));

        TFtpServerOptions o;
        o.controlPort = m_port = freePort();
        o.dataPort = freePort();
        o.listenAddress = QHostAddress::LocalHost;
        m_server = std::make_unique<TFtpServer>(o);
        m_server->AddOffered(
                {m_remote + QStringLiteral("/资料夹"), m_remote + QStringLiteral("/大.bin")});
        m_server->AddOfferRecipient(QHostAddress::LocalHost);

        // The same folder for pyftpdlib, which knows nothing of the hex coding: its entries
        // carry the coded names on disk. Two more folders list hostile names.
        m_pyRoot = path(QStringLiteral("pyroot"));
        const QString coded =
                m_pyRoot + QLatin1Char('/') + ftp::encodeName(QStringLiteral("资料夹"));
        QDirIterator it(m_remote + QStringLiteral("/资料夹"),
                        QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            QStringList parts =
                    QDir(m_remote + QStringLiteral("/资料夹")).relativeFilePath(p).split('/');
            for (QString &part : parts)
                part = ftp::encodeName(part);
            const QString to = coded + QLatin1Char('/') + parts.join('/');
            if (it.fileInfo().isDir())
                QDir().mkpath(to);
            else
                test::writeFile(to, test::readFile(p));
        }
        test::writeFile(m_pyRoot + QLatin1Char('/') + ftp::encodeName(QStringLiteral("evil1")) +
                                QLatin1Char('/') + ftp::encodeName(QStringLiteral("../x")),
                        "x");
        test::writeFile(m_pyRoot + QLatin1Char('/') + ftp::encodeName(QStringLiteral("evil2")) +
                                QLatin1Char('/') + ftp::encodeName(QStringLiteral("a/b")),
                        "b");
        m_pyPort = freePort();
        m_pyftpd.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                        QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                        QString::number(m_pyPort), QStringLiteral("-d"), m_pyRoot,
                        QStringLiteral("-u"), QStringLiteral("ParentDir"), QStringLiteral("-P"),
                        ftp::encodeName(QStringLiteral("/remote/"))});
        QVERIFY(m_pyftpd.waitForStarted());
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_pyPort);
            up = s.waitForConnected(100);
            if (!up)
                QThread::msleep(100);
        }
        QVERIFY2(up, "pyftpdlib did not start");
    }

    void cleanupTestCase()
    {
        m_pyftpd.kill();
        m_pyftpd.waitForFinished();
    }

    void folderIsByteExact_data()
    {
        QTest::addColumn<bool>("ours");
        QTest::newRow("our server") << true;
        QTest::newRow("pyftpdlib") << false;
    }
    void folderIsByteExact()
    {
        QFETCH(bool, ours);
        const QString target = freshTarget(QStringLiteral("folder"));
        const QString item = QStringLiteral("Dir=") +
                             (ours ? m_remote : QStringLiteral("/remote")) +
                             QStringLiteral("/资料夹");
        const TDownloadResult r = run(request(ours ? m_port : m_pyPort, item, target));
        QVERIFY2(r.ok, qPrintable(r.detail));
        QCOMPARE(r.localPath, target + QStringLiteral("/资料夹"));
        QCOMPARE(tree(r.localPath), tree(m_remote + QStringLiteral("/资料夹")));
    }

    void fileOnAThread()
    {
        const QString target = freshTarget(QStringLiteral("file")) + QStringLiteral("/saved.bin");
        TDownloadTask task(request(
                m_port, QStringLiteral("File=") + m_remote + QStringLiteral("/大.bin"), target));
        QSignalSpy finished(&task, &TDownloadTask::finished);
        QSignalSpy progress(&task, &TDownloadTask::progress);
        task.start();
        QVERIFY(finished.wait(20000));
        QVERIFY2(task.result().ok, qPrintable(task.result().detail));
        QCOMPARE(test::readFile(target), test::readFile(m_remote + QStringLiteral("/大.bin")));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toLongLong(), qint64(8 << 20));
    }

    void cancelLeavesNoFinalFile()
    {
        const QString folder = freshTarget(QStringLiteral("cancel"));
        const QString target = folder + QStringLiteral("/saved.bin");
        std::atomic_bool cancel{false};
        const TDownloadResult r = runDownload(
                request(m_port, QStringLiteral("File=") + m_remote + QStringLiteral("/大.bin"),
                        target),
                cancel, [&](const TDownloadProgress &p) {
                    if (p.bytes > 0)
                        cancel = true;
                });
        QVERIFY(!r.ok);
        QVERIFY(r.cancelled);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    void failures_data()
    {
        QTest::addColumn<bool>("ours");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        QTest::newRow("listed ../x") << false << "Dir=/remote/evil1"
                                     << "下载文件夹evil1失败！";
        QTest::newRow("listed a/b") << false << "Dir=/remote/evil2"
                                    << "下载文件夹evil2失败！";
        QTest::newRow("not offered")
                << true
                << QString(QStringLiteral("File=") + m_dir.path() + QStringLiteral("/x.txt"))
                << "下载文件x.txt失败！";
        QTest::newRow("missing file") << false << "File=/remote/无.txt"
                                      << "下载文件无.txt失败！";
    }
    void failures()
    {
        QFETCH(bool, ours);
        QFETCH(QString, item);
        QFETCH(QString, message);
        const QString target = freshTarget(QStringLiteral("bad"));
        const TAttachmentItem parsed = parseAttachmentItem(item);
        const QString into = parsed.isFile ? target + QStringLiteral("/f") : target;
        const TDownloadResult r = run(request(ours ? m_port : m_pyPort, item, into));
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
        if (item.contains(QStringLiteral("evil")))
            QCOMPARE(r.detail, QStringLiteral("对方列出了不允许的名称"));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("got/x"))));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/x")));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/f")));
        const QStringList left = tree(target).keys();
        for (const QString &l : left)
            QVERIFY2(!l.endsWith(QStringLiteral(".part")), qPrintable(l));
    }

    // A download that breaks off keeps what it got, hidden beside its place; the next
    // download of the same item continues there (REST) instead of starting over, unless
    // the remote file is listed differently by then. The first bytes of the kept part are
    // overwritten before the second download: they come out unchanged only if they were not
    // fetched again.
    void interruptedDownloadContinues_data()
    {
        QTest::addColumn<bool>("inFolder");
        QTest::addColumn<bool>("changed");
        QTest::newRow("file") << false << false;
        QTest::newRow("file in a folder") << true << false;
        QTest::newRow("file changed meanwhile") << false << true;
    }
    void interruptedDownloadContinues()
    {
        QFETCH(bool, inFolder);
        QFETCH(bool, changed);
        const QString source = path(QStringLiteral("resume-src/夹/长.bin"));
        test::writeFile(source, randomBytes(32 << 20));
        const QString offered = inFolder ? path(QStringLiteral("resume-src/夹")) : source;
        const QString item =
                (inFolder ? QStringLiteral("Dir=") : QStringLiteral("File=")) + offered;
        const QString into = freshTarget(QStringLiteral("resume"));
        const QString target = inFolder ? into : into + QStringLiteral("/长.bin");
        const QString saved = inFolder ? into + QStringLiteral("/夹/长.bin") : target;
        TFtpServerOptions o;
        o.controlPort = freePort();
        o.dataPort = freePort();
        o.listenAddress = QHostAddress::LocalHost;
        auto server = std::make_unique<TFtpServer>(o);
        server->AddOffered({offered});
        server->AddOfferRecipient(QHostAddress::LocalHost);

        // The server goes away once 4 MB have arrived.
        std::mutex lock;
        std::condition_variable wake;
        bool cut = false;
        bool gone = false;
        TDownloadResult first;
        std::thread worker([&] {
            std::atomic_bool cancel{false};
            first = runDownload(request(o.controlPort, item, target), cancel,
                                [&](const TDownloadProgress &p) {
                                    if (p.bytes < (4 << 20))
                                        return;
                                    std::unique_lock guard(lock);
                                    cut = true;
                                    wake.notify_all();
                                    wake.wait(guard, [&] { return gone; });
                                });
        });
        {
            std::unique_lock guard(lock);
            wake.wait(guard, [&] { return cut; });
        }
        server.reset();
        {
            std::lock_guard guard(lock);
            gone = true;
        }
        wake.notify_all();
        worker.join();
        QVERIFY(!first.ok);
        QVERIFY(!first.cancelled);
        QVERIFY(!QFileInfo::exists(saved));
        const QFileInfoList parts = QDir(QFileInfo(saved).absolutePath())
                                            .entryInfoList({QStringLiteral(".长.bin.*.part")},
                                                           QDir::Files | QDir::Hidden);
        QCOMPARE(parts.size(), 1);
        QVERIFY(parts.first().size() >= (4 << 20) && parts.first().size() < (32 << 20));
        {
            QFile part(parts.first().filePath());
            QVERIFY(part.open(QIODevice::ReadWrite));
            part.write("KEEP");
        }
        QByteArray expected = test::readFile(source);
        if (changed) {
            expected += "more";
            test::writeFile(source, expected);
        } else {
            expected.replace(0, 4, "KEEP");
        }

        server = std::make_unique<TFtpServer>(o);
        server->AddOffered({offered});
        server->AddOfferRecipient(QHostAddress::LocalHost);
        const TDownloadResult second = run(request(o.controlPort, item, target));
        QVERIFY2(second.ok, qPrintable(second.detail));
        QVERIFY(test::readFile(saved) == expected);
        QCOMPARE(QDir(QFileInfo(saved).absolutePath())
                         .entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void itemTexts()
    {
        const TAttachmentItem f = parseAttachmentItem(QStringLiteral("File=/home/u/甲 乙.txt"));
        QVERIFY(f.isFile);
        QCOMPARE(f.folder, QStringLiteral("/home/u/"));
        QCOMPARE(f.name, QStringLiteral("甲 乙.txt"));
        const TAttachmentItem d = parseAttachmentItem(QStringLiteral("Folder=/home/u/夹"));
        QVERIFY(!d.isFile);
        QCOMPARE(downloadFailedText(d), QStringLiteral("下载文件夹夹失败！"));
        QCOMPARE(savedConversationLine(QStringLiteral("/tmp/a")),
                 QStringLiteral("最近保存的文件(夹):/tmp/a\r\n"));
        QCOMPARE(ftp::encodeName(QStringLiteral("A1")), QStringLiteral("4131"));
    }
};

NOTAVO_TEST_CORE_MAIN(TestFtpDownload)
#include "tst_ftpdownload.moc"
