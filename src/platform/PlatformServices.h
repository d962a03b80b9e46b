#pragma once

namespace notavo {

class IGlobalHotKeys;
class IShell;

// The operating-system services the notes window uses, handed in together. The program
// fills it with the Linux backends; tests with the recording fakes (FakePlatformServices).
struct PlatformServices
{
    IShell &shell;
    IGlobalHotKeys &hotKeys;
};

} // namespace notavo
