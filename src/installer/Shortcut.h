#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace notavo {

// Makes or removes the desktop entries ("<name>.desktop") that start one program, in three
// places of the user's desktop: the desktop folder, the applications menu
// ($XDG_DATA_HOME/applications, optionally a sub-folder of it) and the log-in start folder
// ($XDG_CONFIG_HOME/autostart). One Make handles all three: a place gets the entry when its
// switch is on and loses it when the switch is off.
//
// Missing folders: the desktop, applications and autostart folders are created (with their
// parents, as the XDG rules ask of programs writing there) only for a place whose switch is
// on; a sub-folder of the menu is created one level deep only, so a sub-folder whose parent
// is missing gets no entry. A place whose folder the system cannot name (no home folder) is
// left alone.
//
// Removal deletes only entries this class wrote (they carry the key X-Notavo-Shortcut), so
// the notes program's own log-in entry of the same name, or a user's own file, survives.
class TShortcut : public QObject
{
    Q_OBJECT

public:
    explicit TShortcut(QObject *parent = nullptr);

    bool MakeOnDesktop() const { return m_onDesktop; }
    void setMakeOnDesktop(bool on) { m_onDesktop = on; }
    bool MakeOnStartMenu() const { return m_onStartMenu; }
    void setMakeOnStartMenu(bool on) { m_onStartMenu = on; }
    bool MakeOnStartup() const { return m_onStartup; }
    void setMakeOnStartup(bool on) { m_onStartup = on; }
    QString NameSubDirInStartMenu() const { return m_subDir; }
    void setNameSubDirInStartMenu(const QString &name) { m_subDir = name; }

    // Called with this object after every Make.
    std::function<void(TShortcut *sender)> OnMake;

    // Makes or removes the entry named linkName (without ".desktop") for target, started with
    // arguments (may be empty) in target's folder, in each of the three places. Without an
    // icon file, the entry shows the program's own picture: "<target>.png" when it exists.
    void Make(const QString &target, const QString &arguments, const QString &linkName,
              const QString &iconFile);

    // Writes one desktop entry (mode 0755) in one step; false when it could not be written.
    static bool CreateLink(const QString &target, const QString &arguments,
                           const QString &workingDir, const QString &linkFile,
                           const QString &iconFile);

    // The three places; empty when the system names none.
    static QString DesktopFolder();
    static QString ProgramsFolder();
    static QString StartupFolder();
    // The key that marks the entries this class writes.
    static QString MarkKey();

private:
    bool m_onDesktop = true;
    bool m_onStartMenu = true;
    bool m_onStartup = false;
    QString m_subDir;
};

} // namespace notavo
