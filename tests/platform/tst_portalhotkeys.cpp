#include "TestEnvironment.h"
#include "platform/linux/PortalGlobalHotKeys.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace notavo;

namespace {

const QString kNotesId = QStringLiteral("notavo-show-notes");
const QString kNotesText = QStringLiteral("显示或隐藏 Notavo 便笺窗口");
const QString kMessengerId = QStringLiteral("notavo-messenger");
const QString kMessengerText = QStringLiteral("显示或隐藏 Notavo 信使");

constexpr int kShift = 1, kCtrl = 2, kAlt = 4, kWin = 8;

// A desktop portal on a private session bus (tests/platform/portal_mock.py) for as long as
// it lives.
class PortalMock
{
public:
    explicit PortalMock(const QStringList &options = {})
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral(NOTAVO_PORTAL_MOCK)} + options);
        if (m_process.waitForReadyRead(20000))
            address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~PortalMock()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    // A connection of the program's own to the mock's bus (names are made unique: a name
    // already used would give the connection to an earlier mock's bus).
    QDBusConnection connect(const QString &name)
    {
        static int serial = 0;
        return QDBusConnection::connectToBus(address, name + QString::number(++serial));
    }
    // The calls received so far: [method, arguments...] each.
    QList<QJsonArray> calls()
    {
        QList<QJsonArray> result;
        m_process.write("calls\n");
        for (const QByteArray &line : replyLines())
            result.append(QJsonDocument::fromJson(line).array());
        return result;
    }
    QList<QJsonArray> calls(const QString &method)
    {
        QList<QJsonArray> result;
        for (const QJsonArray &call : calls())
            if (call.at(0).toString() == method)
                result.append(call);
        return result;
    }
    // The desktop reports a press of the shortcut in its latest session.
    void activate(const QString &shortcutId)
    {
        m_process.write("activate " + shortcutId.toUtf8() + "\n");
        replyLines("ok");
    }

    QString address;

private:
    QList<QByteArray> replyLines(const QByteArray &last = "end")
    {
        QList<QByteArray> lines;
        for (;;) {
            while (!m_process.canReadLine())
                if (!m_process.waitForReadyRead(10000))
                    return lines;
            const QByteArray line = m_process.readLine().trimmed();
            if (line == last)
                return lines;
            if (!line.isEmpty())
                lines.append(line);
        }
    }

    QProcess m_process;
};

} // namespace

class TestPortalHotKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void triggers_data();
    void triggers();
    void bindsAndReportsPresses();
    void servicesKeepTheirOwnSessions();
    void refusalIsReported_data();
    void refusalIsReported();
    void missingPortalRefuses_data();
    void missingPortalRefuses();
    void silentPortalBlocksNothing();
};

void TestPortalHotKeys::initTestCase()
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")) ||
        QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"), QStringLiteral("import dbus, gi")}) != 0)
        QSKIP("needs /usr/bin/python3 with python3-dbus and python3-gi");
}

void TestPortalHotKeys::triggers_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("letter") << (kCtrl | kAlt) << int('D') << "CTRL+ALT+d";
    QTest::newRow("every modifier")
            << (kShift | kCtrl | kAlt | kWin) << int('Z') << "CTRL+ALT+SHIFT+LOGO+z";
    QTest::newRow("digit, other bits ignored") << (kWin | 0x30) << int('7') << "LOGO+7";
    QTest::newRow("function key") << kShift << 116 << "SHIFT+F5";
    QTest::newRow("F24") << kCtrl << 135 << "CTRL+F24";
    QTest::newRow("keypad digit") << kAlt << 99 << "ALT+KP_3";
    QTest::newRow("keypad divide") << kAlt << 111 << "ALT+KP_Divide";
    QTest::newRow("no modifier") << 0 << 145 << "Scroll_Lock";
    QTest::newRow("page down") << kCtrl << 34 << "CTRL+Next";
    QTest::newRow("key without a name") << kCtrl << 186 << "";
    QTest::newRow("no key") << kCtrl << 0 << "";
}

void TestPortalHotKeys::triggers()
{
    QFETCH(int, modifiers);
    QFETCH(int, keyCode);
    QFETCH(QString, trigger);
    QCOMPARE(TPortalGlobalHotKeys::triggerOf(modifiers, keyCode), trigger);
    if (!trigger.isEmpty())
        return;
    // A key the desktop cannot be told of is refused at once, even with a portal.
    PortalMock portal;
    QVERIFY(!portal.address.isEmpty());
    TPortalGlobalHotKeys keys(kNotesId, kNotesText, portal.connect(QStringLiteral("unnamed")));
    QVERIFY(!keys.registerHotKey(0, modifiers, keyCode));
}

