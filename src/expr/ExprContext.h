#pragma once

#include "expr/ExprLocale.h"

#include <QDateTime>

#include <functional>

namespace notavo {

// What an evaluation reads from outside the tree: the regional separators and the clock
// that DATE(), TIME() and NOW() read.
struct TExprContext
{
    TExprLocale locale;
    // Local date and time; empty means the system clock in local time.
    std::function<QDateTime()> clock;

    struct LocalTime
    {
        int year = 0, month = 0, day = 0;
        int hour = 0, minute = 0, second = 0;
    };
    // The clock's reading, to the second.
    LocalTime now() const;
};

} // namespace notavo
