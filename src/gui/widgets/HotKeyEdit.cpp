#include "gui/widgets/HotKeyEdit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

namespace notavo {

namespace {

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// The digit under a shifted symbol on the main keyboard (US layout).
int digitOfShiftedSymbol(int key)
{
    switch (key) {
    case Qt::Key_ParenRight:
        return 0;
    case Qt::Key_Exclam:
        return 1;
    case Qt::Key_At:
        return 2;
    case Qt::Key_NumberSign:
        return 3;
    case Qt::Key_Dollar:
        return 4;
    case Qt::Key_Percent:
        return 5;
    case Qt::Key_AsciiCircum:
        return 6;
    case Qt::Key_Ampersand:
        return 7;
    case Qt::Key_Asterisk:
        return 8;
    case Qt::Key_ParenLeft:
        return 9;
    default:
        return -1;
    }
}

} // namespace

THotKeyEdit::THotKeyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // Text reaches the field only as whole keys.
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setText(KeyText(0));
}

void THotKeyEdit::SetHotKey(int code)
{
    const bool changed = code != m_code;
    m_code = code;
    setText(KeyText(code));
    if (changed)
        Q_EMIT HotKeyChanged(code);
}

QString THotKeyEdit::KeyText(int code)
{
    const TVirtualKey key = VirtualKeyOfCode(code);
    return key == vkNone ? QStringLiteral("无") : VirtualKeyName(key);
}

TVirtualKey THotKeyEdit::VirtualKeyOfKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<TVirtualKey>(vkA + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<TVirtualKey>((keypad ? vkNumpad0 : vk0) + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<TVirtualKey>(vkF1 + (qtKey - Qt::Key_F1));
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return vkMultiply;
        case Qt::Key_Plus:
            return vkAdd;
        case Qt::Key_Minus:
            return vkSubtract;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return vkDecimal;
        case Qt::Key_Slash:
            return vkDivide;
        default:
            break;
        }
    } else if (const int digit = digitOfShiftedSymbol(qtKey);
               digit >= 0 && (modifiers & Qt::ShiftModifier)) {
        return static_cast<TVirtualKey>(vk0 + digit);
    }
    switch (qtKey) {
    case Qt::Key_Cancel:
        return vkCancel;
    case Qt::Key_Clear:
        return vkClear;
    case Qt::Key_Pause:
        return vkPause;
    case Qt::Key_CapsLock:
        return vkCapital;
    case Qt::Key_Space:
        return vkSpace;
    case Qt::Key_PageUp:
        return vkPrior;
    case Qt::Key_PageDown:
        return vkNext;
    case Qt::Key_End:
        return vkEnd;
    case Qt::Key_Home:
        return vkHome;
    case Qt::Key_Left:
        return vkLeft;
    case Qt::Key_Up:
        return vkUp;
    case Qt::Key_Right:
        return vkRight;
    case Qt::Key_Down:
        return vkDown;
    case Qt::Key_Select:
        return vkSelect;
    case Qt::Key_Execute:
        return vkExecute;
    case Qt::Key_Print:
        return vkSnapshot;
    case Qt::Key_Insert:
        return vkInsert;
    case Qt::Key_Delete:
        return vkDelete;
    case Qt::Key_Help:
        return vkHelp;
    case Qt::Key_NumLock:
        return vkNumlock;
    case Qt::Key_ScrollLock:
        return vkScroll;
    case Qt::Key_Menu:
        return vkApps;
    default:
        return vkNone;
    }
}

bool THotKeyEdit::captures(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return false;
    default:
        return true;
    }
}

bool THotKeyEdit::event(QEvent *event)
{
    // Keys the field takes must not fire a shortcut of the dialog or its owner first.
    if (event->type() == QEvent::ShortcutOverride && captures(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void THotKeyEdit::keyPressEvent(QKeyEvent *event)
{
    if (!captures(event)) {
        event->ignore();
        return;
    }
    event->accept();
    const int key = event->key();
    if (isModifierKey(key))
        return;
    if (key == Qt::Key_Backspace) {
        SetHotKey(0);
        return;
    }
    const TVirtualKey virtualKey = VirtualKeyOfKey(key, event->modifiers());
    if (virtualKey != vkNone)
        SetHotKey(CodeOfVirtualKey(virtualKey));
}

void THotKeyEdit::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}

void THotKeyEdit::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept(); // nothing to cut, copy or paste: the field is not typed into
}

} // namespace notavo
