#include "TestEnvironment.h"
#include "core/QuickCalc.h"

#include <QCoreApplication>

using namespace notavo;

Q_DECLARE_METATYPE(notavo::TQuickCalcOutcome::Kind)

class TestQuickCalc : public QObject
{
    Q_OBJECT

private slots:
    void lineTextBeforeCaret_data();
    void lineTextBeforeCaret();
    void quickCalculate_data();
    void quickCalculate();
};

void TestQuickCalc::lineTextBeforeCaret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty text") << "" << 0 << "";
    QTest::newRow("end of the only line") << "12*3" << 4 << "12*3";
    QTest::newRow("start of the text") << "12*3" << 0 << "";
    QTest::newRow("middle of a line") << "2*3+4" << 3 << "2*3";
    QTest::newRow("second line") << "a\r\nbc" << 5 << "bc";
    QTest::newRow("inside the second line") << "a\r\nbc" << 4 << "b";
    QTest::newRow("start of an empty last line takes the line above") << "5*5\r\n"
                                                                      << 5 << "5*5\r\n";
    QTest::newRow("start of a line with text takes the line above")
            << "x\r\n5*5\r\ny" << 8 << "5*5\r\n";
    QTest::newRow("steps back over several breaks") << "5*5\r\n\r\n" << 7 << "5*5\r\n\r\n";
    QTest::newRow("only breaks") << "\r\n\r\n" << 4 << "\r\n\r\n";
    QTest::newRow("between CR and LF") << "a\r\nb" << 2 << "a\r";
    QTest::newRow("blanks kept") << "line1\r\n  12*3  " << 15 << "  12*3  ";
    QTest::newRow("caret past the end") << "ab" << 10 << "ab";
    QTest::newRow("negative caret") << "ab" << -3 << "";
    QTest::newRow("lone LF breaks") << "1\n2+2" << 5 << "2+2";
}

void TestQuickCalc::lineTextBeforeCaret()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, expected);
    QCOMPARE(notavo::lineTextBeforeCaret(text, caret), expected);
}

void TestQuickCalc::quickCalculate_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("evaluated");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<TQuickCalcOutcome::Kind>("kind");
    QTest::addColumn<QString>("text");

    using Kind = TQuickCalcOutcome::Kind;
    // The fake evaluator gives "R" for every expression except "" and "abc".
    QTest::newRow("plain") << "1+2" << true << "1+2" << Kind::Insert << " = R\r\n";
    QTest::newRow("trailing blank") << "1+2 " << true << "1+2" << Kind::Insert << "= R\r\n";
    QTest::newRow("equals sign") << "1+2=" << true << "1+2" << Kind::Insert << " R\r\n";
    QTest::newRow("blank and equals sign") << "1+2 =" << true << "1+2 " << Kind::Insert << " R\r\n";
    QTest::newRow("equals sign and blank") << "1+2= " << true << "1+2" << Kind::Insert << "R\r\n";
    QTest::newRow("only one equals sign removed")
            << "1+2==" << true << "1+2=" << Kind::Insert << " R\r\n";
    QTest::newRow("tabs around") << "\t 1+2\t" << true << "1+2" << Kind::Insert << " = R\r\n";
    QTest::newRow("line above the caret") << "5*5\r\n"
                                          << true << "5*5" << Kind::Insert << " = R\r\n";
    QTest::newRow("error") << "abc" << true << "abc" << Kind::Error
                           << "表达式错误: 此处 'abc' 有语法错误。";
    QTest::newRow("lone equals sign is evaluated")
            << "=" << true << "" << Kind::Error << "表达式错误: empty";
    QTest::newRow("empty") << "" << false << "" << Kind::Nothing << "";
    QTest::newRow("blanks") << "   " << false << "" << Kind::Nothing << "";
    QTest::newRow("line breaks") << "\r\n\r\n" << false << "" << Kind::Nothing << "";
}

void TestQuickCalc::quickCalculate()
{
    QFETCH(QString, line);
    QFETCH(bool, evaluated);
    QFETCH(QString, expression);
    QFETCH(TQuickCalcOutcome::Kind, kind);
    QFETCH(QString, text);

    QStringList asked;
    const TQuickCalcOutcome outcome =
            notavo::quickCalculate(line, [&asked](const QString &e) -> TQuickCalcEvaluation {
                asked << e;
                if (e == "abc")
                    return {false, QStringLiteral("表达式错误: 此处 'abc' 有语法错误。")};
                if (e.isEmpty())
                    return {false, QStringLiteral("表达式错误: empty")};
                return {true, QStringLiteral("R")};
            });
    QCOMPARE(asked, evaluated ? QStringList{expression} : QStringList{});
    QCOMPARE(outcome.kind, kind);
    QCOMPARE(outcome.text, text);
}

NOTAVO_TEST_CORE_MAIN(TestQuickCalc)
#include "tst_quickcalc.moc"
