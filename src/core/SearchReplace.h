#pragma once

#include <QString>
#include <QStringView>

namespace notavo {

// The window-free half of the notes window's find and replace. Texts are a page's text with
// CR LF line breaks; positions are 0-based offsets that count both halves of a break.

// What Find Next, Replace and Replace All look for; the last dialog used sets it and it
// lasts as long as the notes window.
struct TSearchState
{
    QString searchText;
    QString replaceText;
    bool down = true;       // towards the end of the text
    bool matchCase = false; // compare letters with their case
};

// The letters upper-cased one UTF-16 unit at a time, so every position stays where it was.
// Searches without regard to case compare such copies of both sides.
QString upperCasedInPlace(QStringView text);

// True when a and b are equal, exactly with matchCase, else after upper-casing both.
bool sameText(QStringView a, QStringView b, bool matchCase);

// The next match of the state's search text from the selection (selStart, selLength):
// downwards it begins at or after the selection's end, upwards it ends at or before the
// selection's start; the search never wraps around. Returns the match's offset, -1 when
// there is none (an empty text or search text included).
int findNext(const QString &text, int selStart, int selLength, const TSearchState &state);

// Find Next within one line of a text (or any stretch no match reaches beyond), for a search
// that goes over a text line by line: downwards the first match that begins at or after
// from, upwards the last one that ends at or before from. Returns the match's offset in the
// line, -1 when there is none; the matches are those findNext sees.
qsizetype findInLine(QStringView line, qsizetype from, const TSearchState &state);

// Replace (one): when the selection is a match of the search text (sameText), it is to be
// replaced by the replacement text; then the next match downwards from the end of the
// replaced text, or of the unchanged selection, is selected.
struct TReplaceOnePlan
{
    bool replaceSelection = false;
    int match = -1; // offset of the next match in the text after that replacement; -1: none
};
TReplaceOnePlan planReplaceOne(const QString &text, int selStart, int selLength,
                               const TSearchState &state);

// Replace All: every occurrence of search, found from left to right without overlapping,
// replaced by replacement. Only the stretch from the first occurrence's start to the last
// one's end changes, so an editor can take it as one edit.
struct TReplaceAllResult
{
    int count = 0;           // occurrences replaced
    bool changed = false;    // whether the text differs afterwards
    qsizetype start = 0;     // offset of the first occurrence in the old text
    qsizetype end = 0;       // offset just after the last occurrence in the old text
    QString replacedStretch; // what stands in [start, end) afterwards

    // The whole new text, given the old one.
    QString applyTo(const QString &text) const;
};
TReplaceAllResult replaceAll(const QString &text, const QString &search, const QString &replacement,
                             bool matchCase);

} // namespace notavo
