#pragma once

#include <QObject>
#include <QStringList>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace notavo {

class IDeskHook;
class INotesHost;
class TAppConfigMgr;
class TPadMemo;
struct DeskLogFont;
struct TFontSpec;

// The first page shown on the desktop, under every window, through the desktop library; the
// Desktop menu's commands and the settings of the display. The shown text is a snapshot taken
// when the display is switched on, when the window hides into the tray with the first page
// changed, and after a reminder fired: not at every keystroke.
class TDesktopDisplay : public QObject
{
    Q_OBJECT

public:
    TDesktopDisplay(INotesHost &host, TAppConfigMgr &config, IDeskHook &hook,
                    QObject *parent = nullptr);

    QAction *OnDesktopAction() const { return m_onDesktop; }
    QAction *ShowWallPaperAction() const { return m_wallPaper; }
    QAction *DesktoFontAction() const { return m_font; }
    QAction *SeperatorColorAction() const { return m_separatorColor; }
    QAction *DesktopAligmentLeftAction() const { return m_left; }
    QAction *DesktopAligmentMiddleAction() const { return m_middle; }
    QAction *DesktopAligmentRightAction() const { return m_right; }
    QAction *AligmentSpaceAction() const { return m_margin; }
    QAction *SignSeperatorAction() const { return m_signSeparator; }
    QAction *SignOnDeskAction() const { return m_signOnDesk; }
    // Opens the options dialog on its desktop page; the window connects it.
    QAction *OnDeskAllAction() const { return m_all; }
    // Every command, for the window's key handling.
    QList<QAction *> Actions() const;
    // Fills the Desktop menu.
    void FillMenu(QMenu *menu);

    // The lines shown for a page: those after the first line that is exactly "^", or all.
    static QStringList ShownLines(const QStringList &pageLines);
    // The library's font record for a stored font at the screen's resolution.
    static DeskLogFont LogFontOf(const TFontSpec &font, double dotsPerInch);

    // Switches the display on or off; the result is its new state. Switching on can fail
    // with a message box over owner.
    bool ShowOnDesk(bool on, QWidget *owner, TPadMemo *editor);
    void UpdateDeskAll(TPadMemo *editor);
    void UpdateDeskText(TPadMemo *editor);
    void UpdateDeskFont();
    void UpdateDeskColor();
    void UpdateDeskAlignment();
    // Sends the first page's lines (the window calls it at its refresh points); nothing before
    // StartUp and after Shutdown.
    void RefreshText();

    // The menu's checks and margin caption from the settings.
    void UpdateMenuState();
    // At start-up, once the pages are there: the menu state and the display as stored.
    void StartUp();
    // After the options dialog was confirmed: the menu state, then the display switched to
    // the stored state or, when it stays on, everything sent again.
    void Reapply();
    // When the window goes: the display is taken down; the setting stays, so the next start
    // shows it again.
    void Shutdown();

private:
    // Whether the desktop has a window to draw on (X11 has its root window; Wayland none).
    bool hasDesktopWindow() const;
    // OnDesktopAction: the display switched to wanted (the opposite of the former check).
    void switchDisplay(bool wanted);
    void chooseFont();
    void chooseSeparatorColor();
    void setAlignment(int alignment);
    void askMargin();
    TPadMemo *firstPage() const;

    INotesHost &m_host;
    TAppConfigMgr &m_config;
    IDeskHook &m_hook;
    QAction *m_onDesktop = nullptr;
    QAction *m_wallPaper = nullptr;
    QAction *m_font = nullptr;
    QAction *m_separatorColor = nullptr;
    QActionGroup *m_alignment = nullptr;
    QAction *m_left = nullptr;
    QAction *m_middle = nullptr;
    QAction *m_right = nullptr;
    QAction *m_margin = nullptr;
    QAction *m_signSeparator = nullptr;
    QAction *m_signOnDesk = nullptr;
    QAction *m_all = nullptr;
    bool m_started = false;
};

} // namespace notavo
