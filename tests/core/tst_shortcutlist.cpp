#include "core/ShortcutList.h"
#include "core/TemplateEntries.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QTest>

using namespace notavo;

// The text of the shortcut list window, and the conversion between custom insert templates
// and the entries of the custom template list.
class TestShortcutList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void padToCells_data();
    void padToCells();
    void wholeText();
    void sameTextEveryTime();
    void templateToEntry_data();
    void templateToEntry();
    void entryToTemplate_data();
    void entryToTemplate();
};

void TestShortcutList::padToCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("padded");
    QTest::newRow("short key") << "F2"
                               << "F2              ";
    QTest::newRow("Chinese characters take two cells") << "Alt+左/右 箭头"
                                                       << "Alt+左/右 箭头  ";
    QTest::newRow("exactly 16") << "0123456789abcdef"
                                << "0123456789abcdef";
    QTest::newRow("longer stays") << "0123456789abcdefg"
                                  << "0123456789abcdefg";
    QTest::newRow("empty") << ""
                           << "                ";
}

void TestShortcutList::padToCells()
{
    QFETCH(QString, text);
    QFETCH(QString, padded);
    QCOMPARE(PadToCells(text, 16), padded);
}

void TestShortcutList::wholeText()
{
    // Written out so that a change to any line, the padding or the grouping shows here.
    const QString expected = QStringLiteral("Ctrl+F          "
                                            "  -  查找字符串。\r\n"
                                            "Ctrl+H            -  替换字符串。\r\n"
                                            "F3                -  继续查找。\r\n"
                                            "Ctrl+Shift+F      -  在全部页面中查找。\r\n"
                                            "\r\n"
                                            "Ctrl+N            -  新建页面。\r\n"
                                            "Ctr+Del           -  删除页面。\r\n"
                                            "F2                -  修改页面标题。\r\n"
                                            "\r\n"
                                            "Ctrl+-            -  插入分隔行。\r\n"
                                            "F5                -  插入日期时间。\r\n"
                                            "Ctrl+Alt+-        -  插入分隔行和日期时间。\r\n"
                                            "\r\n"
                                            "F6                -  窗口保持在最顶层\r\n"
                                            "F8                -  显示设置窗口\r\n"
                                            "\r\n"
                                            "ESC               -  隐藏窗口。\r\n"
                                            "Ctrl+Alt+D        -  隐藏/显示信使窗体。\r\n"
                                            "\r\n"
                                            "Alt+左/右 箭头    -  切换页面。\r\n"
                                            "Alt+0..9          -  切换页面。\r\n"
                                            "Alt+Home          -  切换到第一页。\r\n"
                                            "Alt+End           -  切换到最后一页。\r\n"
                                            "Alt+D             -  弹出页面切换菜单。\r\n"
                                            "Ctrl+Tab          -  显示下一页。\r\n"
                                            "Shift+Ctrl+Tab    -  显示上一页。\r\n");
    QCOMPARE(ShortcutListText(), expected);
}

void TestShortcutList::sameTextEveryTime()
{
    QCOMPARE(ShortcutListText(), ShortcutListText());
}

void TestShortcutList::templateToEntry_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QString>("entry");
    QTest::newRow("expression") << "date()"
                                << "date()";
    QTest::newRow("two lines with blanks are quoted") << "Line one\r\nLine two"
                                                      << "\"Line one\",\"Line two\"";
    QTest::newRow("final line break starts no line") << "a\r\nb\r\n"
                                                     << "a,b";
    QTest::newRow("CR and LF alone break lines too") << "a\rb\nc"
                                                     << "a,b,c";
    QTest::newRow("empty line inside") << "a\r\n\r\nb"
                                       << "a,,b";
    QTest::newRow("quotes and commas") << "say \"hi\", bye"
                                       << "\"say \"\"hi\"\", bye\"";
    QTest::newRow("only a line break") << "\r\n"
                                       << "\"\"";
    QTest::newRow("empty") << ""
                           << "";
}

void TestShortcutList::templateToEntry()
{
    QFETCH(QString, templateText);
    QFETCH(QString, entry);
    QCOMPARE(CustomEntryOfTemplate(templateText), entry);
}

void TestShortcutList::entryToTemplate_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("templateText");
    QTest::newRow("two lines") << "\"Line one\",\"Line two\""
                               << "Line one\r\nLine two";
    QTest::newRow("line breaks at the end are dropped") << "a,,"
                                                        << "a";
    QTest::newRow("quotes and commas come back") << "\"say \"\"hi\"\", bye\""
                                                 << "say \"hi\", bye";
    QTest::newRow("memo text round trip")
            << CustomEntryOfTemplate("x = 1\r\ny = 2\r\n") << "x = 1\r\ny = 2";
    QTest::newRow("empty") << ""
                           << "";
}

void TestShortcutList::entryToTemplate()
{
    QFETCH(QString, entry);
    QFETCH(QString, templateText);
    QCOMPARE(TemplateOfCustomEntry(entry), templateText);
}

NOTAVO_TEST_CORE_MAIN(TestShortcutList)
#include "tst_shortcutlist.moc"
