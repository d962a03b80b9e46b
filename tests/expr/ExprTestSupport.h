#pragma once

#include "expr/ExprParser.h"

#include <QDateTime>
#include <QString>

namespace notavo::test {

// What quick calculation shows for text: the display text of the result, or the message of
// the error that stopped it. code receives the EExprException code, 0 otherwise.
inline QString quickCalc(TExprParser &parser, const QString &text, int *code = nullptr)
{
    if (code)
        *code = 0;
    try {
        parser.Execute(text);
        return parser.ResultDisplayText();
    } catch (const EExprException &e) {
        if (code)
            *code = e.code();
        return e.message();
    } catch (const EExprError &e) {
        return e.message();
    }
}

// A parser with '.' and ':' as separators and the clock stopped at 2009-05-20 14:30:05.
inline void useFixedSettings(TExprParser &parser)
{
    parser.setLocale(TExprLocale(QLatin1Char('.'), QLatin1Char(':')));
    parser.setClock([] { return QDateTime(QDate(2009, 5, 20), QTime(14, 30, 5)); });
}

// Reads "×" as the multiplication sign and skips "#" comments: a scanner of one's own.
class CommentScanner : public TExprScanner
{
protected:
    qsizetype SkipBlanks(qsizetype pos) const override
    {
        pos = TExprScanner::SkipBlanks(pos);
        if (charAt(pos) == u'#')
            return source().size();
        return pos;
    }
    qsizetype ScanToken(qsizetype start, TExprToken &token, QString &text) override
    {
        if (charAt(start) == QChar(0x00D7)) {
            token = TExprToken::Star;
            return start + 1;
        }
        return TExprScanner::ScanToken(start, token, text);
    }
};

} // namespace notavo::test
