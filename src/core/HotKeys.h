#pragma once

#include <QFlags>
#include <QString>

namespace notavo {

// The modifiers of a hotkey. The flag values are the bits the settings store
// (HotKeyModifiers): 1 Shift, 2 Ctrl, 4 Alt, 8 Win.
enum THotKeyModifier : unsigned {
    moShift = 0x1,
    moControl = 0x2,
    moAlt = 0x4,
    moWin = 0x8,
};
Q_DECLARE_FLAGS(THotKeyModifiers, THotKeyModifier)
Q_DECLARE_OPERATORS_FOR_FLAGS(THotKeyModifiers)

// The modifiers of a stored bit mask; bits above Win mean nothing and are dropped.
THotKeyModifiers HotKeyModifiersOfMask(int mask);
int MaskOfHotKeyModifiers(THotKeyModifiers modifiers);

// The keys a hotkey can use. The ordinal is what the settings store (HotKeyBase); each key
// has a virtual-key code (CodeOfVirtualKey) and a display name (the enumerator without "vk").
// clang-format off
enum TVirtualKey : int {
    vkNone, vkCancel, vkBack, vkTab, vkClear, vkReturn, vkPause, vkCapital, vkEscape, vkSpace,
    vkPrior, vkNext, vkEnd, vkHome, vkLeft, vkUp, vkRight, vkDown, vkSelect, vkExecute,
    vkSnapshot, vkInsert, vkDelete, vkHelp,
    vk0, vk1, vk2, vk3, vk4, vk5, vk6, vk7, vk8, vk9,
    vkA, vkB, vkC, vkD, vkE, vkF, vkG, vkH, vkI, vkJ, vkK, vkL, vkM, vkN, vkO, vkP, vkQ, vkR,
    vkS, vkT, vkU, vkV, vkW, vkX, vkY, vkZ,
    vkNumpad0, vkNumpad1, vkNumpad2, vkNumpad3, vkNumpad4, vkNumpad5, vkNumpad6, vkNumpad7,
    vkNumpad8, vkNumpad9,
    vkMultiply, vkAdd, vkSeparator, vkSubtract, vkDecimal, vkDivide,
    vkF1, vkF2, vkF3, vkF4, vkF5, vkF6, vkF7, vkF8, vkF9, vkF10, vkF11, vkF12,
    vkF13, vkF14, vkF15, vkF16, vkF17, vkF18, vkF19, vkF20, vkF21, vkF22, vkF23, vkF24,
    vkNumlock, vkScroll, vkApps,
};
// clang-format on
inline constexpr int VirtualKeyCount = vkApps + 1;

// The virtual-key code of a key (vkD: 68, vkF5: 116); 0 for a value outside the table.
int CodeOfVirtualKey(TVirtualKey key);
// The first key whose code is the given one; vkNone when no key has it.
TVirtualKey VirtualKeyOfCode(int code);
// The key a stored ordinal (HotKeyBase) stands for; vkNone outside 0..102.
TVirtualKey VirtualKeyOfOrdinal(int ordinal);
// "D", "F5", "Numpad0", "None"; empty for a value outside the table.
QString VirtualKeyName(TVirtualKey key);
// The name of a combination: the set modifiers as "Shift", "Control", "Alt", "Win" run
// together, "_", the key's name ("Control_D", "ShiftAlt_F5"); only the key's name without
// modifiers ("None", "F5").
QString HotKeyDisplayName(THotKeyModifiers modifiers, TVirtualKey key);

} // namespace notavo
