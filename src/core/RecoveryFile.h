#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace notavo {

// Keeps the text of pages that could not be saved: "未保存的页面-<yyyyMMdd-HHmmss>.txt" in
// FileEncoding with CR LF, in the first of the folders (each ending in "/") that takes it.
// Gives the file's path; throws EFileError when no folder could take it.
QString writeRecoveryFile(const QString &text, const QStringList &folders, const QDateTime &when);

} // namespace notavo
