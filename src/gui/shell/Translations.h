#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace notavo {

// Loads Qt's own translations ("qtbase_zh_CN.qm" and the like) for the locale, so the
// standard dialogs (font, colour) and the editor's context menu speak the desktop's
// language, and installs them in app in place of any loaded before. Returns whether a
// translation was found; without one Qt's texts stay English.
bool installQtTranslations(QCoreApplication &app, const QLocale &locale = QLocale::system());

// The same, from the given folder instead of Qt's translations folder.
bool installQtTranslations(QCoreApplication &app, const QLocale &locale, const QString &directory);

} // namespace notavo
