#pragma once

#include <memory>

namespace notavo {

class TMessengerSession;

// The messenger session of the running program: the UDP socket on the messenger port, this
// computer's network identity, the system clock and the shared-folder server on its ports.
std::unique_ptr<TMessengerSession> makeDesktopMessengerSession();

} // namespace notavo
