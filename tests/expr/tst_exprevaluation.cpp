#include "ExprTestSupport.h"
#include "TestEnvironment.h"
#include "expr/ExprFunctions.h"
#include "expr/ExprParser.h"

#include <QCoreApplication>
#include <QTest>

#include <cmath>
#include <string>

using namespace notavo;
using notavo::test::quickCalc;

namespace {

const QString divideByZero = QStringLiteral("Floating point division by zero");
const QString invalid = QStringLiteral("Invalid floating point operation");
const QString overflow = QStringLiteral("Floating point overflow");

// 2^63 - 1 and -2^63 built from integer arithmetic (literals stop at 32 bits).
const QString int64Min = QStringLiteral("(1073741824 * 1073741824 * 8)");
const QString int64Max = QStringLiteral("(1073741824 * 1073741824 * 8 - 1)");

void addRow(const char *name, const QString &expression, const QString &expected)
{
    QTest::newRow(name) << expression << expected;
}

} // namespace

class TestExprEvaluation : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void operators_data();
    void operators();
    void floatText_data();
    void floatText();
    void functions_data();
    void functions();
    void regionalSeparators_data();
    void regionalSeparators();
    void stringResultsAreBounded_data();
    void stringResultsAreBounded();
    void utf8DisplayIsDisplayText_data();
    void utf8DisplayIsDisplayText();
    void catalogue();

private:
    TExprParser m_parser{TExprLocale()};
};

void TestExprEvaluation::init()
{
    test::useFixedSettings(m_parser);
}

void TestExprEvaluation::operators_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    // Integers are 64-bit and wrap around.
    addRow("beyond 32 bits", "2147483647 + 1", "2147483648");
    addRow("product wraps", "2147483647 * 2147483647 * 4", "-17179869180");
    addRow("2^63 wraps to minimum", int64Min, "-9223372036854775808");
    addRow("difference wraps", int64Min + " - 1", "9223372036854775807");
    addRow("sum wraps", int64Max + " + 1", "-9223372036854775808");
    addRow("integers compare as 64-bit",
           "1073741824 * 1073741824 * 4 + 1 > 1073741824 * 1073741824 * 4", "True");
    addRow("mixed operands compare as floats",
           "1073741824 * 1073741824 * 4 + 1 = 4611686018427387904.0", "True");
    // Mixed and float arithmetic.
    addRow("integer plus float", "1 + 0.5", "1.5");
    addRow("float minus integer", "1.25 - 1", "0.25");
    addRow("integer times float", "3 * 0.5", "1.5");
    addRow("integer quotient", "7/2", "3.5");
    addRow("negative quotient", "-7/2", "-3.5");
    addRow("whole quotient", "6/3", "2");
    addRow("integer equals float", "1 = 1.0", "True");
    addRow("float rounding", "0.1 + 0.2 = 0.3", "False");
    // Strings: ordinal by UTF-16 code unit, case-sensitive.
    addRow("concatenation", "'a' + 'b'", "'ab'");
    addRow("empty concatenation", "'' + ''", "''");
    addRow("string less", "'abc' < 'abd'", "True");
    addRow("upper before lower", "'B' < 'a'", "True");
    addRow("prefix is less", "'ab' < 'abc'", "True");
    addRow("empty is least", "'' < 'a'", "True");
    addRow("case matters", "'A' = 'a'", "False");
    addRow("string not equal", "'a' <> 'a'", "False");
    addRow("string greater or equal", "'b' >= 'b'", "True");
    addRow("string less or equal", "'b' <= 'a'", "False");
    addRow("string greater", "'b' > 'a'", "True");
    addRow("code units, not code points", "'😀' < char(65533)", "True");
    // Booleans.
    addRow("boolean equal", "(1 < 2) = (2 < 1)", "False");
    addRow("boolean not equal", "False <> True", "True");
    addRow("numbers greater or equal", "2 >= 2.0", "True");
    addRow("numbers less or equal", "3 <= 2", "False");
    // AND and OR look at their right side only when the left side does not decide.
    addRow("AND skips right side", "False AND (1/0 = 1)", "False");
    addRow("OR skips right side", "True OR (1/0 = 1)", "True");
    addRow("AND evaluates right side", "True AND (1/0 = 1)", divideByZero);
    addRow("OR evaluates right side", "False OR (1/0 = 1)", divideByZero);
    addRow("NOT", "not (1 = 2)", "True");
    // Floating-point faults.
    addRow("division by zero", "1/0", divideByZero);
    addRow("negative by zero", "-1/0.0", divideByZero);
    addRow("zero by zero", "0/0", invalid);
    addRow("product overflow", "1e308 * 10", overflow);
    addRow("sum overflow", "1e308 + 1e308", overflow);
    addRow("difference overflow", "-1e308 - 1e308", overflow);
    addRow("quotient overflow", "1e308 / 0.1", overflow);
    addRow("underflow is silent", "1e-200 * 1e-200", "0");
}

