#include "gui/notes/PageSearchCommand.h"

#include "gui/notes/PageSearchFrm.h"
#include "gui/shell/Command.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

namespace notavo {

namespace {

const TCommandSpec kFindInPages{"FindInPagesAction", u"全部页面查找(&L)...",
                                QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_F)};

} // namespace

TPageSearchCommand::TPageSearchCommand(TNotebook &notebook, QWidget &window, QObject *parent)
    : QObject(parent)
    , m_notebook(notebook)
    , m_window(window)
    , m_action(makeCommand(this, kFindInPages))
{
    connect(m_action, &QAction::triggered, this, &TPageSearchCommand::execute);
    m_window.installEventFilter(this);
}

TPageSearchCommand::~TPageSearchCommand()
{
    delete m_dialog;
}

TPageSearchForm *TPageSearchCommand::Dialog() const
{
    return m_dialog;
}

void TPageSearchCommand::execute()
{
    if (!m_dialog)
        m_dialog = new TPageSearchForm(m_notebook, &m_window);
    m_dialog->Execute();
}

bool TPageSearchCommand::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && m_dialog) {
        // A dialog left on the screen would show matches in a window nobody sees.
        if (event->type() == QEvent::Hide && m_dialog->isVisible()) {
            m_hiddenWithWindow = true;
            m_dialog->hide();
        } else if (event->type() == QEvent::Show && m_hiddenWithWindow) {
            m_hiddenWithWindow = false;
            m_dialog->show();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace notavo
