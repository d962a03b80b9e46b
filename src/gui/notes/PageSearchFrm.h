#pragma once

#include "core/PageSearch.h"
#include "gui/dialogs/BaseFrm.h"

#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace notavo {

class TNotebook;
class TPageMatchModel;

// The dialog "全部页面查找": what to find, match case and whole word (the find dialog's
// rules), and the list of every match in every page (page title, line number, the line
// with the match marked). Enter in the text lists the matches and selects the first;
// Enter or a double click on a match shows its page with the match selected and the
// editor focused, ready to type. Pages whose editors were never made are searched as they
// were read, without making their editors.
//
// Showing a match closes the dialog: it stands over the notes window and would otherwise
// cover the match and the typing. It keeps its text, options, list and selected match:
// opened again, the arrows in the text move through the list and Enter shows the selected
// match (a changed text or option lists again), so the next match is Ctrl+Shift+F, Down,
// Enter away. When the pages changed while the dialog was away, the list is made again as
// it comes back to the front, so it never points at text that moved.
class TPageSearchForm : public TBaseForm
{
    Q_OBJECT

public:
    TPageSearchForm(TNotebook &notebook, QWidget *owner);
    ~TPageSearchForm() override;

    QLineEdit *FindEdit() const { return m_findEdit; }
    QCheckBox *MatchCaseCheck() const { return m_matchCase; }
    QCheckBox *WholeWordCheck() const { return m_wholeWord; }
    QPushButton *FindButton() const { return m_findButton; }
    QPushButton *CloseButton() const { return m_closeButton; }
    QTreeView *ResultView() const { return m_resultView; }
    QLabel *StatusLabel() const { return m_status; }

    // Shows the dialog, or brings it forward, with what to find selected for typing over.
    void Execute();
    // Lists every match of the text to find; the first one is selected and the list takes
    // the focus. Nothing happens while there is nothing to find.
    void Search();
    // Shows the match in that row of the list (see the class comment); when the pages
    // changed since the list was made, the row of the list made again.
    void ShowMatch(int row);
    // The result the list shows.
    const TPageSearchResult &result() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TPageStamp
    {
        QString title;
        const void *document = nullptr; // the page's editor's document, if it was made
        int revision = -1;
        friend bool operator==(const TPageStamp &, const TPageStamp &) = default;
    };

    QList<TPageStamp> pageStamps() const;
    void runSearch(const QString &query, TPageSearchOptions options);
    // Searches again when the pages changed since the list was made; the selected match
    // stays selected when it is still there.
    void refreshIfStale();
    void updateButtons();

    TNotebook &m_notebook;
    QLineEdit *m_findEdit;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
    QPushButton *m_findButton;
    QPushButton *m_closeButton;
    QTreeView *m_resultView;
    QLabel *m_status;
    TPageMatchModel *m_model;
    QList<TPageStamp> m_stamps; // the pages as they were at the last search
    bool m_searched = false;
};

} // namespace notavo
