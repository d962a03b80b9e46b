#pragma once

#include <QString>

namespace notavo::desktopsession {

// Global hotkeys and text drawn on the desktop need an X11 session (Qt's "xcb" platform);
// on Wayland and elsewhere no program can have them, and the windows say so.

// The name of the window system Qt runs on ("xcb", "wayland", "offscreen", ...).
QString platformName();
// Whether that is X11.
bool isX11();
// Makes platformName() give name (tests); an empty name gives Qt's own back.
void setPlatformNameForTests(const QString &name);

} // namespace notavo::desktopsession
