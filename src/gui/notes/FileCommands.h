#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace notavo {

class INotesHost;
class IShell;

// The File menu's Backup, Open and Save As commands.
class TFileCommands : public QObject
{
    Q_OBJECT

public:
    // What the commands need of the window beyond INotesHost.
    struct Hooks
    {
        std::function<void()> saveNotesState;                // pages written, state stored
        std::function<void(const QString &)> openFileAsPage; // a file becomes a new page
        std::function<void()> saveMessengerState;            // chat log written (messenger)
    };

    TFileCommands(INotesHost &host, IShell &shell, Hooks hooks, QObject *parent = nullptr);

    QAction *BackUpAction() const { return m_backUp; }
    QAction *LoadFromFileAction() const { return m_load; }
    QAction *SaveToFileAction() const { return m_save; }
    QList<QAction *> Actions() const { return {m_load, m_save, m_backUp}; }

    // Backs up into folder (the picker's answer): a progress dialog with Cancel while the
    // files are copied off the window's thread; the files that failed are named at the end.
    // Returns those failures.
    QStringList BackUpTo(const QString &folder);
    void LoadFromFile();
    void SaveToFile();

private:
    INotesHost &m_host;
    IShell &m_shell;
    Hooks m_hooks;
    QAction *m_backUp = nullptr;
    QAction *m_load = nullptr;
    QAction *m_save = nullptr;
};

} // namespace notavo
