#include "core/HotKeys.h"

#include <array>

namespace notavo {

namespace {

struct TKeyEntry
{
    const char *name;
    int code;
};

// clang-format off
// In ordinal order: the name after "vk", and the virtual-key code.
constexpr std::array<TKeyEntry, VirtualKeyCount> Keys = {{
    {"None", 0},       {"Cancel", 3},    {"Back", 8},        {"Tab", 9},
    {"Clear", 12},     {"Return", 13},   {"Pause", 19},      {"Capital", 20},
    {"Escape", 27},    {"Space", 32},    {"Prior", 33},      {"Next", 34},
    {"End", 35},       {"Home", 36},     {"Left", 37},       {"Up", 38},
    {"Right", 39},     {"Down", 40},     {"Select", 41},     {"Execute", 43},
    {"Snapshot", 44},  {"Insert", 45},   {"Delete", 46},     {"Help", 47},
    {"0", 48},         {"1", 49},        {"2", 50},          {"3", 51},
    {"4", 52},         {"5", 53},        {"6", 54},          {"7", 55},
    {"8", 56},         {"9", 57},        {"A", 65},          {"B", 66},
    {"C", 67},         {"D", 68},        {"E", 69},          {"F", 70},
    {"G", 71},         {"H", 72},        {"I", 73},          {"J", 74},
    {"K", 75},         {"L", 76},        {"M", 77},          {"N", 78},
    {"O", 79},         {"P", 80},        {"Q", 81},          {"R", 82},
    {"S", 83},         {"T", 84},        {"U", 85},          {"V", 86},
    {"W", 87},         {"X", 88},        {"Y", 89},          {"Z", 90},
    {"Numpad0", 96},   {"Numpad1", 97},  {"Numpad2", 98},    {"Numpad3", 99},
    {"Numpad4", 100},  {"Numpad5", 101}, {"Numpad6", 102},   {"Numpad7", 103},
    {"Numpad8", 104},  {"Numpad9", 105}, {"Multiply", 106},  {"Add", 107},
    {"Separator", 108}, {"Subtract", 109}, {"Decimal", 110}, {"Divide", 111},
    {"F1", 112},       {"F2", 113},      {"F3", 114},        {"F4", 115},
    {"F5", 116},       {"F6", 117},      {"F7", 118},        {"F8", 119},
    {"F9", 120},       {"F10", 121},     {"F11", 122},       {"F12", 123},
    {"F13", 124},      {"F14", 125},     {"F15", 126},       {"F16", 127},
    {"F17", 128},      {"F18", 129},     {"F19", 130},       {"F20", 131},
    {"F21", 132},      {"F22", 133},     {"F23", 134},       {"F24", 135},
    {"Numlock", 144},  {"Scroll", 145},  {"Apps", 93},
}};
// clang-format on

bool inTable(int ordinal)
{
    return ordinal >= 0 && ordinal < VirtualKeyCount;
}

} // namespace

THotKeyModifiers HotKeyModifiersOfMask(int mask)
{
    return THotKeyModifiers::fromInt(static_cast<unsigned>(mask) & 0xFu);
}

int MaskOfHotKeyModifiers(THotKeyModifiers modifiers)
{
    return static_cast<int>(modifiers.toInt() & 0xFu);
}

int CodeOfVirtualKey(TVirtualKey key)
{
    return inTable(key) ? Keys[static_cast<size_t>(key)].code : 0;
}

TVirtualKey VirtualKeyOfCode(int code)
{
    for (int i = 0; i < VirtualKeyCount; ++i)
        if (Keys[static_cast<size_t>(i)].code == code)
            return static_cast<TVirtualKey>(i);
    return vkNone;
}

TVirtualKey VirtualKeyOfOrdinal(int ordinal)
{
    return inTable(ordinal) ? static_cast<TVirtualKey>(ordinal) : vkNone;
}

QString VirtualKeyName(TVirtualKey key)
{
    return inTable(key) ? QString::fromLatin1(Keys[static_cast<size_t>(key)].name) : QString();
}

QString HotKeyDisplayName(THotKeyModifiers modifiers, TVirtualKey key)
{
    QString name;
    if (modifiers & moShift)
        name += QLatin1String("Shift");
    if (modifiers & moControl)
        name += QLatin1String("Control");
    if (modifiers & moAlt)
        name += QLatin1String("Alt");
    if (modifiers & moWin)
        name += QLatin1String("Win");
    if (!name.isEmpty())
        name += QLatin1Char('_');
    return name + VirtualKeyName(key);
}

} // namespace notavo
