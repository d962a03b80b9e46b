#pragma once

#include "net/Datagrams.h"
#include "net/PeerTable.h"

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace notavo {

class TClock;
class IDatagramSocket;
class INetworkIdentity;

// The settings the protocol reads; the messenger window keeps them in step with its own.
struct TMessengerSettings
{
    QString UserName;
    QString ServerAddress;         // rendezvous server host; empty switches server traffic off
    bool AcceptOwnPresence = true; // the ChatSeft setting: this copy's own Presence counts
    bool MessagePrompt = true;
};

// What SendConversation did.
struct TConversationResult
{
    int RemoteRows = 0;           // recipients that got the text only
    int AttachmentRecipients = 0; // LAN recipients that got the attachment offer
};

// The messenger's protocol: one UDP socket on MessengerPort, the peer table, the rendezvous
// server conversation. It reports to the messenger window by signals and knows nothing of
// widgets. Every datagram is handled on the thread the engine lives in, one at a time.
class TMessengerEngine : public QObject
{
    Q_OBJECT

public:
    // Looks a host name up at once; a null address when it cannot be resolved. Without one
    // (the program), names are looked up in the background and never hold up the window.
    using HostResolver = std::function<QHostAddress(const QString &host)>;

    static QString EveryoneLabel();           // "大家"
    static QString RegistrationRefusedText(); // "网卡重复！"

    TMessengerEngine(std::unique_ptr<IDatagramSocket> socket,
                     std::unique_ptr<INetworkIdentity> identity, const TClock &clock,
                     const TMessengerSettings &settings, QObject *parent = nullptr);
    ~TMessengerEngine() override;

    // Takes the local address, opens the socket, announces this copy by broadcast and
    // registers with the rendezvous server. False when the socket cannot be opened
    // (ErrorString says why); then nothing is sent.
    bool Start();
    QString ErrorString() const;
    // Announces the end by broadcast, leaves the rendezvous server when registered and
    // closes the socket. Runs at most once.
    void Shutdown();
    bool IsRunning() const;

    TPeerTable *Peers() { return &m_peers; }
    const TMessengerSettings &Settings() const { return m_settings; }
    void SetSettings(const TMessengerSettings &settings);
    bool Registered() const { return m_registered; }
    QString LocalAddress() const { return m_localAddress; }
    // Asked when an attachment offer arrives: true while the window's attachment list has
    // items (its own or an earlier offer's); the offer is then refused.
    void SetAttachmentsPending(std::function<bool()> pending);
    // Name lookups (a server given by name); literal addresses never reach it.
    void SetHostResolver(HostResolver resolver);
    // Datagrams handled per turn of the event loop; the rest wait for the next turn, so that a
    // flood never keeps the windows from answering.
    static constexpr int DatagramsPerTurn = 64;
    // Colleagues asked for through the server per user list, at most.
    static constexpr int IntroductionsPerList = 32;
    QTimer *KeepAliveTimer() { return &m_keepAlive; }

    // Sending. Failures are swallowed: the result says whether the datagram left.
    bool SendDatagram(const QString &host, int port, const QByteArray &bytes);
    void SendPresence(const QString &host, int port, bool promptFlag);
    void SendOffline(const QString &host, int port, bool promptFlag);
    void SendPresenceQuery(const QString &host, int port);
    void SendChatText(const QString &host, const QString &text, int port);
    void SendAttachmentOffer(const QString &host, const QString &text, int port);
    void RegisterWithServer(const QString &address);
    void LeaveServer(const QString &address);
    void RequestUserList();
    void SendConnectRequest(const QString &targetMac, bool byUser);
    void SendPunch(const TAddressRecord &address);

    // Sends one message to each of the rows: a heading and the lines when the text is not
    // blank, then for LAN rows the attachment lines and one offer when attachments are
    // given. With label "大家" every heading says so, otherwise each names its recipient.
    TConversationResult SendConversation(const QList<int> &rows, const QString &label,
                                         const QString &text, const QStringList &attachments);
    // Empties the peer table and asks everyone again.
    void Refresh();
    // Leaves the old server, stores the new address and registers there.
    void ChangeServerAddress(const QString &address);
    // A row was checked, selected or focused: a checked remote row gets a path opened.
    void RowStateChanged(int row);
    // The 60-second keep-alive to the rendezvous server.
    void KeepAlive();

    // Handles one received datagram. Datagrams of the rendezvous server count only from the
    // configured server's address and port.
    void HandleDatagram(const QByteArray &bytes, const QHostAddress &source,
                        quint16 sourcePort = MessengerPort);

Q_SIGNALS:
    // A line for the conversation view: a received ChatText, or the note of a refused offer.
    void chatLine(const QString &line);
    // More of the last line: a line too long for one datagram comes in pieces, each but the
    // last filling the field.
    void chatLineContinued(const QString &text);
    // An offer was accepted: items in the list's order, the sender's address to download
    // from, the sender's name.
    void offerReceived(const QStringList &items, const QString &sourceAddress,
                       const QString &senderName);
    // Something came in from senderName: bring the conversation forward.
    void noticeIncoming(const QString &senderName);
    // The online and offline notices, at most one of each per colleague a minute.
    void popup(const QString &title, const QString &text);
    // The server already knows this network-card address.
    void registrationRefused();

private:
    void readPending();
    QHostAddress resolve(const QString &host);
    void lookUpLater(const QString &host);
    bool fromServer(const QHostAddress &source, quint16 port);
    void sendToServer(const QByteArray &bytes);
    // The notice for a colleague unless one of its kind was shown for them within the minute.
    void notify(const QString &mac, const QString &title, const QString &text);

    std::unique_ptr<IDatagramSocket> m_socket;
    std::unique_ptr<INetworkIdentity> m_identity;
    const TClock &m_clock;
    TMessengerSettings m_settings;
    TPeerTable m_peers;
    QTimer m_keepAlive;
    std::function<bool()> m_attachmentsPending;
    HostResolver m_resolver;
    QHash<QString, QHostAddress> m_resolved;
    QHash<QString, int> m_lookups; // names being looked up, with the lookup's id
    QHash<QString, QDateTime> m_lastNotice;
    qint64 m_heard = 0; // counts datagrams heard; the peer rows' LastSeen
    QString m_lastChatSource;
    bool m_lastChatOpen = false; // the last line filled its datagram: more of it may follow
    bool m_readScheduled = false;
    QString m_localAddress;
    QString m_error;
    bool m_registered = false;
    bool m_running = false;
    bool m_shutDown = false;
};

} // namespace notavo
