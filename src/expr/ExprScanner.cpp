#include "expr/ExprScanner.h"

#include "expr/ExprException.h"

#include <algorithm>

namespace notavo {

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

void TExprScanner::SetText(const QString &source)
{
    if (&source == &m_source) {
        const qsizetype nul = m_source.indexOf(QChar(u'\0'));
        if (nul >= 0)
            m_source.truncate(nul);
    } else if (source.size() <= CopiedSource) {
        // Copied into the buffer the previous text left: the caller's string is not shared,
        // so it can take the next text without an allocation either.
        if (m_source.capacity() > CopiedSource)
            m_source = QString();
        m_source.resize(source.size());
        const QChar *from = source.constData();
        QChar *to = m_source.data();
        qsizetype length = 0;
        while (length < source.size() && !from[length].isNull()) {
            to[length] = from[length];
            ++length;
        }
        if (length < source.size())
            m_source.truncate(length);
    } else {
        // Shared rather than held twice.
        const qsizetype nul = source.indexOf(QChar(u'\0'));
        m_source = nul < 0 ? source : source.left(nul);
    }
    m_position = 0;
    m_tokenStart = 0;
    m_token = TExprToken::None;
    m_previousToken = TExprToken::None;
    if (!m_tokenString.isEmpty())
        m_tokenString.resize(0);
}

void TExprScanner::NextToken()
{
    m_previousToken = m_token;
    if (!m_tokenString.isEmpty())
        m_tokenString.resize(0); // keeps the buffer: no allocation per token
    m_tokenStart = SkipBlanks(m_position);
    m_position = ScanToken(m_tokenStart, m_token, m_tokenString);
}

TExprToken TExprScanner::PeekToken(QString *text)
{
    m_peekString.resize(0);
    TExprToken token = TExprToken::None;
    ScanToken(SkipBlanks(m_position), token, m_peekString);
    if (text)
        *text = m_peekString;
    return token;
}

bool TExprScanner::IsKeyword(QLatin1StringView word) const
{
    return m_token == TExprToken::Name &&
           QStringView(m_tokenString).compare(word, Qt::CaseInsensitive) == 0;
}

QString TExprScanner::TokenText() const
{
    const QStringView text =
            m_position == m_tokenStart
                    ? QStringView(m_source)
                    : QStringView(m_source).mid(m_tokenStart, m_position - m_tokenStart);
    return QLatin1Char('\'') + EExprError::excerpt(text) + QLatin1Char('\'');
}

void TExprScanner::appendSource(QString &text, qsizetype start, qsizetype count) const
{
    const qsizetype at = text.size();
    text.resize(at + count);
    std::copy_n(m_source.constData() + start, count, text.data() + at);
}

qsizetype TExprScanner::SkipBlanks(qsizetype pos) const
{
    while (pos < m_source.size() && m_source.at(pos).unicode() >= 1 &&
           m_source.at(pos).unicode() <= 32)
        ++pos;
    return pos;
}

qsizetype TExprScanner::ScanToken(qsizetype start, TExprToken &token, QString &text)
{
    const QChar c = charAt(start);
    switch (c.unicode()) {
    case 0:
        token = TExprToken::End;
        return start;
    case u'\'': {
        qsizetype pos = start + 1;
        for (;;) {
            const qsizetype quote = m_source.indexOf(QLatin1Char('\''), pos);
            if (quote < 0)
                throw EExprException(EExprException::UnterminatedString);
            const qsizetype room = MaxStringLiteral - text.size();
            if (room > 0)
                text += QStringView(m_source).mid(pos, qMin(room, quote - pos));
            if (charAt(quote + 1) != u'\'') {
                token = TExprToken::String;
                return quote + 1;
            }
            if (text.size() < MaxStringLiteral)
                text += QLatin1Char('\'');
            pos = quote + 2;
        }
    }
    case u'(':
        token = TExprToken::LeftParen;
        return start + 1;
    case u')':
        token = TExprToken::RightParen;
        return start + 1;
    case u'*':
        token = TExprToken::Star;
        return start + 1;
    case u'+':
        token = TExprToken::Plus;
        return start + 1;
    case u',':
        token = TExprToken::Comma;
        return start + 1;
    case u'/':
        token = TExprToken::Slash;
        return start + 1;
    case u'=':
        token = TExprToken::Equal;
        return start + 1;
    case u'<':
        if (charAt(start + 1) == u'=') {
            token = TExprToken::LessEqual;
            return start + 2;
        }
        if (charAt(start + 1) == u'>') {
            token = TExprToken::NotEqual;
            return start + 2;
        }
        token = TExprToken::Less;
        return start + 1;
    case u'>':
        if (charAt(start + 1) == u'=') {
            token = TExprToken::GreaterEqual;
            return start + 2;
        }
        token = TExprToken::Greater;
        return start + 1;
    case u'-':
        // After an operand the sign is the subtraction; anywhere else it starts a number.
        switch (m_previousToken) {
        case TExprToken::Name:
        case TExprToken::Number:
        case TExprToken::String:
        case TExprToken::RightParen:
            token = TExprToken::Minus;
            return start + 1;
        default:
            break;
        }
        break;
    default:
        break;
    }

    if (c == u'-' || isDigit(c)) {
        qsizetype pos = start + 1;
        for (;;) {
            const QChar d = charAt(pos);
            if (isDigit(d) || d == u'E' || d == u'e' || (d == m_decimalSeparator && d != u'\0')) {
                ++pos;
            } else if ((d == u'+' || d == u'-') &&
                       (m_source.at(pos - 1) == u'E' || m_source.at(pos - 1) == u'e')) {
                ++pos;
            } else {
                break;
            }
        }
        // With "," as decimal separator, "1, 2" is two arguments, not "1," and "2".
        if (m_decimalSeparator == u',' && pos - start > 1 && m_source.at(pos - 1) == u',' &&
            charAt(pos) == u' ')
            --pos;
        token = TExprToken::Number;
        appendSource(text, start, pos - start);
        return pos;
    }

    if (isAsciiLetter(c) || c == u'_') {
        qsizetype pos = start + 1;
        while (isAsciiLetter(charAt(pos)) || isDigit(charAt(pos)) || charAt(pos) == u'_')
            ++pos;
        token = TExprToken::Name;
        appendSource(text, start, pos - start);
        return pos;
    }

    // Show a character outside the basic plane whole rather than half of it.
    QString bad(c);
    if (c.isHighSurrogate() && charAt(start + 1).isLowSurrogate())
        bad += charAt(start + 1);
    throw EExprException(EExprException::InvalidChar, bad);
}

} // namespace notavo
