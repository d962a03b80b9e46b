#include "TestEnvironment.h"
#include "core/Backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace notavo;
using namespace notavo::test;

class TestBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { resetHome(); }
    void copiesWhatIsThere_data();
    void copiesWhatIsThere();
    void replacesSameNamedFilesAndKeepsOthers();
    void failedCopyIsNamedAndSourceKept();
    void cancelStopsAndLeavesNoPartialFile();

private:
    QString program() const { return homeDir() + QStringLiteral("program/"); }
    QString target() const { return homeDir() + QStringLiteral("backup/"); }
};

void TestBackup::copiesWhatIsThere_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("copied");
    const QStringList pages{"Data/a.txt", "Data/.hidden.txt", "Data/sub/b.txt"};
    QTest::newRow("everything")
            << (pages + QStringList{"chat.txt", "Config.ini", "MSGConfig.ini", "Rolodata.dat"})
            << (pages + QStringList{"chat.txt", "Config.ini", "MSGConfig.ini", "Rolodata.dat"});
    QTest::newRow("no messenger, no address book")
            << (pages + QStringList{"Config.ini"}) << (pages + QStringList{"Config.ini"});
    QTest::newRow("nothing but Data") << pages << pages;
}

void TestBackup::copiesWhatIsThere()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, copied);
    for (const QString &f : present)
        writeFile(program() + f, f.toUtf8());
    TBackupJob job(program(), target());
    const std::atomic_bool cancel{false};
    QCOMPARE(job.Run(cancel), QStringList());
    for (const QString &f : copied)
        QCOMPARE(readFile(target() + f), f.toUtf8());
    QCOMPARE(job.Plan().size(), copied.size());
    QVERIFY(!QFileInfo::exists(target() + QStringLiteral("Data/a.txt.part")));
}

void TestBackup::replacesSameNamedFilesAndKeepsOthers()
{
    writeFile(program() + QStringLiteral("Data/a.txt"), QByteArray("new"));
    writeFile(program() + QStringLiteral("Config.ini"), QByteArray("settings"));
    writeFile(target() + QStringLiteral("Data/a.txt"), QByteArray("old"));
    writeFile(target() + QStringLiteral("Data/old.txt"), QByteArray("from an older backup"));
    TBackupJob job(program(), target());
    const std::atomic_bool cancel{false};
    QCOMPARE(job.Run(cancel), QStringList());
    QCOMPARE(readFile(target() + QStringLiteral("Data/a.txt")), QByteArray("new"));
    QCOMPARE(readFile(target() + QStringLiteral("Data/old.txt")),
             QByteArray("from an older backup"));
}

void TestBackup::failedCopyIsNamedAndSourceKept()
{
    writeFile(program() + QStringLiteral("Data/a.txt"), QByteArray("page"));
    writeFile(program() + QStringLiteral("Config.ini"), QByteArray("settings"));
    // A folder where the copy of Config.ini should go: that copy fails, the rest does not.
    QDir().mkpath(target() + QStringLiteral("Config.ini.part"));
    TBackupJob job(program(), target());
    const std::atomic_bool cancel{false};
    const QStringList failures = job.Run(cancel);
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().startsWith(
                     QDir::toNativeSeparators(program() + QStringLiteral("Config.ini"))),
             qPrintable(failures.first()));
    QCOMPARE(readFile(program() + QStringLiteral("Config.ini")), QByteArray("settings"));
    QCOMPARE(readFile(target() + QStringLiteral("Data/a.txt")), QByteArray("page"));
}

void TestBackup::cancelStopsAndLeavesNoPartialFile()
{
    writeFile(program() + QStringLiteral("Data/big.txt"), QByteArray(3 << 20, 'x'));
    writeFile(program() + QStringLiteral("Config.ini"), QByteArray("settings"));
    TBackupJob job(program(), target());
    std::atomic_bool cancel{false};
    QStringList seen;
    const QStringList failures = job.Run(cancel, [&](qint64 done, const QString &current) {
        seen << current;
        if (done >= (1 << 20))
            cancel = true; // after the first chunk
    });
    QVERIFY(failures.isEmpty()); // cancelling is not a failure
    QVERIFY(!QFileInfo::exists(target() + QStringLiteral("Data/big.txt")));
    QVERIFY(!QFileInfo::exists(target() + QStringLiteral("Data/big.txt.part")));
    QVERIFY(!QFileInfo::exists(target() + QStringLiteral("Config.ini")));
}

NOTAVO_TEST_CORE_MAIN(TestBackup)
#include "tst_backup.moc"
