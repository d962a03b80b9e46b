#include "core/DataManager.h"

#include "core/BaseConfigMgr.h"
#include "core/Errors.h"
#include "core/FileUtils.h"
#include "core/PubUtils.h"
#include "core/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QSysInfo>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace notavo {

namespace {

using textcodec::isCrlfLines;

QString firstLine(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != QLatin1Char('\r') &&
           text.at(end) != QLatin1Char('\n'))
        ++end;
    return text.left(end);
}

constexpr qint64 kMaxPageSize = TDataManager::MaxPageSize;
// How long a file must stand still before its size and times are trusted to tell that its
// content did not change.
constexpr qint64 kStampSettleMs = 2000;

// What a save left behind when it was killed before renaming its temporary file over a
// page: the page's name and six letters or digits.
const QRegularExpression kStaleTemporary(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]"
                       "{12}\\}\\.txt\\.[A-Za-z0-9]{6}$"));

// The names of the program's own text files, which a copy of the program folder put into
// Data must not turn into pages.
bool isProgramFileName(const QString &name)
{
    return name.compare(QLatin1String("chat.txt"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("chat_bak.txt"), Qt::CaseInsensitive) == 0;
}

} // namespace

namespace {

// The end of the line that starts at from (its first CR or LF, or the text's end) and where
// the next line starts.
std::pair<qsizetype, qsizetype> lineAt(QStringView text, qsizetype from)
{
    qsizetype end = from;
    const qsizetype n = text.size();
    while (end < n && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
        ++end;
    qsizetype next = end;
    if (next < n) {
        ++next;
        if (text.at(end) == QLatin1Char('\r') && next < n && text.at(next) == QLatin1Char('\n'))
            ++next;
    }
    return {end, next};
}

// text from `from` on as lines each followed by CR LF, cut in place when it is in that form.
QString textFrom(QString &&text, qsizetype from)
{
    if (!isCrlfLines(QStringView(text).mid(from)))
        return textcodec::crlfLines(QStringView(text).mid(from));
    text.remove(0, from);
    return std::move(text);
}

} // namespace

TPageFile TPageFile::parse(QString fileText, const QString &fallbackTitle)
{
    TPageFile page;
    const QStringView view(fileText);
    // Lines are those of textcodec::splitLines: a break at the very end adds no line.
    auto [end, next] = lineAt(view, 0);
    if (!fileText.isEmpty())
        page.number = TBaseConfigMgr::toInteger(fileText.left(end));
    if (!page.number) {
        page.title = fallbackTitle;
        page.text = textFrom(std::move(fileText), 0);
        return page;
    }
    if (next < view.size()) {
        const qsizetype titleStart = next;
        std::tie(end, next) = lineAt(view, titleStart);
        page.title = fileText.mid(titleStart, end - titleStart);
    }
    if (next < view.size()) {
        const auto [thirdEnd, afterThird] = lineAt(view, next);
        if (thirdEnd == next)
            next = afterThird;
    }
    page.text = textFrom(std::move(fileText), next);
    return page;
}

QString TPageFile::format(int number, const QString &title, QStringView text)
{
    return QString::number(number) + QStringLiteral("\r\n") + textcodec::oneLine(title) +
           QStringLiteral("\r\n\r\n") + textcodec::crlfLines(text);
}

qint64 TPageFile::encodedSize(int number, const QString &title, QStringView text)
{
    // Every break becomes CR LF, and a last line without one gets it.
    const qsizetype n = text.size();
    const QChar *const p = text.data();
    qint64 units = textcodec::crlfUnits(text);
    if (n > 0 && p[n - 1] != QLatin1Char('\r') && p[n - 1] != QLatin1Char('\n'))
        units += 2;
    // number, title and the empty line, each with CR LF; UTF-16 with its mark
    units += QString::number(number).size() + textcodec::oneLine(title).size() + 6;
    return 2 + 2 * units;
}

QByteArray TPageFile::encode(int number, const QString &title, QStringView text)
{
    if constexpr (FileEncoding != TextEncoding::Utf16LE)
        return textcodec::encode(format(number, title, text), FileEncoding);
    const QString head = QString::number(number) + QStringLiteral("\r\n") +
                         textcodec::oneLine(title) + QStringLiteral("\r\n\r\n");
    const qsizetype n = text.size();
    const QChar *const p = text.data();
    const bool open = n > 0 && p[n - 1] != QLatin1Char('\r') && p[n - 1] != QLatin1Char('\n');
    QByteArray bytes(encodedSize(number, title, text), Qt::Uninitialized);
    char *d = bytes.data();
    *d++ = '\xFF';
    *d++ = '\xFE';
    const auto put = [&d](QChar c) {
        qToLittleEndian(c.unicode(), d);
        d += 2;
    };
    for (const QChar c : head)
        put(c);
    d = textcodec::putCrlfUtf16Le(text, d);
    if (open) {
        put(QLatin1Char('\r'));
        put(QLatin1Char('\n'));
    }
    return bytes;
}

TDataManager::TDataManager(const QString &dataDir)
    : m_dataDir(NormalizeDir(dataDir))
{
    Scan();
}

QString TDataManager::DefaultDataDir()
{
    return GetAppSubDir(QStringLiteral("Data"));
}

QString TDataManager::refusal(const QString &path) const
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (target.isEmpty())
            return QStringLiteral("链接指向的文件不存在");
        const QString dataDir = QFileInfo(m_dataDir).canonicalFilePath() + QLatin1Char('/');
        if (!target.startsWith(dataDir))
            return QStringLiteral("链接指向 Data 文件夹以外的 \"%1\"").arg(target);
    }
    if (!info.exists())
        return info.isSymLink() ? QStringLiteral("链接指向的文件不存在") : QString();
    if (!info.isFile())
        return QStringLiteral("不是普通文件");
    if (info.size() > kMaxPageSize)
        return QStringLiteral("文件超过 %1 MB").arg(kMaxPageSize / (1024 * 1024));
    return {};
}

