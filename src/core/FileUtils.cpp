#include "core/FileUtils.h"

#include "core/Errors.h"
#include "core/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <dirent.h>

namespace notavo::fileutils {

QByteArray readAll(const QString &path, qint64 maxSize)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("无法读取文件 \"%1\"：%2")
                                 .arg(path, reasonOfSystemText(f.errorString())));
    const auto tooLarge = [&] {
        return EFileError(
                QStringLiteral("无法读取文件 \"%1\"：文件超过 %2 字节").arg(path).arg(maxSize));
    };
    QByteArray bytes;
    if (f.isSequential()) {
        // A device or a pipe has no size to trust: it is read in pieces, up to the bound.
        char chunk[65536];
        qint64 n = 0;
        while ((n = f.read(chunk, sizeof chunk)) > 0) {
            if (bytes.size() + n > maxSize)
                throw tooLarge();
            bytes.append(chunk, n);
        }
    } else {
        if (f.size() > maxSize)
            throw tooLarge();
        bytes = f.readAll();
        if (bytes.size() > maxSize)
            throw tooLarge();
    }
    if (f.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("无法读取文件 \"%1\"：%2")
                                 .arg(path, reasonOfSystemText(f.errorString())));
    return bytes;
}

void writeAtomic(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw EFileError(QStringLiteral("无法创建文件夹 \"%1\"").arg(folder));
    QSaveFile f(path);
    const auto fail = [&](const QString &reason) {
        f.cancelWriting();
        throw EFileError(QStringLiteral("无法写入文件 \"%1\"：%2").arg(path, reason));
    };
    // Unbuffered: every write reaches the system at once, so a full disk is reported by the
    // write itself. A buffered write would fail only in the flush at commit, which QSaveFile
    // does not count, and an empty file would replace the old one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(reasonOfSystemText(f.errorString()));
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = f.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            fail(reasonOfSystemText(f.errorString()));
        written += n;
    }
    if (!f.flush() || f.error() != QFileDevice::NoError || f.size() != bytes.size())
        fail(f.error() != QFileDevice::NoError ? reasonOfSystemText(f.errorString())
                                               : QStringLiteral("写入的字节数不符"));
    if (!f.commit())
        throw EFileError(QStringLiteral("无法写入文件 \"%1\"：%2")
                                 .arg(path, reasonOfSystemText(f.errorString())));
}

QString linkOutOfFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return {};
    const QString target = info.canonicalFilePath();
    if (target.isEmpty())
        return info.symLinkTarget().isEmpty() ? path : info.symLinkTarget();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QFileInfo(target).absolutePath() == folder ? QString() : target;
}

QString keepDamagedCopy(const QString &path)
{
    const QString base = path + QStringLiteral(".bad");
    QString copy = base;
    for (int n = 1; QFileInfo(copy).exists() || QFileInfo(copy).isSymLink(); ++n)
        copy = base + QLatin1Char('.') + QString::number(n);
    return QFile::copy(path, copy) ? copy : QString();
}

QStringList undecodableNames(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8(name);
        if (utf8.hasError())
            names << decoded;
    }
    ::closedir(dir);
    return names;
}

} // namespace notavo::fileutils
