#include "ExprTestSupport.h"
#include "TestEnvironment.h"
#include "expr/ExprException.h"
#include "expr/ExprScanner.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

using namespace notavo;

namespace {

QString kindName(TExprToken token)
{
    switch (token) {
    case TExprToken::None:
        return QStringLiteral("None");
    case TExprToken::Name:
        return QStringLiteral("Name");
    case TExprToken::Number:
        return QStringLiteral("Number");
    case TExprToken::String:
        return QStringLiteral("String");
    case TExprToken::LeftParen:
        return QStringLiteral("(");
    case TExprToken::RightParen:
        return QStringLiteral(")");
    case TExprToken::Equal:
        return QStringLiteral("=");
    case TExprToken::NotEqual:
        return QStringLiteral("<>");
    case TExprToken::GreaterEqual:
        return QStringLiteral(">=");
    case TExprToken::LessEqual:
        return QStringLiteral("<=");
    case TExprToken::Greater:
        return QStringLiteral(">");
    case TExprToken::Less:
        return QStringLiteral("<");
    case TExprToken::Plus:
        return QStringLiteral("+");
    case TExprToken::Minus:
        return QStringLiteral("Minus");
    case TExprToken::Star:
        return QStringLiteral("*");
    case TExprToken::Slash:
        return QStringLiteral("/");
    case TExprToken::Comma:
        return QStringLiteral("Comma");
    case TExprToken::End:
        return QStringLiteral("End");
    }
    return QString();
}

// All tokens of source up to End as "Kind" or "Kind:text", joined by blanks; a scanning
// error ends the list with "!" and the error's message.
QString readTokens(TExprScanner &scanner)
{
    QStringList list;
    try {
        do {
            scanner.NextToken();
            QString item = kindName(scanner.token());
            if (scanner.token() == TExprToken::Name || scanner.token() == TExprToken::Number ||
                scanner.token() == TExprToken::String)
                item += QLatin1Char(':') + scanner.tokenString();
            list.append(item);
        } while (scanner.token() != TExprToken::End && list.size() < 100);
    } catch (const EExprError &e) {
        list.append(QLatin1Char('!') + e.message());
    }
    return list.join(QLatin1Char(' '));
}

QString tokens(const QString &source, QChar decimalSeparator = QLatin1Char('.'))
{
    TExprScanner scanner;
    scanner.setDecimalSeparator(decimalSeparator);
    scanner.SetText(source);
    return readTokens(scanner);
}

} // namespace

class TestExprScanner : public QObject
{
    Q_OBJECT

private slots:
    void tokenSequence_data();
    void tokenSequence();
    void stringLiteralKeepsAtMost512Characters_data();
    void stringLiteralKeepsAtMost512Characters();
    void tokenTextQuotesTheTokenOrTheWholeText_data();
    void tokenTextQuotesTheTokenOrTheWholeText();
    void reusedScannerReadsEachTextAlone();
    void peekTokenDoesNotMove();
    void isKeywordIgnoresCaseForNamesOnly();
    void derivedScannerChangesBlanksAndTokens();
};

