#include "core/DataManager.h"

#include "core/BaseConfigMgr.h"
#include "core/Errors.h"
#include "core/FileUtils.h"
#include "core/PubUtils.h"
#include "core/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <utility>
#include <vector>

namespace notavo {

namespace {

QString firstLine(const QString &text)
{
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != QLatin1Char('\r') &&
           text.at(end) != QLatin1Char('\n'))
        ++end;
    return text.left(end);
}

// A page is a note a person wrote; a file beyond this is not one, and reading it whole
// could take the program's memory.
constexpr qint64 kMaxPageSize = qint64(64) * 1024 * 1024;

// What a save left behind when it was killed before renaming its temporary file over a
// page: the page's name and six letters or digits.
const QRegularExpression kStaleTemporary(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]"
                       "{12}\\}\\.txt\\.[A-Za-z0-9]{6}$"));

} // namespace

TPageFile TPageFile::parse(const QString &text, const QString &fallbackTitle)
{
    TPageFile page;
    const QStringList lines = textcodec::splitLines(text);
    if (!lines.isEmpty())
        page.number = TBaseConfigMgr::toInteger(lines.first());
    if (!page.number) {
        page.title = fallbackTitle;
        page.textLines = lines;
        return page;
    }
    if (lines.size() >= 2)
        page.title = lines.at(1);
    qsizetype first = 2;
    if (lines.size() >= 3 && lines.at(2).isEmpty())
        first = 3;
    page.textLines = lines.mid(first);
    return page;
}

QString TPageFile::format(int number, const QString &title, const QStringList &textLines)
{
    QStringList lines;
    lines.reserve(textLines.size() + 3);
    lines << QString::number(number) << title << QString();
    lines += textLines;
    return textcodec::joinLinesCrLf(lines);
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
    return TPageFile::parse(textcodec::decode(readPageBytes(path)),
                            QFileInfo(path).completeBaseName());
}

void TDataManager::writePageFile(const QString &path, const QString &text,
                                 std::optional<QByteArray> oldBytes) const
{
    // A page file that is a link is written only where it leads inside the Data folder;
    // nothing outside it is ever rewritten as a page.
    const QString why = refusal(path);
    if (!why.isEmpty())
        throw EFileError(QStringLiteral("无法写入文件 \"%1\"：%2").arg(path, why));
    // A file whose bytes were not clean text would lose them in the conversion to UTF-16;
    // the original is kept beside it once.
    if (!oldBytes && QFileInfo::exists(path)) {
        try {
            oldBytes = readPageBytes(path);
        } catch (const EFileError &) {
            // unreadable: the write below reports the problem
        }
    }
    if (oldBytes) {
        bool clean = true;
        textcodec::decode(*oldBytes, nullptr, &clean);
        const QString keep = path + QStringLiteral(".orig");
        if (!clean && !QFileInfo::exists(keep))
            QFile::copy(path, keep);
    }
    fileutils::writeAtomic(path, textcodec::encode(text, FileEncoding));
}

std::optional<int> TDataManager::ReadOrderNumber(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ReadOrderNumber(f);
}

std::optional<int> TDataManager::ReadOrderNumber(QFile &file)
{
    // The first line is short; reading a bounded head keeps a scan of many pages cheap.
    // 4 KiB holds any number line; a cut in the middle of a character only affects text
    // past the first line break.
    const QByteArray head = file.read(4096);
    return TBaseConfigMgr::toInteger(firstLine(textcodec::decode(head)));
}

void TDataManager::Scan()
{
    m_files.clear();
    m_unreadable.clear();
    m_scanError.clear();
    removeStaleTemporaries();
    QList<int> numbers;
    // System: links that lead nowhere or to devices are listed too, so they can be reported.
    const QFileInfoList entries = QDir(m_dataDir).entryInfoList(
            {QStringLiteral("*.txt")}, QDir::Files | QDir::System, QDir::Unsorted);
    for (const QFileInfo &info : entries) {
        const QString path = info.absoluteFilePath();
        // A file the program cannot read is left out (and untouched), so that nothing ever
        // rewrites a page it could not read.
        QString why = refusal(path);
        QFile file(path);
        if (why.isEmpty() && !file.open(QIODevice::ReadOnly))
            why = reasonOfSystemText(file.errorString());
        if (!why.isEmpty()) {
            m_unreadable.append(QStringLiteral("%1（%2）").arg(path, why));
            continue;
        }
        m_files.append(path);
        numbers.append(ReadOrderNumber(file).value_or(0));
    }
    for (const QString &name : fileutils::undecodableNames(m_dataDir)) {
        if (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            m_unreadable.append(
                    QStringLiteral("%1%2（文件名不是有效的 UTF-8 编码）").arg(m_dataDir, name));
    }
    ExchangeSort(m_files, numbers);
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

void TDataManager::removeStaleTemporaries()
{
    const QFileInfoList entries =
            QDir(m_dataDir).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo &info : entries) {
        if (kStaleTemporary.match(info.fileName()).hasMatch())
            QFile::remove(info.absoluteFilePath());
    }
}

void TDataManager::ExchangeSort(QStringList &files, QList<int> &numbers)
{
    // The exchange runs on plain (number, position) pairs; the files follow once at the end.
    std::vector<std::pair<int, qsizetype>> keys;
    keys.reserve(static_cast<size_t>(numbers.size()));
    for (qsizetype i = 0; i < numbers.size(); ++i)
        keys.emplace_back(numbers[i], i);
    const size_t n = keys.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (keys[j].first < keys[i].first)
                std::swap(keys[i], keys[j]);
        }
    }
    QStringList sorted;
    sorted.reserve(files.size());
    for (size_t i = 0; i < n; ++i) {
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
    const TPageFile page = readPageFile(path);
    return {index, path, page.title, textcodec::joinLinesCrLf(page.textLines)};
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
    m_unreadable.append(QStringLiteral("%1（%2）").arg(m_files.takeAt(index), reason));
}

void TDataManager::SavePage(int index, const QString &title, const QString &text)
{
    if (!validIndex(index))
        return;
    writePageFile(m_files.at(index), TPageFile::format(index, title, textcodec::splitLines(text)));
}

void TDataManager::RenamePage(int index, const QString &title)
{
    if (!validIndex(index))
        return;
    const QString &path = m_files.at(index);
    if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path)) {
        // A page whose file could not be made yet: its text is still in the window.
        writePageFile(path, TPageFile::format(index, title, {}));
        return;
    }
    const QByteArray bytes = readPageBytes(path);
    const TPageFile page =
            TPageFile::parse(textcodec::decode(bytes), QFileInfo(path).completeBaseName());
    writePageFile(path, TPageFile::format(page.number.value_or(index), title, page.textLines),
                  bytes);
}

void TDataManager::DeletePage(int index, bool toRecycleBin)
{
    if (!validIndex(index))
        return;
    const QString path = m_files.at(index);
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
    for (int i = 0; i < Count(); ++i) {
        const QString &path = m_files.at(i);
        if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path))
            continue; // written with its number when it is first saved
        const QByteArray bytes = readPageBytes(path);
        const TPageFile page =
                TPageFile::parse(textcodec::decode(bytes), QFileInfo(path).completeBaseName());
        const QString text = TPageFile::format(i, page.title, page.textLines);
        // Files that already hold their number in the page layout are not written again:
        // moving one tab among many then touches only the files that changed.
        if (textcodec::encode(text, FileEncoding) != bytes)
            writePageFile(path, text, bytes);
    }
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
