#pragma once

#include <QString>

#include <stdexcept>

namespace notavo {

// Base of the errors the core layer reports to its callers. The message is the text a user
// sees (in a message box), so it is kept as a QString next to the UTF-8 what().
class ECoreError : public std::runtime_error
{
public:
    explicit ECoreError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A file or folder that could not be read, written or created.
class EFileError : public ECoreError
{
public:
    using ECoreError::ECoreError;
};

// An argument a component refuses (a name with "=" in a property list, for example).
class EArgumentError : public ECoreError
{
public:
    using ECoreError::ECoreError;
};

} // namespace notavo
