#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <exception>

namespace notavo {

// Base of every error the expression engine raises, parsing or evaluating. Catch this to
// handle all of them: message() is the text to show the user, unchanged. what() gives the
// same text in UTF-8.
class EExprError : public std::exception
{
public:
    explicit EExprError(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // Source text quoted in a message keeps at most this many UTF-16 code units.
    static constexpr qsizetype MaxQuoted = 80;
    // text itself when it is short enough, else its first MaxQuoted code units (one fewer
    // rather than half a surrogate pair) followed by "…".
    static QString excerpt(QStringView text);

private:
    QString m_message;
    QByteArray m_utf8;
};

// An error of the language itself, with its code from 4001 to 4010. The message is
// "表达式错误: " followed by the text that belongs to the code.
class EExprException : public EExprError
{
public:
    enum Code {
        InvalidChar = 4001,          // a character that starts no token
        UnterminatedString = 4003,   // a string literal without closing quote
        TrailingText = 4004,         // text left over after a complete expression
        ExpectedLeftParen = 4005,    // a function call without "("
        ExpectedRightParen = 4006,   // "(" expression not closed by ")"
        ExpectedParenOrComma = 4007, // a function argument not followed by "," or ")"
        SyntaxError = 4008,          // a token that cannot start an operand
        TypeMismatch = 4009,         // operand or argument types not allowed
        ArgumentCount = 4010,        // wrong number of function arguments
    };

    // detail fills the "%s" of the code's text (ignored by codes whose text has none).
    EExprException(Code code, const QString &detail = QString());

    int code() const { return m_code; }
    // The code's text with "%s" (if any) still in it, without the common prefix.
    static QString textFor(Code code);

private:
    int m_code;
};

// A floating-point fault while evaluating; the message is the runtime's English text.
class EExprMathError : public EExprError
{
public:
    enum class Kind {
        DivideByZero, // "Floating point division by zero"
        Invalid,      // "Invalid floating point operation"
        Overflow,     // "Floating point overflow"
    };
    explicit EExprMathError(Kind kind);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// A number literal that is no valid floating-point number:
// "'<literal>' is not a valid floating point value" (a long literal shortened by excerpt()).
class EExprConvertError : public EExprError
{
public:
    explicit EExprConvertError(const QString &literal);
};

// An expression beyond the engine's fixed bounds (nesting depth, string length); the message
// starts with "表达式错误: " like the language's own errors.
class EExprLimitError : public EExprError
{
public:
    enum class Kind {
        Nesting,      // more nested parentheses and function calls than MaxNesting
        StringLength, // a CHARS result or concatenation longer than MaxStringLength
        StringTotal,  // more string text built in one evaluation than MaxStringTotal
    };
    explicit EExprLimitError(Kind kind);
    Kind kind() const { return m_kind; }

    // At most this many parentheses and function calls may be open at once.
    static constexpr int MaxNesting = 512;
    // The longest string CHARS or "+" may build, in UTF-16 code units (2 MiB of text).
    static constexpr qsizetype MaxStringLength = 1024 * 1024;
    // The most string text one evaluation may build, in UTF-16 code units, counting every
    // string a function returns and what each concatenation adds. Values wait on the
    // evaluation stack while their siblings are computed; this keeps their sum (memory and
    // time) small however deeply they nest.
    static constexpr qsizetype MaxStringTotal = 16 * MaxStringLength;

private:
    Kind m_kind;
};

} // namespace notavo
