#include "gui/notes/OutsideChanges.h"

#include "gui/dialogs/MsgBox.h"
#include "gui/notes/Notebook.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>

namespace notavo {

namespace {

constexpr int kBalloonMilliseconds = 10000;

} // namespace

TOutsideChanges::TOutsideChanges(TDataManager &store, TNotebook &notebook, QWidget &window,
                                 QSystemTrayIcon *tray, QObject *parent)
    : QObject(parent)
    , m_notebook(notebook)
    , m_window(window)
    , m_tray(tray)
    , m_sync(store, *this)
{
    setObjectName(QStringLiteral("OutsideChanges"));
    // A dialog of the window may hold a page's position (the question before a delete):
    // pages neither come nor go under it.
    m_sync.SetBusyCheck([] { return QApplication::activeModalWidget() != nullptr; });
    connect(&m_sync, &TPageSync::notice, this, [this](const QString &text) { tell(text, false); });
    connect(&m_sync, &TPageSync::error, this, [this](const QString &text) { tell(text, true); });
    // The last save at the end may keep a copy; it is a page at the next start.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_sync.Stop(); });
    m_sync.Start();
}

int TOutsideChanges::PageCount() const
{
    return m_notebook.PageCount();
}

QString TOutsideChanges::PageTitle(int index) const
{
    return m_notebook.PageTitle(index);
}

bool TOutsideChanges::HasUnsavedEdits(int index) const
{
    return m_notebook.HasUnsavedEdits(index);
}

void TOutsideChanges::ReloadPage(int index, const QString &title, const QString &text)
{
    m_notebook.ReplacePage(index, title, text);
    if (index == 0)
        Q_EMIT firstPageReloaded();
}

void TOutsideChanges::AppendPage(const QString &title, const QString &text)
{
    m_notebook.AppendPageView(title, text);
}

void TOutsideChanges::RemovePage(int index)
{
    m_notebook.RemovePageView(index);
}

void TOutsideChanges::PagesChanged()
{
    if (m_notebook.PageCount() == 0)
        m_notebook.CreateDefaultPage();
}

void TOutsideChanges::tell(const QString &text, bool isError)
{
    if (m_tray && m_tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable() &&
        QSystemTrayIcon::supportsMessages()) {
        m_tray->showMessage(isError ? QStringLiteral("错误") : QStringLiteral("提示"), text,
                            isError ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information,
                            kBalloonMilliseconds);
        return;
    }
    // Without a tray: the program's message box, left open beside the window.
    auto *box = new TMessageForm(&m_window, text, isError ? MsgKind::Error : MsgKind::Information,
                                 MsgButton::Ok, 0);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
    box->show();
    m_noticeBox = box;
}

} // namespace notavo
