#include "core/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QSysInfo>
#include <QtEndian>

#include <cstring>
#include <utility>

namespace notavo::textcodec {

namespace {

const char *const kAnsiCodecName = "GB18030";

bool needsQuotes(const QString &item, QChar delimiter)
{
    for (QChar c : item) {
        if (c.unicode() <= 32 || c == QLatin1Char('"') || c == delimiter)
            return true;
    }
    return false;
}

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The mark and the code units in that byte order, in one buffer (pages are large).
QByteArray utf16Bytes(QStringView text, QSysInfo::Endian order)
{
    QByteArray out(2 + 2 * text.size(), Qt::Uninitialized);
    char *d = out.data();
    const bool little = order == QSysInfo::LittleEndian;
    d[0] = little ? '\xFF' : '\xFE';
    d[1] = little ? '\xFE' : '\xFF';
    if (order == QSysInfo::ByteOrder) {
        if (!text.isEmpty()) // an empty view may hold no buffer at all
            std::memcpy(d + 2, text.utf16(), static_cast<size_t>(text.size()) * 2);
    } else {
        const char16_t *s = text.utf16();
        for (qsizetype i = 0; i < text.size(); ++i)
            qToUnaligned(qbswap(quint16(s[i])), d + 2 + 2 * i);
    }
    return out;
}

} // namespace

QByteArray toAnsi(const QString &text)
{
    QStringEncoder encoder(kAnsiCodecName);
    if (!encoder.isValid())
        return text.toLocal8Bit();
    return encoder.encode(text);
}

QString fromAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder(kAnsiCodecName);
    if (!decoder.isValid())
        return QString::fromLocal8Bit(bytes);
    return decoder.decode(bytes);
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString decode(const QByteArray &bytes, TextEncoding *found, bool *clean)
{
    TextEncoding enc;
    QString text;
    bool ok = true;
    auto run = [&ok](QStringDecoder decoder, const QByteArray &data) {
        QString out = decoder.decode(data);
        if (decoder.hasError())
            ok = false;
        return out;
    };
    if (bytes.startsWith("\xFF\xFE")) {
        enc = TextEncoding::Utf16LE;
        text = run(QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless),
                   bytes.mid(2));
        ok = ok && bytes.size() % 2 == 0;
    } else if (bytes.startsWith("\xFE\xFF")) {
        enc = TextEncoding::Utf16BE;
        text = run(QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless),
                   bytes.mid(2));
        ok = ok && bytes.size() % 2 == 0;
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        enc = TextEncoding::Utf8Bom;
        text = run(QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless),
                   bytes.mid(3));
    } else if (isValidUtf8(bytes)) {
        enc = TextEncoding::Utf8;
        text = QString::fromUtf8(bytes);
    } else {
        enc = TextEncoding::Ansi;
        QStringDecoder decoder(kAnsiCodecName, QStringDecoder::Flag::Stateless);
        if (decoder.isValid()) {
            text = run(std::move(decoder), bytes);
            // Bytes the code page has no character for come out as U+FFFD without an error:
            // the text is clean only when it gives the same bytes again.
            if (ok && text.contains(QChar::ReplacementCharacter))
                ok = toAnsi(text) == bytes;
        } else {
            text = QString::fromLocal8Bit(bytes);
        }
    }
    if (clean)
        *clean = ok && !text.contains(QChar(0));
    if (found)
        *found = enc;
    return text;
}

QByteArray encode(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return utf16Bytes(text, QSysInfo::LittleEndian);
    case TextEncoding::Utf16BE:
        return utf16Bytes(text, QSysInfo::BigEndian);
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Ansi:
        return toAnsi(text);
    }
    return toAnsi(text);
}

