#include "TestEnvironment.h"
#include "core/SearchReplace.h"

#include <QCoreApplication>

using namespace notavo;

class TestSearchReplace : public QObject
{
    Q_OBJECT

private slots:
    void findNext_data();
    void findNext();
    void findInLine_data();
    void findInLine();
    void replaceOne_data();
    void replaceOne();
    void replaceAll_data();
    void replaceAll();
};

void TestSearchReplace::findNext_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("found");

    QTest::newRow("down from the caret") << "xx abc abc" << 0 << 0 << "abc" << true << false << 3;
    QTest::newRow("down starts after the selection")
            << "xx abc abc" << 3 << 3 << "abc" << true << false << 7;
    QTest::newRow("down does not wrap around")
            << "abc xx" << 4 << 0 << "abc" << true << false << -1;
    QTest::newRow("down with the selection at the very end")
            << "abc" << 0 << 3 << "abc" << true << false << -1;
    QTest::newRow("match at the very end") << "xxabc" << 1 << 0 << "abc" << true << false << 2;
    QTest::newRow("up finds what ends at the selection start")
            << "abc abc" << 7 << 0 << "abc" << false << false << 4;
    QTest::newRow("up skips the occurrence the caret stands in")
            << "abc xabcx" << 6 << 0 << "abc" << false << false << 0;
    QTest::newRow("up ignores the selection's length")
            << "abc abc" << 4 << 3 << "abc" << false << false << 0;
    QTest::newRow("up does not wrap around") << "xx abc" << 2 << 0 << "abc" << false << false << -1;
    QTest::newRow("up from the start") << "abc" << 0 << 0 << "abc" << false << false << -1;
    QTest::newRow("case ignored: abc finds ABC")
            << "x ABC" << 0 << 0 << "abc" << true << false << 2;
    QTest::newRow("match case: abc does not find ABC")
            << "x ABC" << 0 << 0 << "abc" << true << true << -1;
    QTest::newRow("match case finds the exact spelling")
            << "ABC abc" << 0 << 0 << "abc" << true << true << 4;
    QTest::newRow("case ignored beyond ASCII")
            << "straße ÄÖÜ" << 0 << 0 << "äöü" << true << false << 7;
    QTest::newRow("Chinese") << "第一行\r\n第二行" << 0 << 0 << "二行" << true << false << 6;
    QTest::newRow("across a line break") << "ab\r\ncd" << 0 << 0 << "b\r\nc" << true << true << 1;
    QTest::newRow("empty search text") << "abc" << 0 << 0 << "" << true << false << -1;
    QTest::newRow("empty text") << "" << 0 << 0 << "a" << true << false << -1;
}

void TestSearchReplace::findNext()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, search);
    QFETCH(bool, down);
    QFETCH(bool, matchCase);
    QFETCH(int, found);
    TSearchState state;
    state.searchText = search;
    state.down = down;
    state.matchCase = matchCase;
    QCOMPARE(notavo::findNext(text, selStart, selLength, state), found);
}

void TestSearchReplace::findInLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("found");

    QTest::newRow("down from the start") << "xx abc abc" << 0 << "abc" << true << false << 3;
    QTest::newRow("down: a match beginning at from")
            << "xx abc" << 3 << "abc" << true << false << 3;
    QTest::newRow("down: only what begins at or after from")
            << "xx abc abc" << 4 << "abc" << true << false << 7;
    QTest::newRow("down from the line's end") << "abc" << 3 << "abc" << true << false << -1;
    QTest::newRow("up: a match ending at from") << "abc abc" << 7 << "abc" << false << false << 4;
    QTest::newRow("up skips the match from stands in")
            << "abc xabcx" << 6 << "abc" << false << false << 0;
    QTest::newRow("up: a one-letter search text ending at from")
            << "a b a" << 5 << "A" << false << false << 4;
    QTest::newRow("up from too near the start") << "abc" << 2 << "abc" << false << false << -1;
    QTest::newRow("line shorter than the search text") << "ab" << 0 << "abc" << true << false << -1;
    QTest::newRow("case ignored beyond ASCII") << "straße ÄÖÜ" << 0 << "äöü" << true << false << 7;
    QTest::newRow("match case keeps ABC apart") << "ABC abc" << 0 << "abc" << true << true << 4;
    QTest::newRow("match case upwards") << "abc ABC" << 7 << "abc" << false << true << 0;
    QTest::newRow("grouped lines")
            << QStringLiteral("第一行\u2028第二行") << 1 << "二行" << true << false << 5;
    QTest::newRow("empty search text") << "abc" << 0 << "" << true << false << -1;
    QTest::newRow("from beyond the line") << "abc" << 4 << "c" << false << false << -1;
}

void TestSearchReplace::findInLine()
{
    QFETCH(QString, line);
    QFETCH(int, from);
    QFETCH(QString, search);
    QFETCH(bool, down);
    QFETCH(bool, matchCase);
    QFETCH(int, found);
    TSearchState state;
    state.searchText = search;
    state.down = down;
    state.matchCase = matchCase;
    QCOMPARE(notavo::findInLine(line, from, state), found);
}

