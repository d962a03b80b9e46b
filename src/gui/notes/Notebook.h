#pragma once

#include "gui/notes/NotesHost.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

namespace notavo {

class TAppConfigMgr;
class TDataManager;
class TLayer;
class TLayerList;
class TPadMemo;
class TPadTabSet;

// The pages of the notes window: tab i of the tab strip, layer i of the page container with
// the page's editor, and file i of the page store, kept at the same positions on every load,
// new, delete, retitle, move and switch. A notebook opens with its titles only: a page's text
// is read, and its layer and editor made, when the page is first shown or asked for, so that
// many pages open quickly. Failures of the page
// store are reported through error(); nothing is shown from here but the questions of the
// page commands.
class TNotebook : public QObject, public INotesHost
{
    Q_OBJECT

public:
    TNotebook(TDataManager &store, TAppConfigMgr &config, TPadTabSet &tabs, TLayerList &layers,
              QWidget &window, QObject *parent = nullptr);

    // INotesHost
    TPadMemo *ActiveEditor() const override;
    TPadMemo *EditorAt(int index) const override;
    int PageCount() const override;
    QWidget *OwnerWindow() override { return &m_window; }

    // The editor of a page if it was made already, else nullptr (such a page is unchanged).
    TPadMemo *CreatedEditorAt(int index) const;
    QString PageTitle(int index) const;
    // The text of a page (line breaks LF, or as read from its file), without making its
    // editor.
    QString PageText(int index) const;
    int CurrentPage() const;
    void SelectPage(int index);
    // Moves by delta pages, round the ends.
    void StepPage(int delta);

    // Shows the pages of the store (a page that cannot be read leaves the store too) and
    // makes the default page when there is none; page 0 is shown.
    void LoadPages();
    void AddPageView(const QString &title, QString text);
    // A page at the end that does not become current (one that appeared from outside while
    // the user works on another); no store access.
    void AppendPageView(const QString &title, QString text);
    // Whether the page holds edits that have not reached its file.
    bool HasUnsavedEdits(int index) const;
    // Shows another version of a page, unchanged: the title, and the text with the caret,
    // the selection and the scroll position kept where they still fit; no store access.
    void ReplacePage(int index, const QString &title, QString text);
    // A new page, written at once; only the one page the window cannot do without is shown
    // when its file cannot be made (it is written at the first save that succeeds).
    void CreatePage(const QString &title);
    void CreateDefaultPage();
    void RemovePageView(int index);
    void RemovePage(int index, bool toRecycleBin);
    // "新建页", or "新建页(n)" with the first n not taken.
    QString NewPageName() const;
    void OpenFileAsPage(const QString &path);
    // Writes every modified page; a page that cannot be written keeps its modified mark (it
    // is tried again at the next save point). Gives the failures.
    QStringList SaveModifiedPages();
    // The modified pages' titles and texts as one text ("==== title ====" before each), and
    // the first such title; empty when every page reached its file.
    QString UnsavedText(QString *firstTitle = nullptr) const;

    // The page commands on the page on screen: delete (asking first when it holds text; to
    // the trash unless Shift is held) and retitle.
    void DeletePage();
    void ChangePageTitle();
    void SetWordWrap(bool on);
    // Lays every made editor out again (after a change of the font or the window's size).
    void UpdateMargins();
    // Where the last double click on the tab strip landed (it decides what it does).
    void SetLastTabSetClick(const QPoint &point) { m_lastTabSetClick = point; }

Q_SIGNALS:
    // Another page came first (loaded, added as the only one, deleted, moved).
    void firstPageChanged();
    void editorCreated(TPadMemo *editor);
    // A double click on the tab strip away from the tabs.
    void newPageRequested();
    void error(const QString &message);

private:
    TPadMemo *editorIn(TLayer *layer, bool create) const;
    TPadMemo *createEditor(TLayer *layer, QString text);
    // Makes the editor of a page not read yet from its file.
    TPadMemo *readIntoEditor(TLayer *layer);
    void onTabClick();
    void onTabDblClick();
    void onTabMoved(int oldIndex, int newIndex);
    void notifyFirstPage();

    TDataManager &m_store;
    TAppConfigMgr &m_config;
    TPadTabSet &m_tabs;
    TLayerList &m_layers;
    QWidget &m_window;
    QPoint m_lastTabSetClick;
    bool m_loading = false;
    bool m_wordWrap = true;
};

} // namespace notavo
