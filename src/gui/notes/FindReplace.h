#pragma once

#include "core/SearchReplace.h"
#include "gui/shell/Command.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <span>

class QAction;
class QWidget;

namespace notavo {

class INotesHost;
class TFindForm;
class TFindReplace;
class TPadMemo;
class TReplaceForm;

// Find and replace on the page on screen: the search state, the find and replace dialogs
// (made when first needed, owned by the notes window) and the commands that open them or
// search again. It reaches the notes window only through INotesHost, and does nothing
// while there is no page editor. Open dialogs go out of sight with the notes window (into
// the tray, minimised) and come back with it.
class TFindReplace : public QObject
{
    Q_OBJECT

public:
    explicit TFindReplace(INotesHost &host, QObject *parent = nullptr);
    ~TFindReplace() override;

    // FindAction, FindNextAction and ReplaceAction, in menu order.
    static std::span<const TCommandSpec> Commands();
    // The three commands, made from that table and connected; the window adds them to
    // itself so that their keys work while no menu is open.
    QAction *FindAction() const { return m_actions[0]; }
    QAction *FindNextAction() const { return m_actions[1]; }
    QAction *ReplaceAction() const { return m_actions[2]; }
    QList<QAction *> Actions() const { return m_actions; }

    const TSearchState &state() const { return m_state; }
    // The dialogs once made, else nullptr.
    TFindForm *FindDialog() const;
    TReplaceForm *ReplaceDialog() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    // FindAction: opens the find dialog.
    void find();
    // FindNextAction: searches again with the last search state; without a search text it
    // opens the find dialog.
    void findNext();
    // ReplaceAction: opens the replace dialog.
    void replace();

private:
    TFindForm *ensureFindDialog();
    TReplaceForm *ensureReplaceDialog();
    void takeFindDialogState();
    void takeReplaceDialogState();
    void findNextIn(TPadMemo *editor);
    void replaceOne();
    void replaceAll();
    void reportNotFound();
    void followOwnerWindow();

    INotesHost &m_host;
    QList<QAction *> m_actions;
    TSearchState m_state;
    QPointer<TFindForm> m_findDialog;
    QPointer<TReplaceForm> m_replaceDialog;
    QPointer<QWidget> m_watchedOwner;
    // The dialogs that were open when the notes window went out of sight.
    QList<QPointer<QWidget>> m_hiddenWithOwner;
};

} // namespace notavo
