#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace notavo {

struct TFontSpec;

// The file, folder, font and colour pickers of both windows. Tests answer them ahead through
// the dialog seam (dialogseam::setNextPick), as a person would pick; each picker records its
// title there. Every result that is empty (or nullopt) means the user cancelled.
namespace pickers {

// Existing files, several at once.
QStringList openFiles(QWidget *owner, const QString &title, const QString &filter);
// One existing file, opened for reading only.
QString openFile(QWidget *owner, const QString &title, const QString &filter);
// Where to save: proposedName (a name or a path) is offered, and its suffix is added to a
// name typed without one (defaultSuffix when proposedName has none).
QString saveFile(QWidget *owner, const QString &title, const QString &proposedName,
                 const QString &filter, const QString &defaultSuffix = QString());
// An existing folder, starting at start.
QString folder(QWidget *owner, const QString &title, const QString &start = QString());
std::optional<QFont> font(QWidget *owner, const QFont &initial, const QString &title = QString());
std::optional<QColor> color(QWidget *owner, const QColor &initial,
                            const QString &title = QString());

// A font or colour as the settings store them, changed in place when the user picks one
// (true then): face, size and style of a TFontSpec (its colour and character set stay), or a
// colour 0x00BBGGRR.
bool storedFont(QWidget *owner, TFontSpec &font);
bool storedColor(QWidget *owner, int &color);

} // namespace pickers
} // namespace notavo
