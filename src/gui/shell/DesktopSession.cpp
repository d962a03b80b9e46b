#include "gui/shell/DesktopSession.h"

#include <QGuiApplication>

namespace notavo::desktopsession {

namespace {

QString &overridden()
{
    static QString name;
    return name;
}

bool &portalHotKeys()
{
    static bool available = false;
    return available;
}

} // namespace

QString platformName()
{
    return overridden().isEmpty() ? QGuiApplication::platformName() : overridden();
}

bool isX11()
{
    return platformName() == QLatin1String("xcb");
}

bool globalHotKeysAvailable()
{
    return isX11() || portalHotKeys();
}

void setPlatformNameForTests(const QString &name)
{
    overridden() = name;
}

void setPortalHotKeysAvailable(bool available)
{
    portalHotKeys() = available;
}

} // namespace notavo::desktopsession
