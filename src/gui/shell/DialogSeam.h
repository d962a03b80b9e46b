#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace notavo {

// Lets tests answer the program's own dialogs (message boxes, input dialogs) ahead, the way
// a person would click them. Once answers are expected, no such dialog is shown: each one
// takes the next queued answer, and one that finds none is recorded as unexpected and
// cancelled at once, so a test never waits for a click that nobody gives.
namespace dialogseam {

struct TAnswer
{
    int result = 0; // the modal result (ModalResult values; 1 accepts an input dialog)
    QString text;   // the text an input dialog returns
};

// Queues the answer for the next dialog and switches the seam on.
void setNextAnswer(int result, const QString &text = QString());
// True once a test has queued an answer; dialogs are then never shown.
bool active();
// Called by each dialog before it shows: the answer to use instead of showing, with the
// dialog's text recorded. Without the seam, nullopt: the dialog shows as usual.
std::optional<TAnswer> take(const QString &shownText);
// The texts of the dialogs answered (or refused) since the last reset, in order.
QStringList shown();
// Dialogs that came with no answer queued.
QStringList unexpected();
int pending();
// The pickers (file, folder, font, colour) are answered the same way, from a queue of their
// own, so that a test can pick a file inside a dialog it clicks through. A picked value is a
// QString or QStringList of paths, a QFont or a QColor; an invalid value cancels the picker.
void setNextPick(const QVariant &value);
// Called by each picker before it shows: the value to use instead of showing, with the
// picker's title recorded; nullopt while no pick was ever queued. A picker that finds the
// queue empty is recorded as unexpected and cancelled.
std::optional<QVariant> takePick(const QString &title);
// The titles of the pickers answered since the last reset, in order.
QStringList picked();

// Switches the seam off and forgets everything.
void reset();

} // namespace dialogseam
} // namespace notavo
