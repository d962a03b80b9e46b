#include "ExprTestSupport.h"
#include "TestEnvironment.h"
#include "expr/ExprParser.h"

#include <QCoreApplication>
#include <QTest>

using namespace notavo;
using notavo::test::quickCalc;

Q_DECLARE_METATYPE(notavo::TExprValueType)

namespace {

void addRow(const char *name, const QString &expression, const QString &expected)
{
    QTest::newRow(name) << expression << expected;
}

void addRow(const char *name, const QString &expression, int code, const QString &message)
{
    QTest::newRow(name) << expression << code << message;
}

} // namespace

class TestExprParser : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void grammar_data();
    void grammar();
    void errors_data();
    void errors();
    void staticTypes_data();
    void staticTypes();
    void nestingIsBounded_data();
    void nestingIsBounded();
    void longChainsNeedNoDeepRecursion_data();
    void longChainsNeedNoDeepRecursion();

    void failedParseLeavesNoTree();
    void evaluateRepeatsWithFreshClock();
    void failedEvaluationLeavesNoResult();
    void constantTermsAreFoldedWhenParsed();
    void parserWithScannerOfItsOwn();

private:
    TExprParser m_parser{TExprLocale()};
};

void TestExprParser::init()
{
    test::useFixedSettings(m_parser);
}

void TestExprParser::grammar_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    addRow("product before sum", "1+2*3", "7");
    addRow("parentheses", "(1+2)*3", "9");
    addRow("sums associate left", "10-2-3", "5");
    addRow("products associate left", "8/2/2", "2");
    addRow("sign literal after *", "2*-3", "-6");
    addRow("minus then negative literal", "2--3", "5");
    addRow("minus", "2-3", "-1");
    addRow("negative literal", "-5", "-5");
    addRow("blank before negative literal", "2 - -3", "5");
    addRow("keywords ignore case", "not 1 > 2 and TRUE", "True");
    addRow("NOT over one comparison", "NOT True = False", "True");
    addRow("NOT before parenthesis", "not(1=1)", "False");
    addRow("AND before OR", "True OR False AND False", "True");
    addRow("comparison before AND", "1 < 2 AND 2 < 3", "True");
    addRow("comparisons chain left", "1 = 1 = True", "True");
    addRow("comparison result compared", "1 < 2 = True", "True");
    addRow("doubled quote", "'it''s'", "'it''s'");
    addRow("function names ignore case", "LeN('abc')", "3");
    addRow("blank before call parenthesis", "len ('ab')", "2");
    addRow("call without arguments", "pi()", "3.14159265358979");
    addRow("call with expressions", "substr('abc' + 'def', 1 + 1, 2 * 2)", "'bcde'");
    addRow("nested calls", "len(upper(left('abc', 2)))", "2");
    addRow("integer literal", "2147483647", "2147483647");
    addRow("beyond 32 bits reads as float", "2147483648", "2147483648");
    addRow("leading zeros", "007", "7");
    addRow("exponent", "1e3", "1000");
    addRow("decimal", "1.0", "1");
    addRow("too small for a double is zero", "1e-400", "0");
    addRow("blanks around", " \t1 + 1\r\n", "2");
}

void TestExprParser::grammar()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(quickCalc(m_parser, expression), expected);
}

