#include "TestEnvironment.h"
#include "platform/linux/LocalSingleInstance.h"
#include "platform/linux/SignalSessionEvents.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace notavo;
using namespace notavo::test;

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondCopyActivatesFirst();
    void staleSocketIsReplaced();
    void simultaneousStartsHaveOneWinner();
    void nameFollowsUserAndDisplay();
    void terminationSignalEndsSession();
    void terminationSignalEndsAHeldUpProgram();

private:
    QString name(const char *n) const { return homeDir() + QLatin1String(n); }
};

void TestPlatform::secondCopyActivatesFirst()
{
    TLocalSingleInstance first(name("one"));
    QSignalSpy activated(&first, &ISingleInstance::activateRequested);
    QVERIFY(first.claim());
    TLocalSingleInstance second(name("one"));
    QVERIFY(!second.claim());
    QVERIFY(activated.wait(2000));
    QCOMPARE(activated.count(), 1);
}

void TestPlatform::staleSocketIsReplaced()
{
    // A crashed copy leaves its socket file behind; nobody answers on it.
    writeFile(name("stale"), QByteArray());
    TLocalSingleInstance copy(name("stale"));
    QVERIFY(copy.claim());
    TLocalSingleInstance later(name("stale"));
    QVERIFY(!later.claim());
}

void TestPlatform::simultaneousStartsHaveOneWinner()
{
    QList<QProcess *> copies;
    for (int i = 0; i < 4; ++i) {
        auto *p = new QProcess(this);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--claim"), name("race")});
        copies << p;
    }
    int winners = 0;
    for (QProcess *p : copies) {
        QVERIFY(p->waitForFinished(10000));
        winners += p->exitCode() == 0 ? 1 : 0;
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    }
    QCOMPARE(winners, 1);
}

void TestPlatform::nameFollowsUserAndDisplay()
{
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":7.0");
    const QString a = TLocalSingleInstance::defaultServerName();
    qputenv("DISPLAY", ":8");
    const QString b = TLocalSingleInstance::defaultServerName();
    qputenv("DISPLAY", saved);
    QVERIFY(a != b);
    QVERIFY(a.startsWith(QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"))));
    QVERIFY(a.contains(QString::number(getuid())));
}

void TestPlatform::terminationSignalEndsSession()
{
    TSignalSessionEvents events;
    QSignalSpy ending(&events, &ISessionEvents::sessionEnding);
    std::raise(SIGTERM);
    QVERIFY(ending.wait(2000));
    std::raise(SIGHUP);
    QVERIFY(ending.wait(2000));
    QCOMPARE(ending.count(), 2);
}

void TestPlatform::terminationSignalEndsAHeldUpProgram()
{
    // A copy whose user-interface thread never comes back (a call that does not return) still
    // ends on SIGTERM, once the grace time has passed.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        TSignalSessionEvents events(nullptr, 1);
        ::kill(::getpid(), SIGTERM);
        for (int i = 0; i < 30; ++i)
            ::sleep(1);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGALRM);
}

int main(int argc, char **argv)
{
    notavo::test::TIsolatedEnvironment env;
    if (argc == 3 && QByteArray(argv[1]) == "--claim") {
        // One racing copy: exit 0 when it won (after holding the name a little while).
        QCoreApplication app(argc, argv);
        TLocalSingleInstance copy(QString::fromLocal8Bit(argv[2]));
        if (!copy.claim())
            return 1;
        QTimer::singleShot(1500, &app, &QCoreApplication::quit);
        app.exec();
        return 0;
    }
    QGuiApplication app(argc, argv);
    TestPlatform tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_platform.moc"
