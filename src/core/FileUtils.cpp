#include "FileUtils.h"

#include "Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace notavo::fileutils {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("无法读取文件 \"%1\"：%2").arg(path, f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("无法读取文件 \"%1\"：%2").arg(path, f.errorString()));
    return bytes;
}

void writeAtomic(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw EFileError(QStringLiteral("无法创建文件夹 \"%1\"").arg(folder));
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EFileError(QStringLiteral("无法写入文件 \"%1\"：%2").arg(path, f.errorString()));
}

} // namespace notavo::fileutils
