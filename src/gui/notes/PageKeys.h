#pragma once

#include <QObject>

class QWidget;

namespace notavo {

class TNotebook;
class TPadTabSet;

// The keys, drops and wheel turns of the notes window that no single control handles, seen
// before the control with the focus (an event filter on the application): Alt+1 … Alt+0,
// Alt+Home/End/Left/Right switch pages and Alt+D opens the page menu, consumed so that the
// editor never types them; files dropped anywhere on the window become pages; the wheel over
// the tab strip scrolls the tabs.
class TPageKeys : public QObject
{
    Q_OBJECT

public:
    TPageKeys(QWidget &window, TNotebook &notebook, TPadTabSet &tabSet, QObject *parent = nullptr);
    ~TPageKeys() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool isPageKey(int key);
    bool handleAltKey(int key);
    bool handleDrop(QEvent *event);

    QWidget &m_window;
    TNotebook &m_notebook;
    TPadTabSet &m_tabSet;
};

} // namespace notavo
