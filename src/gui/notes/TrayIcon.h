#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QIcon;

namespace notavo {

// The notes window's tray icon and its menu: the window's commands given, then the item
// that opens or hides the window, then Exit. A click (or double click) on the icon, and that
// item, ask for the window to be toggled.
class TTrayIcon : public QObject
{
    Q_OBJECT

public:
    // commands: the menu's items before the open/hide item (nullptr for a separator).
    TTrayIcon(const QIcon &icon, const QList<QAction *> &commands, QAction *exitAction,
              QObject *parent = nullptr);
    ~TTrayIcon() override;

    QSystemTrayIcon *Icon() const { return m_icon; }
    QMenu *Menu() const { return m_menu; }
    // The open/hide item follows whether the window is visible.
    void UpdateMenu(bool windowVisible);
    // The balloon of the first hide: shown when a tray can show it; false otherwise.
    bool ShowHideHint();

Q_SIGNALS:
    void toggleRequested();
    // The menu is about to open: its items should show the window's state.
    void menuAboutToShow();

private:
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_showItem = nullptr;
};

} // namespace notavo
