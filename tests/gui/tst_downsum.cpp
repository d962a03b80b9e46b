#include <QApplication>

#include "TestEnvironment.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/messenger/DownSumFrm.h"
#include "gui/messenger/DownloadProgress.h"
#include "gui/shell/DialogSeam.h"
#include "net/ftp/FtpServer.h"
#include "platform/fake/FakePlatform.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace notavo;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestDownSum : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { dialogseam::reset(); }

    void layout()
    {
        TFakeShell shell;
        TfrmDownSum form(shell, QStringLiteral("/home/u/下载/报告.doc"));
        QCOMPARE(form.windowTitle(), QStringLiteral("文件(夹)传输完成"));
        QCOMPARE(form.size(), QSize(250, 113));
        QCOMPARE(form.LabelFileDir()->text(), QStringLiteral("/home/u/下载/报告.doc"));
        QCOMPARE(form.LabelFileDir()->geometry(), QRect(8, 24, 233, 49));
        QVERIFY(form.LabelFileDir()->wordWrap());
        QCOMPARE(form.btnOpenFile()->text(), QStringLiteral("打开文件[&F]"));
        QCOMPARE(form.btnOpenDir()->text(), QStringLiteral("打开文件夹[&D]"));
        QCOMPARE(form.btnClose()->text(), QStringLiteral("关闭[&C]"));
        QCOMPARE(form.font().pixelSize(), 13);
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("button"); // 0 file, 1 folder, 2 close
        QTest::addColumn<QString>("opened");
        QTest::newRow("open a file") << "/home/u/a.txt" << 0 << "/home/u/a.txt";
        QTest::newRow("folder of a file") << "/home/u/a.txt" << 1 << "/home/u/";
        QTest::newRow("a saved folder itself") << "/home/u/资料夹" << 0 << "/home/u/资料夹";
        QTest::newRow("parent of a saved folder") << "/home/u/资料夹" << 1 << "/home/u/";
        QTest::newRow("close") << "/home/u/a.txt" << 2 << "";
    }
    void buttons()
    {
        QFETCH(QString, path);
        QFETCH(int, button);
        QFETCH(QString, opened);
        TFakeShell shell;
        TfrmDownSum form(shell, path);
        form.show();
        QPushButton *b[] = {form.btnOpenFile(), form.btnOpenDir(), form.btnClose()};
        b[button]->click();
        QVERIFY(!form.isVisible());
        if (opened.isEmpty()) {
            QVERIFY(shell.calls.isEmpty());
        } else {
            QCOMPARE(shell.calls.size(), 1);
            QCOMPARE(shell.calls.first().target, opened);
        }
    }

    void progressTexts()
    {
        TDownloadProgressForm form(TDownloadRequest{});
        form.showProgress(3 * 1024 * 1024 / 2, 2048, QStringLiteral("/tmp/甲.bin"), -1);
        QCOMPARE(form.BytesLabel()->text(), QStringLiteral("1.5 MB"));
        QCOMPARE(form.SpeedLabel()->text(), QStringLiteral("2.0 KB/秒"));
        QCOMPARE(form.FileLabel()->text(), QStringLiteral("/tmp/甲.bin"));
        QCOMPARE(form.Bar()->maximum(), 0); // busy: the total is not known yet
        // Once the sender's listings told the total: how much of it, in words and the bar.
        form.showProgress(3 * 1024 * 1024 / 2, 2048, QStringLiteral("/tmp/甲.bin"),
                          3 * 1024 * 1024);
        QCOMPARE(form.BytesLabel()->text(), QStringLiteral("1.5 MB / 3.0 MB（50%）"));
        QCOMPARE(form.Bar()->value(), 50);
    }

    void saveSucceeds()
    {
        QTemporaryDir dir;
        test::writeFile(dir.path() + QStringLiteral("/remote/甲.txt"), "jia");
        TFtpServerOptions o;
        o.controlPort = freePort();
        o.dataPort = 0;
        o.listenAddress = QHostAddress::LocalHost;
        TFtpServer server(o);
        server.AddOffered({dir.path() + QStringLiteral("/remote/甲.txt")});
        server.AddOfferRecipient(QHostAddress::LocalHost);

        TDownloadRequest r;
        r.host = QHostAddress::LocalHost;
        r.port = o.controlPort;
        r.item = QStringLiteral("File=") + dir.path() + QStringLiteral("/remote/甲.txt");
        r.target = dir.path() + QStringLiteral("/saved.txt");
        TFakeShell shell;
        dialogseam::setNextAnswer(ModalResult::Cancel); // closes the summary
        QStringList lines;
        const TSaveOutcome out = SaveAttachmentItem(
                nullptr, shell, r, [&](const QString &line) { lines.append(line); });
        QVERIFY(out.ok);
        QCOMPARE(test::readFile(r.target), QByteArray("jia"));
        QCOMPARE(lines, QStringList{QStringLiteral("最近保存的文件(夹):") + r.target + "\r\n"});
        QCOMPARE(dialogseam::shown().size(), 1);
        QVERIFY(dialogseam::shown().first().contains(r.target));
    }

    void saveFails()
    {
        TDownloadRequest r;
        r.host = QHostAddress::LocalHost;
        r.port = freePort(); // nobody listens
        r.item = QStringLiteral("Dir=/home/u/资料夹");
        r.target = QDir::tempPath();
        TFakeShell shell;
        dialogseam::setNextAnswer(ModalResult::Ok);
        bool appended = false;
        const TSaveOutcome out =
                SaveAttachmentItem(nullptr, shell, r, [&](const QString &) { appended = true; });
        QVERIFY(!out.ok);
        QVERIFY(!appended);
        // The reason is named: here, nobody answers at the sender's address.
        QCOMPARE(dialogseam::shown(),
                 QStringList{QStringLiteral("下载文件夹资料夹失败！\n原因：无法连接到对方，"
                                            "对方可能已经离开或关闭了信使")});
    }
};

NOTAVO_TEST_GUI_MAIN(TestDownSum)
#include "tst_downsum.moc"
