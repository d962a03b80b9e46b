#include "installer/Shortcut.h"

#include "core/PubUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace notavo {

namespace {

// A desktop entry written by CreateLink: only those are removed when a place is switched off.
bool isOurEntry(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mark = TShortcut::MarkKey().toUtf8() + '=';
    while (!f.atEnd()) {
        if (f.readLine().startsWith(mark))
            return true;
    }
    return false;
}

QString underHome(QStandardPaths::StandardLocation location, const QString &sub = {})
{
    const QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty())
        return {};
    return sub.isEmpty() ? base : base + QLatin1Char('/') + sub;
}

} // namespace

TShortcut::TShortcut(QObject *parent)
    : QObject(parent)
{}

QString TShortcut::DesktopFolder()
{
    return underHome(QStandardPaths::DesktopLocation);
}

QString TShortcut::ProgramsFolder()
{
    return underHome(QStandardPaths::ApplicationsLocation);
}

QString TShortcut::StartupFolder()
{
    return underHome(QStandardPaths::GenericConfigLocation, QStringLiteral("autostart"));
}

QString TShortcut::MarkKey()
{
    return QStringLiteral("X-Notavo-Shortcut");
}

void TShortcut::Make(const QString &target, const QString &arguments, const QString &linkName,
                     const QString &iconFile)
{
    const QString workingDir = NormalizeDir(QFileInfo(target).path());
    QString icon = iconFile;
    if (icon.isEmpty() && QFileInfo::exists(target + QStringLiteral(".png")))
        icon = target + QStringLiteral(".png");

    QString programs = ProgramsFolder();
    const QString sub = m_subDir.trimmed();
    if (!programs.isEmpty() && m_onStartMenu) {
        QDir().mkpath(programs);
        if (!sub.isEmpty())
            QDir().mkdir(programs + QLatin1Char('/') + sub); // one level, like the menu's own
    }
    if (!programs.isEmpty() && !sub.isEmpty())
        programs += QLatin1Char('/') + sub;

    const struct
    {
        QString folder;
        bool on;
        bool makeFolder; // the place's own folder may be created with its parents
    } places[] = {{DesktopFolder(), m_onDesktop, true},
                  {programs, m_onStartMenu, false},
                  {StartupFolder(), m_onStartup, true}};
    for (const auto &place : places) {
        if (place.folder.isEmpty())
            continue;
        const QString link =
                place.folder + QLatin1Char('/') + linkName + QStringLiteral(".desktop");
        if (place.on) {
            if (place.makeFolder)
                QDir().mkpath(place.folder);
            CreateLink(target, arguments, workingDir, link, icon);
        } else if (isOurEntry(link)) {
            QFile::remove(link);
        }
    }
    if (OnMake)
        OnMake(this);
}

bool TShortcut::CreateLink(const QString &target, const QString &arguments,
                           const QString &workingDir, const QString &linkFile,
                           const QString &iconFile)
{
    QString exec = desktopExecQuote(target);
    if (!arguments.trimmed().isEmpty())
        exec += QLatin1Char(' ') + desktopValue(arguments.trimmed());
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.0\n"
                                  "Name=%1\n"
                                  "Exec=%2\n")
                           .arg(desktopValue(QFileInfo(linkFile).completeBaseName()), exec);
    if (!workingDir.isEmpty())
        text += QStringLiteral("Path=%1\n").arg(desktopValue(workingDir));
    if (!iconFile.isEmpty())
        text += QStringLiteral("Icon=%1\n").arg(desktopValue(iconFile));
    // Menus file an entry under its categories; without any it lands among the leftovers.
    text += QStringLiteral("Terminal=false\nCategories=Utility;\n%1=true\n").arg(MarkKey());

    QSaveFile f(linkFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit())
        return false;
    // Desktops start an entry from the desktop folder only when it is executable.
    return QFile::setPermissions(linkFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadGroup | QFile::ExeGroup |
                                                   QFile::ReadOther | QFile::ExeOther);
}

} // namespace notavo