void TestExprScanner::tokenSequence_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");

    const QChar dot = QLatin1Char('.');
    const QChar comma = QLatin1Char(',');
    // How "-" reads depends on the token before it.
    QTest::newRow("minus after number") << "2-3" << dot << "Number:2 Minus Number:3 End";
    QTest::newRow("sign after operator") << "2*-3" << dot << "Number:2 * Number:-3 End";
    QTest::newRow("minus then sign") << "2--3" << dot << "Number:2 Minus Number:-3 End";
    QTest::newRow("sign at start") << "-5" << dot << "Number:-5 End";
    QTest::newRow("minus after name") << "a-1" << dot << "Name:a Minus Number:1 End";
    QTest::newRow("minus after string") << "'x'-1" << dot << "String:x Minus Number:1 End";
    QTest::newRow("minus after )") << "(1)-1" << dot << "( Number:1 ) Minus Number:1 End";
    QTest::newRow("sign after (") << "(-1" << dot << "( Number:-1 End";
    QTest::newRow("lone sign is a number") << "- 5" << dot << "Number:- Number:5 End";
    QTest::newRow("minus after NOT") << "NOT -1" << dot << "Name:NOT Minus Number:1 End";
    // Numbers take signs only right after an exponent letter.
    QTest::newRow("exponent sign") << "1e-5-2" << dot << "Number:1e-5 Minus Number:2 End";
    QTest::newRow("exponent plus") << "1E+5+2" << dot << "Number:1E+5 + Number:2 End";
    QTest::newRow("plus ends number") << "1+2" << dot << "Number:1 + Number:2 End";
    QTest::newRow("any digits, dots, e") << "1.5.3e" << dot << "Number:1.5.3e End";
    QTest::newRow("letter ends number") << "12abc" << dot << "Number:12 Name:abc End";
    QTest::newRow("e continues number") << "12eabc" << dot << "Number:12e Name:abc End";
    QTest::newRow("comparisons") << "<= >= <> < > =" << dot << "<= >= <> < > = End";
    QTest::newRow("not equal then equal") << "<>=" << dot << "<> = End";
    QTest::newRow("punctuation") << "(),*/+" << dot << "( ) Comma * / + End";
    QTest::newRow("names") << "_a1_b2 Z" << dot << "Name:_a1_b2 Name:Z End";
    QTest::newRow("doubled quote") << "'it''s'" << dot << "String:it's End";
    QTest::newRow("empty string") << "''" << dot << "String: End";
    QTest::newRow("string of one quote") << "''''" << dot << "String:' End";
    QTest::newRow("blanks are codes 1 to 32")
            << QStringLiteral("\t\r\n 1\x01\x1f") << dot << "Number:1 End";
    QTest::newRow("code 0 ends the text")
            << QStringView(u"1\0+$", 4).toString() << dot << "Number:1 End";
    QTest::newRow("empty text") << "" << dot << "End";
    // Regional decimal separator.
    QTest::newRow("comma separator") << "1,5" << comma << "Number:1,5 End";
    QTest::newRow("comma before blank is given back")
            << "1, 5" << comma << "Number:1 Comma Number:5 End";
    QTest::newRow("decimal comma then argument comma")
            << "1,5, 2" << comma << "Number:1,5 Comma Number:2 End";
    QTest::newRow("comma before ) is kept") << "1,)" << comma << "Number:1, ) End";
    QTest::newRow("comma without separator role") << "1,5" << dot << "Number:1 Comma Number:5 End";
    QTest::newRow("dot with comma separator")
            << "1.5" << comma << "Number:1 !表达式错误: 表达式中出现不正确的字符 '.'。";
    // Characters that start no token.
    QTest::newRow("dollar") << "1 $" << dot
                            << "Number:1 !表达式错误: 表达式中出现不正确的字符 '$'。";
    QTest::newRow("double quote") << "\"x\"" << dot
                                  << "!表达式错误: 表达式中出现不正确的字符 '\"'。";
    QTest::newRow("non-ASCII letter")
            << "é" << dot << "!表达式错误: 表达式中出现不正确的字符 'é'。";
    QTest::newRow("delete") << "\x7f" << dot << "!表达式错误: 表达式中出现不正确的字符 '\x7f'。";
    QTest::newRow("character beyond the BMP")
            << "😀" << dot << "!表达式错误: 表达式中出现不正确的字符 '😀'。";
    QTest::newRow("unterminated string")
            << "1 + 'abc" << dot << "Number:1 + !表达式错误: 字符串缺少终结符。";
    QTest::newRow("doubled quote at end") << "'abc''" << dot << "!表达式错误: 字符串缺少终结符。";
}

void TestExprScanner::tokenSequence()
{
    QFETCH(QString, source);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    QCOMPARE(tokens(source, separator), expected);
}

void TestExprScanner::stringLiteralKeepsAtMost512Characters_data()
{
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("expected");

    const QString a511(511, QLatin1Char('a'));
    const QString a512(512, QLatin1Char('a'));
    QTest::newRow("512 kept") << a512 << a512;
    QTest::newRow("600 cut to 512") << QString(600, QLatin1Char('a')) << a512;
    QTest::newRow("doubled quote counts once") << a511 + "''bbb" << a511 + "'";
    QTest::newRow("doubled quote past the cut") << a512 + "''b" << a512;
}

void TestExprScanner::stringLiteralKeepsAtMost512Characters()
{
    QFETCH(QString, literal);
    QFETCH(QString, expected);
    TExprScanner scanner;
    scanner.SetText(QLatin1Char('\'') + literal + QStringLiteral("' + 1"));
    scanner.NextToken();
    QCOMPARE(scanner.token(), TExprToken::String);
    QCOMPARE(scanner.tokenString(), expected);
    // Scanning goes on after the closing quote.
    scanner.NextToken();
    QCOMPARE(scanner.token(), TExprToken::Plus);
}