QByteArray TDataManager::readPageBytes(const QString &path) const
{
    const QString why = refusal(path);
    if (!why.isEmpty())
        throw EFileError(QStringLiteral("无法读取文件 \"%1\"：%2").arg(path, why));
    return fileutils::readAll(path, kMaxPageSize);
}

TPageFile TDataManager::readPageFile(const QString &path) const
{
    const QString why = refusal(path);
    if (!why.isEmpty())
        throw EFileError(QStringLiteral("无法读取文件 \"%1\"：%2").arg(path, why));
    return TPageFile::parse(fileutils::readText(path, kMaxPageSize),
                            QFileInfo(path).completeBaseName());
}

void TDataManager::writePageFile(const QString &path, const QByteArray &bytes,
                                 std::optional<QByteArray> oldBytes) const
{
    // A page file that is a link is written only where it leads inside the Data folder;
    // nothing outside it is ever rewritten as a page.
    const QString why = refusal(path);
    if (!why.isEmpty())
        throw EFileError(QStringLiteral("无法写入文件 \"%1\"：%2").arg(path, why));
    // A file whose bytes were not clean text would lose them in the conversion to UTF-16;
    // the original is kept beside it once. (An unreadable file counts as not clean; the
    // copy then fails as the write below does.)
    const QString keep = path + QStringLiteral(".orig");
    if (!QFileInfo::exists(keep) && QFileInfo::exists(path)) {
        bool clean = true;
        if (oldBytes)
            textcodec::decode(*oldBytes, nullptr, &clean);
        else
            clean = fileutils::isCleanText(path, kMaxPageSize);
        if (!clean)
            QFile::copy(path, keep);
    }
    fileutils::writeAtomic(path, bytes);
}

std::optional<int> TDataManager::ReadOrderNumber(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ReadOrderNumber(f);
}