void TestExprParser::errors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    // Literals a number conversion rejects.
    addRow("sign before parenthesis", "-(2)", 0, "'-' is not a valid floating point value");
    addRow("sign before blank", "- 5", 0, "'-' is not a valid floating point value");
    addRow("exponent without digits", "1e", 0, "'1e' is not a valid floating point value");
    addRow("two separators", "1.2.3", 0, "'1.2.3' is not a valid floating point value");
    addRow("beyond a double", "1e400", 0, "'1e400' is not a valid floating point value");
    addRow("first error wins over later ones", "1e + foo", 0,
           "'1e' is not a valid floating point value");

    // 4001 and 4003 come from the scanner.
    addRow("bad character", "1 + $", 4001, "表达式错误: 表达式中出现不正确的字符 '$'。");
    addRow("bad character before trailing text", "1 $", 4001,
           "表达式错误: 表达式中出现不正确的字符 '$'。");
    addRow("unterminated string", "'abc", 4003, "表达式错误: 字符串缺少终结符。");
    addRow("bad character after a name is seen by the look-ahead", "abc $", 4001,
           "表达式错误: 表达式中出现不正确的字符 '$'。");

    addRow("text after expression", "1 2", 4004, "表达式错误: 表达式的末尾语法错误。");
    addRow("stray )", "1)", 4004, "表达式错误: 表达式的末尾语法错误。");
    addRow("parenthesis after True", "True()", 4004, "表达式错误: 表达式的末尾语法错误。");
    addRow("two names", "Meeting notes", 4008, "表达式错误: 此处 'Meeting' 有语法错误。");

    addRow("unclosed at end: whole text", "(1+2", 4006, "表达式错误: 此处 \"'(1+2'\" 应为 ')'。");
    addRow("unclosed before token", "(1 2)", 4006, "表达式错误: 此处 \"'2'\" 应为 ')'。");

    addRow("argument list open at end", "chars('-', 80", 4007,
           "表达式错误: 此处 \"'chars('-', 80'\" 应为 ')' 或 ','。");
    addRow("string after argument", "len('a' 'b')", 4007,
           "表达式错误: 此处 \"''b''\" 应为 ')' 或 ','。");

    addRow("argument missing at end", "chars('-',", 4008,
           "表达式错误: 此处 'chars('-',' 有语法错误。");
    addRow("argument missing before )", "len('a',)", 4008, "表达式错误: 此处 ')' 有语法错误。");
    addRow("argument missing before ,", "upper(,)", 4008, "表达式错误: 此处 ',' 有语法错误。");
    addRow("plus sign", "+5", 4008, "表达式错误: 此处 '+' 有语法错误。");
    addRow("minus after NOT", "NOT -1 = -1", 4008, "表达式错误: 此处 '-' 有语法错误。");
    addRow("NOT NOT", "NOT NOT True", 4008, "表达式错误: 此处 'NOT' 有语法错误。");
    addRow("function name alone", "date", 4008, "表达式错误: 此处 'date' 有语法错误。");
    addRow("unknown function", "foo(1)", 4008, "表达式错误: 此处 'foo' 有语法错误。");
    addRow("empty parentheses", "()", 4008, "表达式错误: 此处 ')' 有语法错误。");
    addRow("operand missing at end", "1 +", 4008, "表达式错误: 此处 '1 +' 有语法错误。");
    addRow("empty text", "", 4008, "表达式错误: 此处 '' 有语法错误。");
    addRow("keyword as operand", "AND", 4008, "表达式错误: 此处 'AND' 有语法错误。");

    // Long source text is quoted shortened to 80 code units and "…".
    const QString sum = QStringLiteral("1+").repeated(100000);
    addRow("long text at end", sum, 4008,
           QStringLiteral("表达式错误: 此处 '%1…' 有语法错误。").arg(sum.left(80)));
    addRow("long text unclosed", "(" + sum + "1", 4006,
           QStringLiteral("表达式错误: 此处 \"'(%1…'\" 应为 ')'。").arg(sum.left(79)));
    const QString name = QString(81, QLatin1Char('x'));
    addRow("long name", name + " 1", 4008,
           QStringLiteral("表达式错误: 此处 '%1…' 有语法错误。").arg(name.left(80)));
    addRow("long name of 80", name.left(80) + " 1", 4008,
           QStringLiteral("表达式错误: 此处 '%1' 有语法错误。").arg(name.left(80)));
    const QString literal = QStringLiteral("1.").repeated(50000);
    addRow("long bad literal", literal, 0,
           QStringLiteral("'%1…' is not a valid floating point value").arg(literal.left(80)));

    const QString mismatch = QStringLiteral("表达式错误: 类型不匹配。");
    addRow("string plus integer", "'a' + 1", 4009, mismatch);
    addRow("boolean plus integer", "True + 1", 4009, mismatch);
    addRow("string minus string", "'a' - 'b'", 4009, mismatch);
    addRow("string times integer", "'a' * 2", 4009, mismatch);
    addRow("divide booleans", "True / True", 4009, mismatch);
    addRow("order of booleans", "True > False", 4009, mismatch);
    addRow("string equals number", "'1' = 1", 4009, mismatch);
    addRow("chained order", "1 < 2 < 3", 4009, mismatch);
    addRow("chain is not split at =", "2 > 1 = 3 > 4", 4009, mismatch);
    addRow("AND of numbers", "1 AND 2", 4009, mismatch);
    addRow("OR of string", "'a' OR True", 4009, mismatch);
    addRow("NOT of number", "NOT 1", 4009, mismatch);
    addRow("checked at parse time", "False AND len(1)", 4009, mismatch);
    addRow("string where number", "abs('a')", 4009, mismatch);
    addRow("boolean where number", "abs(True)", 4009, mismatch);
    addRow("float where integer", "substr('abc', 1.5, 1)", 4009, mismatch);
    addRow("integer where string", "len(5)", 4009, mismatch);

    const QString count = QStringLiteral("表达式错误: 函数参数个数错误。");
    addRow("no arguments", "len()", 4010, count);
    addRow("too few", "chars('a')", 4010, count);
    addRow("too many", "crlf(1)", 4010, count);
    addRow("count before types", "len(1, 2)", 4010, count);

    // Checks run as each node is completed, so the first fault in reading order is reported.
    addRow("type error before unknown name", "('a' + 1) + foo", 4009, mismatch);
    addRow("unknown name before type error", "foo + ('a' + 1)", 4008,
           "表达式错误: 此处 'foo' 有语法错误。");
    addRow("argument type before closing", "len(5) + (1", 4009, mismatch);
    addRow("closing before argument count", "len('a' 1)", 4007,
           "表达式错误: 此处 \"'1'\" 应为 ')' 或 ','。");
}

