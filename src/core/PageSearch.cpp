#include "core/PageSearch.h"

#include "core/PubUtils.h"
#include "core/SearchReplace.h"

namespace notavo {

namespace {

// The next match at or after start, by SearchText's downward rules, in a text and query
// already upper-cased when case does not count. With whole word on, the first position
// tried is start itself, whatever stands before it; every later one is a word start, and a
// match must be followed by a delimiter or the end of the text.
qsizetype nextMatch(QStringView text, QStringView query, qsizetype start, bool wholeWord)
{
    const qsizetype n = text.size();
    const qsizetype m = query.size();
    if (start > n - m)
        return -1;
    if (!wholeWord)
        return text.indexOf(query, start);
    qsizetype count = n - start - m + 1;
    qsizetype p = start;
    while (count > 0) {
        if (p != start) {
            const bool atWordStart = !IsWordDelimiter(text[p]) && IsWordDelimiter(text[p - 1]);
            if (!atWordStart) {
                while (count > 0 && !IsWordDelimiter(text[p])) {
                    ++p;
                    --count;
                }
                while (count > 0 && IsWordDelimiter(text[p])) {
                    ++p;
                    --count;
                }
                if (count == 0)
                    return -1;
            }
        }
        if (text.sliced(p, m) == query) {
            const qsizetype after = p + m;
            if (after >= n || IsWordDelimiter(text[after]))
                return p;
        }
        ++p;
        --count;
    }
    return -1;
}

bool holdsLoneBreak(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n'))
            return true;
        if (c == QLatin1Char('\r')) {
            if (i + 1 >= n || text[i + 1] != QLatin1Char('\n'))
                return true;
            ++i;
        }
    }
    return false;
}

} // namespace

QString TPageSearchResult::lineText(const TPageMatch &match) const
{
    return texts.at(match.page).mid(match.lineStart, match.lineLength);
}

QString TPageSearch::crlfBreaks(QString text)
{
    if (!holdsLoneBreak(text))
        return text;
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QList<int> TPageSearch::matchOffsets(QStringView text, QStringView query,
                                     TPageSearchOptions options)
{
    QList<int> offsets;
    if (text.isEmpty() || query.isEmpty())
        return offsets;
    // Without regard to case both sides are compared upper-cased, one UTF-16 unit at a
    // time, so positions stay those of the text.
    QString upperText;
    QString upperQuery;
    if (!options.matchCase) {
        upperText = upperCasedInPlace(text);
        upperQuery = upperCasedInPlace(query);
        text = upperText;
        query = upperQuery;
    }
    qsizetype start = 0;
    for (;;) {
        const qsizetype found = nextMatch(text, query, start, options.wholeWord);
        if (found < 0)
            break;
        offsets.append(static_cast<int>(found));
        start = found + query.size();
    }
    return offsets;
}

TPageSearchResult TPageSearch::search(const QList<TSearchedPage> &pages, const QString &query,
                                      TPageSearchOptions options)
{
    TPageSearchResult result;
    result.query = query;
    result.options = options;
    result.titles.reserve(pages.size());
    result.texts.reserve(pages.size());
    for (int page = 0; page < pages.size(); ++page) {
        result.titles.append(pages.at(page).title);
        result.texts.append(crlfBreaks(pages.at(page).text));
        const QString &text = result.texts.constLast();
        const QList<int> offsets = matchOffsets(text, query, options);
        if (offsets.isEmpty())
            continue;
        ++result.pagesWithMatches;
        // Lines are counted once, walking forward from one match to the next. In CR LF text
        // every LF ends a line whose CR stands just before it.
        const qsizetype n = text.size();
        auto lfFrom = [&](qsizetype from) {
            const qsizetype lf = text.indexOf(QLatin1Char('\n'), from);
            return lf < 0 ? n : lf;
        };
        int line = 0;
        qsizetype lineStart = 0;
        qsizetype nextLf = lfFrom(0);
        for (const int offset : offsets) {
            while (nextLf < offset) {
                ++line;
                lineStart = nextLf + 1;
                nextLf = lfFrom(lineStart);
            }
            const qsizetype lineEnd = nextLf < n ? nextLf - 1 : n;
            TPageMatch match;
            match.page = page;
            match.line = line;
            match.lineStart = static_cast<int>(lineStart);
            match.lineLength = static_cast<int>(lineEnd - lineStart);
            match.offset = offset;
            match.length = static_cast<int>(query.size());
            result.matches.append(match);
        }
    }
    return result;
}

} // namespace notavo