namespace {

constexpr qint64 kHeadSize = 4096;

// The number and title of a page file from its first bytes (whole: all of the file), as the
// number line and the title line are short: the title is null when the head ends inside the
// title line.
TPageFile parseHead(QByteArray head, bool whole, const QString &fallbackTitle)
{
    // Without a byte-order mark the text is UTF-8 or the code page, in both of which a line
    // break byte is never part of a character: cut after the last one, so that a character
    // cut in two at the end cannot make the head look like another encoding.
    if (!whole && !head.startsWith("\xFF\xFE") && !head.startsWith("\xFE\xFF")) {
        const qsizetype cut = std::max(head.lastIndexOf('\n'), head.lastIndexOf('\r'));
        if (cut >= 0)
            head.truncate(cut + 1);
    }
    const QString text = textcodec::decode(head);
    TPageFile page;
    page.number = TBaseConfigMgr::toInteger(firstLine(text));
    if (!page.number) {
        page.title = fallbackTitle;
        return page;
    }
    const QStringView view(text);
    const qsizetype titleStart = lineAt(view, 0).second;
    const qsizetype titleEnd = lineAt(view, titleStart).first;
    if (whole || titleEnd < view.size()) {
        page.title = text.mid(titleStart, titleEnd - titleStart);
        if (page.title.isNull())
            page.title = QLatin1String(""); // known to be empty
    }
    return page;
}

// The first bytes of a plain file in the folder dirFd, and whether they are all of it;
// nullopt for anything else (a link, a file too large to be a page, one that cannot be
// opened or read).
std::optional<QByteArray> readPlainHead(int dirFd, const char *name, bool *whole)
{
    // Only the common case is taken here: a plain file that opens, reads and is not too
    // large. Everything else goes the careful way, which also says why.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    QByteArray head(kHeadSize, Qt::Uninitialized);
    qsizetype got = 0;
    bool failed = false;
    while (got < head.size()) {
        const ssize_t n = ::read(fd, head.data() + got, static_cast<size_t>(head.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        failed = n < 0;
        if (n <= 0)
            break;
        got += n;
    }
    // A file that ended within the head is all there; only a longer one needs its size
    // (most pages are short, and a stat per page adds up over thousands).
    struct stat st;
    if (!failed && got == head.size())
        failed = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxPageSize;
    ::close(fd);
    if (failed)
        return std::nullopt;
    *whole = got < head.size() || st.st_size <= kHeadSize;
    head.truncate(got);
    return head;
}

} // namespace

std::optional<int> TDataManager::ReadOrderNumber(QFile &file)
{
    // The first line is short; reading a bounded head keeps a scan of many pages cheap.
    // 4 KiB holds any number line; a cut in the middle of a character only affects text
    // past the first line break.
    const QByteArray head = file.read(kHeadSize);
    return TBaseConfigMgr::toInteger(firstLine(textcodec::decode(head)));
}

void TDataManager::Scan()
{
    m_files.clear();
    m_unreadable.clear();
    m_scanError.clear();
    m_scannedTitles.clear();
    QList<int> numbers;
    QHash<QString, QString> titles;
    // A notebook of thousands of pages is mostly plain files: the folder is listed once, and
    // each plain file is read with an open, a read and a close, by two threads when there are
    // many. Links and whatever else the folder holds go the careful way, through refusal().
    struct TCandidate
    {
        QByteArray name;
        QString path;
        QString baseName;
        bool plain = false;
        std::optional<TPageFile> page; // read from the file's head
    };
    std::vector<TCandidate> candidates;
    DIR *dir = ::opendir(QFile::encodeName(m_dataDir).constData());
    const int dirFd = dir ? ::dirfd(dir) : -1;
    QString prefix = QFileInfo(QDir(m_dataDir), QStringLiteral("x")).absoluteFilePath();
    prefix.chop(1);
    QStringList undecodable;
    while (const dirent *entry = dir ? ::readdir(dir) : nullptr) {
        const char *const name = entry->d_name;
        // Hidden files (and "." and "..") are not pages.
        if (name[0] == '.')
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString fileName = utf8(QByteArrayView(name));
        const bool isText = fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
        if (utf8.hasError()) {
            if (isText)
                undecodable << fileName;
            continue;
        }
        if (!isText) {
            // What a save left behind when it was killed before renaming its temporary file.
            if (fileName.contains(QLatin1String(".txt.")) &&
                kStaleTemporary.match(fileName).hasMatch()) {
                struct stat st;
                if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                    QFile::remove(prefix + fileName);
            }
            continue;
        }
        // The messenger's logs are never pages, wherever a copy of them ended up.
        if (isProgramFileName(fileName))
            continue;
        candidates.push_back({QByteArray(name), prefix + fileName,
                              fileName.left(fileName.lastIndexOf(QLatin1Char('.'))),
                              entry->d_type == DT_REG, std::nullopt});
    }
    const auto readHeads = [dirFd, &candidates](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            TCandidate &c = candidates[i];
            bool whole = false;
            if (!c.plain)
                continue;
            if (std::optional<QByteArray> head = readPlainHead(dirFd, c.name.constData(), &whole))
                c.page = parseHead(std::move(*head), whole, c.baseName);
        }
    };
    if (candidates.size() >= 512) {
        const size_t half = candidates.size() / 2;
        std::thread other(readHeads, half, candidates.size());
        readHeads(0, half);
        other.join();
    } else {
        readHeads(0, candidates.size());
    }
    if (dir)
        ::closedir(dir);
    for (TCandidate &c : candidates) {
        if (!c.page) {
            // Folders (and links to them) are not files.
            if (QFileInfo(c.path).isDir())
                continue;
            // A file the program cannot read is left out (and untouched), so that nothing
            // ever rewrites a page it could not read.
            QString why = refusal(c.path);
            QFile file(c.path);
            if (why.isEmpty() && !file.open(QIODevice::ReadOnly))
                why = reasonOfSystemText(file.errorString());
            if (!why.isEmpty()) {
                m_unreadable.append(QStringLiteral("%1（%2）").arg(c.path, why));
                continue;
            }
            QByteArray head = file.read(kHeadSize);
            c.page = parseHead(std::move(head), file.atEnd(), c.baseName);
        }
        m_files.append(c.path);
        numbers.append(c.page->number.value_or(0));
        titles.insert(c.path, std::move(c.page->title));
    }
    for (const QString &name : std::as_const(undecodable))
        m_unreadable.append(
                QStringLiteral("%1%2（文件名不是有效的 UTF-8 编码）").arg(m_dataDir, name));
    ExchangeSort(m_files, numbers);
    m_scannedTitles.reserve(m_files.size());
    for (const QString &path : std::as_const(m_files)) {
        m_scannedTitles.append(titles.value(path));
        if (!m_known.contains(path))
            m_known.insert(path, {QString(), QByteArray(), std::nullopt, true});
    }
    for (int i = 0; i < Count(); ++i) {
        if (numbers[i] != i) {
            try {
                Renumber();
            } catch (const ECoreError &e) {
                // The pages keep their order in this run; their files keep their old
                // numbers, which give the same order at the next start.
                m_scanError =
                        QStringLiteral("页面文件无法重新编号，已保持原样：%1").arg(e.message());
            }
            break;
        }
    }
}

void TDataManager::ExchangeSort(QStringList &files, QList<int> &numbers)
{
    // The exchange sort puts the numbers in ascending order; only files with equal numbers
    // need more thought. Let the files numbered v be V and those with smaller numbers L, and
    // look at them in their listing order. While an L is left, every pass of the exchange
    // brings one L to the front, and a V moves only in a pass where the first of all V and
    // L is a V: it then takes the place of the first L. So the V before the first L turn
    // round by one while that L drops out, after which the V that follow join them. The V
    // therefore come out in this order: the first V and those up to the next L form a
    // queue; after each run of k L the queue turns round by k places, then the V up to the
    // next L join its end. (Files with larger numbers never change the order of the V.)
    const qsizetype n = numbers.size();
    std::vector<std::pair<int, qsizetype>> keys;
    keys.reserve(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i)
        keys.emplace_back(numbers[i], i);
    std::sort(keys.begin(), keys.end());

    // Files with smaller numbers than the group at hand, by listing position (a Fenwick tree).
    std::vector<qsizetype> smaller(static_cast<size_t>(n) + 1, 0);
    const auto addSmaller = [&](qsizetype position) {
        for (auto i = static_cast<size_t>(position) + 1; i <= static_cast<size_t>(n); i += i & -i)
            ++smaller[i];
    };
    const auto smallerBefore = [&](qsizetype position) {
        qsizetype count = 0;
        for (auto i = static_cast<size_t>(position); i > 0; i -= i & -i)
            count += smaller[i];
        return count;
    };

    std::deque<qsizetype> queue;
    for (size_t first = 0; first < keys.size();) {
        size_t last = first + 1;
        while (last < keys.size() && keys[last].first == keys[first].first)
            ++last;
        if (last - first > 1) {
            queue.clear();
            for (size_t k = first; k < last; ++k) {
                const qsizetype position = keys[k].second;
                const qsizetype next = k + 1 < last ? keys[k + 1].second : n;
                queue.push_back(position);
                const auto size = static_cast<qsizetype>(queue.size());
                qsizetype turn = (smallerBefore(next) - smallerBefore(position + 1)) % size;
                if (turn <= size / 2) {
                    for (; turn > 0; --turn) {
                        queue.push_back(queue.front());
                        queue.pop_front();
                    }
                } else {
                    for (turn = size - turn; turn > 0; --turn) {
                        queue.push_front(queue.back());
                        queue.pop_back();
                    }
                }
            }
            for (size_t k = first; k < last; ++k)
                keys[k].second = queue[k - first];
        }
        for (size_t k = first; k < last; ++k)
            addSmaller(keys[k].second);
        first = last;
    }

    QStringList sorted;
    sorted.reserve(files.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        numbers[static_cast<qsizetype>(i)] = keys[i].first;
        sorted.append(files.at(keys[i].second));
    }
    files = std::move(sorted);
}

TPageItem TDataManager::GetPage(int index) const
{
    if (!validIndex(index))
        return {};
    const QString &path = m_files.at(index);
    // The stamp before the read: a change while reading makes the next check read again.
    const auto stamp = stampOf(path);
    TPageFile page = readPageFile(path);
    remember(path, page.title, page.text, stamp);
    return {index, path, std::move(page.title), std::move(page.text)};
}

TPageItems TDataManager::GetPages() const
{
    TPageItems pages;
    pages.reserve(m_files.size());
    for (int i = 0; i < Count(); ++i)
        pages.append(GetPage(i));
    return pages;
}

int TDataManager::AddPage(const QString &title)
{
    m_files.append(NewFileName(m_dataDir));
    try {
        SavePage(Count() - 1, title, QString());
    } catch (...) {
        m_files.removeLast();
        throw;
    }
    return Count() - 1;
}

int TDataManager::AddPendingPage()
{
    m_files.append(NewFileName(m_dataDir));
    return Count() - 1;
}

void TDataManager::ForgetPage(int index, const QString &reason)
{
    if (!validIndex(index))
        return;
    m_known.remove(m_files.at(index));
    m_unreadable.append(QStringLiteral("%1（%2）").arg(m_files.takeAt(index), reason));
}

void TDataManager::SavePage(int index, const QString &title, const QString &text)
{
    if (!validIndex(index))
        return;
    const QString &path = m_files.at(index);
    // Whatever another program wrote since the store last read or wrote the file is kept
    // beside it before the window's text replaces it.
    if (CheckPage(index) == TFileState::Changed)
        KeepOutsideVersion(index);
    const QByteArray bytes = TPageFile::encode(index, title, text);
    writePageFile(path, bytes);
    // The text as the file holds it, CR LF lines in UTF-16, follows the header.
    const qint64 header = TPageFile::encodedSize(index, title, {});
    m_known.insert(path, {textcodec::oneLine(title), textHashOfEncoded(bytes.sliced(header)),
                          stampOf(path)});
}

void TDataManager::RenamePage(int index, const QString &title)
{
    if (!validIndex(index))
        return;
    const QString &path = m_files.at(index);
    if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path)) {
        // A page whose file could not be made yet: its text is still in the window.
        writePageFile(path, TPageFile::encode(index, title, {}));
        remember(path, textcodec::oneLine(title), {}, stampOf(path));
        return;
    }
    const QByteArray bytes = readPageBytes(path);
    const TPageFile page =
            TPageFile::parse(textcodec::decode(bytes), QFileInfo(path).completeBaseName());
    writePageFile(path, TPageFile::encode(page.number.value_or(index), title, page.text), bytes);
    // The window's title is known now; a text changed outside stays a change.
    if (auto known = m_known.find(path); known != m_known.end())
        known->title = textcodec::oneLine(title);
    restamp(path, page.text);
}

