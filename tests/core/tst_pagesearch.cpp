#include "TestEnvironment.h"
#include "core/PageSearch.h"
#include "core/PubUtils.h"
#include "core/SearchReplace.h"

#include <QCoreApplication>
#include <QSet>

using namespace notavo;

namespace {

// The matches as "page:line:column" (lines and columns from 0), in order.
QStringList describe(const TPageSearchResult &result)
{
    QStringList out;
    for (const TPageMatch &m : result.matches)
        out << QStringLiteral("%1:%2:%3").arg(m.page).arg(m.line).arg(m.column());
    return out;
}

// What pressing Find Next again and again from the top of the text selects.
QList<int> findNextFromTheTop(const QString &text, const QString &query, bool matchCase,
                              bool wholeWord)
{
    const int options = soDown | (matchCase ? soMatchCase : 0) | (wholeWord ? soWholeWord : 0);
    QList<int> offsets;
    int selStart = 0;
    int selLength = 0;
    for (;;) {
        const int found = SearchText(text, selStart, selLength, options, query) - 1;
        if (found < 0)
            return offsets;
        offsets << found;
        selStart = found;
        selLength = static_cast<int>(query.size());
    }
}

} // namespace

class TestPageSearch : public QObject
{
    Q_OBJECT

private slots:
    void search_data();
    void search();
    void sameMatchesAsFindNext();
    void resultDescribesLines();
    void breaksBecomeCrLf_data();
    void breaksBecomeCrLf();
};

void TestPageSearch::search_data()
{
    QTest::addColumn<QStringList>("pages"); // the pages' texts
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QStringList>("found"); // page:line:column

    const QStringList none;
    QTest::newRow("case does not count by default")
            << QStringList{"Abc abc ABC"} << "abc" << false << false
            << QStringList{"0:0:0", "0:0:4", "0:0:8"};
    QTest::newRow("match case") << QStringList{"Abc abc ABC"} << "abc" << true << false
                                << QStringList{"0:0:4"};
    QTest::newRow("upper-case query, case off") << QStringList{"straße Straße"} << "STRAßE" << false
                                                << false << QStringList{"0:0:0", "0:0:7"};
    QTest::newRow("whole word skips matches inside words")
            << QStringList{"ab abc xab ab"} << "ab" << false << true
            << QStringList{"0:0:0", "0:0:11"};
    QTest::newRow("whole word right after a match")
            << QStringList{"ab-ab"} << "ab" << false << true << QStringList{"0:0:0", "0:0:3"};
    QTest::newRow("whole word with case on")
            << QStringList{"AB ab"} << "ab" << true << true << QStringList{"0:0:3"};
    QTest::newRow("Chinese characters are word delimiters")
            << QStringList{"中ab文abc字ab"} << "ab" << false << true
            << QStringList{"0:0:1", "0:0:8"};
    QTest::newRow("Chinese query") << QStringList{"今天开会，明天开会\r\n不开会"} << "开会" << false
                                   << false << QStringList{"0:0:2", "0:0:7", "0:1:1"};
    // Whole word skips from word start to word start, and only letters and digits start
    // words: a query that begins with a delimiter matches only where a search begins.
    QTest::newRow("Chinese query, whole word, at the top of the page")
            << QStringList{"开会 x 开会"} << "开会" << false << true << QStringList{"0:0:0"};
    QTest::newRow("Chinese query, whole word, later on")
            << QStringList{"开会x 开会"} << "开会" << false << true << none;
    QTest::newRow("several matches on one line, no overlaps")
            << QStringList{"aaaaa"} << "aa" << false << false << QStringList{"0:0:0", "0:0:2"};
    QTest::newRow("CR LF lines") << QStringList{"one\r\ntwo x\r\n\r\nx\r\n"} << "x" << false
                                 << false << QStringList{"0:1:4", "0:3:0"};
    QTest::newRow("lone LF and CR end lines too")
            << QStringList{"a x\nb\rx\r\n\nx"} << "x" << false << false
            << QStringList{"0:0:2", "0:2:0", "0:4:0"};
    QTest::newRow("a query across a line break")
            << QStringList{"ab\r\ncd\r\nb"} << "b\r\nc" << false << false << QStringList{"0:0:1"};
    QTest::newRow("several pages, in order")
            << QStringList{"x", "none", "", "x x\r\nx"} << "X" << false << false
            << QStringList{"0:0:0", "3:0:0", "3:0:2", "3:1:0"};
    QTest::newRow("empty query") << QStringList{"abc", ""} << "" << false << false << none;
    QTest::newRow("query longer than the page")
            << QStringList{"ab"} << "abc" << false << false << none;
}

