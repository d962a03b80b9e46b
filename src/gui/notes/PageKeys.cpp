#include "gui/notes/PageKeys.h"

#include "gui/notes/Notebook.h"
#include "gui/widgets/PadTabSet.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

namespace notavo {

namespace {

QStringList localFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

} // namespace

TPageKeys::TPageKeys(QWidget &window, TNotebook &notebook, TPadTabSet &tabSet, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_notebook(notebook)
    , m_tabSet(tabSet)
{
    qApp->installEventFilter(this);
}

TPageKeys::~TPageKeys()
{
    qApp->removeEventFilter(this);
}

bool TPageKeys::isPageKey(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Home || key == Qt::Key_End ||
           key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_D;
}

bool TPageKeys::handleAltKey(int key)
{
    const int n = m_notebook.PageCount();
    if (key == Qt::Key_D) {
        m_tabSet.ShowPageMenu();
        return true;
    }
    if (n == 0)
        return false;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const int page = key == Qt::Key_0 ? 9 : key - Qt::Key_1;
        if (page < n)
            m_notebook.SelectPage(page);
        return true;
    }
    switch (key) {
    case Qt::Key_Home:
        m_notebook.SelectPage(0);
        return true;
    case Qt::Key_End:
        m_notebook.SelectPage(n - 1);
        return true;
    case Qt::Key_Left:
        m_notebook.StepPage(-1);
        return true;
    case Qt::Key_Right:
        m_notebook.StepPage(1);
        return true;
    default:
        return false;
    }
}

bool TPageKeys::handleDrop(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        if (localFiles(e->mimeData()).isEmpty())
            return false;
        e->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        const QStringList files = localFiles(e->mimeData());
        if (files.isEmpty())
            return false;
        e->acceptProposedAction();
        for (const QString &file : files)
            m_notebook.OpenFileAsPage(file);
        return true;
    }
    default:
        return false;
    }
}

bool TPageKeys::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    const bool inThisWindow = widget && widget->window() == &m_window;
    if (!inThisWindow)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // Where the double click on the strip landed decides what it does.
        if (widget == &m_tabSet)
            m_notebook.SetLastTabSetClick(static_cast<QMouseEvent *>(event)->position().toPoint());
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // The window sees keys before the focused control; the Alt keys pass on to it.
        // Claiming the override keeps the menu bar's access keys (Alt+D) from taking them.
        auto *key = static_cast<QKeyEvent *>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool target = widget == QApplication::focusWidget() ||
                            (!QApplication::focusWidget() && widget == &m_window);
        if (mods != Qt::AltModifier || !target || !isPageKey(key->key()))
            break;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // Consumed: on X11 the editor would otherwise type the key's character.
        if (handleAltKey(key->key()))
            return true;
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (handleDrop(event))
            return true;
        break;
    case QEvent::Wheel: {
        // The wheel over the tab strip scrolls the tabs, whichever control has the focus.
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint p = m_tabSet.mapFromGlobal(wheel->globalPosition().toPoint());
        if (widget != &m_tabSet && m_tabSet.rect().contains(p)) {
            QApplication::sendEvent(&m_tabSet, event);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace notavo
