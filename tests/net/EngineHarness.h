#pragma once

// An engine on a fake socket with a fixed identity and clock, and readable descriptions of
// what it sent and reported.

#include "core/Clock.h"
#include "core/TextCodec.h"
#include "net/MessengerEngine.h"
#include "net/NetworkIdentity.h"
#include "net/fake/FakeDatagramSocket.h"

#include <QStringList>

namespace notavo::test {

inline const QString OwnMac = QStringLiteral("00E04C6A1B2C");
inline const QString OwnAddress = QStringLiteral("198.51.100.10");
inline const QString OwnName = QStringLiteral("Me");
inline const QString ServerIp = QStringLiteral("203.0.113.5");

class FixedClock : public TClock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2009, 5, 20), QTime(14, 3, 5)); }
};

// "Kind fields -> host:port" of a datagram the engine sent.
inline QString describe(const TFakeDatagramSocket::TSent &sent)
{
    const std::optional<TDatagram> d = datagram::decode(sent.Bytes);
    QString text;
    if (!d) {
        text = QStringLiteral("undecodable");
    } else {
        switch (d->Kind) {
        case DatagramKind::Presence:
        case DatagramKind::Offline:
            text = QStringLiteral("%1 %2 %3 %4")
                           .arg(d->Kind == DatagramKind::Presence ? "Presence" : "Offline")
                           .arg(d->Flag)
                           .arg(d->Name, d->Mac);
            break;
        case DatagramKind::PresenceQuery:
            text = QStringLiteral("PresenceQuery ") + d->Mac;
            break;
        case DatagramKind::ListRequest:
            text = QStringLiteral("ListRequest");
            break;
        case DatagramKind::ConnectRequest:
            text = QStringLiteral("ConnectRequest %1 %2 %3").arg(d->Mac, d->TargetMac).arg(d->Flag);
            break;
        case DatagramKind::Punch:
            text = QStringLiteral("Punch");
            break;
        case DatagramKind::ChatText:
            text = QStringLiteral("ChatText ") + d->Name + QLatin1Char('|') + d->Text;
            break;
        case DatagramKind::AttachmentOffer:
            text = QStringLiteral("AttachmentOffer ") + d->Name + QLatin1Char('|') + d->Text;
            break;
        default:
            text = QStringLiteral("kind %1").arg(static_cast<int>(d->Kind));
        }
    }
    return text + QStringLiteral(" -> ") + sent.Host.toString() + QLatin1Char(':') +
           QString::number(sent.Port);
}

struct EngineHarness
{
    explicit EngineHarness(const TMessengerSettings &settings = defaultSettings())
    {
        auto owned = std::make_unique<TFakeDatagramSocket>();
        socket = owned.get();
        auto ownedIdentity = std::make_unique<TFixedNetworkIdentity>(OwnMac, OwnAddress);
        identity = ownedIdentity.get();
        engine = std::make_unique<TMessengerEngine>(std::move(owned), std::move(ownedIdentity),
                                                    clock, settings);
        engine->SetHostResolver([](const QString &host) {
            return host == QLatin1String("rendezvous.example") ? QHostAddress(ServerIp)
                                                               : QHostAddress();
        });
        engine->SetAttachmentsPending([this] { return attachmentsPending; });
        QObject::connect(engine.get(), &TMessengerEngine::chatLine, engine.get(),
                         [this](const QString &line) { reports << "chatLine " + line; });
        QObject::connect(engine.get(), &TMessengerEngine::noticeIncoming, engine.get(),
                         [this](const QString &name) { reports << "notice " + name; });
        QObject::connect(engine.get(), &TMessengerEngine::popup, engine.get(),
                         [this](const QString &title, const QString &text) {
                             reports << "popup " + title + text;
                         });
        QObject::connect(engine.get(), &TMessengerEngine::registrationRefused, engine.get(),
                         [this] { reports << "refused"; });
        QObject::connect(
                engine.get(), &TMessengerEngine::offerReceived, engine.get(),
                [this](const QStringList &items, const QString &source, const QString &name) {
                    reports << "offer " + items.join(QLatin1Char(';')) + " from " + source +
                                       " by " + name;
                });
    }

    static TMessengerSettings defaultSettings()
    {
        TMessengerSettings s;
        s.UserName = OwnName;
        return s;
    }

    // Descriptions of what was sent since the last call.
    QStringList takeSent()
    {
        QStringList out;
        for (const auto &s : std::as_const(socket->Sent))
            out << describe(s);
        socket->Sent.clear();
        return out;
    }

    // "name,address,mac,type" per row, in table order.
    QStringList rows() const
    {
        QStringList out;
        const TPeerTable *t = engine->Peers();
        for (int i = 0; i < t->Count(); ++i) {
            const TPeerRow &r = t->Row(i);
            out << QStringList{r.Name, r.Address, r.Mac, r.Type}.join(QLatin1Char(','));
        }
        return out;
    }

    void addRow(const QString &rowText)
    {
        const QStringList f = rowText.split(QLatin1Char(','));
        engine->Peers()->AddPeerRow(f.value(0), f.value(1), f.value(2), f.value(3));
    }

    // Queues every datagram, then signals once: the engine has to drain them all.
    void deliver(const QList<QPair<QByteArray, QString>> &incoming)
    {
        // The rendezvous server answers from its own port.
        for (const auto &in : incoming)
            socket->Queue(in.first, QHostAddress(in.second),
                          in.second == ServerIp ? ServerPort : MessengerPort);
        Q_EMIT socket->readyRead();
    }

    QString stamp() const { return TimeStamp(clock); }

    FixedClock clock;
    TFakeDatagramSocket *socket = nullptr;
    TFixedNetworkIdentity *identity = nullptr;
    std::unique_ptr<TMessengerEngine> engine;
    bool attachmentsPending = false;
    QStringList reports;
};

} // namespace notavo::test