void TestExprEvaluation::operators()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(quickCalc(m_parser, expression), expected);
}

void TestExprEvaluation::floatText_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    addRow("one half", "10/4", "2.5");
    addRow("whole value", "10/5", "2");
    addRow("15 digits", "1/3", "0.333333333333333");
    addRow("rounded to 15 digits", "2/3", "0.666666666666667");
    addRow("three zeros after the point", "1/10000", "0.0001");
    addRow("four zeros: scientific", "1/100000", "1E-5");
    addRow("scientific with digits", "0.000012345", "1.2345E-5");
    addRow("fixed with digits", "0.00012345", "0.00012345");
    addRow("15 digits before the point", "123456789012345.0", "123456789012345");
    addRow("rounding into 15 digits", "123456789012345.6", "123456789012346");
    addRow("16 digits: scientific", "1234567890123456.0", "1.23456789012346E15");
    addRow("1E15", "1e15", "1E15");
    addRow("big exponent", "1e20/1", "1E20");
    addRow("mantissa and exponent", "1.5e300", "1.5E300");
    addRow("negative small", "-1e-10", "-1E-10");
    addRow("negative fixed", "-0.5", "-0.5");
    addRow("negative zero", "-0.0", "0");
    addRow("sum shown rounded", "0.1 + 0.2", "0.3");
    addRow("pi", "pi()", "3.14159265358979");
    addRow("beyond int64 as float", "abs(" + int64Min + ")", "9.22337203685478E18");
    // The digits of a double that reads back from 16 or 17 digits, rounded to 15: by the
    // exact value when the 16th digit is a final 5 (here just below and just above it).
    addRow("16th digit 5, value below", "7.672542562549735", "7.67254256254973");
    addRow("16th digit 5, value above", "2.468429743296745", "2.46842974329675");
    addRow("16th digit 5, negative", "-7.818435195534975", "-7.81843519553497");
    addRow("rounding up carries to 1", "0.9999999999999999", "1");
    addRow("rounding up carries to 1E15", "999999999999999.9", "1E15");
    addRow("largest fixed with a fraction", "99999999999999.9", "99999999999999.9");
    addRow("product of short decimals", "3.14159*5*5", "78.53975");
    addRow("smallest normal", "2.2250738585072014e-308", "2.2250738585072E-308");
    addRow("subnormal", "5e-324", "4.94065645841247E-324");
}

void TestExprEvaluation::floatText()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(quickCalc(m_parser, expression), expected);
}

