#pragma once

#include "expr/ExprLocale.h"

#include <QString>
#include <QStringView>

namespace notavo {

// Token kinds. OR, AND, NOT, True and False are plain names; the parser recognises them.
enum class TExprToken {
    None, // before the first token
    Name,
    Number,
    String,
    LeftParen,
    RightParen,
    Equal,
    NotEqual,
    GreaterEqual,
    LessEqual,
    Greater,
    Less,
    Plus,
    Minus,
    Star,
    Slash,
    Comma,
    End,
};

// Splits an expression text into tokens, one at a time. SkipBlanks and ScanToken are virtual
// so that a derived scanner can change what counts as blank or as a token.
class TExprScanner
{
public:
    // Longest string literal kept; further characters up to the closing quote are dropped.
    static constexpr qsizetype MaxStringLiteral = 512;

    TExprScanner() = default;
    virtual ~TExprScanner() = default;
    TExprScanner(const TExprScanner &) = delete;
    TExprScanner &operator=(const TExprScanner &) = delete;

    // Stores the source and starts at its beginning; the token becomes None. A character of
    // code 0 ends the text.
    void SetText(const QString &source);
    // Moves to the next token. Raises EExprException 4001 or 4003 for a bad token.
    void NextToken();
    // The kind (and, when text is given, the text) of the token after the current one,
    // without moving.
    TExprToken PeekToken(QString *text = nullptr);
    // True when the current token is a name equal to word, ignoring case.
    bool IsKeyword(QLatin1StringView word) const;
    // The current token for messages: its source characters in single quotes, or the whole
    // source in single quotes when the token is empty (at the end of the text). A text longer
    // than EExprError::MaxQuoted is shortened with "…" (EExprError::excerpt).
    QString TokenText() const;

    // The decimal separator numbers are read with ('.' by default).
    void setDecimalSeparator(QChar separator) { m_decimalSeparator = separator; }
    QChar decimalSeparator() const { return m_decimalSeparator; }

    const QString &source() const { return m_source; }
    qsizetype position() const { return m_position; }
    qsizetype tokenStart() const { return m_tokenStart; }
    TExprToken token() const { return m_token; }
    TExprToken previousToken() const { return m_previousToken; }
    // The text of a name, number or string token (a string without its quotes, '' undone).
    const QString &tokenString() const { return m_tokenString; }

protected:
    // The position of the first character at or after pos that is not blank (codes 1 to 32).
    virtual qsizetype SkipBlanks(qsizetype pos) const;
    // Reads the token starting at start into token and text (text comes in empty) and returns
    // the position after it. previousToken() is the token before the one being read.
    virtual qsizetype ScanToken(qsizetype start, TExprToken &token, QString &text);

    // Appends count characters of the text from start on to a token's text (for the few
    // characters of a token cheaper than QString::append).
    void appendSource(QString &text, qsizetype start, qsizetype count) const;

    // The character at pos, or code 0 at and past the end of the text.
    QChar charAt(qsizetype pos) const
    {
        return pos < m_source.size() ? m_source.at(pos) : QChar(u'\0');
    }

private:
    // Longest text SetText copies instead of sharing.
    static constexpr qsizetype CopiedSource = 4096;

    QString m_source;
    qsizetype m_position = 0;
    qsizetype m_tokenStart = 0;
    TExprToken m_token = TExprToken::None;
    TExprToken m_previousToken = TExprToken::None;
    QString m_tokenString;
    QString m_peekString;
    QChar m_decimalSeparator = QLatin1Char('.');
};

} // namespace notavo
