#pragma once

#include "net/AttachmentList.h"
#include "net/GroupList.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace notavo {

class TClock;
class IDatagramSocket;
class INetworkIdentity;
class TChatLog;
class TFtpServer;
class TMessagerConfigMgr;
class TMessengerEngine;
class TPeerTable;

// What a messenger session is made of. The program passes the UDP socket on the messenger
// port, this computer's identity and the shared-folder server; tests pass a recording socket,
// a fixed identity and a server on 127.0.0.1 (or none).
struct TMessengerSessionParts
{
    std::unique_ptr<IDatagramSocket> socket;
    std::unique_ptr<INetworkIdentity> identity;
    const TClock *clock = nullptr; // the system clock when null
    // Makes the shared-folder server (throws ECoreError when its port is taken); empty: none.
    std::function<std::unique_ptr<TFtpServer>()> ftpServer;
    // MSGConfig.ini and the folder of chat.txt (ending in "/"); the program folder when empty.
    QString configFile;
    QString chatFolder;
};

// What Send did.
enum class TSendOutcome {
    Sent,           // logged, and sent to every checked row that can be reached
    NoRecipient,    // no row is checked: nothing sent or logged
    TooManyOffered, // the attachments do not fit into one offer: nothing sent or logged
};

// The messenger without its window: the settings (MSGConfig.ini), the conversation and its
// log (chat.txt), the protocol engine with the peer table, the attachment list, the groups
// and the shared-folder server. The window shows it and forwards the user's commands; what
// happens on the network reaches the window as signals, never as boxes.
class TMessengerSession : public QObject
{
    Q_OBJECT

public:
    explicit TMessengerSession(TMessengerSessionParts parts, QObject *parent = nullptr);
    // Runs Shutdown; what fails then goes to standard error.
    ~TMessengerSession() override;

    // Loads the settings and the conversation, then starts the protocol and the shared-folder
    // server. False when a step failed (StartupError says why; the later steps did not run).
    // Problems that do not stop the start (a damaged settings file, an unreadable log) are in
    // StartupProblems.
    bool Start();
    const QString &StartupError() const { return m_startupError; }
    const QStringList &StartupProblems() const { return m_startupProblems; }
    // Stops the protocol, writes chat.txt, stops the server and writes MSGConfig.ini. Runs at
    // most once. Gives why the log or the settings could not be written (empty when all went
    // well).
    QString Shutdown();
    bool IsShutDown() const { return m_shutDown; }

    TMessagerConfigMgr &Config() const { return *m_config; }
    TMessengerEngine &Engine() const { return *m_engine; }
    TPeerTable *Peers() const;
    TFtpServer *FtpServer() const { return m_ftp.get(); }
    TAttachmentList *Attachments() { return &m_attachments; }
    TGroupList *Groups() { return &m_groups; }
    const TClock &clock() const { return m_clock; }

    // The settings the protocol reads follow the settings object (after a change of it).
    void ApplySettings();
    void SetUserName(const QString &name);
    void SetServerAddress(const QString &address);
    // The option "accept this copy's own presence"; the user list is asked for again.
    void SetAcceptOwnPresence(bool on);
    // A new shared folder; false when the server could not take it (problem says why).
    bool SetSharePath(const QString &folder);

    // The conversation: lines joined by "\n", as a view shows them.
    const QString &Conversation() const { return m_conversation; }
    bool ConversationModified() const { return m_conversationModified; }
    // Appends a line (CR LF or CR inside become line breaks). It reaches chat.txt within
    // FlushMilliseconds, appended, so that a crash loses nothing said.
    void AppendLine(const QString &text);
    // Adds text to the last line (more of a line that came in pieces).
    void ContinueLine(const QString &text);
    // The user's own edit of the conversation from the offset on (a view that shows only the
    // later part edits only that).
    void ReplaceConversation(const QString &text, qsizetype from = 0);
    // Writes chat.txt (with withBackup first chat_bak.txt) and clears the modified mark.
    // Throws EFileError, also when this run may not write the log and the conversation
    // changed.
    void SaveLog(bool withBackup);
    // SaveLog(true) when the conversation changed; a failure is reported through problem
    // (once per cause, not at every hide).
    void SaveLogIfModified();
    static constexpr int FlushMilliseconds = 500;
    // Where the last maxLines lines of the conversation start in Conversation() (0 when it has
    // no more): a view that keeps only recent lines shows the text from there.
    qsizetype TailStart(int maxLines) const;

    // Sends the text and the attachment list to the checked rows, logs what was said and
    // offered, offers the files on the shared-folder server and empties the attachment list.
    // An offer carries as many items as fit into one datagram: with more, nothing is sent
    // and OfferableItems() says how many of them fit.
    TSendOutcome Send(const QString &text);
    int OfferableItems() const;
    // The label a conversation to the checked rows goes under: "大家" when every row is
    // checked (also with none), else the checked names joined by "、"; empty when none is
    // checked.
    QString RecipientLabel() const;

Q_SIGNALS:
    void lineAppended(const QString &line);
    void lineContinued(const QString &text);
    // The whole conversation changed (the user's edit).
    void conversationReplaced();
    // Something came in from senderName (a line, an accepted offer).
    void incoming(const QString &senderName);
    void popup(const QString &title, const QString &text);
    // The server already knows this network-card address.
    void registrationRefused();
    // Something failed that the user should hear of.
    void problem(const QString &message);

private:
    void offerReceived(const QStringList &items, const QString &sourceAddress,
                       const QString &senderName);
    // Writes what was said since the last write: appended, or the whole log when it cannot
    // be appended to (or was edited).
    void flush();
    void reportOnce(const QString &message);

    QString m_configFile;
    QString m_chatFolder;
    const TClock &m_clock;
    std::function<std::unique_ptr<TFtpServer>()> m_ftpFactory;
    std::unique_ptr<TMessagerConfigMgr> m_config;
    std::unique_ptr<TChatLog> m_chatLog;
    std::unique_ptr<TMessengerEngine> m_engine;
    std::unique_ptr<TFtpServer> m_ftp;
    TAttachmentList m_attachments;
    TGroupList m_groups;
    QString m_conversation;
    QString m_unflushed;    // lines said since the last write, as the log adds them
    bool m_rewrite = false; // the log must be written whole at the next write
    QTimer m_flushTimer;
    QStringList m_reported; // problems told already
    QString m_startupError;
    QStringList m_startupProblems;
    bool m_conversationModified = false;
    bool m_started = false;
    bool m_shutDown = false;
};

} // namespace notavo
