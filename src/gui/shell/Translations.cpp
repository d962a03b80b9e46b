#include "gui/shell/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace notavo {

namespace {

const QString kTranslatorName = QStringLiteral("QtTranslations");

} // namespace

bool installQtTranslations(QCoreApplication &app, const QLocale &locale)
{
    return installQtTranslations(app, locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool installQtTranslations(QCoreApplication &app, const QLocale &locale, const QString &directory)
{
    // One set of Qt translations at a time: a second call replaces the first.
    if (auto *previous =
                app.findChild<QTranslator *>(kTranslatorName, Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(previous);
        delete previous;
    }
    auto *translator = new QTranslator(&app);
    translator->setObjectName(kTranslatorName);
    // Tries the locale's languages from the most specific on: qtbase_zh_CN, qtbase_zh, ...
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), directory)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace notavo
