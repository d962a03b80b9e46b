#pragma once

#include "gui/dialogs/BaseFrm.h"

#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace notavo {

class IShell;
class TShortcut;

// The installer's only window: where to put the notes program, whether to copy its files
// there, which shortcuts to make; "开始(&S)" installs and closes the window.
class TFormSetup : public TBaseForm
{
    Q_OBJECT

public:
    // Asks the user for a folder: owner, title, folder to preselect; empty when none chosen.
    using FolderPicker =
            std::function<QString(QWidget *owner, const QString &title, const QString &start)>;

    struct Options
    {
        QString sourceDir;          // the distribution folder, the installer's own
        bool administrator = false; // installs for every user (the system's folder)
        FolderPicker pickFolder;    // empty: the desktop's folder dialog
    };

    // The installer as started: from its own folder, for every user when run by root.
    static Options desktopOptions();

    TFormSetup(IShell &shell, Options options, QWidget *parent = nullptr);

    // The folder everything is copied from, ending with "/".
    QString SourceDir() const { return m_source; }
    // Where copying installs by default: "/opt/Notavo" for root, ~/.local/opt/Notavo otherwise.
    QString DefaultTarget() const;
    // The distribution files a program started from a temporary folder (an unpacked
    // download) is copied out of: the folder's path holds "Temp", or it lies inside the
    // system's temporary folder.
    static bool IsTemporaryFolder(const QString &folder);

    QLineEdit *EditStoreDir() const { return m_editStoreDir; }
    QCheckBox *CheckBoxCopy() const { return m_checkBoxCopy; }
    QCheckBox *CheckBoxDesktop() const { return m_checkBoxDesktop; }
    QCheckBox *CheckBoxStartMenu() const { return m_checkBoxStartMenu; }
    QCheckBox *chkGame() const { return m_chkGame; }
    QPushButton *btnBrowseFolder() const { return m_btnBrowseFolder; }
    QPushButton *btnStart() const { return m_btnStart; }
    QPushButton *btnClose() const { return m_btnClose; }
    TShortcut *Shortcut1() const { return m_shortcut; }

    static QString GameLinkName();

public slots:
    void FormCreate();
    void CheckBoxCopyClick();
    void btnBrowseFolderClick();
    void btnStartClick();
    void btnCloseClick();

private:
    // Copies the distribution into target; false (after telling the user) when the target
    // folder cannot be made or belongs to the package, which ends the installation.
    bool copyFiles(const QString &target);
    void placeGameLink(const QString &target);

    IShell &m_shell;
    QString m_source;
    bool m_administrator;
    FolderPicker m_pickFolder;

    QLabel *m_label3;
    QLineEdit *m_editStoreDir;
    QPushButton *m_btnBrowseFolder;
    QCheckBox *m_checkBoxCopy;
    QCheckBox *m_checkBoxDesktop;
    QCheckBox *m_checkBoxStartMenu;
    QCheckBox *m_chkGame;
    QPushButton *m_btnStart;
    QPushButton *m_btnClose;
    TShortcut *m_shortcut;
};

} // namespace notavo
