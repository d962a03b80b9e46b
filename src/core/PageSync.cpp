#include "core/PageSync.h"

#include "core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

namespace notavo {

TSyncAction syncActionFor(TFileState state, bool unsavedEdits)
{
    switch (state) {
    case TFileState::Same:
        return TSyncAction::None;
    case TFileState::Changed:
        return unsavedEdits ? TSyncAction::KeepBoth : TSyncAction::Reload;
    case TFileState::Removed:
        return unsavedEdits ? TSyncAction::KeepPage : TSyncAction::RemovePage;
    }
    return TSyncAction::None;
}

TPageSync::TPageSync(TDataManager &store, IPageViews &views, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_views(views)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(DefaultDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &TPageSync::Check);
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0) {
        m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TPageSync::readEvents);
    }
}

TPageSync::~TPageSync()
{
    delete m_notifier;
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void TPageSync::readEvents()
{
    alignas(inotify_event) char buffer[16384];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->wd == m_watch && (event->mask & IN_IGNORED)) {
                m_watch = -1; // the folder went: made again after the look
                m_watchedDir.clear();
            }
            any = true;
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    if (any)
        schedule();
}

void TPageSync::Start()
{
    m_running = true;
    renewWatches();
}

void TPageSync::Stop()
{
    m_running = false;
    m_timer.stop();
    if (m_watch >= 0)
        ::inotify_rm_watch(m_inotify, m_watch);
    m_watch = -1;
    m_watchedDir.clear();
}

QStringList TPageSync::WatchedPaths() const
{
    return m_watchedDir.isEmpty() ? QStringList() : QStringList{m_watchedDir};
}

void TPageSync::schedule()
{
    if (!m_running)
        return;
    if (!m_timer.isActive())
        m_firstEvent.start();
    else if (m_firstEvent.elapsed() >= MaxDelayMs)
        return; // the look comes as planned
    m_timer.start();
}

void TPageSync::renewWatches()
{
    const QString dir = QDir::cleanPath(m_store.DataDir());
    if (m_inotify < 0 || (m_watch >= 0 && m_watchedDir == dir))
        return;
    if (m_watch >= 0)
        ::inotify_rm_watch(m_inotify, m_watch);
    m_watchedDir.clear();
    // Writes in place, renames over a file, new and removed files, and the folder's own end.
    constexpr uint32_t mask = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                              IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                              IN_ONLYDIR;
    m_watch = ::inotify_add_watch(m_inotify, QFile::encodeName(dir).constData(), mask);
    if (m_watch >= 0)
        m_watchedDir = dir;
}

void TPageSync::Check()
{
    if (!m_running)
        return;
    if (m_busy && m_busy()) {
        m_timer.start(); // again when the dialog has gone
        return;
    }
    QStringList told;
    QStringList errors;
    bool changed = false;
    // From the end: a page that goes leaves the positions before it as they were, and a
    // kept copy joins at the end.
    for (int i = qMin(m_store.Count(), m_views.PageCount()) - 1; i >= 0; --i) {
        const QString path = m_store.Files().at(i);
        const TFileState state = m_store.CheckPage(i);
        if (state != TFileState::Removed)
            m_toldRemoved.remove(path);
        try {
            switch (syncActionFor(state, m_views.HasUnsavedEdits(i))) {
            case TSyncAction::None:
                break;
            case TSyncAction::Reload: {
                const TPageItem item = m_store.GetPage(i);
                m_views.ReloadPage(i, item.Title, item.Content);
                break;
            }
            case TSyncAction::KeepBoth:
                m_store.KeepOutsideVersion(i);
                break;
            case TSyncAction::RemovePage:
                m_views.RemovePage(i);
                m_store.DropRemovedPage(i);
                changed = true;
                break;
            case TSyncAction::KeepPage:
                if (!m_toldRemoved.contains(path)) {
                    m_toldRemoved.insert(path);
                    told << QStringLiteral("页面 “%1” 的文件已在 Notavo 之外被删除；页面中有未保存"
                                           "的修改，已保留，下次保存时重新写入。")
                                    .arg(m_views.PageTitle(i));
                }
                break;
            }
        } catch (const ECoreError &e) {
            errors << e.message();
        }
    }

    // New page files: kept copies (made above, or by a save) and files from elsewhere.
    const QStringList kept = m_store.TakeKeptCopies();
    for (const QString &path : m_store.NewFiles()) {
        int index = -1;
        try {
            index = m_store.AdoptFile(path);
            const TPageItem item = m_store.GetPage(index);
            m_views.AppendPage(item.Title, item.Content);
            changed = true;
            if (kept.contains(path)) {
                QString title = item.Title;
                title.chop(TDataManager::OutsideCopyTitle({}).size());
                told << QStringLiteral("页面 “%1” 在 Notavo 之外被修改，而窗口中的修改尚未保存："
                                       "两份都已保留，外部的版本在新页面 “%2” 中。")
                                .arg(title, item.Title);
            }
        } catch (const ECoreError &e) {
            if (index >= 0)
                m_store.ForgetPage(index, e.message());
            errors << e.message();
        }
    }
    if (changed)
        m_views.PagesChanged();
    renewWatches();
    if (!told.isEmpty())
        Q_EMIT notice(told.join(QLatin1Char('\n')));
    if (!errors.isEmpty())
        Q_EMIT error(errors.join(QLatin1Char('\n')));
}

} // namespace notavo
