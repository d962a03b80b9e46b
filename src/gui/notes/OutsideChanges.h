#pragma once

#include "core/PageSync.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QSystemTrayIcon;
class QWidget;

namespace notavo {

class TDataManager;
class TNotebook;

// The notes window's side of pages that other programs change: the page sync acts on the
// notebook's pages, waits while a dialog of the program is open, and tells the user what
// it kept in a tray balloon, or in a box that does not hold the window up when there is no
// tray. It starts watching at once and stops when the program ends.
class TOutsideChanges : public QObject, private IPageViews
{
    Q_OBJECT

public:
    TOutsideChanges(TDataManager &store, TNotebook &notebook, QWidget &window,
                    QSystemTrayIcon *tray, QObject *parent = nullptr);

    TPageSync &Sync() { return m_sync; }
    // The box of the last notice shown without a tray, while it is open.
    QWidget *NoticeBox() const { return m_noticeBox; }

Q_SIGNALS:
    // The first page shows a new version from outside (what the desktop shows of it is old).
    void firstPageReloaded();

private:
    // IPageViews
    int PageCount() const override;
    QString PageTitle(int index) const override;
    bool HasUnsavedEdits(int index) const override;
    void ReloadPage(int index, const QString &title, const QString &text) override;
    void AppendPage(const QString &title, const QString &text) override;
    void RemovePage(int index) override;
    void PagesChanged() override;

    void tell(const QString &text, bool isError);

    TNotebook &m_notebook;
    QWidget &m_window;
    QPointer<QSystemTrayIcon> m_tray;
    QPointer<QWidget> m_noticeBox;
    TPageSync m_sync;
};

} // namespace notavo