void TestPageSearch::search()
{
    QFETCH(QStringList, pages);
    QFETCH(QString, query);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(QStringList, found);

    QList<TSearchedPage> searched;
    for (int i = 0; i < pages.size(); ++i)
        searched.append({QStringLiteral("页%1").arg(i), pages.at(i)});
    const TPageSearchResult result = TPageSearch::search(searched, query, {matchCase, wholeWord});
    QCOMPARE(describe(result), found);
    QSet<int> pagesFound;
    for (const TPageMatch &m : result.matches) {
        pagesFound.insert(m.page);
        QCOMPARE(m.length, query.size());
        // The match is where it says, in the text whose offsets it counts.
        QVERIFY(sameText(QStringView(result.texts.at(m.page)).sliced(m.offset, m.length), query,
                         matchCase));
    }
    QCOMPARE(result.pagesWithMatches, pagesFound.size());
    QCOMPARE(result.titles.size(), pages.size());
}

void TestPageSearch::sameMatchesAsFindNext()
{
    // Texts of a small alphabet that holds letters in both cases, digits, delimiters, a
    // Chinese character and line breaks, so that every rule meets every neighbour.
    const QString alphabet = QStringLiteral("aAb1 -中\r\n");
    const QStringList queries = {"a", "ab", "A b", "-a", "中", "b\r\n", "aa", "1a", " "};
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int length = static_cast<int>(next() % 24);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(next() % alphabet.size());
        for (const QString &query : queries) {
            for (const bool matchCase : {false, true}) {
                for (const bool wholeWord : {false, true}) {
                    const QList<int> expected =
                            findNextFromTheTop(text, query, matchCase, wholeWord);
                    const QList<int> actual =
                            TPageSearch::matchOffsets(text, query, {matchCase, wholeWord});
                    if (actual != expected)
                        qWarning() << "text" << text << "query" << query << matchCase << wholeWord;
                    QCOMPARE(actual, expected);
                    compared += static_cast<int>(expected.size());
                }
            }
        }
    }
    QVERIFY(compared > 1000); // the corpus does hold matches
}

void TestPageSearch::resultDescribesLines()
{
    const TPageSearchResult result =
            TPageSearch::search({{QStringLiteral("购物"), QStringLiteral("牛奶\n面包 牛奶\r\n")},
                                 {QStringLiteral("工作"), QStringLiteral("写牛奶广告")}},
                                QStringLiteral("牛奶"), {});
    QCOMPARE(result.titles, (QStringList{"购物", "工作"}));
    QCOMPARE(result.pagesWithMatches, 2);
    QCOMPARE(result.matches.size(), 3);
    QCOMPARE(result.lineText(result.matches.at(0)), QStringLiteral("牛奶"));
    QCOMPARE(result.lineText(result.matches.at(1)), QStringLiteral("面包 牛奶"));
    QCOMPARE(result.matches.at(1).offset, 7); // after "牛奶\r\n面包 "
    QCOMPARE(result.lineText(result.matches.at(2)), QStringLiteral("写牛奶广告"));
    QCOMPARE(result.matches.at(2).page, 1);
    QCOMPARE(result.matches.at(2).column(), 1);
}

void TestPageSearch::breaksBecomeCrLf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("crlf");
    QTest::newRow("already CR LF") << "a\r\nb\r\n"
                                   << "a\r\nb\r\n";
    QTest::newRow("LF") << "a\nb\n"
                        << "a\r\nb\r\n";
    QTest::newRow("CR") << "a\rb"
                        << "a\r\nb";
    QTest::newRow("mixed") << "\n\r\r\n\r"
                           << "\r\n\r\n\r\n\r\n";
    QTest::newRow("no break, no break added") << "ab"
                                              << "ab";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPageSearch::breaksBecomeCrLf()
{
    QFETCH(QString, text);
    QFETCH(QString, crlf);
    QCOMPARE(TPageSearch::crlfBreaks(text), crlf);
}

NOTAVO_TEST_CORE_MAIN(TestPageSearch)
#include "tst_pagesearch.moc"
