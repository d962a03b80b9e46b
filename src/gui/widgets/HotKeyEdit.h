#pragma once

#include "core/HotKeys.h"

#include <QLineEdit>

namespace notavo {

// A field that takes one key as it is pressed, without modifiers: pressing Ctrl+E shows
// and keeps E. The key is held as its virtual-key code. Backspace empties the field; Tab,
// Esc and Enter keep their usual meaning in the dialog.
class THotKeyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit THotKeyEdit(QWidget *parent = nullptr);

    // The virtual-key code shown; 0 when the field is empty.
    int HotKey() const { return m_code; }
    void SetHotKey(int code);

    // The key of a key press, modifiers dropped (Shift+1 is 1, the keypad's digits are the
    // Numpad keys); vkNone for a key the table does not have.
    static TVirtualKey VirtualKeyOfKey(int qtKey, Qt::KeyboardModifiers modifiers);
    // What the field shows for a key: its name, "无" for none.
    static QString KeyText(int code);

Q_SIGNALS:
    void HotKeyChanged(int code);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Whether the field takes the key instead of the dialog.
    static bool captures(const QKeyEvent *event);

    int m_code = 0;
};

} // namespace notavo