void TestExprParser::errors()
{
    QFETCH(QString, expression);
    QFETCH(int, code);
    QFETCH(QString, message);
    int raised = -1;
    QCOMPARE(quickCalc(m_parser, expression, &raised), message);
    QCOMPARE(raised, code);
    QVERIFY(!m_parser.hasTree());
}

void TestExprParser::staticTypes_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<TExprValueType>("type");

    const auto S = TExprValueType::String;
    const auto I = TExprValueType::Integer;
    const auto F = TExprValueType::Float;
    const auto B = TExprValueType::Boolean;
    QTest::newRow("int32 literal") << "-2147483648" << I;
    QTest::newRow("below int32") << "-2147483649" << F;
    QTest::newRow("decimal literal") << "1.0" << F;
    QTest::newRow("exponent literal") << "1e3" << F;
    QTest::newRow("string literal") << "'a'" << S;
    QTest::newRow("boolean literal") << "false" << B;
    QTest::newRow("integer sum") << "1+1" << I;
    QTest::newRow("mixed sum") << "1+1.0" << F;
    QTest::newRow("integer difference") << "3-1" << I;
    QTest::newRow("mixed product") << "2*0.5" << F;
    QTest::newRow("integer quotient is float") << "4/2" << F;
    QTest::newRow("concatenation") << "'a'+'b'" << S;
    QTest::newRow("comparison") << "'a'<'b'" << B;
    QTest::newRow("NOT") << "not true" << B;
    // Function results take part with their declared types.
    QTest::newRow("ABS is float") << "abs(-3)" << F;
    QTest::newRow("ABS plus integer") << "abs(-3) + 1" << F;
    QTest::newRow("FLOOR is integer") << "floor(2.5) * 2" << I;
    QTest::newRow("ROUND is integer") << "round(1.5)" << I;
    QTest::newRow("LEN is integer") << "len('')" << I;
    QTest::newRow("ASCII is integer") << "ascii('a')" << I;
    QTest::newRow("POWER is float") << "power(2, 2)" << F;
    QTest::newRow("SQRT is float") << "sqrt(4)" << F;
    QTest::newRow("CHAR is string") << "char(65)" << S;
    QTest::newRow("NOW is string") << "now()" << S;
}

void TestExprParser::staticTypes()
{
    QFETCH(QString, expression);
    QFETCH(TExprValueType, type);
    m_parser.Parse(expression);
    const TExprNodes &nodes = m_parser.nodes();
    QCOMPARE(nodes.node(nodes.root()).type, type);
    m_parser.Evaluate();
    QCOMPARE(m_parser.Result().type(), type);
}

void TestExprParser::nestingIsBounded_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("inner");
    QTest::addColumn<QString>("close");
    QTest::addColumn<int>("levels");
    QTest::addColumn<QString>("expected");

    const int max = EExprLimitError::MaxNesting;
    const QString tooDeep = QStringLiteral("表达式错误: 括号和函数调用的嵌套超过 512 层。");
    QTest::newRow("parentheses at the bound") << "("
                                              << "1"
                                              << ")" << max << "1";
    QTest::newRow("parentheses beyond") << "("
                                        << "1"
                                        << ")" << max + 1 << tooDeep;
    QTest::newRow("calls at the bound") << "abs("
                                        << "-1"
                                        << ")" << max << "1";
    QTest::newRow("calls beyond") << "abs("
                                  << "-1"
                                  << ")" << max + 1 << tooDeep;
    QTest::newRow("right-nested sums") << "1+("
                                       << "1"
                                       << ")" << max << QString::number(max + 1);
    QTest::newRow("NOT and parentheses") << "not ("
                                         << "true"
                                         << ")" << max << "True";
    QTest::newRow("a million open parentheses") << "("
                                                << ""
                                                << "" << 1000000 << tooDeep;
}

