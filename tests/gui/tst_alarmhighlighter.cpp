#include "TestEnvironment.h"
#include "gui/notes/AlarmHighlighter.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace notavo;

class TestAlarmHighlighter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classify_data();
    void classify();
    void textIsNeverChanged();
    void groupedLinesEachShown();
};

void TestAlarmHighlighter::classify_data()
{
    using K = TAlarmHighlighter::LineKind;
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("stampStart");
    QTest::newRow("plain") << "买牛奶" << int(K::Plain) << -1;
    QTest::newRow("alarm") << "交周报 @2026-05-22 17:00" << int(K::Alarm) << 4;
    QTest::newRow("alarm after blanks") << "  a @2026-05-22 17:00 " << int(K::Alarm) << 4;
    QTest::newRow("done") << "交周报 @2026-05-22 17:00√" << int(K::Done) << 4;
    QTest::newRow("month 13") << "@2026-13-01 10:00" << int(K::Malformed) << 0;
    QTest::newRow("short fields") << "x @2026-1-5 9:00" << int(K::Malformed) << 2;
    QTest::newRow("mail address") << "me@example.com" << int(K::Plain) << 2;
}

void TestAlarmHighlighter::classify()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(int, stampStart);
    int start = -1;
    QCOMPARE(int(TAlarmHighlighter::Classify(line, QLatin1Char(':'), &start)), kind);
    QCOMPARE(start, stampStart);
}

void TestAlarmHighlighter::textIsNeverChanged()
{
    QTextDocument document;
    const QString text =
            QStringLiteral("a @2026-05-22 17:00\nb @2026-13-01 10:00\nc @2026-05-22 17:00√");
    document.setPlainText(text);
    document.setModified(false);
    TAlarmHighlighter highlighter(&document);
    highlighter.rehighlight();
    QCOMPARE(document.toPlainText(), text);
    QVERIFY(!document.isModified());
    // The stamp of the first line is drawn in its own format; the second is underlined.
    const auto formats = [&document](int block) {
        return document.findBlockByNumber(block).layout()->formats();
    };
    QCOMPARE(formats(0).size(), 1);
    QCOMPARE(formats(0).first().start, 2);
    QCOMPARE(formats(1).first().format.underlineStyle(), QTextCharFormat::WaveUnderline);
    QCOMPARE(formats(2).first().start, 0);
}

void TestAlarmHighlighter::groupedLinesEachShown()
{
    // One block holding three lines (a page of many lines groups them): each line is
    // classified and shown on its own, at its place in the block.
    QTextDocument document;
    document.setPlainText(QStringLiteral(
            "a @2026-05-22 17:00\u2028b @2026-13-01 10:00\u2028me@x\u2028c @2026-05-22 17:00√"));
    TAlarmHighlighter highlighter(&document);
    highlighter.rehighlight();
    QCOMPARE(document.blockCount(), 1);
    const QList<QTextLayout::FormatRange> formats = document.firstBlock().layout()->formats();
    QCOMPARE(formats.size(), 3);
    QCOMPARE(formats.at(0).start, 2);
    QCOMPARE(formats.at(0).length, 17);
    QCOMPARE(formats.at(1).start, 22);
    QCOMPARE(formats.at(1).format.underlineStyle(), QTextCharFormat::WaveUnderline);
    QCOMPARE(formats.at(2).start, 45);
    QCOMPARE(formats.at(2).length, 20);
}

NOTAVO_TEST_GUI_MAIN(TestAlarmHighlighter)
#include "tst_alarmhighlighter.moc"
