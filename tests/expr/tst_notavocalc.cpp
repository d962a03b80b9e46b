#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

struct Run
{
    QByteArray out;
    QByteArray err;
    int status = -1;
};

Run runCalc(const QStringList &arguments, const QByteArray &input = QByteArray())
{
    QProcess process;
    process.start(QStringLiteral(NOTAVO_CALC_PATH), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    Run run;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

} // namespace

class TestNotavoCalc : public QObject
{
    Q_OBJECT

private slots:
    void expressionArgument_data();
    void expressionArgument();
    void templateArgument_data();
    void templateArgument();
    void standardInput_data();
    void standardInput();
    void templateDateTime();
    void help();
};

void TestNotavoCalc::expressionArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("status");

    QTest::newRow("number") << QStringList{"1+2*3"} << QByteArray("7\n") << QByteArray() << 0;
    QTest::newRow("string shown quoted") << QStringList{"'it''s' + chars('-', 2)"}
                                         << QByteArray("'it''s--'\n") << QByteArray() << 0;
    QTest::newRow("UTF-8 out") << QStringList{"upper('中文abc')"} << QByteArray("'中文ABC'\n")
                               << QByteArray() << 0;
    QTest::newRow("CR LF kept") << QStringList{"'a' + crlf() + 'b'"} << QByteArray("'a\r\nb'\n")
                                << QByteArray() << 0;
    QTest::newRow("words joined by blanks")
            << QStringList{"1", "+", "2"} << QByteArray("3\n") << QByteArray() << 0;
    QTest::newRow("negative literal")
            << QStringList{"-5"} << QByteArray("-5\n") << QByteArray() << 0;
    QTest::newRow("after --") << QStringList{"--", "--help"} << QByteArray()
                              << QByteArray("'-' is not a valid floating point value\n") << 1;
    QTest::newRow("runtime error") << QStringList{"1/0"} << QByteArray()
                                   << QByteArray("Floating point division by zero\n") << 1;
    QTest::newRow("language error") << QStringList{"(1+2"} << QByteArray()
                                    << QByteArray("表达式错误: 此处 \"'(1+2'\" 应为 ')'。\n") << 1;
    QTest::newRow("empty expression") << QStringList{""} << QByteArray()
                                      << QByteArray("表达式错误: 此处 '' 有语法错误。\n") << 1;
}

void TestNotavoCalc::expressionArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, status);
    const Run run = runCalc(arguments);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
    QCOMPARE(run.status, status);
}

void TestNotavoCalc::templateArgument_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("value as plain text") << "'a'" << QByteArray("a\n");
    QTest::newRow("number") << "1+1" << QByteArray("2\n");
    QTest::newRow("not an expression") << "Meeting notes" << QByteArray("Meeting notes\n");
    QTest::newRow("evaluation fails") << "1/0" << QByteArray("1/0\n");
    QTest::newRow("separator line")
            << "crlf() + chars('-', 5) + crlf()" << QByteArray("\r\n-----\r\n\n");
    QTest::newRow("empty") << "" << QByteArray("\n");
}

void TestNotavoCalc::templateArgument()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, out);
    const Run run = runCalc({QStringLiteral("--template"), text});
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.status, 0);
}

void TestNotavoCalc::standardInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("status");

    QTest::newRow("all lines good")
            << QStringList() << QByteArray("1+1\n'x'\r\n7/2") << QByteArray("2\n'x'\n3.5\n") << 0;
    QTest::newRow("a failing line")
            << QStringList() << QByteArray("1/0\n2*3\n\n")
            << QByteArray("Floating point division by zero\n6\n表达式错误: 此处 '' 有语法错误。\n")
            << 1;
    QTest::newRow("templates") << QStringList{"--template"}
                               << QByteArray("1/0\n'a' + 'b'\nplain text\n")
                               << QByteArray("1/0\nab\nplain text\n") << 0;
    QTest::newRow("no input") << QStringList() << QByteArray() << QByteArray() << 0;
    // Lines longer than the blocks standard input is read in, between short ones.
    const QByteArray longSum = QByteArray("1+").repeated(150000) + "1";
    const QByteArray longString = "'" + QByteArray("中").repeated(100000) + "'";
    QTest::newRow("long lines") << QStringList() << "2*3\n" + longSum + "\n" + longString + "\n4"
                                << QByteArray("6\n150001\n'" + QByteArray("中").repeated(512) +
                                              "'\n4\n")
                                << 0;
}

void TestNotavoCalc::standardInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, out);
    QFETCH(int, status);
    const Run run = runCalc(arguments, input);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.status, status);
}

void TestNotavoCalc::templateDateTime()
{
    const Run run =
            runCalc({QStringLiteral("--template"), QStringLiteral("date() + ' ' + time()")});
    static const QRegularExpression pattern(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\n$"));
    QVERIFY2(pattern.match(QString::fromUtf8(run.out)).hasMatch(), run.out.constData());
    QCOMPARE(run.status, 0);
}

void TestNotavoCalc::help()
{
    const Run run = runCalc({QStringLiteral("--help")});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.startsWith("用法: notavo-calc"));
    QVERIFY(run.out.count('\n') <= 25);
}

NOTAVO_TEST_CORE_MAIN(TestNotavoCalc)
#include "tst_notavocalc.moc"