void TestSearchReplace::replaceOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("replaceSelection");
    QTest::addColumn<int>("match");

    // Pressing Replace twice on "a a": the first press only selects, the second replaces
    // and selects the next one.
    QTest::newRow("first press selects the first match") << "a a" << 0 << 0 << "a"
                                                         << "b" << false << false << 0;
    QTest::newRow("second press replaces it and selects the next") << "a a" << 0 << 1 << "a"
                                                                   << "b" << false << true << 2;
    QTest::newRow("third press replaces the last one; nothing follows")
            << "b a" << 2 << 1 << "a"
            << "b" << false << true << -1;
    QTest::newRow("next match moves with a longer replacement") << "a a" << 0 << 1 << "a"
                                                                << "xyz" << false << true << 4;
    QTest::newRow("next match moves with an empty replacement") << "ab ab" << 0 << 2 << "ab"
                                                                << "" << false << true << 1;
    QTest::newRow("a selection that is no match stays") << "ax a" << 0 << 2 << "a"
                                                        << "b" << false << false << 3;
    QTest::newRow("case ignored: A is a match of a") << "A a" << 0 << 1 << "a"
                                                     << "b" << false << true << 2;
    QTest::newRow("match case: A is no match of a") << "A a" << 0 << 1 << "a"
                                                    << "b" << true << false << 2;
    QTest::newRow("always downwards") << "a a" << 2 << 1 << "a"
                                      << "b" << false << true << -1;
}

void TestSearchReplace::replaceOne()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(bool, matchCase);
    QFETCH(bool, replaceSelection);
    QFETCH(int, match);
    TSearchState state;
    state.searchText = search;
    state.replaceText = replacement;
    state.matchCase = matchCase;
    state.down = false; // Replace searches downwards whatever the last find did
    const TReplaceOnePlan plan = planReplaceOne(text, selStart, selLength, state);
    QCOMPARE(plan.replaceSelection, replaceSelection);
    QCOMPARE(plan.match, match);
}

void TestSearchReplace::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("changed");

    QTest::newRow("every occurrence") << "a-a-a"
                                      << "a"
                                      << "bb" << false << "bb-bb-bb" << 3 << true;
    QTest::newRow("no overlap: aa by a in aaaa") << "aaaa"
                                                 << "aa"
                                                 << "a" << false << "aa" << 2 << true;
    QTest::newRow("no overlap: aa in aaa") << "aaa"
                                           << "aa"
                                           << "b" << false << "ba" << 1 << true;
    QTest::newRow("replacement contains the search text") << "a a"
                                                          << "a"
                                                          << "aa" << false << "aa aa" << 2 << true;
    QTest::newRow("case ignored; the rest keeps its case")
            << "Abc ABC x aBc"
            << "abc"
            << "z" << false << "z z x z" << 3 << true;
    QTest::newRow("match case") << "Abc abc"
                                << "abc"
                                << "z" << true << "Abc z" << 1 << true;
    QTest::newRow("deleting") << "a,b,c"
                              << ","
                              << "" << false << "abc" << 2 << true;
    QTest::newRow("line breaks kept") << "x\r\nx"
                                      << "x"
                                      << "yy" << false << "yy\r\nyy" << 2 << true;
    QTest::newRow("Chinese") << "今天 今天"
                             << "今天"
                             << "明天" << false << "明天 明天" << 2 << true;
    QTest::newRow("nothing found") << "abc"
                                   << "x"
                                   << "y" << false << "abc" << 0 << false;
    QTest::newRow("replacement equal to the search text, match case")
            << "a a"
            << "a"
            << "a" << true << "a a" << 2 << false;
    QTest::newRow("replacement differing only in case, case ignored")
            << "a A"
            << "a"
            << "a" << false << "a a" << 2 << true;
    QTest::newRow("empty search text") << "abc"
                                       << ""
                                       << "x" << false << "abc" << 0 << false;
    QTest::newRow("empty text") << ""
                                << "a"
                                << "b" << false << "" << 0 << false;
}

void TestSearchReplace::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(bool, matchCase);
    QFETCH(QString, expected);
    QFETCH(int, count);
    QFETCH(bool, changed);
    const TReplaceAllResult result = notavo::replaceAll(text, search, replacement, matchCase);
    QCOMPARE(result.applyTo(text), expected);
    QCOMPARE(result.count, count);
    QCOMPARE(result.changed, changed);
    if (count > 0) {
        // Only the stretch between the first and the last occurrence changes.
        QCOMPARE(text.first(result.start) + result.replacedStretch + text.sliced(result.end),
                 expected);
        QCOMPARE(result.start,
                 text.indexOf(search, 0, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive));
    }
}

NOTAVO_TEST_CORE_MAIN(TestSearchReplace)
#include "tst_searchreplace.moc"
