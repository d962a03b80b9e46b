#include "gui/messenger/ConversationView.h"

#include "net/MessengerSession.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>

namespace notavo {

QPlainTextEdit *StyleMessengerText(QPlainTextEdit *view, bool readOnly)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    view->setFont(font);
    view->setReadOnly(readOnly);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = view->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view->setPalette(palette);
    return view;
}

TConversationView::TConversationView(TMessengerSession &session, bool loadsEarlier, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_session(session)
    , m_loadsEarlier(loadsEarlier)
{
    if (m_loadsEarlier) {
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (value == verticalScrollBar()->minimum() && HasEarlier())
                LoadEarlier();
        });
        // At the top already, the wheel or the keys that move up bring the older part.
        viewport()->installEventFilter(this);
        installEventFilter(this);
    }
}

bool TConversationView::eventFilter(QObject *watched, QEvent *event)
{
    const bool atTop = verticalScrollBar()->value() == verticalScrollBar()->minimum();
    if (atTop && HasEarlier()) {
        if (event->type() == QEvent::Wheel &&
            static_cast<QWheelEvent *>(event)->angleDelta().y() > 0)
            LoadEarlier();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_PageUp || key == Qt::Key_Home)
                LoadEarlier();
        }
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

void TConversationView::ShowLatest()
{
    const QString &all = m_session.Conversation();
    m_from = m_session.TailStart(KeptLines);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setPlainText(all.mid(m_from));
    checkLongLines(0);
    // The conversation page shows its latest line; the record page opens at the top of what
    // it holds, where a search downwards starts.
    if (!m_loadsEarlier)
        moveCursor(QTextCursor::End);
}

void TConversationView::AppendLine(const QString &line)
{
    // The conversation's first line replaces the empty view; later ones go below.
    const bool first = m_session.Conversation().size() == line.size();
    const int firstBlock = first ? 0 : document()->blockCount();
    if (first) {
        m_from = 0;
        setPlainText(line);
    } else {
        appendPlainText(line);
    }
    checkLongLines(firstBlock);
    trim();
    moveCursor(QTextCursor::End);
}

void TConversationView::ContinueLine(const QString &text)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    checkLongLines(document()->blockCount() - 1);
    moveCursor(QTextCursor::End);
}

bool TConversationView::LoadEarlier(int lines)
{
    if (!HasEarlier())
        return false;
    const QString &all = m_session.Conversation();
    qsizetype from = 0;
    if (lines >= 0) {
        from = m_from - 1; // the break before the shown part
        for (int n = 0; n < lines && from > 0; ++n)
            from = all.lastIndexOf(QLatin1Char('\n'), from - 1);
        from = from <= 0 ? 0 : from + 1;
    }
    QScrollBar *bar = verticalScrollBar();
    const int fromBottom = bar->maximum() - bar->value();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    // The shown part starts right after a line break of the conversation.
    cursor.insertText(all.mid(from, m_from - from));
    m_from = from;
    checkLongLines(0);
    bar->setValue(bar->maximum() - fromBottom);
    return true;
}

void TConversationView::trim()
{
    // An edit in progress keeps its lines where they are.
    if (!isReadOnly() || m_loadsEarlier)
        return;
    const int extra = document()->blockCount() - KeptLines;
    if (extra <= 0)
        return;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, extra);
    m_from += cursor.selectionEnd() - cursor.selectionStart();
    cursor.removeSelectedText();
}

void TConversationView::checkLongLines(int firstBlock)
{
    if (wordWrapMode() == QTextOption::WrapAnywhere)
        return;
    for (QTextBlock block = document()->findBlockByNumber(std::max(firstBlock, 0)); block.isValid();
         block = block.next()) {
        if (block.length() - 1 > LongLineLength) {
            setWordWrapMode(QTextOption::WrapAnywhere);
            return;
        }
    }
}

} // namespace notavo
