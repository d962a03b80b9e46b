#pragma once

#include "core/DataManager.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QSocketNotifier;

namespace notavo {

// What the window does with one page after a look at its file.
enum class TSyncAction {
    None,       // the file holds what the window knows
    Reload,     // changed outside, nothing unsaved: the page shows the file's version
    KeepBoth,   // changed outside while the page has unsaved edits: the edits stay, the
                // other version becomes a page of its own
    RemovePage, // removed outside, nothing unsaved: the page goes
    KeepPage,   // removed outside while the page has unsaved edits: it stays, and the next
                // save writes it again
};

// The one rule for a page file and its page.
TSyncAction syncActionFor(TFileState state, bool unsavedEdits);

// The pages the window shows, as TPageSync needs them. Positions are those of the store.
class IPageViews
{
public:
    virtual ~IPageViews() = default;
    virtual int PageCount() const = 0;
    virtual QString PageTitle(int index) const = 0;
    // Whether the page holds edits that have not reached its file.
    virtual bool HasUnsavedEdits(int index) const = 0;
    // Shows the file's version in the page (keeping where the user was, as far as it can),
    // as unchanged.
    virtual void ReloadPage(int index, const QString &title, const QString &text) = 0;
    // A page at the end with this title and text; no store access.
    virtual void AppendPage(const QString &title, const QString &text) = 0;
    // Takes the page out of the window; no store access.
    virtual void RemovePage(int index) = 0;
    // After the changes of one look: the window makes a page when none is left.
    virtual void PagesChanged() = 0;
};

// Keeps the pages of the window in step with page files that other programs change: a
// folder kept in sync with other computers, a restored backup, another editor.
//
// It watches the Data folder, whose watch also reports every write, rename, creation and
// removal of the files in it (one watch, however many pages; a sync tool that renames its
// copy over a page file is seen as well as a writer in place). Should the folder itself be
// replaced, the watch is made again after the next look.
// Events are gathered for a short while, then one look compares every page file with what
// the store knows of it, so the program's own writes never count. A page changed outside
// is reloaded, or, with unsaved edits, kept beside its edits as a page of its own; a page
// file removed outside takes its page along unless the page has unsaved edits; a new page
// file in the folder becomes a page at the end. The user hears of kept copies and kept
// pages once per look, through notice().
class TPageSync : public QObject
{
    Q_OBJECT

public:
    // How long events are gathered before a look: the quiet after the last one, and at most
    // this long after the first (a folder that keeps changing is still looked at).
    static constexpr int DefaultDelayMs = 300;
    static constexpr int MaxDelayMs = 2000;

    TPageSync(TDataManager &store, IPageViews &views, QObject *parent = nullptr);
    ~TPageSync() override;

    // Starts watching (after the window shows the store's pages).
    void Start();
    void Stop();
    // Looks are put off while this answers true (a dialog of the window holds a page).
    void SetBusyCheck(std::function<bool()> busy) { m_busy = std::move(busy); }
    void SetDelay(int ms) { m_timer.setInterval(ms); }
    // One look now.
    void Check();
    // The folder being watched (empty when it is not).
    QStringList WatchedPaths() const;

Q_SIGNALS:
    // What the user should know after a look, one text.
    void notice(const QString &text);
    // A page file that could not be read or written during a look.
    void error(const QString &message);

private:
    void schedule();
    void renewWatches();

    TDataManager &m_store;
    IPageViews &m_views;
    void readEvents();
    int m_inotify = -1;
    int m_watch = -1;
    QString m_watchedDir;
    QPointer<QSocketNotifier> m_notifier;
    QTimer m_timer;
    QElapsedTimer m_firstEvent; // since the first event the coming look answers
    std::function<bool()> m_busy;
    // Pages whose removal the user was told of, so that it is said once.
    QSet<QString> m_toldRemoved;
    bool m_running = false;
};

} // namespace notavo