void TestExprEvaluation::functions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    addRow("UPPER ASCII only", "upper('straße abcXYZ1')", "'STRAßE ABCXYZ1'");
    addRow("LOWER ASCII only", "lower('ÄBC')", "'Äbc'");

    addRow("SUBSTR middle", "substr('abcdef', 3, 2)", "'cd'");
    addRow("SUBSTR start below 1", "substr('abcdef', 0, 3)", "'abc'");
    addRow("SUBSTR count past end", "substr('abcdef', 5, 10)", "'ef'");
    addRow("SUBSTR start past end", "substr('abc', 9, 1)", "''");
    addRow("SUBSTR negative count", "substr('abc', 1, -1)", "''");
    addRow("SUBSTR low 32 bits of start", "substr('abc', 65536 * 65536 + 2, 2)", "'bc'");

    addRow("TRIM codes up to 32", "trim(char(9) + ' a b ' + crlf())", "'a b'");
    addRow("TRIM keeps other spaces", "len(trim(char(160)))", "1");
    addRow("TRIMLEFT", "trimleft('  a  ')", "'a  '");
    addRow("TRIMRIGHT", "trimright('  a  ')", "'  a'");
    addRow("TRIM of blanks", "trim('   ')", "''");

    addRow("ASCII", "ascii('Ab')", "65");
    addRow("ASCII of empty", "ascii('')", "0");
    addRow("ASCII beyond ASCII", "ascii('中')", "20013");

    addRow("CHAR", "char(65)", "'A'");
    addRow("CHAR of 0 is empty", "char(0)", "''");
    addRow("CHAR low 16 bits", "char(65536 + 66)", "'B'");
    addRow("CHAR of -1", "ascii(char(-1))", "65535");
    addRow("CHAR quote shown doubled", "char(39)", "''''");

    addRow("LEFT", "left('abc', 2)", "'ab'");
    addRow("LEFT more than length", "left('abc', 5)", "'abc'");
    addRow("LEFT of 0", "left('abc', 0)", "''");
    addRow("LEFT low 32 bits", "left('abc', 65536 * 65536 + 1)", "'a'");
    addRow("RIGHT", "right('abc', 2)", "'bc'");
    addRow("RIGHT negative", "right('abc', -1)", "''");
    addRow("RIGHT low 32 bits negative", "right('abc', 65536 * 65536 * 2 - 1)", "''");

    addRow("LEN", "len('abc')", "3");
    addRow("LEN counts UTF-16 units", "len('😀')", "2");
    addRow("LEN of CRLF", "len(crlf())", "2");

    addRow("CHARS", "chars('ab', 3)", "'ababab'");
    addRow("CHARS of 0", "chars('-', 0)", "''");
    addRow("CHARS negative", "chars('-', -5)", "''");
    addRow("CHARS of empty, huge count", "chars('', 2000000000)", "''");
    addRow("CHARS low 32 bits", "chars('x', 65536 * 65536 + 2)", "'xx'");

    addRow("CRLF", "crlf() = char(13) + char(10)", "True");
    addRow("DATE", "date()", "'2009-05-20'");
    addRow("TIME", "time()", "'14:30:05'");
    addRow("NOW", "now()", "'2009-05-20 14:30:05'");

    addRow("ABS of integer", "abs(-3)", "3");
    addRow("ABS of float", "abs(-2.5)", "2.5");
    addRow("ABS in arithmetic", "abs(-3) + 1", "4");

    addRow("ROUND half to even down", "round(2.5)", "2");
    addRow("ROUND half to even up", "round(3.5)", "4");
    addRow("ROUND negative half", "round(-2.5)", "-2");
    addRow("ROUND negative half up", "round(-3.5)", "-4");
    addRow("ROUND below half", "round(2.4999)", "2");
    addRow("ROUND above half", "round(2.5000001)", "3");
    addRow("ROUND minus half", "round(-0.5)", "0");
    addRow("ROUND integer exactly", "round(" + int64Max + ")", "9223372036854775807");
    addRow("ROUND beyond 64 bits", "round(1e30)", invalid);

    addRow("FLOOR", "floor(2.5)", "2");
    addRow("FLOOR negative", "floor(-2.5)", "-3");
    addRow("FLOOR minus half", "floor(-0.5)", "-1");
    addRow("FLOOR of integer", "floor(3)", "3");
    addRow("FLOOR in arithmetic", "floor(2.5) * 2", "4");
    addRow("FLOOR wraps at 2^31", "floor(2147483648.5)", "-2147483648");
    addRow("FLOOR wraps below", "floor(-2147483649.5)", "2147483646");
    addRow("FLOOR wraps at 2^32", "floor(4294967301.5)", "5");
    addRow("FLOOR of big integer", "floor(65536 * 65536 * 2 + 7)", "7");
    addRow("FLOOR of huge float", "floor(1e30)", "0");

    addRow("POWER", "power(2, 10)", "1024");
    addRow("POWER negative exponent", "power(2, -1)", "0.5");
    addRow("POWER zero to zero", "power(0, 0)", "1");
    addRow("POWER negative base, whole exponent", "power(-2, 3)", "-8");
    addRow("POWER fraction", "power(2, 0.5)", "1.4142135623731");
    addRow("POWER zero base, fraction", "power(0, -0.5)", "0");
    addRow("POWER zero to negative", "power(0, -1)", divideByZero);
    addRow("POWER negative base, fraction", "power(-8, 1/3)", invalid);
    addRow("POWER overflow", "power(10, 400)", overflow);
    addRow("POWER overflow by small base", "power(0.1, -400)", overflow);
    addRow("POWER underflow", "power(10, -400)", "0");
    addRow("POWER largest whole exponent", "power(-1, 2147483647)", "-1");
    addRow("POWER exponent beyond 32 bits", "power(1, 1e10)", "1");
    addRow("POWER big exponent overflows", "power(4, 2147483648)", overflow);

    addRow("SQRT", "sqrt(4)", "2");
    addRow("SQRT irrational", "sqrt(2)", "1.4142135623731");
    addRow("SQRT of zero", "sqrt(0)", "0");
    addRow("SQRT negative", "sqrt(-1)", invalid);
    addRow("PI", "pi() * 2", "6.28318530717959");
}

