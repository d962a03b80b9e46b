#pragma once

namespace notavo {

class IDeskHook;
class IGlobalHotKeys;
class IShell;
class ISystemShutdown;
class ITonePlayer;

// The operating-system services the notes window uses, handed in together. The program
// fills it with the Linux backends; tests with the recording fakes (TFakePlatformServices).
struct TPlatformServices
{
    IShell &shell;
    IGlobalHotKeys &hotKeys;
    ITonePlayer &tones;
    ISystemShutdown &shutdown;
    IDeskHook &deskHook;
};

} // namespace notavo