void TestExprParser::nestingIsBounded()
{
    QFETCH(QString, open);
    QFETCH(QString, inner);
    QFETCH(QString, close);
    QFETCH(int, levels);
    QFETCH(QString, expected);
    const QString text = open.repeated(levels) + inner + close.repeated(levels);
    QCOMPARE(quickCalc(m_parser, text), expected);
}

void TestExprParser::longChainsNeedNoDeepRecursion_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    const int n = 200000;
    QTest::newRow("sum") << "1"
                         << "+" << QString::number(n);
    QTest::newRow("concatenation")
            << "'a'"
            << "+" << QString(QLatin1Char('\'') + QString(n, QLatin1Char('a')) + QLatin1Char('\''));
    QTest::newRow("OR") << "false"
                        << " or "
                        << "False";
    QTest::newRow("AND") << "true"
                         << " and "
                         << "True";
    QTest::newRow("comparisons") << "true"
                                 << "="
                                 << "True";
    QTest::newRow("NOT terms") << "not false"
                               << " and "
                               << "True";
    // Terms that are no constants stay in the tree.
    QTest::newRow("sum of calls") << "len('a')"
                                  << "+" << QString::number(n);
    QTest::newRow("OR of comparisons") << "len('')=1"
                                       << " or "
                                       << "False";
}

void TestExprParser::longChainsNeedNoDeepRecursion()
{
    QFETCH(QString, term);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QStringList terms(200000, term);
    QCOMPARE(quickCalc(m_parser, terms.join(separator)), expected);
}

void TestExprParser::failedParseLeavesNoTree()
{
    m_parser.Execute(QStringLiteral("1+1"));
    QCOMPARE(m_parser.ResultText(), QStringLiteral("2"));
    QVERIFY_THROWS_EXCEPTION(EExprException, m_parser.Parse(QStringLiteral("1+")));
    QVERIFY(!m_parser.hasTree());
    QVERIFY(m_parser.Result().isNone());
    QCOMPARE(m_parser.ResultText(), QString());
    // The same parser goes on working.
    m_parser.Execute(QStringLiteral("'x'"));
    QCOMPARE(m_parser.ResultText(), QStringLiteral("x"));
    QCOMPARE(m_parser.ResultDisplayText(), QStringLiteral("'x'"));
}

void TestExprParser::evaluateRepeatsWithFreshClock()
{
    int seconds = 0;
    m_parser.setClock([&seconds] {
        return QDateTime(QDate(2009, 5, 20), QTime(23, 59, 58)).addSecs(seconds++);
    });
    m_parser.Parse(QStringLiteral("now() + ' ' + time()"));
    m_parser.Evaluate();
    QCOMPARE(m_parser.ResultText(), QStringLiteral("2009-05-20 23:59:58 23:59:59"));
    m_parser.Evaluate();
    QCOMPARE(m_parser.ResultText(), QStringLiteral("2009-05-21 00:00:00 00:00:01"));
}

void TestExprParser::failedEvaluationLeavesNoResult()
{
    m_parser.Parse(QStringLiteral("1/0"));
    QVERIFY_THROWS_EXCEPTION(EExprMathError, m_parser.Evaluate());
    QVERIFY(m_parser.Result().isNone());
    QCOMPARE(m_parser.ResultText(), QString());
    QVERIFY(m_parser.hasTree());
}

void TestExprParser::constantTermsAreFoldedWhenParsed()
{
    // An operator on numeric or boolean constants that cannot fail leaves one node, so a
    // long sum of numbers takes little memory; faults still belong to Evaluate.
    m_parser.Parse(QStringLiteral("1 + 2*3 - 8/4 = 5 and not (2.5 > 3 or false)"));
    QCOMPARE(m_parser.nodes().count(), 1);
    m_parser.Evaluate();
    QCOMPARE(m_parser.ResultText(), QStringLiteral("True"));
    for (const char *faulty : {"1 + 1/0", "1e308 * 10 + 1", "(0/0.0) = 1"}) {
        m_parser.Parse(QString::fromLatin1(faulty));
        QVERIFY(m_parser.nodes().count() > 1);
        QVERIFY_THROWS_EXCEPTION(EExprMathError, m_parser.Evaluate());
    }
    m_parser.Parse(QStringLiteral("'a' + 'b'")); // string text counts toward the bounds
    QCOMPARE(m_parser.nodes().count(), 3);
}

void TestExprParser::parserWithScannerOfItsOwn()
{
    TExprParser parser(std::make_unique<test::CommentScanner>(), TExprLocale());
    parser.Execute(QStringLiteral("2 × (1 + 2) # product"));
    QCOMPARE(parser.ResultText(), QStringLiteral("6"));
}

NOTAVO_TEST_CORE_MAIN(TestExprParser)
#include "tst_exprparser.moc"