void TestExprScanner::tokenTextQuotesTheTokenOrTheWholeText_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("expected");

    QTest::newRow("name") << "  foo  + 1" << 1 << "'foo'";
    QTest::newRow("operator") << "  foo  + 1" << 2 << "'+'";
    QTest::newRow("string with its quotes") << "1 'a''b'" << 2 << "''a''b''";
    QTest::newRow("at the end: whole text") << "  foo  + 1 " << 4 << "'  foo  + 1 '";
    QTest::newRow("empty text") << "" << 1 << "''";
    // At most 80 code units, then "…"; a surrogate pair is never cut in half.
    const QString a79(79, QLatin1Char('a'));
    QTest::newRow("80 kept") << a79 + "b" << 1 << "'" + a79 + "b'";
    QTest::newRow("81 cut") << a79 + "bc" << 1 << "'" + a79 + "b…'";
    QTest::newRow("whole text cut") << "1 +" + QString(100, QLatin1Char(' ')) << 3
                                    << "'1 +" + QString(77, QLatin1Char(' ')) + "…'";
    QTest::newRow("pair not cut") << "'" + QString(78, QLatin1Char('x')) + "\U0001F600y'" << 2
                                  << "''" + QString(78, QLatin1Char('x')) + "…'";
    QTest::newRow("pair kept whole") << "'" + QString(77, QLatin1Char('x')) + "\U0001F600y'" << 2
                                     << "''" + QString(77, QLatin1Char('x')) + "\U0001F600…'";
}

void TestExprScanner::tokenTextQuotesTheTokenOrTheWholeText()
{
    QFETCH(QString, source);
    QFETCH(int, steps);
    QFETCH(QString, expected);
    TExprScanner scanner;
    scanner.SetText(source);
    for (int i = 0; i < steps; ++i)
        scanner.NextToken();
    QCOMPARE(scanner.TokenText(), expected);
}

void TestExprScanner::reusedScannerReadsEachTextAlone()
{
    // Short texts are copied into the scanner, long ones shared; nothing of one text may show
    // in the next, and code 0 ends a text either way.
    const QString blanks(5000, QLatin1Char(' '));
    const QString longSum = QLatin1Char('1') + blanks + QStringLiteral("+2");
    const QString longCut = blanks + QStringView(u"7\0+8", 4).toString() + blanks;
    const QString shortCut = QStringView(u"9\0+1", 4).toString();
    TExprScanner scanner;
    scanner.SetText(longSum);
    QCOMPARE(readTokens(scanner), QStringLiteral("Number:1 + Number:2 End"));
    scanner.SetText(QStringLiteral("3*4"));
    QCOMPARE(readTokens(scanner), QStringLiteral("Number:3 * Number:4 End"));
    scanner.SetText(QStringLiteral("5"));
    QCOMPARE(readTokens(scanner), QStringLiteral("Number:5 End"));
    scanner.SetText(longCut);
    QCOMPARE(readTokens(scanner), QStringLiteral("Number:7 End"));
    scanner.SetText(shortCut);
    QCOMPARE(readTokens(scanner), QStringLiteral("Number:9 End"));
    QCOMPARE(shortCut.size(), 4); // the caller's text is left as it was
    scanner.SetText(scanner.source());
    QCOMPARE(readTokens(scanner), QStringLiteral("Number:9 End"));
    QCOMPARE(scanner.source(), QStringLiteral("9"));
}

void TestExprScanner::peekTokenDoesNotMove()
{
    TExprScanner scanner;
    scanner.SetText(QStringLiteral("len ('ab')"));
    scanner.NextToken();
    QString text;
    QCOMPARE(scanner.PeekToken(&text), TExprToken::LeftParen);
    QCOMPARE(scanner.token(), TExprToken::Name);
    QCOMPARE(scanner.tokenString(), QStringLiteral("len"));
    QCOMPARE(scanner.TokenText(), QStringLiteral("'len'"));
    scanner.NextToken();
    QCOMPARE(scanner.token(), TExprToken::LeftParen);
    QCOMPARE(scanner.PeekToken(&text), TExprToken::String);
    QCOMPARE(text, QStringLiteral("ab"));
    QCOMPARE(scanner.previousToken(), TExprToken::Name);
}

void TestExprScanner::isKeywordIgnoresCaseForNamesOnly()
{
    TExprScanner scanner;
    scanner.SetText(QStringLiteral("nOt 'NOT' NOTE"));
    scanner.NextToken();
    QVERIFY(scanner.IsKeyword(QLatin1StringView("NOT")));
    scanner.NextToken();
    QVERIFY(!scanner.IsKeyword(QLatin1StringView("NOT")));
    scanner.NextToken();
    QVERIFY(!scanner.IsKeyword(QLatin1StringView("NOT")));
}

void TestExprScanner::derivedScannerChangesBlanksAndTokens()
{
    test::CommentScanner scanner;
    scanner.SetText(QStringLiteral("2 × 3 # times"));
    QStringList kinds;
    do {
        scanner.NextToken();
        kinds << kindName(scanner.token());
    } while (scanner.token() != TExprToken::End);
    QCOMPARE(kinds.join(QLatin1Char(' ')), QStringLiteral("Number * Number End"));
}

NOTAVO_TEST_CORE_MAIN(TestExprScanner)
#include "tst_exprscanner.moc"
