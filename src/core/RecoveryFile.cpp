#include "core/RecoveryFile.h"

#include "core/Errors.h"
#include "core/FileUtils.h"
#include "core/TextCodec.h"

namespace notavo {

QString writeRecoveryFile(const QString &text, const QStringList &folders, const QDateTime &when)
{
    const QByteArray bytes = textcodec::encode(
            QString(text).replace(QLatin1Char('\n'), QLatin1String("\r\n")), FileEncoding);
    const QString name = QStringLiteral("未保存的页面-%1.txt")
                                 .arg(when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString lastError;
    for (const QString &folder : folders) {
        try {
            fileutils::writeAtomic(folder + name, bytes);
            return folder + name;
        } catch (const ECoreError &e) {
            lastError = e.message(); // the next folder
        }
    }
    throw EFileError(lastError);
}

} // namespace notavo
