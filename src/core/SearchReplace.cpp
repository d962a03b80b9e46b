#include "core/SearchReplace.h"

#include "core/PubUtils.h"

namespace notavo {

QString upperCasedInPlace(QStringView text)
{
    QString upper(text.size(), Qt::Uninitialized);
    QChar *out = upper.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Most page text is ASCII; its letters need no table look-up.
        if (u < 0x80)
            *out++ = QChar(u >= u'a' && u <= u'z' ? char16_t(u - 0x20) : u);
        else
            *out++ = c.toUpper();
    }
    return upper;
}

bool sameText(QStringView a, QStringView b, bool matchCase)
{
    if (a.size() != b.size())
        return false;
    if (matchCase)
        return a == b;
    return upperCasedInPlace(a) == upperCasedInPlace(b);
}

int findNext(const QString &text, int selStart, int selLength, const TSearchState &state)
{
    const int options = (state.down ? soDown : 0) | (state.matchCase ? soMatchCase : 0);
    return SearchText(text, selStart, selLength, options, state.searchText) - 1;
}

qsizetype findInLine(QStringView line, qsizetype from, const TSearchState &state)
{
    const qsizetype length = state.searchText.size();
    if (length == 0 || from < 0 || from > line.size())
        return -1;
    const QString upperLine = state.matchCase ? QString() : upperCasedInPlace(line);
    const QString upperSearch = state.matchCase ? QString() : upperCasedInPlace(state.searchText);
    const QStringView haystack = state.matchCase ? line : QStringView(upperLine);
    const QStringView needle = state.matchCase ? QStringView(state.searchText) : upperSearch;
    if (state.down)
        return haystack.indexOf(needle, from);
    return from < length ? -1 : haystack.lastIndexOf(needle, from - length);
}

TReplaceOnePlan planReplaceOne(const QString &text, int selStart, int selLength,
                               const TSearchState &state)
{
    TReplaceOnePlan plan;
    if (selStart < 0 || selLength < 0 || selStart + selLength > text.size())
        return plan;
    plan.replaceSelection = selLength > 0 && sameText(QStringView(text).sliced(selStart, selLength),
                                                      state.searchText, state.matchCase);
    TSearchState downwards = state;
    downwards.down = true;
    // A downward search only sees what follows the selection, which the replacement leaves
    // as it is: search the old text and move the result by the change in length.
    plan.match = findNext(text, selStart, selLength, downwards);
    if (plan.match >= 0 && plan.replaceSelection)
        plan.match += static_cast<int>(state.replaceText.size()) - selLength;
    return plan;
}

QString TReplaceAllResult::applyTo(const QString &text) const
{
    if (count == 0)
        return text;
    QString result;
    result.reserve(text.size() - (end - start) + replacedStretch.size());
    result.append(QStringView(text).first(start));
    result.append(replacedStretch);
    result.append(QStringView(text).sliced(end));
    return result;
}

TReplaceAllResult replaceAll(const QString &text, const QString &search, const QString &replacement,
                             bool matchCase)
{
    TReplaceAllResult result;
    if (text.isEmpty() || search.isEmpty())
        return result;
    // Without regard to case the comparison runs on upper-cased copies; what is copied over
    // comes from the text itself and keeps its case.
    const QString upperText = matchCase ? QString() : upperCasedInPlace(text);
    const QString upperSearch = matchCase ? QString() : upperCasedInPlace(search);
    const QStringView haystack = matchCase ? QStringView(text) : QStringView(upperText);
    const QStringView needle = matchCase ? QStringView(search) : QStringView(upperSearch);
    const QStringView source(text);

    qsizetype found = haystack.indexOf(needle);
    if (found < 0)
        return result;
    result.start = found;
    qsizetype copied = found; // source is copied up to here
    QString &out = result.replacedStretch;
    while (found >= 0) {
        out.append(source.sliced(copied, found - copied));
        out.append(replacement);
        if (!result.changed && source.sliced(found, search.size()) != replacement)
            result.changed = true;
        ++result.count;
        copied = found + search.size();
        found = haystack.indexOf(needle, copied);
    }
    result.end = copied;
    return result;
}

} // namespace notavo