QString trimBlanks(const QString &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return text;
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString joinLinesCrLf(const QStringList &lines)
{
    QString out;
    qsizetype size = 0;
    for (const QString &l : lines)
        size += l.size() + 2;
    out.reserve(size);
    for (const QString &l : lines) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

qsizetype crlfUnits(QStringView text)
{
    const qsizetype n = text.size();
    const QChar *const p = text.data();
    qsizetype units = n;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n'))
            ++i;
        else if (p[i] == QLatin1Char('\r') || p[i] == QLatin1Char('\n'))
            ++units;
    }
    return units;
}

char *putCrlfUtf16Le(QStringView text, char *out)
{
    const qsizetype n = text.size();
    const QChar *const p = text.data();
    const auto put = [&out](char16_t c) {
        qToLittleEndian(c, out);
        out += 2;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c == u'\r' || c == u'\n') {
            put(u'\r');
            put(u'\n');
            if (c == u'\r' && i + 1 < n && p[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            put(c);
        }
    }
    return out;
}

QString crlfLines(QStringView text)
{
    qsizetype size = 0;
    const qsizetype n = text.size();
    const QChar *const p = text.data();
    for (qsizetype i = 0; i < n; ++i, ++size) {
        if (p[i] == QLatin1Char('\r')) {
            ++size;
            if (i + 1 < n && p[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (p[i] == QLatin1Char('\n')) {
            ++size;
        }
    }
    const bool open = n > 0 && p[n - 1] != QLatin1Char('\r') && p[n - 1] != QLatin1Char('\n');
    if (open)
        size += 2;
    QString out(size, Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            *d++ = QLatin1Char('\r');
            *d++ = QLatin1Char('\n');
            if (c == QLatin1Char('\r') && i + 1 < n && p[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            *d++ = c;
        }
    }
    if (open) {
        *d++ = QLatin1Char('\r');
        *d++ = QLatin1Char('\n');
    }
    return out;
}

bool isCrlfLines(QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return true;
    if (n < 2 || text.at(n - 2) != QLatin1Char('\r') || text.at(n - 1) != QLatin1Char('\n'))
        return false;
    for (qsizetype i = text.indexOf(QLatin1Char('\n')); i >= 0;
         i = text.indexOf(QLatin1Char('\n'), i + 1)) {
        if (i == 0 || text.at(i - 1) != QLatin1Char('\r'))
            return false;
    }
    // Every LF has its CR; a CR without its LF is the only other break.
    for (qsizetype i = text.indexOf(QLatin1Char('\r')); i >= 0;
         i = text.indexOf(QLatin1Char('\r'), i + 1)) {
        if (i + 1 >= n || text.at(i + 1) != QLatin1Char('\n'))
            return false;
    }
    return true;
}

QString joinDelimited(const QStringList &items, QChar delimiter)
{
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += delimiter;
        const QString &item = items.at(i);
        if (needsQuotes(item, delimiter)) {
            out += QLatin1Char('"');
            for (QChar c : item) {
                if (c == QLatin1Char('"'))
                    out += QLatin1Char('"');
                out += c;
            }
            out += QLatin1Char('"');
        } else {
            out += item;
        }
    }
    return out;
}

QStringList splitDelimited(const QString &text, QChar delimiter)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < n && isBlank(text.at(p)))
            ++p;
    };
    skipBlanks();
    while (p < n) {
        QString item;
        if (text.at(p) == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (text.at(p) == QLatin1Char('"')) {
                    if (p + 1 < n && text.at(p + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text.at(p++);
            }
        } else {
            const qsizetype begin = p;
            while (p < n && text.at(p).unicode() > 32 && text.at(p) != delimiter)
                ++p;
            item = text.mid(begin, p - begin);
        }
        items.append(item);
        skipBlanks();
        if (p < n && text.at(p) == delimiter) {
            if (p + 1 == n)
                items.append(QString());
            ++p;
            skipBlanks();
        }
    }
    return items;
}

QString toHex(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out(bytes.size() * 2, Qt::Uninitialized);
    QChar *d = out.data();
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *d++ = QLatin1Char(digits[b >> 4]);
        *d++ = QLatin1Char(digits[b & 0x0F]);
    }
    return out;
}

QByteArray fromHex(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() / 2);
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const int hi = hexValue(text.at(i));
        const int lo = hexValue(text.at(i + 1));
        if (hi < 0 || lo < 0)
            continue;
        out.append(static_cast<char>((hi << 4) | lo));
    }
    return out;
}

} // namespace notavo::textcodec