void TestExprEvaluation::functions()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(quickCalc(m_parser, expression), expected);
}

void TestExprEvaluation::regionalSeparators_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    addRow("decimal comma read and written", "1,5 + 1", "2,5");
    addRow("quotient", "1/4", "0,25");
    addRow("scientific", "1/100000 * 1,5", "1,5E-5");
    addRow("exponent", "1,5e3", "1500");
    addRow("arguments with blank", "power(2, 3)", "8");
    addRow("decimal comma argument", "power(2,5, 2)", "6,25");
    addRow("without blank the comma is decimal", "power(2,3)", "表达式错误: 函数参数个数错误。");
    addRow("dot is no character then", "1.5", "表达式错误: 表达式中出现不正确的字符 '.'。");
    addRow("literal in message as written", "1,2,3", "'1,2,3' is not a valid floating point value");
    addRow("time separator", "time()", "'14.30.05'");
    addRow("now", "now()", "'2009-05-20 14.30.05'");
}

void TestExprEvaluation::regionalSeparators()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    m_parser.setLocale(TExprLocale(QLatin1Char(','), QLatin1Char('.')));
    QCOMPARE(quickCalc(m_parser, expression), expected);
}

void TestExprEvaluation::stringResultsAreBounded_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    const QString tooLong = QStringLiteral("表达式错误: 字符串结果超过 1048576 个字符。");
    addRow("CHARS at the bound", "len(chars('ab', 524288))", "1048576");
    addRow("CHARS beyond", "len(chars('ab', 524289))", tooLong);
    addRow("CHARS of two thousand million", "chars('-', 2000000000)", tooLong);
    addRow("CHARS count times length overflows 32 bits", "chars(chars('x', 65536), 65536)",
           tooLong);
    addRow("concatenation at the bound", "len(chars('a', 1048575) + 'b')", "1048576");
    addRow("concatenation beyond", "len(chars('a', 1048576) + 'b')", tooLong);
    const QString chars1M = QStringLiteral("len(chars('ab', 524288))");
    QStringList terms(16, chars1M);
    addRow("16 M characters built in one evaluation", terms.join(" + "), "16777216");
    terms << chars1M;
    addRow("more than 16 M characters built", terms.join(" + "),
           "表达式错误: 计算中生成的字符串共超过 16777216 个字符。");
    const QString nest = QStringLiteral("substr(chars('a', 1048576), 1, len(");
    addRow("deep arguments holding big strings",
           nest.repeated(31) + "'a'" + QString("))").repeated(31),
           "表达式错误: 计算中生成的字符串共超过 16777216 个字符。");
    addRow("skipped side is not built", "false and len(chars('a', 1048576) + 'b') > 0", "False");
}

