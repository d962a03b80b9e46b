#include "platform/linux/LogindShutdown.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDateTime>

namespace notavo {

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
// logind answers at once; a bus that does not answer must not hold the window for long.
constexpr int kCallTimeoutMs = 5000;
} // namespace

TLogindShutdown::TLogindShutdown(const QDBusConnection &bus)
    : m_bus(bus)
{}

bool TLogindShutdown::requestPowerOff(const QString &message, int delaySeconds)
{
    if (!m_bus.isConnected()) {
        m_error = m_bus.lastError().message();
        return false;
    }
    const auto call = [this](const QString &method, const QVariantList &arguments) {
        QDBusMessage request = QDBusMessage::createMethodCall(kService, kPath, kManager, method);
        request.setArguments(arguments);
        return m_bus.call(request, QDBus::Block, kCallTimeoutMs);
    };
    // The message is a courtesy: a logind that refuses it still shuts down on request.
    call(QStringLiteral("SetWallMessage"), {message, true});
    const quint64 when =
            quint64(QDateTime::currentMSecsSinceEpoch() + qint64(delaySeconds) * 1000) * 1000;
    const QDBusMessage reply =
            call(QStringLiteral("ScheduleShutdown"), {QStringLiteral("poweroff"), when});
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_error = reply.errorMessage();
        return false;
    }
    m_error.clear();
    return true;
}

} // namespace notavo
