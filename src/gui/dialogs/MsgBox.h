#pragma once

#include <QDialog>
#include <QFlags>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;

namespace notavo {

// What a message is about; decides the window caption and the icon.
enum class MsgKind { Warning, Error, Information, Confirmation, Custom };

// The buttons a message box can show, in the order they stand in; the bit number is the
// button's ordinal.
enum class MsgButton : unsigned {
    Yes = 1u << 0,
    No = 1u << 1,
    Ok = 1u << 2,
    Cancel = 1u << 3,
    Abort = 1u << 4,
    Retry = 1u << 5,
    Ignore = 1u << 6,
    All = 1u << 7,
    NoToAll = 1u << 8,
    YesToAll = 1u << 9,
    Help = 1u << 10,
    Close = 1u << 11,
};
Q_DECLARE_FLAGS(MsgButtons, MsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgButtons)

// The result of a modal dialog: which button closed it.
namespace ModalResult {
inline constexpr int None = 0;
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
inline constexpr int All = 8;
inline constexpr int NoToAll = 9;
inline constexpr int YesToAll = 10;
inline constexpr int Close = 11;
} // namespace ModalResult

// Captions and results, from the one table the translations work on.
QString msgKindCaption(MsgKind kind);
QString msgButtonCaption(MsgButton button);
int msgButtonResult(MsgButton button);

// The program's message box, built for one message: icon, word-wrapped text and a centred
// row of buttons, all measured in dialog units of its font. Use it through MsgBox.
class TMessageForm : public QDialog
{
    Q_OBJECT

public:
    TMessageForm(QWidget *owner, const QString &text, MsgKind kind, MsgButtons buttons,
                 int focusIndex);

    // The shown buttons, in their order.
    const QList<QPushButton *> &buttons() const { return m_buttons; }
    QPushButton *button(MsgButton which) const;
    QLabel *iconLabel() const { return m_icon; }
    QWidget *textLabel() const { return m_text; }

    // Where the dialog's top-left corner goes so that its centre is the owner's centre,
    // or the screen's for a minimised or missing owner.
    QPoint centredPosition(QWidget *owner) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

public slots:
    // The close box: closes with Cancel (MsgBox maps it for boxes without Cancel).
    void reject() override;

private:
    QList<QPushButton *> m_buttons;
    QList<MsgButton> m_kinds;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_icon = nullptr;
    QWidget *m_text = nullptr;
};

// Shows text in a modal message box over owner (or the screen's centre) and returns the
// modal result of the button pressed. focusIndex counts the shown buttons from 0; that
// one has the focus. Closing the box with its close box gives No when there is a No
// button and no Cancel, else Abort in the same way, else Cancel.
int MsgBox(QWidget *owner, const QString &text, MsgKind kind, MsgButtons buttons,
           int focusIndex = 0);

} // namespace notavo