void TDataManager::DeletePage(int index, bool toRecycleBin)
{
    if (!validIndex(index))
        return;
    const QString path = m_files.at(index);
    m_known.remove(path);
    const bool written = QFileInfo(path).isSymLink() || QFileInfo::exists(path);
    if (written && toRecycleBin)
        RecycleFile(path);
    else if (written)
        QFile::remove(path);
    m_files.removeAt(index);
    Renumber();
}

void TDataManager::MovePage(int from, int to)
{
    if (!validIndex(from) || !validIndex(to) || from == to)
        return;
    m_files.move(from, to);
    Renumber();
}

void TDataManager::Renumber()
{
    for (int i = 0; i < Count(); ++i)
        renumberFile(i);
}

void TDataManager::renumberFile(int index)
{
    const QString &path = m_files.at(index);
    if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path))
        return; // written with its number when it is first saved
    for (int attempt = 0;; ++attempt) {
        const QByteArray bytes = readPageBytes(path);
        const TPageFile page =
                TPageFile::parse(textcodec::decode(bytes), QFileInfo(path).completeBaseName());
        const QByteArray renumbered = TPageFile::encode(index, page.title, page.text);
        // Files that already hold their number in the page layout are not written again:
        // moving one tab among many then touches only the files that changed.
        if (renumbered == bytes)
            return;
        // Another program may have put its version in place while this one was read (a
        // sync tool renames its copy over the file): only what was read last is written
        // back, so its version keeps its text.
        if (attempt < 2 && readPageBytes(path) != bytes)
            continue;
        writePageFile(path, renumbered, bytes);
        restamp(path, page.text, &page.title);
        return;
    }
}

