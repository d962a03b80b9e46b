#include "app/DesktopMessenger.h"

#include "core/Clock.h"
#include "net/MessengerSession.h"
#include "net/NetworkIdentity.h"
#include "net/UdpDatagramSocket.h"
#include "net/ftp/FtpServer.h"

namespace notavo {

std::unique_ptr<TMessengerSession> makeDesktopMessengerSession()
{
    TMessengerSessionParts parts;
    parts.socket = std::make_unique<TUdpDatagramSocket>();
    parts.identity = std::make_unique<TSystemNetworkIdentity>();
    parts.clock = &TClock::system();
    parts.ftpServer = [] { return std::make_unique<TFtpServer>(); };
    return std::make_unique<TMessengerSession>(std::move(parts));
}

} // namespace notavo
