#pragma once

#include <QChar>

namespace notavo {

// The regional settings the language depends on: the decimal separator (read and written in
// float numbers) and the time separator (in TIME() and NOW()).
class TExprLocale
{
public:
    TExprLocale() = default;
    TExprLocale(QChar decimalSeparator, QChar timeSeparator)
        : m_decimalSeparator(decimalSeparator)
        , m_timeSeparator(timeSeparator)
    {}

    // The user's regional settings as Qt's system locale reports them.
    static TExprLocale system();

    QChar decimalSeparator() const { return m_decimalSeparator; }
    QChar timeSeparator() const { return m_timeSeparator; }

    bool operator==(const TExprLocale &other) const = default;

private:
    QChar m_decimalSeparator = QLatin1Char('.');
    QChar m_timeSeparator = QLatin1Char(':');
};

} // namespace notavo
