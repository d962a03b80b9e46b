#include "core/FileUtils.h"

#include "core/Errors.h"
#include "core/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace notavo::fileutils {

namespace {

// Large files are read and decoded in pieces of this size.
constexpr qint64 kPieceSize = qint64(1) << 20;

EFileError readError(const QString &path, const QString &reason)
{
    return EFileError(
            QStringLiteral("无法读取文件 \"%1\"：%2").arg(path, reasonOfSystemText(reason)));
}

EFileError tooLargeError(const QString &path, qint64 maxSize)
{
    return EFileError(
            QStringLiteral("无法读取文件 \"%1\"：文件超过 %2 字节").arg(path).arg(maxSize));
}

QByteArray readOpened(QFile &f, const QString &path, qint64 maxSize);

// The encoding a byte-order mark at the start of head names, and the mark's length.
struct TMarkedEncoding
{
    TextEncoding encoding;
    QStringDecoder::Encoding decoder;
    int markLength;
};

std::optional<TMarkedEncoding> markedEncoding(const QByteArray &head)
{
    if (head.startsWith("\xFF\xFE"))
        return TMarkedEncoding{TextEncoding::Utf16LE, QStringDecoder::Utf16LE, 2};
    if (head.startsWith("\xFE\xFF"))
        return TMarkedEncoding{TextEncoding::Utf16BE, QStringDecoder::Utf16BE, 2};
    if (head.startsWith("\xEF\xBB\xBF"))
        return TMarkedEncoding{TextEncoding::Utf8Bom, QStringDecoder::Utf8, 3};
    return std::nullopt;
}

// A decoder that says whether it holds the start of a character cut off by the end of its
// input so far.
class TPieceDecoder : public QStringDecoder
{
public:
    using QStringDecoder::QStringDecoder;
    bool holdsPartialCharacter() const { return state.remainingChars != 0; }
};

// Decodes the rest of an open file piece by piece with one decoder (which keeps a character
// cut between two pieces), appending to text when it is given. Returns whether the bytes
// were clean (as textcodec::decode judges them); throws EFileError on a read error.
bool decodeRest(QFile &f, const QString &path, const TMarkedEncoding &mark, qint64 size,
                QString *text)
{
    TPieceDecoder decoder(mark.decoder);
    QByteArray piece;
    qsizetype used = 0;
    if (text)
        text->resize(decoder.requiredSpace(size - mark.markLength));
    bool noNul = true;
    while (!f.atEnd()) {
        piece = f.read(kPieceSize);
        if (piece.isEmpty())
            break;
        if (text) {
            if (used + decoder.requiredSpace(piece.size()) > text->size())
                text->resize(used + decoder.requiredSpace(piece.size()));
            QChar *const begin = text->data() + used;
            QChar *const end = decoder.appendToBuffer(begin, piece);
            noNul = noNul && !QStringView(begin, end).contains(QChar(0));
            used = end - text->data();
        } else {
            noNul = noNul && !QString(decoder.decode(piece)).contains(QChar(0));
        }
    }
    if (f.error() != QFileDevice::NoError)
        throw readError(path, f.errorString());
    // A character cut off by the end of the file stands for one replacement character, as
    // when the whole file is decoded at once.
    const bool wholeCharacters = !decoder.holdsPartialCharacter();
    if (text) {
        if (!wholeCharacters) {
            text->resize(used + 1);
            (*text)[used++] = QChar::ReplacementCharacter;
        }
        text->resize(used);
        // Giving back a few characters of room would copy a large text whole.
        if (text->capacity() - used > used / 8)
            text->squeeze();
    }
    return !decoder.hasError() && wholeCharacters && noNul;
}

} // namespace

QByteArray readAll(const QString &path, qint64 maxSize)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw readError(path, f.errorString());
    return readOpened(f, path, maxSize);
}

QByteArray readRegularFile(const QString &path, qint64 maxSize)
{
    const QByteArray native = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a pipe waits for a writer; a regular file ignores the flag.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw EFileError(QStringLiteral("无法读取文件 \"%1\"：%2").arg(path, reasonOfErrno(errno)));
    struct stat st
    {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw EFileError(QStringLiteral("无法读取文件 \"%1\"：%2").arg(path, reasonOfErrno(error)));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        const QString what = S_ISDIR(st.st_mode)    ? QStringLiteral("是一个文件夹")
                             : S_ISFIFO(st.st_mode) ? QStringLiteral("是一个命名管道")
                             : S_ISSOCK(st.st_mode) ? QStringLiteral("是一个套接字")
                                                    : QStringLiteral("是一个设备");
        throw EFileError(QStringLiteral("无法读取文件 \"%1\"：它%2，不是普通文件").arg(path, what));
    }
    if (st.st_size > maxSize) {
        ::close(fd);
        throw tooLargeError(path, maxSize);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw readError(path, f.errorString());
    }
    return readOpened(f, path, maxSize);
}

namespace {

QByteArray readOpened(QFile &f, const QString &path, qint64 maxSize)
{
    const auto tooLarge = [&] { return tooLargeError(path, maxSize); };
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
        throw readError(path, f.errorString());
    return bytes;
}

} // namespace

QString readText(const QString &path, qint64 maxSize, TextEncoding *found, bool *clean)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw readError(path, f.errorString());
    std::optional<TMarkedEncoding> mark;
    if (!f.isSequential()) {
        if (f.size() > maxSize)
            throw tooLargeError(path, maxSize);
        mark = markedEncoding(f.peek(3));
    }
    if (!mark)
        return textcodec::decode(readOpened(f, path, maxSize), found, clean);
    const qint64 size = f.size();
    f.seek(mark->markLength);
    QString text;
    const bool ok = decodeRest(f, path, *mark, size, &text);
    if (found)
        *found = mark->encoding;
    if (clean)
        *clean = ok;
    return text;
}

bool isCleanText(const QString &path, qint64 maxSize)
{
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.isSequential() || f.size() > maxSize)
            return false;
        if (const std::optional<TMarkedEncoding> mark = markedEncoding(f.peek(3))) {
            f.seek(mark->markLength);
            return decodeRest(f, path, *mark, f.size(), nullptr);
        }
        bool clean = false;
        textcodec::decode(readOpened(f, path, maxSize), nullptr, &clean);
        return clean;
    } catch (const EFileError &) {
        return false;
    }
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
