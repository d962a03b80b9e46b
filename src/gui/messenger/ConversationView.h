#pragma once

#include <QPlainTextEdit>

namespace notavo {

class TMessengerSession;

// The look of the messenger's text boxes (input box, conversation and record): 14-pixel Arial,
// a scroll bar always there, and a selection that stays visible without the focus.
QPlainTextEdit *StyleMessengerText(QPlainTextEdit *view, bool readOnly);

// A view of the messenger's conversation that holds only its later part: the conversation
// page shows the last KeptLines lines and lets go of older ones as new lines come; the record
// page starts the same and loads older parts when scrolled to the top. The whole conversation
// stays in the session and in chat.txt. A line longer than LongLineLength makes the view wrap
// anywhere, as the pages do, so that one huge line never holds the window up.
class TConversationView : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int KeptLines = 2000;
    static constexpr int LongLineLength = 10000;

    // loadsEarlier: scrolling to the top brings the older part (the record page).
    TConversationView(TMessengerSession &session, bool loadsEarlier, QWidget *parent = nullptr);

    // Shows the conversation's last KeptLines lines.
    void ShowLatest();
    void AppendLine(const QString &line);
    void ContinueLine(const QString &text);
    // Where the shown text starts in the session's conversation.
    qsizetype From() const { return m_from; }
    bool HasEarlier() const { return m_from > 0; }
    // Shows up to lines more of the older part above (all of it for a negative count),
    // keeping what is on screen in place; false when there was none.
    bool LoadEarlier(int lines = KeptLines);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void trim();
    void checkLongLines(int firstBlock);

    TMessengerSession &m_session;
    qsizetype m_from = 0;
    bool m_loadsEarlier;
};

} // namespace notavo
