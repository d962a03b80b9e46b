#include "TestEnvironment.h"
#include "core/PubUtils.h"
#include "installer/Shortcut.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

using namespace notavo;
using namespace notavo::test;

namespace {

const QString kTarget = QStringLiteral("/srv/my tools/Notavo");

QString entry(const QString &folder, const QString &name = QStringLiteral("Notavo"))
{
    return folder + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

// The three places of the shortcut maker, as the test's XDG and home folders give them.
QStringList places()
{
    return {TShortcut::DesktopFolder(), TShortcut::ProgramsFolder(), TShortcut::StartupFolder()};
}

void removePlaces()
{
    for (const QString &place : places())
        QDir(place).removeRecursively();
}

// Key=value lines of the [Desktop Entry] group, exactly as written.
QMap<QString, QString> readEntry(const QString &path)
{
    QMap<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

} // namespace

class TestShortcut : public QObject
{
    Q_OBJECT

private slots:
    void init() { removePlaces(); }

    void placesFollowTheXdgFolders()
    {
        const QString root = TIsolatedEnvironment::instance()->root();
        QCOMPARE(TShortcut::DesktopFolder(), root + QStringLiteral("/user/Desktop"));
        QCOMPARE(TShortcut::ProgramsFolder(), root + QStringLiteral("/data/applications"));
        QCOMPARE(TShortcut::StartupFolder(), root + QStringLiteral("/config/autostart"));
    }

    // Each place gets the entry when its switch is on and loses an earlier one when it is
    // off; the folders of switched-off places are not created.
    void makesAndRemovesInEachPlace_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("startup");
        QTest::newRow("defaults, nothing before") << false << true << true << false;
        QTest::newRow("defaults remove an earlier log-in entry") << true << true << true << false;
        QTest::newRow("all off only removes") << true << false << false << false;
        QTest::newRow("all off, nothing before") << false << false << false << false;
        QTest::newRow("only the log-in entry") << true << false << false << true;
        QTest::newRow("all on") << false << true << true << true;
    }
    void makesAndRemovesInEachPlace()
    {
        QFETCH(bool, earlier);
        QFETCH(bool, desktop);
        QFETCH(bool, menu);
        QFETCH(bool, startup);
        if (earlier) {
            TShortcut all;
            all.setMakeOnStartup(true);
            all.Make(kTarget, {}, QStringLiteral("Notavo"), {});
            for (const QString &place : places())
                QVERIFY2(QFileInfo::exists(entry(place)), qPrintable(place));
        }
        TShortcut s;
        QCOMPARE(s.MakeOnDesktop(), true);
        QCOMPARE(s.MakeOnStartMenu(), true);
        QCOMPARE(s.MakeOnStartup(), false);
        s.setMakeOnDesktop(desktop);
        s.setMakeOnStartMenu(menu);
        s.setMakeOnStartup(startup);
        QList<TShortcut *> senders;
        s.OnMake = [&senders](TShortcut *sender) { senders.append(sender); };
        s.Make(kTarget, {}, QStringLiteral("Notavo"), {});

        QCOMPARE(senders, QList<TShortcut *>{&s});
        const bool wanted[] = {desktop, menu, startup};
        for (int i = 0; i < 3; ++i) {
            const QString place = places().at(i);
            QVERIFY2(QFileInfo::exists(entry(place)) == wanted[i], qPrintable(place));
            if (!wanted[i] && !earlier)
                QVERIFY2(!QFileInfo::exists(place), qPrintable(place + QStringLiteral(" made")));
        }
    }

    void entryStartsTheProgramInItsFolder()
    {
        const QString folder = homeDir() + QStringLiteral("odd $name's \"100%\"");
        QDir().mkpath(folder);
        const QString target = folder + QStringLiteral("/Notavo");
        TShortcut s;
        s.setMakeOnStartMenu(false);
        s.Make(target, QStringLiteral("/min"), QStringLiteral("Notavo"), {});
        const QString file = entry(TShortcut::DesktopFolder());
        const auto keys = readEntry(file);
        QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Notavo"));
        // Inside the quotes "$" and '"' get a backslash, which the entry format doubles;
        // "%" would start a field code.
        QCOMPARE(keys.value(QStringLiteral("Exec")),
                 QStringLiteral("\"%1odd \\\\$name's \\\\\"100%%\\\\\"/Notavo\" /min")
                         .arg(homeDir()));
        QCOMPARE(keys.value(QStringLiteral("Path")), folder + QLatin1Char('/'));
        // The applications menu files an entry under its categories.
        QCOMPARE(keys.value(QStringLiteral("Categories")), QStringLiteral("Utility;"));
        QVERIFY(!keys.contains(QStringLiteral("Icon"))); // no picture beside the program
        QCOMPARE(QFileInfo(file).permissions().toInt() & 0x7077, 0x7055); // mode 0755

        // The program's own picture, then an icon named explicitly; a second make leaves one
        // up-to-date entry.
        writeFile(target + QStringLiteral(".png"), "png");
        s.Make(target, {}, QStringLiteral("Notavo"), {});
        QCOMPARE(readEntry(file).value(QStringLiteral("Icon")), target + QStringLiteral(".png"));
        QVERIFY(readEntry(file).value(QStringLiteral("Exec")).endsWith(QLatin1Char('"')));
        s.Make(target, {}, QStringLiteral("Notavo"), QStringLiteral("/usr/share/icons/n.png"));
        QCOMPARE(readEntry(file).value(QStringLiteral("Icon")),
                 QStringLiteral("/usr/share/icons/n.png"));
        QCOMPARE(QDir(TShortcut::DesktopFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Notavo.desktop")});
    }

    // The desktop's own checker accepts every entry made, in each place.
    void entriesPassTheDesktopValidator()
    {
        const QString validator =
                QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed (desktop-file-utils)");
        const QString target = homeDir() + QStringLiteral("Notavo");
        writeFile(target + QStringLiteral(".png"), "png");
        TShortcut s;
        s.setMakeOnStartup(true);
        s.Make(target, QStringLiteral("/min"), QStringLiteral("Notavo"), {});
        for (const QString &place : places()) {
            QProcess check;
            check.start(validator, {entry(place)});
            QVERIFY(check.waitForFinished());
            const QString said =
                    QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
            QVERIFY2(check.exitCode() == 0 && said.trimmed().isEmpty(), qPrintable(said));
        }
    }

    // Only entries the shortcut maker wrote are removed: the notes program's own log-in
    // entry of the same name, and a user's file, stay.
    void removalSparesEntriesItDidNotWrite()
    {
        QVERIFY(SetAutoRun(true, true, QStringLiteral("Notavo"), QStringLiteral("/min")));
        const QString own = AutoRunEntryPath(QStringLiteral("Notavo"));
        QCOMPARE(own, entry(TShortcut::StartupFolder()));
        writeFile(entry(TShortcut::DesktopFolder()), "[Desktop Entry]\nName=Mine\n");
        TShortcut s;
        s.setMakeOnDesktop(false);
        s.setMakeOnStartMenu(false);
        s.Make(kTarget, {}, QStringLiteral("Notavo"), {});
        QVERIFY(QFileInfo::exists(own));
        QVERIFY(readFile(own).contains("/min"));
        QCOMPARE(readFile(entry(TShortcut::DesktopFolder())),
                 QByteArray("[Desktop Entry]\nName=Mine\n"));
    }

    void subFolderOfTheMenu_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<bool>("made");
        QTest::newRow("one level") << QStringLiteral("Notavo") << true;
        QTest::newRow("padded with blanks") << QStringLiteral(" Notavo ") << true;
        QTest::newRow("parent missing") << QStringLiteral("Office/Notavo") << false;
    }
    void subFolderOfTheMenu()
    {
        QFETCH(QString, sub);
        QFETCH(bool, made);
        TShortcut s;
        s.setNameSubDirInStartMenu(sub);
        s.Make(kTarget, {}, QStringLiteral("Notavo"), {});
        const QString folder = TShortcut::ProgramsFolder() + QLatin1Char('/') + sub.trimmed();
        QCOMPARE(QFileInfo(folder).isDir(), made);
        QCOMPARE(QFileInfo::exists(entry(folder)), made);
        QVERIFY(!QFileInfo::exists(entry(TShortcut::ProgramsFolder())));
        QVERIFY(QFileInfo::exists(entry(TShortcut::DesktopFolder())));

        // Switched off, the entry in the sub-folder goes.
        s.setMakeOnStartMenu(false);
        s.Make(kTarget, {}, QStringLiteral("Notavo"), {});
        QVERIFY(!QFileInfo::exists(entry(folder)));
    }
};

NOTAVO_TEST_CORE_MAIN(TestShortcut)
#include "tst_shortcut.moc"