std::optional<TDataManager::TFileStamp> TDataManager::stampOf(const QString &path)
{
    // One stat(2), times in nanoseconds: cheap enough for a notebook of 10,000 pages.
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    const auto nanoseconds = [](const timespec &t) {
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    const qint64 modified = nanoseconds(st.st_mtim);
    // A file written again within one tick of the file system's clock could keep its stamp.
    // A stamp is trusted only once its file has stood still for a while; until then the
    // content is compared.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (std::abs(nanoseconds(now) - modified) < kStampSettleMs * 1'000'000)
        return std::nullopt;
    return TFileStamp{qint64(st.st_size), modified, nanoseconds(st.st_ctim)};
}

QByteArray TDataManager::textHashOfEncoded(QByteArrayView utf16le)
{
    // Only ever compared within one run, never stored: two fast 64-bit hashes of different
    // seeds tell versions apart as well as a cryptographic digest here, at many times its
    // speed.
    const size_t first = qHashBits(utf16le.data(), size_t(utf16le.size()), 0x4e6f7461);
    const size_t second = qHashBits(utf16le.data(), size_t(utf16le.size()), 0x766f5061);
    QByteArray digest(2 * sizeof(size_t) + sizeof(qsizetype), Qt::Uninitialized);
    const qsizetype length = utf16le.size();
    std::memcpy(digest.data(), &first, sizeof first);
    std::memcpy(digest.data() + sizeof first, &second, sizeof second);
    std::memcpy(digest.data() + 2 * sizeof first, &length, sizeof length);
    return digest;
}

QByteArray TDataManager::textHash(QStringView crlfText)
{
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        return textHashOfEncoded(QByteArrayView(reinterpret_cast<const char *>(crlfText.utf16()),
                                                crlfText.size() * 2));
    QByteArray le(crlfText.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(crlfText.utf16(), crlfText.size(), le.data());
    return textHashOfEncoded(le);
}

void TDataManager::remember(const QString &path, const QString &title, QStringView crlfText,
                            std::optional<TFileStamp> stamp) const
{
    m_known.insert(path, {title, textHash(crlfText), stamp});
}

void TDataManager::restamp(const QString &path, QStringView crlfText, const QString *title)
{
    const auto known = m_known.find(path);
    if (known == m_known.end())
        return;
    const bool same = (!title || *title == known->title) && textHash(crlfText) == known->textHash;
    known->stamp = same ? stampOf(path) : std::nullopt;
}

TFileState TDataManager::CheckPage(int index)
{
    if (!validIndex(index))
        return TFileState::Same;
    const QString &path = m_files.at(index);
    const auto known = m_known.find(path);
    if (known == m_known.end())
        return TFileState::Same;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return TFileState::Removed;
    if (known->unread)
        return TFileState::Same;
    const auto stamp = stampOf(path);
    if (stamp && known->stamp == stamp)
        return TFileState::Same;
    TPageFile page;
    try {
        page = readPageFile(path);
    } catch (const ECoreError &) {
        // What cannot be read cannot be compared: it is never written over unseen.
        return TFileState::Changed;
    }
    if (page.title != known->title || textHash(page.text) != known->textHash)
        return TFileState::Changed;
    known->stamp = stamp;
    return TFileState::Same;
}

QString TDataManager::OutsideCopyTitle(const QString &title)
{
    return title + QStringLiteral("（外部修改）");
}

QString TDataManager::KeepOutsideVersion(int index)
{
    if (!validIndex(index))
        return {};
    const QString &path = m_files.at(index);
    const auto stamp = stampOf(path);
    const TPageFile page = readPageFile(path);
    const QString copy = NewFileName(m_dataDir);
    writePageFile(copy, TPageFile::encode(Count(), OutsideCopyTitle(page.title), page.text));
    remember(path, page.title, page.text, stamp);
    m_keptCopies.append(copy);
    return copy;
}

QStringList TDataManager::TakeKeptCopies()
{
    return std::exchange(m_keptCopies, {});
}

QStringList TDataManager::NewFiles() const
{
    const auto key = [](const QString &path) {
        return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    };
    QSet<QString> listed;
    for (const QString &path : m_files)
        listed.insert(key(path));
    QStringList found;
    QList<int> numbers;
    const QFileInfoList entries =
            QDir(m_dataDir).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo &info : entries) {
        const QString path = info.absoluteFilePath();
        if (listed.contains(key(path)) || isProgramFileName(info.fileName()) ||
            !refusal(path).isEmpty())
            continue;
        // A file already given up on (it could not be read as a page) stays out.
        const QString given = path + QStringLiteral("（");
        if (std::any_of(m_unreadable.cbegin(), m_unreadable.cend(),
                        [&given](const QString &entry) { return entry.startsWith(given); }))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        found.append(path);
        numbers.append(ReadOrderNumber(file).value_or(0));
    }
    ExchangeSort(found, numbers);
    return found;
}

int TDataManager::AdoptFile(const QString &path)
{
    m_files.append(path);
    try {
        renumberFile(Count() - 1);
    } catch (...) {
        m_files.removeLast();
        throw;
    }
    return Count() - 1;
}

void TDataManager::DropRemovedPage(int index)
{
    if (!validIndex(index))
        return;
    m_known.remove(m_files.takeAt(index));
    Renumber();
}

QString TDataManager::NewFileName(const QString &folder)
{
    const QString dir = NormalizeDir(folder);
    QString path;
    do {
        path = dir + QUuid::createUuid().toString(QUuid::WithBraces).toUpper() +
               QStringLiteral(".txt");
    } while (QFileInfo::exists(path));
    return path;
}

} // namespace notavo
