#pragma once

#include <QString>

namespace notavo::desktopsession {

// Text drawn on the desktop needs an X11 session (Qt's "xcb" platform); global hotkeys need
// X11 or a desktop portal that offers global shortcuts (Wayland desktops). Where they cannot
// be had, the windows say so.

// The name of the window system Qt runs on ("xcb", "wayland", "offscreen", ...).
QString platformName();
// Whether that is X11.
bool isX11();
// Whether global hotkeys work: on X11, or with the portal's global shortcuts.
bool globalHotKeysAvailable();
// Makes platformName() give name (tests); an empty name gives Qt's own back.
void setPlatformNameForTests(const QString &name);
// Whether the desktop portal offers global shortcuts; set once it answered at start (and
// by tests). Not offered until then.
void setPortalHotKeysAvailable(bool available);

} // namespace notavo::desktopsession
