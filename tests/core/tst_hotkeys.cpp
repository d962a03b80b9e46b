#include "core/HotKeys.h"

#include <QTest>

using namespace notavo;

class TestHotKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyTable_data();
    void keyTable();
    void everyKeyIsFoundByItsCode();
    void codesWithoutKey_data();
    void codesWithoutKey();
    void storedValues_data();
    void storedValues();
    void displayName_data();
    void displayName();
};

void TestHotKeys::keyTable_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("ordinal");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    // The first and last key of every run of the table, and the gap at 42.
    QTest::newRow("None") << int(vkNone) << 0 << 0 << "None";
    QTest::newRow("Cancel") << int(vkCancel) << 1 << 3 << "Cancel";
    QTest::newRow("Capital") << int(vkCapital) << 7 << 20 << "Capital";
    QTest::newRow("Space") << int(vkSpace) << 9 << 32 << "Space";
    QTest::newRow("Prior") << int(vkPrior) << 10 << 33 << "Prior";
    QTest::newRow("Select") << int(vkSelect) << 18 << 41 << "Select";
    QTest::newRow("Execute") << int(vkExecute) << 19 << 43 << "Execute";
    QTest::newRow("Help") << int(vkHelp) << 23 << 47 << "Help";
    QTest::newRow("0") << int(vk0) << 24 << 48 << "0";
    QTest::newRow("9") << int(vk9) << 33 << 57 << "9";
    QTest::newRow("A") << int(vkA) << 34 << 65 << "A";
    QTest::newRow("D") << int(vkD) << 37 << 68 << "D";
    QTest::newRow("Z") << int(vkZ) << 59 << 90 << "Z";
    QTest::newRow("Numpad0") << int(vkNumpad0) << 60 << 96 << "Numpad0";
    QTest::newRow("Numpad9") << int(vkNumpad9) << 69 << 105 << "Numpad9";
    QTest::newRow("Multiply") << int(vkMultiply) << 70 << 106 << "Multiply";
    QTest::newRow("Divide") << int(vkDivide) << 75 << 111 << "Divide";
    QTest::newRow("F1") << int(vkF1) << 76 << 112 << "F1";
    QTest::newRow("F5") << int(vkF5) << 80 << 116 << "F5";
    QTest::newRow("F24") << int(vkF24) << 99 << 135 << "F24";
    QTest::newRow("Numlock") << int(vkNumlock) << 100 << 144 << "Numlock";
    QTest::newRow("Scroll") << int(vkScroll) << 101 << 145 << "Scroll";
    QTest::newRow("Apps") << int(vkApps) << 102 << 93 << "Apps";
}

void TestHotKeys::keyTable()
{
    QFETCH(int, key);
    QFETCH(int, ordinal);
    QFETCH(int, code);
    QFETCH(QString, name);
    const auto k = static_cast<TVirtualKey>(key);
    QCOMPARE(key, ordinal);
    QCOMPARE(CodeOfVirtualKey(k), code);
    QCOMPARE(VirtualKeyOfCode(code), k);
    QCOMPARE(VirtualKeyOfOrdinal(ordinal), k);
    QCOMPARE(VirtualKeyName(k), name);
}

void TestHotKeys::everyKeyIsFoundByItsCode()
{
    QCOMPARE(VirtualKeyCount, 103);
    for (int i = 0; i < VirtualKeyCount; ++i) {
        const auto key = static_cast<TVirtualKey>(i);
        QCOMPARE(VirtualKeyOfCode(CodeOfVirtualKey(key)), key);
        QVERIFY2(!VirtualKeyName(key).isEmpty(), qPrintable(QString::number(i)));
    }
}

void TestHotKeys::codesWithoutKey_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("gap after Select") << 42;
    QTest::newRow("below Cancel") << 1;
    QTest::newRow("between 9 and A") << 64;
    QTest::newRow("left Win") << 91;
    QTest::newRow("after F24") << 136;
    QTest::newRow("beyond the table") << 255;
    QTest::newRow("negative") << -1;
}

void TestHotKeys::codesWithoutKey()
{
    QFETCH(int, code);
    QCOMPARE(VirtualKeyOfCode(code), vkNone);
}

void TestHotKeys::storedValues_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("modifierBits");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("default Ctrl+D") << 37 << 2 << int(vkD) << int(moControl);
    QTest::newRow("bare F5") << 80 << 0 << int(vkF5) << 0;
    QTest::newRow("Shift and Win") << 102 << 9 << int(vkApps) << int(moShift | moWin);
    QTest::newRow("all four") << 34 << 15 << int(vkA) << 15;
    QTest::newRow("bits above Win dropped") << 37 << 0x12 << int(vkD) << int(moControl);
    QTest::newRow("negative mask") << 37 << -1 << int(vkD) << 15;
    QTest::newRow("key past the table") << 103 << 2 << int(vkNone) << int(moControl);
    QTest::newRow("negative key") << -5 << 2 << int(vkNone) << int(moControl);
}

void TestHotKeys::storedValues()
{
    QFETCH(int, base);
    QFETCH(int, modifierBits);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QCOMPARE(VirtualKeyOfOrdinal(base), static_cast<TVirtualKey>(key));
    const THotKeyModifiers read = HotKeyModifiersOfMask(modifierBits);
    QCOMPARE(MaskOfHotKeyModifiers(read), modifiers);
}

void TestHotKeys::displayName_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("nothing") << 0 << int(vkNone) << "None";
    QTest::newRow("Ctrl+D") << int(moControl) << int(vkD) << "Control_D";
    QTest::newRow("Shift+Alt+F5") << int(moShift | moAlt) << int(vkF5) << "ShiftAlt_F5";
    QTest::newRow("fixed order") << 15 << int(vk7) << "ShiftControlAltWin_7";
    QTest::newRow("Win+Numpad0") << int(moWin) << int(vkNumpad0) << "Win_Numpad0";
    QTest::newRow("bare key") << 0 << int(vkApps) << "Apps";
    QTest::newRow("modifiers without key") << int(moControl) << int(vkNone) << "Control_None";
}

void TestHotKeys::displayName()
{
    QFETCH(int, modifiers);
    QFETCH(int, key);
    QFETCH(QString, name);
    QCOMPARE(HotKeyDisplayName(HotKeyModifiersOfMask(modifiers), static_cast<TVirtualKey>(key)),
             name);
}

QTEST_APPLESS_MAIN(TestHotKeys)

#include "tst_hotkeys.moc"
