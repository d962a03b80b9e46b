#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace notavo {

class TNotebook;
class TPageSearchForm;

// The command that searches every page (FindInPagesAction, Ctrl+Shift+F) and the dialog
// it opens, made when first needed and owned by the notes window. Like the find dialog, an
// open search dialog goes out of sight with the notes window and comes back with it.
class TPageSearchCommand : public QObject
{
    Q_OBJECT

public:
    TPageSearchCommand(TNotebook &notebook, QWidget &window, QObject *parent = nullptr);
    ~TPageSearchCommand() override;

    QAction *Action() const { return m_action; }
    // The dialog once made, else nullptr.
    TPageSearchForm *Dialog() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    // Opens the dialog, or brings it forward, ready to type what to find.
    void execute();

private:
    TNotebook &m_notebook;
    QWidget &m_window;
    QAction *m_action;
    QPointer<TPageSearchForm> m_dialog;
    bool m_hiddenWithWindow = false;
};

} // namespace notavo
