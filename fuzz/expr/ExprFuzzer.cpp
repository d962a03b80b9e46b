// Feeds arbitrary text to the expression parser: any input must end in a result or an
// EExprError, never in a crash, a hang, undefined behaviour or another exception.

#include "expr/ExprParser.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace notavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the regional separators, so both number readings get explored.
    TExprLocale locale;
    if (size > 0) {
        if (data[0] & 1)
            locale = TExprLocale(QLatin1Char(','), QLatin1Char('.'));
        ++data;
        --size;
    }
    static TExprParser parser(locale);
    parser.setLocale(locale);
    parser.setClock([] { return QDateTime(QDate(2009, 5, 20), QTime(14, 30, 5)); });

    const QString text =
            QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        parser.Parse(text);
    } catch (const EExprError &) {
        return 0;
    }
    try {
        parser.Evaluate();
        const QString plain = parser.ResultText();
        const QString display = parser.ResultDisplayText();
        if (parser.Result().isString() && display.size() < plain.size() + 2)
            __builtin_trap();
        if (parser.Result().type() != parser.nodes().node(parser.nodes().root()).type)
            __builtin_trap();
    } catch (const EExprError &) {
    }
    return 0;
}