void TestExprEvaluation::stringResultsAreBounded()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(quickCalc(m_parser, expression), expected);
}

void TestExprEvaluation::utf8DisplayIsDisplayText_data()
{
    QTest::addColumn<TExprValue>("value");
    QTest::addColumn<QChar>("separator");

    const QChar dot = QLatin1Char('.');
    const QChar comma = QLatin1Char(',');
    const QChar arabic = QChar(0x066B); // two bytes in UTF-8
    QTest::newRow("integer") << TExprValue::fromInteger(-9223372036854775807LL - 1) << dot;
    QTest::newRow("fixed float") << TExprValue::fromFloat(-2.5) << comma;
    QTest::newRow("fixed float, separator beyond ASCII") << TExprValue::fromFloat(0.125) << arabic;
    QTest::newRow("scientific float") << TExprValue::fromFloat(1.5e-300) << arabic;
    QTest::newRow("whole float") << TExprValue::fromFloat(1e14) << arabic;
    QTest::newRow("not a number") << TExprValue::fromFloat(std::nan("")) << dot;
    QTest::newRow("infinity") << TExprValue::fromFloat(-HUGE_VAL) << dot;
    QTest::newRow("boolean") << TExprValue::fromBoolean(false) << dot;
    QTest::newRow("string") << TExprValue::fromString(QStringLiteral("it's 中文 😀")) << arabic;
    QTest::newRow("no value") << TExprValue() << dot;
}

void TestExprEvaluation::utf8DisplayIsDisplayText()
{
    QFETCH(TExprValue, value);
    QFETCH(QChar, separator);
    const TExprLocale locale(separator, QLatin1Char(':'));
    std::string text = "before ";
    value.appendDisplayUtf8(locale, text);
    QCOMPARE(QByteArray::fromStdString(text), "before " + value.displayText(locale).toUtf8());
}

void TestExprEvaluation::catalogue()
{
    const char *names[] = {"UPPER", "LOWER", "SUBSTR", "TRIM",  "TRIMLEFT", "TRIMRIGHT",
                           "ASCII", "CHAR",  "LEFT",   "RIGHT", "LEN",      "CHARS",
                           "CRLF",  "DATE",  "TIME",   "NOW",   "ABS",      "PI",
                           "ROUND", "POWER", "SQRT",   "FLOOR"};
    for (int i = 1; i <= TExprFunctions::Count; ++i) {
        const QString name = QLatin1StringView(names[i - 1]);
        QCOMPARE(TExprFunctions::FunctionName(i), name);
        QCOMPARE(TExprFunctions::FindFunction(name.toLower()), i);
    }
    QCOMPARE(TExprFunctions::FunctionName(0), QString());
    QCOMPARE(TExprFunctions::FunctionName(23), QString());
    QCOMPARE(TExprFunctions::FindFunction(u"CHARSX"), 0);
    QCOMPARE(TExprFunctions::FindFunction(u"TRUE"), 0);
    QCOMPARE(TExprFunctions::ResultType(0), TExprValueType::None);
}

NOTAVO_TEST_CORE_MAIN(TestExprEvaluation)
#include "tst_exprevaluation.moc"
