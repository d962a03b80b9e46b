#include "platform/linux/SignalSessionEvents.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace notavo {

namespace {
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_graceSeconds = TSignalSessionEvents::DefaultGraceSeconds;

void onSignal(int sig)
{
    const char byte = static_cast<char>(sig);
    [[maybe_unused]] const auto n = ::write(g_pipe[1], &byte, 1);
    // The watchdog: SIGALRM's default action ends the process unless the user-interface
    // thread takes the signal first and cancels it. A later signal does not put it off.
    const int error = errno;
    const unsigned left = ::alarm(0);
    ::alarm(left != 0 ? left : unsigned(g_graceSeconds));
    errno = error;
}
} // namespace

TSignalSessionEvents::TSignalSessionEvents(QObject *parent, unsigned graceSeconds)
    : ISessionEvents(parent)
{
    g_graceSeconds = sig_atomic_t(graceSeconds);
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
    }
    if (g_pipe[0] >= 0) {
        ::fcntl(g_pipe[1], F_SETFL, ::fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);
        m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            char byte;
            if (::read(g_pipe[0], &byte, 1) == 1) {
                ::alarm(0);
                Q_EMIT sessionEnding();
            }
        });
        struct sigaction sa = {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGHUP, SIGINT})
            ::sigaction(sig, &sa, nullptr);
    }
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager &) { Q_EMIT sessionEnding(); });
    }
}

TSignalSessionEvents::~TSignalSessionEvents()
{
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &sa, nullptr);
}

} // namespace notavo
