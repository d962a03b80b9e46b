#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace notavo {

// How a text file is stored on disk. Ansi is the Chinese code page (GB18030, a superset of
// what Chinese Windows copies write); Utf8 is a file without byte-order mark whose bytes are
// valid UTF-8. The BOM kinds carry their mark.
enum class TextEncoding {
    Ansi,
    Utf8,
    Utf8Bom,
    Utf16LE,
    Utf16BE,
};

// The encoding the program writes its own files in: UTF-16 little-endian with FF FE.
inline constexpr TextEncoding FileEncoding = TextEncoding::Utf16LE;

namespace textcodec {

// Bytes in the system's "ANSI" code page (GB18030). Characters it cannot hold become "?".
QByteArray toAnsi(const QString &text);
QString fromAnsi(const QByteArray &bytes);

// Decodes a whole text file: the byte-order mark decides; without one, UTF-8 when the bytes
// are valid UTF-8, otherwise the ANSI code page. The mark is not part of the result.
// *clean becomes false when the bytes are not text of that encoding (invalid sequences, a
// cut-off UTF-16 unit, NUL characters): writing the result back would not give them again.
QString decode(const QByteArray &bytes, TextEncoding *found = nullptr, bool *clean = nullptr);
// Encodes text for a file of the given encoding, with the byte-order mark where it has one.
QByteArray encode(const QString &text, TextEncoding encoding);
bool isValidUtf8(const QByteArray &bytes);

// The text without leading and trailing characters of code 32 or below.
QString trimBlanks(const QString &text);

// Splits text into lines at CR, LF or CR LF; a break at the very end adds no empty line and
// an empty text has no lines.
QStringList splitLines(const QString &text);
// The text as one line: each line break (CR LF, CR, LF, U+2028, U+2029) becomes one space.
// Titles and names are kept one per line in their files.
QString oneLine(QString text);
// Every line followed by CR LF.
QString joinLinesCrLf(const QStringList &lines);
// The same as joinLinesCrLf(splitLines(text)) without the list of lines, which for a text of
// a million lines would take many times the text's memory: every break (CR LF, CR, LF)
// becomes CR LF, and a last line without a break gets one.
QString crlfLines(QStringView text);
// How many UTF-16 code units text takes with every break (CR LF, CR or LF) made CR LF.
qsizetype crlfUnits(QStringView text);
// Writes text as UTF-16LE at out with every break (CR LF, CR or LF) made CR LF, and gives
// where it ended; out has room for 2 × crlfUnits(text) bytes. Large texts are written
// straight into their file's buffer this way, never copied line by line.
char *putCrlfUtf16Le(QStringView text, char *out);
// Whether text is in that form already (then crlfLines gives it back unchanged).
bool isCrlfLines(QStringView text);

// Delimited list text: the items joined by the delimiter; an item holding a character with
// code 0..32, a double quote or the delimiter is quoted with inner quotes doubled. A list of
// one empty item is written as two double quotes; an empty list as the empty text.
QString joinDelimited(const QStringList &items, QChar delimiter);
// Reverses joinDelimited. Outside quotes, characters with codes 1..32 are skipped around an
// item and also end an unquoted item; a delimiter at the very end adds an empty item.
QStringList splitDelimited(const QString &text, QChar delimiter);

// Comma text, the form of multi-line templates and of the custom template list.
inline QString toCommaText(const QStringList &items)
{
    return joinDelimited(items, QLatin1Char(','));
}
inline QStringList fromCommaText(const QString &text)
{
    return splitDelimited(text, QLatin1Char(','));
}
// The "|" list encoding of the messenger; groups use "_" with the same rules.
inline QString toListText(const QStringList &items, QChar delimiter = QLatin1Char('|'))
{
    return joinDelimited(items, delimiter);
}
inline QStringList fromListText(const QString &text, QChar delimiter = QLatin1Char('|'))
{
    return splitDelimited(text, delimiter);
}

// Two upper-case hexadecimal digits per byte, high nibble first.
QString toHex(const QByteArray &bytes);
// Each pair of hexadecimal digits (either case) gives one byte. A trailing odd digit is
// ignored and a pair holding a non-hex character gives nothing: stored text is never cut
// short by one bad byte, it only loses that byte.
QByteArray fromHex(const QString &text);

} // namespace textcodec
} // namespace notavo
