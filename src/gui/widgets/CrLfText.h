#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;

namespace notavo {

// An editor's text as the program stores and searches it. A line ends at a block's end or
// at U+2028 inside a block (a page of many lines holds several in one block; see TPadMemo),
// and both count as one line break here.

// The document's lines joined by CR LF, every character as typed (no-break spaces stay
// what they are).
QString crlfText(const QTextDocument *document);

// The document's lines as a memo lists them: one per line break, without the empty line
// after a final break (so an empty document has none).
QStringList memoLines(const QTextDocument *document);
// The lines after the first line that equals marker (all lines when none does), at most
// maxCount of them: what a view of the page's first lines needs, without the others.
QStringList memoLinesAfter(const QTextDocument *document, const QString &marker, int maxCount);
// The lines that hold a character, with their line numbers (as memoLines counts them).
struct TMemoLineSelection
{
    QStringList lines;
    QList<int> numbers;
};
TMemoLineSelection memoLinesHolding(const QTextDocument *document, QChar c);
// Adds text at the end of line index as one edit (undoable, marking the document
// modified). Returns false when the document has no such line.
bool appendToLine(QTextDocument *document, int index, const QString &text);

// A cursor position of the document as an offset into crlfText, where every earlier line
// break counts two characters.
int crlfPosition(const QTextDocument *document, int position);

// The reverse: an offset into crlfText as a cursor position. An offset between the CR and
// the LF of a break stands for the end of that line.
int documentPosition(const QTextDocument *document, int crlfOffset);

} // namespace notavo
