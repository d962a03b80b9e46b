#include "expr/ExprContext.h"

#include <ctime>

namespace notavo {

TExprContext::LocalTime TExprContext::now() const
{
    if (clock) {
        const QDateTime reading = clock();
        const QDate date = reading.date();
        const QTime time = reading.time();
        return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
    }
    // Straight from the C library: QDateTime::currentDateTime() re-reads the time zone on
    // every call and would be most of the cost of a date template.
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return {};
    // A leap second shows as :59 rather than :60.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     qMin(local.tm_sec, 59)};
}

} // namespace notavo
