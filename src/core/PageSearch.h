#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace notavo {

// Search across every page of the notebook, without windows: the pages' titles and texts
// in, every match with its page and line out. A page's matches are those Find Next would
// select one after another from the top of the page (SearchText downwards, with the same
// match case and whole word rules), so a search across pages and a search in one page
// never disagree.

struct TPageSearchOptions
{
    bool matchCase = false; // compare letters with their case
    bool wholeWord = false; // only matches that are whole words (IsWordDelimiter)
};

// One page as the search reads it: its title and its text with any line breaks (CR LF,
// CR or LF, as a page file or an editor gives them).
struct TSearchedPage
{
    QString title;
    QString text;
};

// One match. Offsets count in the page's text with every line break made CR LF (as the
// editor's positions are counted by find and replace); lines count from 0.
struct TPageMatch
{
    int page = 0;       // index into the pages searched
    int line = 0;       // the line the match starts on
    int lineStart = 0;  // offset of that line's first character
    int lineLength = 0; // characters of that line, its break not counted
    int offset = 0;     // offset of the match
    int length = 0;     // characters of the match (the query's length)

    int column() const { return offset - lineStart; }
    friend bool operator==(const TPageMatch &, const TPageMatch &) = default;
};

struct TPageSearchResult
{
    QString query;
    TPageSearchOptions options;
    QStringList titles;
    QStringList texts; // the pages' texts with CR LF breaks, as the offsets count them
    QList<TPageMatch> matches;
    int pagesWithMatches = 0;

    // The line a match stands on, without its break.
    QString lineText(const TPageMatch &match) const;
};

class TPageSearch
{
public:
    // Every match of query in every page, pages in order, each page's matches from its top.
    // An empty query matches nothing.
    static TPageSearchResult search(const QList<TSearchedPage> &pages, const QString &query,
                                    TPageSearchOptions options);

    // The offsets in text of the matches Find Next would select one after the other from
    // the start of text: each search continues after the previous match, so matches never
    // overlap.
    static QList<int> matchOffsets(QStringView text, QStringView query, TPageSearchOptions options);

    // text with every line break (CR LF, lone CR, lone LF) made CR LF.
    static QString crlfBreaks(QString text);
};

} // namespace notavo
