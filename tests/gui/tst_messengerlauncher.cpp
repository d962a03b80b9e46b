#include "TestEnvironment.h"
#include "core/AppConfigMgr.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/messenger/MessagerFrm.h"
#include "gui/notes/MessengerLauncher.h"
#include "gui/shell/DialogSeam.h"
#include "net/Datagrams.h"
#include "net/MessengerEngine.h"
#include "net/MessengerSession.h"
#include "net/NetworkIdentity.h"
#include "net/fake/FakeDatagramSocket.h"
#include "platform/fake/FakePlatform.h"

#include <QApplication>
#include <QDir>
#include <QtTest>

#include <memory>

using namespace notavo;
using namespace notavo::test;

// The messenger as the notes window starts and stops it, on a recording socket: what goes
// wrong is told after the fact, never from inside the reading of a datagram, and the same
// box is never stacked.
class TestMessengerLauncher : public QObject
{
    Q_OBJECT

private:
    QWidget m_owner;
    TFakeShell m_shell;
    TFakeGlobalHotKeys m_hotKeys;
    std::unique_ptr<TAppConfigMgr> m_config;
    std::unique_ptr<TMessengerLauncher> m_launcher;
    TFakeDatagramSocket *m_socket = nullptr;

    TMessengerLauncher &launcher()
    {
        TMessengerWiring wiring;
        wiring.hotKeys = &m_hotKeys;
        wiring.makeSession = [this] {
            auto socket = std::make_unique<TFakeDatagramSocket>();
            m_socket = socket.get();
            TMessengerSessionParts parts;
            parts.socket = std::move(socket);
            parts.identity = std::make_unique<TFixedNetworkIdentity>(
                    QStringLiteral("00E04C6A1B2C"), QStringLiteral("198.51.100.10"));
            return std::make_unique<TMessengerSession>(std::move(parts));
        };
        m_launcher = std::make_unique<TMessengerLauncher>(&m_owner, *m_config, m_shell,
                                                          std::move(wiring));
        return *m_launcher;
    }

private Q_SLOTS:
    void init()
    {
        resetHome();
        dialogseam::reset();
        m_config = std::make_unique<TAppConfigMgr>(homeDir() + QStringLiteral("Config.ini"));
        m_config->setSaveOnDestroy(false);
    }

    void cleanup()
    {
        m_launcher.reset();
        m_config.reset();
        dialogseam::reset();
    }

    // A log that cannot be read: the messenger runs, and the user hears of it once the
    // start is over.
    void problemsAreToldAfterTheStart()
    {
        QVERIFY(QDir().mkpath(homeDir() + QStringLiteral("chat.txt")));
        dialogseam::setNextAnswer(ModalResult::Ok);
        QVERIFY(launcher().Start(false));
        QVERIFY(dialogseam::shown().isEmpty());
        QTRY_COMPARE(dialogseam::shown().size(), 1);
        QVERIFY2(dialogseam::shown().first().startsWith(QStringLiteral("无法读取聊天记录")),
                 qPrintable(dialogseam::shown().first()));
        QVERIFY(m_launcher->IsRunning());
    }

    // A refused registration (anyone on the server's path can send one) opens no box while
    // datagrams are read; a burst of them makes one box.
    void aRefusedRegistrationIsToldOnce()
    {
        writeFile(homeDir() + QStringLiteral("MSGConfig.ini"),
                  "[Messager]\r\nServerAddress=203.0.113.5\r\n");
        dialogseam::setNextAnswer(ModalResult::Ok);
        QVERIFY(launcher().Start(false));
        for (int i = 0; i < 5; ++i)
            m_socket->Queue(datagram::encodeRegisterReply(false),
                            QHostAddress(QStringLiteral("203.0.113.5")), ServerPort);
        Q_EMIT m_socket->readyRead();
        QVERIFY(dialogseam::shown().isEmpty());
        QTRY_COMPARE(dialogseam::shown(), QStringList{TMessengerEngine::RegistrationRefusedText()});
        QTest::qWait(50);
        QCOMPARE(dialogseam::shown().size(), 1);
        QVERIFY(dialogseam::unexpected().isEmpty());
    }
};

NOTAVO_TEST_GUI_MAIN(TestMessengerLauncher)
#include "tst_messengerlauncher.moc"
