#pragma once

#include <QString>

class QTextDocument;

namespace notavo {

// An editor's text as the program stores and searches it: its lines joined by CR LF,
// every character as typed (no-break spaces stay what they are).
QString crlfText(const QTextDocument *document);

// A cursor position of the document as an offset into crlfText, where every earlier line
// break counts two characters.
int crlfPosition(const QTextDocument *document, int position);

// The reverse: an offset into crlfText as a cursor position. An offset between the CR and
// the LF of a break stands for the end of that line.
int documentPosition(const QTextDocument *document, int crlfOffset);

} // namespace notavo
