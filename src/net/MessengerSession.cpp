#include "net/MessengerSession.h"

#include "core/ChatLog.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/MessagerConfigMgr.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"
#include "net/DatagramSocket.h"
#include "net/Datagrams.h"
#include "net/MessengerEngine.h"
#include "net/NetworkIdentity.h"
#include "net/PeerTable.h"
#include "net/ftp/FtpServer.h"

#include <QHostAddress>

#include <algorithm>
#include <cstdio>

namespace notavo {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// What the protocol reads of the messenger's settings.
TMessengerSettings engineSettings(const TMessagerConfigMgr &config)
{
    TMessengerSettings settings;
    settings.UserName = config.UserName;
    settings.ServerAddress = config.ServerAddress;
    settings.AcceptOwnPresence = config.ChatSeft;
    settings.MessagePrompt = config.MessagePrompt;
    return settings;
}

} // namespace

TMessengerSession::TMessengerSession(TMessengerSessionParts parts, QObject *parent)
    : QObject(parent)
    , m_configFile(parts.configFile.isEmpty() ? TMessagerConfigMgr::DefaultConfigFileName()
                                              : parts.configFile)
    , m_chatFolder(parts.chatFolder)
    , m_clock(parts.clock ? *parts.clock : TClock::system())
    , m_ftpFactory(std::move(parts.ftpServer))
{
    m_config = std::make_unique<TMessagerConfigMgr>(m_configFile);
    if (!m_config->loadError().isEmpty())
        m_startupProblems.append(m_config->loadError());
    m_engine = std::make_unique<TMessengerEngine>(
            std::move(parts.socket), std::move(parts.identity), m_clock, engineSettings(*m_config));
    m_engine->SetAttachmentsPending([this] { return !m_attachments.IsEmpty(); });
    m_groups.Load(m_config->UserGroup);
    connect(&m_groups, &TGroupList::edited, this,
            [this] { m_config->UserGroup = m_groups.ListText(); });

    connect(m_engine.get(), &TMessengerEngine::chatLine, this, &TMessengerSession::AppendLine);
    connect(m_engine.get(), &TMessengerEngine::chatLineContinued, this,
            &TMessengerSession::ContinueLine);
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FlushMilliseconds);
    connect(&m_flushTimer, &QTimer::timeout, this, &TMessengerSession::flush);
    connect(m_engine.get(), &TMessengerEngine::offerReceived, this,
            &TMessengerSession::offerReceived);
    connect(m_engine.get(), &TMessengerEngine::noticeIncoming, this, &TMessengerSession::incoming);
    connect(m_engine.get(), &TMessengerEngine::popup, this, &TMessengerSession::popup);
    connect(m_engine.get(), &TMessengerEngine::registrationRefused, this,
            &TMessengerSession::registrationRefused);
}

TMessengerSession::~TMessengerSession()
{
    const QString error = Shutdown();
    if (!error.isEmpty())
        std::fprintf(stderr, "Notavo: %s\n", error.toUtf8().constData());
}

TPeerTable *TMessengerSession::Peers() const
{
    return m_engine->Peers();
}

bool TMessengerSession::Start()
{
    if (m_started)
        return m_startupError.isEmpty();
    m_started = true;
    // The conversation comes before the network: a start that stops at a taken port must
    // not leave an empty conversation that the shutdown would write over the log.
    m_chatLog = std::make_unique<TChatLog>(m_chatFolder);
    m_conversation = m_chatLog->Load();
    m_conversationModified = false;
    if (!m_chatLog->loadError().isEmpty())
        m_startupProblems.append(m_chatLog->loadError());

    if (!m_engine->Start()) {
        m_startupError = m_engine->ErrorString();
        return false;
    }
    if (!m_ftpFactory)
        return true;
    try {
        m_ftp = m_ftpFactory();
        m_ftp->SetSharePassword(m_config->SharePassword);
        m_ftp->SetSharePath(m_config->SharePath);
    } catch (const ECoreError &e) {
        m_startupError = e.message();
        return false;
    }
    return true;
}

QString TMessengerSession::Shutdown()
{
    if (m_shutDown)
        return QString();
    m_shutDown = true;
    QStringList errors;
    m_engine->Shutdown();
    try {
        if (m_chatLog)
            SaveLog(false);
    } catch (const ECoreError &e) {
        errors.append(e.message());
    }
    m_ftp.reset();
    try {
        if (m_config->canSave())
            m_config->Save();
    } catch (const ECoreError &e) {
        errors.append(e.message());
    }
    m_config->setSaveOnDestroy(false);
    return errors.join(QLatin1Char('\n'));
}

void TMessengerSession::ApplySettings()
{
    m_engine->SetSettings(engineSettings(*m_config));
}

void TMessengerSession::SetUserName(const QString &name)
{
    m_config->UserName = name;
    ApplySettings();
}

void TMessengerSession::SetServerAddress(const QString &address)
{
    m_config->ServerAddress = address;
    m_engine->ChangeServerAddress(address);
}

void TMessengerSession::SetAcceptOwnPresence(bool on)
{
    m_config->ChatSeft = on;
    ApplySettings();
    m_engine->Refresh();
}

bool TMessengerSession::SetSharePath(const QString &folder)
{
    m_config->SharePath = folder;
    if (!m_ftp)
        return true;
    try {
        m_ftp->SetSharePath(folder);
        return true;
    } catch (const ECoreError &e) {
        Q_EMIT problem(e.message());
        return false;
    }
}