void TestPortalHotKeys::bindsAndReportsPresses()
{
    PortalMock portal;
    QVERIFY(!portal.address.isEmpty());
    TPortalGlobalHotKeys keys(kNotesId, kNotesText, portal.connect(QStringLiteral("binds")));
    QSignalSpy bound(&keys, &TPortalGlobalHotKeys::bound);
    QSignalSpy activated(&keys, &IGlobalHotKeys::activated);
    QSignalSpy failed(&keys, &TPortalGlobalHotKeys::failed);
    // Taken before the portal answered anything.
    QVERIFY(keys.registerHotKey(0, kCtrl | kAlt, 'D'));
    QTRY_COMPARE(bound.size(), 1);
    QCOMPARE(keys.state(), TPortalGlobalHotKeys::State::Ready);

    const QList<QJsonArray> sessions = portal.calls(QStringLiteral("CreateSession"));
    QCOMPARE(sessions.size(), 1);
    const QJsonObject sessionOptions = sessions[0][1].toObject();
    QVERIFY(!sessionOptions.value(QStringLiteral("handle_token")).toString().isEmpty());
    // Named after the shortcut, the same at every start.
    QCOMPARE(sessionOptions.value(QStringLiteral("session_handle_token")).toString(),
             QStringLiteral("notavo_show_notes"));
    QList<QJsonArray> binds = portal.calls(QStringLiteral("BindShortcuts"));
    QCOMPARE(binds.size(), 1);
    QVERIFY(binds[0][1].toString().startsWith(
            QStringLiteral("/org/freedesktop/portal/desktop/session/")));
    const QJsonArray expected{
            QJsonArray{kNotesId, QJsonObject{{QStringLiteral("description"), kNotesText},
                                             {QStringLiteral("preferred_trigger"), "CTRL+ALT+d"}}}};
    QCOMPARE(binds[0][2].toArray(), expected);
    QCOMPARE(binds[0][3].toString(), QString()); // no parent window

    portal.activate(kNotesId);
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated[0][0].toInt(), 0);
    portal.activate(QStringLiteral("someone-else"));
    // Released: the desktop may still report the shortcut, the program does not.
    keys.unregisterHotKey(0);
    portal.activate(kNotesId);
    QTest::qWait(200);
    QCOMPARE(activated.size(), 1);

    // The same combination again needs no new binding; another key does.
    QVERIFY(keys.registerHotKey(0, kCtrl | kAlt, 'D'));
    portal.activate(kNotesId);
    QTRY_COMPARE(activated.size(), 2);
    QCOMPARE(portal.calls(QStringLiteral("BindShortcuts")).size(), 1);
    QVERIFY(keys.registerHotKey(0, kShift | kWin, 116));
    QTRY_COMPARE(bound.size(), 2);
    binds = portal.calls(QStringLiteral("BindShortcuts"));
    QCOMPARE(binds.size(), 2);
    QCOMPARE(binds[1][2]
                     .toArray()[0]
                     .toArray()[1]
                     .toObject()[QStringLiteral("preferred_trigger")]
                     .toString(),
             QStringLiteral("SHIFT+LOGO+F5"));
    QCOMPARE(portal.calls(QStringLiteral("CreateSession")).size(), 1);
    QCOMPARE(failed.size(), 0);
}

void TestPortalHotKeys::servicesKeepTheirOwnSessions()
{
    PortalMock portal;
    QVERIFY(!portal.address.isEmpty());
    const QDBusConnection bus = portal.connect(QStringLiteral("shared"));
    TPortalGlobalHotKeys notes(kNotesId, kNotesText, bus);
    QSignalSpy notesBound(&notes, &TPortalGlobalHotKeys::bound);
    QSignalSpy notesPressed(&notes, &IGlobalHotKeys::activated);
    QVERIFY(notes.registerHotKey(0, kCtrl | kAlt, 'D'));
    QTRY_COMPARE(notesBound.size(), 1);
    TPortalGlobalHotKeys messenger(kMessengerId, kMessengerText, bus);
    QSignalSpy messengerBound(&messenger, &TPortalGlobalHotKeys::bound);
    QSignalSpy messengerPressed(&messenger, &IGlobalHotKeys::activated);
    QVERIFY(messenger.registerHotKey(0, kCtrl | kAlt, 'M'));
    QTRY_COMPARE(messengerBound.size(), 1);
    const QList<QJsonArray> binds = portal.calls(QStringLiteral("BindShortcuts"));
    QCOMPARE(binds.size(), 2);
    QVERIFY(binds[0][1] != binds[1][1]);
    QCOMPARE(binds[1][2]
                     .toArray()[0]
                     .toArray()[1]
                     .toObject()[QStringLiteral("description")]
                     .toString(),
             kMessengerText);

    // Presses arrive in the messenger's session (the mock's latest).
    portal.activate(kMessengerId);
    QTRY_COMPARE(messengerPressed.size(), 1);
    portal.activate(kNotesId); // not a shortcut of that session
    QTest::qWait(200);
    QCOMPARE(messengerPressed.size(), 1);
    QCOMPARE(notesPressed.size(), 0);
}

