#include "OnePageHost.h"
#include "TestEnvironment.h"
#include "core/AppConfigMgr.h"
#include "core/TemplateEntries.h"
#include "gui/notes/InsertCommands.h"
#include "gui/notes/NotesHost.h"
#include "gui/widgets/PadMemo.h"
#include "gui/widgets/PadTabSet.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QRegularExpression>

using namespace notavo;
using namespace notavo::test;

namespace {

QStringList customCaptions(QMenu &menu)
{
    QStringList captions;
    bool inside = false;
    for (QAction *a : menu.actions()) {
        if (a->objectName() == QLatin1String("InsertN1Item"))
            inside = true;
        else if (a->objectName() == QLatin1String("InsertN2Item"))
            inside = false;
        else if (inside)
            captions << a->text();
    }
    return captions;
}
} // namespace

class TestInsertCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templateText_data();
    void templateText();
    void fixedCommands();
    void customItemsAreRebuiltEachOpening();

private:
    TAppConfigMgr m_config{homeDir() + QStringLiteral("Config.ini")};
};

void TestInsertCommands::templateText_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QString>("inserted"); // a regular expression for the whole text
    QTest::newRow("not an expression") << "Meeting notes"
                                       << "Meeting notes";
    QTest::newRow("concatenation") << "'Done: ' + date()"
                                   << "Done: \\d{4}-\\d{2}-\\d{2}";
    QTest::newRow("number") << "1+1"
                            << "2";
    QTest::newRow("string without quotes") << "'a'"
                                           << "a";
    QTest::newRow("failing evaluation") << "1/0"
                                        << "1/0";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("default date") << "date() + ' ' + time()"
                                  << "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}";
    QTest::newRow("default line") << "crlf() + chars('-', 80) + crlf()"
                                  << "\\r\\n-{80}\\r\\n";
}

void TestInsertCommands::templateText()
{
    QFETCH(QString, templateText);
    QFETCH(QString, inserted);
    const QString text = TInsertCommands::TemplateText(templateText);
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(inserted))
                     .match(text)
                     .hasMatch(),
             qPrintable(text));
}

void TestInsertCommands::fixedCommands()
{
    OnePageHost host;
    TInsertCommands commands(host, m_config);
    QCOMPARE(commands.InsertLineAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QCOMPARE(commands.InsertDateAction()->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(commands.InsertLineDateAction()->shortcut(),
             QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Minus));
    host.editor.setPlainText(QStringLiteral("before SELECTED after"));
    QTextCursor c = host.editor.textCursor();
    c.setPosition(7);
    c.setPosition(15, QTextCursor::KeepAnchor);
    host.editor.setTextCursor(c);
    commands.InsertLineDateAction()->trigger();
    const QString text = host.editor.toPlainText();
    QVERIFY2(QRegularExpression(QStringLiteral("^before \\n-{29} \\S+ \\S+ -{30}\\n after$"))
                     .match(text)
                     .hasMatch(),
             qPrintable(text));
    host.editor.undo(); // one step back to the selection's text
    QCOMPARE(host.editor.toPlainText(), QStringLiteral("before SELECTED after"));
}

void TestInsertCommands::customItemsAreRebuiltEachOpening()
{
    OnePageHost host;
    TInsertCommands commands(host, m_config);
    QMenu menu;
    commands.FillMenu(&menu);
    const QString twoLines = QStringLiteral("Line one\r\nLine two");
    m_config.InsertCustomList = {CustomEntryOfTemplate(twoLines),
                                 CustomEntryOfTemplate(QStringLiteral("x"))};
    QCOMPARE(m_config.InsertCustomList.first(), QStringLiteral("\"Line one\",\"Line two\""));
    // One space for the CR and one for the LF, cut to 100 pixels of the window's font.
    const QString first = ShortenText(QStringLiteral("Line one  Line two"), 100,
                                      QStringLiteral("..."), QFontMetrics(host.window.font()));
    QVERIFY(first.startsWith(QLatin1String("Line one  ")));
    for (int opening = 0; opening < 2; ++opening) {
        Q_EMIT menu.aboutToShow();
        QCOMPARE(customCaptions(menu),
                 (QStringList{QStringLiteral("&1 ") + first, QStringLiteral("&2 x")}));
    }
    QCOMPARE(menu.actions().last(), commands.InsertConfigAction());
    // Choosing an item inserts its template: lines joined by CR LF, no break at the end.
    host.editor.clear();
    for (QAction *a : menu.actions())
        if (a->text().startsWith(QLatin1String("&1 ")))
            a->trigger();
    QCOMPARE(host.editor.toPlainText(), QStringLiteral("Line one\nLine two"));
    // A long template is cut to 100 pixels.
    const QString caption = commands.CustomCaption(3, QString(300, QLatin1Char('w')));
    QVERIFY(caption.startsWith(QLatin1String("&3 w")));
    QVERIFY(caption.endsWith(QLatin1String("...")));
    QVERIFY(caption.size() < 60);
}

NOTAVO_TEST_GUI_MAIN(TestInsertCommands)
#include "tst_insertcommands.moc"