void TMessengerSession::AppendLine(const QString &text)
{
    QString line = text;
    line.replace(kCrLf, QStringLiteral("\n"));
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString added = m_conversation.isEmpty() ? line : QLatin1Char('\n') + line;
    m_conversation += added;
    // The log's lines follow the conversation's: a line joins the log as its own lines.
    m_unflushed += m_unflushed.isEmpty() ? line : added;
    m_conversationModified = true;
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
    Q_EMIT lineAppended(line);
}

void TMessengerSession::ContinueLine(const QString &text)
{
    QString more = text;
    more.replace(kCrLf, QStringLiteral("\n"));
    more.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_conversation += more;
    // The line's beginning is in the log already: the log is written whole.
    if (m_unflushed.isEmpty())
        m_rewrite = true;
    else
        m_unflushed += more;
    m_conversationModified = true;
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
    Q_EMIT lineContinued(more);
}

void TMessengerSession::ReplaceConversation(const QString &text, qsizetype from)
{
    from = std::clamp<qsizetype>(from, 0, m_conversation.size());
    if (QStringView(m_conversation).mid(from) == text)
        return;
    m_conversation.truncate(from);
    m_conversation += text;
    m_unflushed.clear();
    m_rewrite = true;
    m_conversationModified = true;
    Q_EMIT conversationReplaced();
}

qsizetype TMessengerSession::TailStart(int maxLines) const
{
    qsizetype at = m_conversation.size();
    for (int lines = 0; lines < maxLines; ++lines) {
        at = m_conversation.lastIndexOf(QLatin1Char('\n'), at - 1);
        if (at < 0)
            return 0;
    }
    return at + 1;
}

void TMessengerSession::flush()
{
    m_flushTimer.stop();
    if (!m_chatLog || (m_unflushed.isEmpty() && !m_rewrite))
        return;
    try {
        if (m_rewrite || !m_chatLog->Append(m_unflushed))
            m_chatLog->SaveChatLog(m_conversation, false);
        m_unflushed.clear();
        m_rewrite = false;
    } catch (const ECoreError &e) {
        // Tried again with the next line, and written whole at the next save point.
        m_unflushed.clear();
        m_rewrite = true;
        reportOnce(e.message());
    }
}

void TMessengerSession::reportOnce(const QString &message)
{
    if (m_reported.contains(message))
        return;
    m_reported.append(message);
    Q_EMIT problem(message);
}

void TMessengerSession::SaveLog(bool withBackup)
{
    if (!m_chatLog)
        return;
    m_flushTimer.stop();
    // A log this run may not write is never written over; the user hears of it when there is
    // something it would have kept.
    if (!m_chatLog->canSave() && !m_conversationModified)
        return;
    m_chatLog->SaveChatLog(m_conversation, withBackup);
    m_unflushed.clear();
    m_rewrite = false;
    m_conversationModified = false;
}

void TMessengerSession::SaveLogIfModified()
{
    if (!m_conversationModified)
        return;
    try {
        SaveLog(true);
    } catch (const ECoreError &e) {
        reportOnce(e.message());
    }
}

int TMessengerSession::OfferableItems() const
{
    return datagram::fittingItems(m_attachments.Texts());
}

QString TMessengerSession::RecipientLabel() const
{
    const TPeerTable *peers = m_engine->Peers();
    if (peers->AllChecked())
        return TMessengerEngine::EveryoneLabel();
    QStringList names;
    for (int row : peers->CheckedRows())
        names.append(peers->Row(row).Name);
    return names.join(QStringLiteral("、"));
}

TSendOutcome TMessengerSession::Send(const QString &text)
{
    TPeerTable *peers = m_engine->Peers();
    const QString label = RecipientLabel();
    const QList<int> rows = peers->CheckedRows();
    if (label.isEmpty())
        return TSendOutcome::NoRecipient;
    const QStringList attachments = m_attachments.Texts();
    if (OfferableItems() < attachments.size())
        return TSendOutcome::TooManyOffered;
    QList<QHostAddress> lanRecipients;
    for (int row : rows) {
        if (!peers->IsRemoteRow(row))
            lanRecipients.append(QHostAddress(peers->Row(row).Address));
    }
    const TConversationResult result = m_engine->SendConversation(rows, label, text, attachments);

    if (!textcodec::trimBlanks(text).isEmpty()) {
        AppendLine(TimeStamp(m_clock) + QStringLiteral("你对 ") + label + QStringLiteral(" 说："));
        AppendLine(QStringLiteral("  ") + text + kCrLf);
    }
    if (!m_attachments.IsEmpty()) {
        QStringList bare;
        for (int i = 0; i < m_attachments.Count(); ++i)
            bare.append(m_attachments.Item(i).name);
        AppendLine(TimeStamp(m_clock) + QStringLiteral("你发给 ") + label +
                   QStringLiteral(" 文件(夹):"));
        AppendLine(QStringLiteral("  ") + bare.join(QLatin1Char('|')) + kCrLf);
        if (result.RemoteRows > 0) {
            AppendLine(
                    QStringLiteral("其中有") + QString::number(result.RemoteRows) +
                    QStringLiteral("个外网好友因为目前不支持远程文件传送而不能收到这些文件(夹)") +
                    kCrLf);
        }
        if (result.AttachmentRecipients > 0 && m_ftp) {
            m_ftp->AddOffered(m_attachments.Paths());
            for (const QHostAddress &address : lanRecipients)
                m_ftp->AddOfferRecipient(address);
        }
        m_attachments.Clear();
    }
    return TSendOutcome::Sent;
}

void TMessengerSession::offerReceived(const QStringList &items, const QString &sourceAddress,
                                      const QString &)
{
    m_attachments.ReceiveOffer(items, QHostAddress(sourceAddress));
}

} // namespace notavo
