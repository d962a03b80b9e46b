#include "gui/shell/DesktopSession.h"

#include <QGuiApplication>

namespace notavo::desktopsession {

namespace {

QString &overridden()
{
    static QString name;
    return name;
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

void setPlatformNameForTests(const QString &name)
{
    overridden() = name;
}

} // namespace notavo::desktopsession