void TestPortalHotKeys::refusalIsReported_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("session refused") << QStringList{"--session-response", "1"};
    QTest::newRow("session cancelled") << QStringList{"--session-response", "2"};
    QTest::newRow("shortcuts refused") << QStringList{"--bind-response", "1"};
}

void TestPortalHotKeys::refusalIsReported()
{
    QFETCH(QStringList, options);
    PortalMock portal(options);
    QVERIFY(!portal.address.isEmpty());
    TPortalGlobalHotKeys keys(kNotesId, kNotesText, portal.connect(QStringLiteral("refused")));
    QSignalSpy failed(&keys, &TPortalGlobalHotKeys::failed);
    QSignalSpy bound(&keys, &TPortalGlobalHotKeys::bound);
    QSignalSpy activated(&keys, &IGlobalHotKeys::activated);
    QVERIFY(keys.registerHotKey(0, kCtrl | kAlt, 'D'));
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY(failed[0][0].toString().contains(QStringLiteral("refused")));
    QCOMPARE(keys.state(), TPortalGlobalHotKeys::State::Failed);
    QCOMPARE(bound.size(), 0);
    QCOMPARE(portal.calls(QStringLiteral("CreateSession")).size(), 1);
    portal.activate(kNotesId);
    QTest::qWait(200);
    QCOMPARE(activated.size(), 0);

    // Registering again asks the portal again.
    QVERIFY(keys.registerHotKey(0, kCtrl | kAlt, 'D'));
    QTRY_COMPARE(failed.size(), 2);
    QCOMPARE(portal.calls(QStringLiteral("CreateSession")).size(), 2);
}

void TestPortalHotKeys::missingPortalRefuses_data()
{
    QTest::addColumn<QStringList>("options"); // empty: no bus at all
    QTest::newRow("bus without a portal") << QStringList{"--absent"};
    QTest::newRow("portal without shortcuts") << QStringList{"--no-shortcuts"};
    QTest::newRow("no bus") << QStringList();
}

void TestPortalHotKeys::missingPortalRefuses()
{
    QFETCH(QStringList, options);
    std::unique_ptr<PortalMock> portal;
    QDBusConnection bus = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/notavo-bus"), QStringLiteral("none"));
    if (!options.isEmpty()) {
        portal = std::make_unique<PortalMock>(options);
        QVERIFY(!portal->address.isEmpty());
        bus = portal->connect(QString::fromLatin1(QTest::currentDataTag()));
    }
    QElapsedTimer timer;
    timer.start();
    TPortalGlobalHotKeys keys(kNotesId, kNotesText, bus);
    QSignalSpy known(&keys, &TPortalGlobalHotKeys::availabilityKnown);
    QSignalSpy failed(&keys, &TPortalGlobalHotKeys::failed);
    // Before the answer: taken, and reported once the portal is known to be missing.
    const bool early = keys.registerHotKey(0, kCtrl | kAlt, 'D');
    QVERIFY(timer.elapsed() < 1000);
    QTRY_COMPARE(known.size(), 1);
    QCOMPARE(known[0][0].toBool(), false);
    QCOMPARE(keys.state(), TPortalGlobalHotKeys::State::NoPortal);
    QCOMPARE(failed.size(), early ? 1 : 0);
    QVERIFY(!keys.registerHotKey(0, kCtrl | kAlt, 'D'));
    if (portal)
        QCOMPARE(portal->calls(QStringLiteral("BindShortcuts")).size(), 0);
}

void TestPortalHotKeys::silentPortalBlocksNothing()
{
    // A portal that never answers (a dialog nobody closes) holds up nothing.
    auto portal = std::make_unique<PortalMock>(QStringList{"--silent"});
    QVERIFY(!portal->address.isEmpty());
    auto keys = std::make_unique<TPortalGlobalHotKeys>(kNotesId, kNotesText,
                                                       portal->connect(QStringLiteral("silent")));
    QSignalSpy known(keys.get(), &TPortalGlobalHotKeys::availabilityKnown);
    QVERIFY(keys->registerHotKey(0, kCtrl | kAlt, 'D'));
    QTRY_COMPARE(known.size(), 1);
    QTRY_COMPARE(portal->calls(QStringLiteral("CreateSession")).size(), 1);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(keys->registerHotKey(1, kCtrl | kAlt, 'E'));
    keys->unregisterHotKey(1);
    QCOMPARE(keys->state(), TPortalGlobalHotKeys::State::Opening);
    keys.reset();
    QVERIFY(timer.elapsed() < 1000);
}

NOTAVO_TEST_CORE_MAIN(TestPortalHotKeys)
#include "tst_portalhotkeys.moc"
