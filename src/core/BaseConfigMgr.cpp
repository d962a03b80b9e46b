#include "core/BaseConfigMgr.h"

#include "core/Errors.h"
#include "core/FileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>

#include <iterator>

namespace notavo {

namespace {

int digitValue(QChar c, int base)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (base == 16 && u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (base == 16 && u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool sameText(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------- TIniDocument

size_t TIniDocument::NameHash::operator()(const QString &name) const
{
    // Folds each code unit the way QString::compare(Qt::CaseInsensitive) does (a low
    // surrogate together with the high one before it), so names that compare equal hash
    // alike. FNV-1a over the folded values.
    std::uint64_t h = 14695981039346656037ull;
    char32_t previous = 0;
    for (QChar c : name) {
        char32_t unit = c.unicode();
        if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(previous))
            unit = QChar::surrogateToUcs4(static_cast<char16_t>(previous),
                                          static_cast<char16_t>(unit));
        previous = c.unicode();
        h ^= QChar::toCaseFolded(unit);
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

bool TIniDocument::SameName::operator()(const QString &a, const QString &b) const
{
    return sameText(a, b);
}

const TIniDocument::Entry *TIniDocument::Section::find(const QString &entryName) const
{
    const auto found = firstEntry.find(entryName);
    return found == firstEntry.end() ? nullptr : &entries[found->second];
}

void TIniDocument::Section::append(Entry entry)
{
    entries.push_back(std::move(entry));
    try {
        firstEntry.try_emplace(entries.back().name, entries.size() - 1);
    } catch (...) {
        entries.pop_back();
        throw;
    }
}

TIniDocument::TIniDocument() = default;
TIniDocument::~TIniDocument() = default;
TIniDocument::TIniDocument(TIniDocument &&) noexcept = default;
TIniDocument &TIniDocument::operator=(TIniDocument &&) noexcept = default;

TIniDocument TIniDocument::parse(const QString &text)
{
    TIniDocument doc;
    Section *current = nullptr;
    for (const QString &raw : textcodec::splitLines(text)) {
        const QString line = textcodec::trimBlanks(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = doc.findSection(name);
            if (!current)
                current = &doc.addSection(name);
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        current->append(eq < 0 ? Entry{line, QString()}
                               : Entry{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return doc;
}

QString TIniDocument::toText() const
{
    QString out;
    for (const Section &s : m_sections) {
        out += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry &e : s.entries)
            out += e.name + QLatin1Char('=') + e.value + QLatin1String("\r\n");
        out += QLatin1String("\r\n");
    }
    return out;
}

TIniDocument::Section *TIniDocument::findSection(const QString &name)
{
    const auto found = m_sectionIndex.find(name);
    return found == m_sectionIndex.end() ? nullptr : &*found->second;
}

const TIniDocument::Section *TIniDocument::findSection(const QString &name) const
{
    return const_cast<TIniDocument *>(this)->findSection(name);
}

TIniDocument::Section &TIniDocument::addSection(const QString &name)
{
    m_sections.push_back({name, {}, {}});
    const auto added = std::prev(m_sections.end());
    try {
        m_sectionIndex.emplace(name, added);
    } catch (...) {
        m_sections.pop_back();
        throw;
    }
    return *added;
}

QStringList TIniDocument::sectionNames() const
{
    QStringList names;
    names.reserve(static_cast<qsizetype>(m_sections.size()));
    for (const Section &s : m_sections)
        names.append(s.name);
    return names;
}

QStringList TIniDocument::entryNames(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section)) {
        names.reserve(static_cast<qsizetype>(s->entries.size()));
        for (const Entry &e : s->entries)
            names.append(e.name);
    }
    return names;
}

std::optional<QString> TIniDocument::value(const QString &section, const QString &name) const
{
    if (const Section *s = findSection(section)) {
        if (const Entry *e = s->find(name))
            return e->value;
    }
    return std::nullopt;
}

void TIniDocument::setValue(const QString &section, const QString &name, const QString &value)
{
    Section *s = findSection(section);
    if (!s)
        s = &addSection(section);
    if (const auto found = s->firstEntry.find(name); found != s->firstEntry.end())
        s->entries[found->second].value = value;
    else
        s->append({name, value});
}

void TIniDocument::eraseSection(const QString &section)
{
    const auto found = m_sectionIndex.find(section);
    if (found == m_sectionIndex.end())
        return;
    m_sections.erase(found->second);
    m_sectionIndex.erase(found);
}

// ---------------------------------------------------------------- TIniConfigIO

TIniConfigIO::TIniConfigIO(const QString &fileName)
    : m_fileName(fileName)
{}

TIniConfigIO::~TIniConfigIO() = default;

void TIniConfigIO::Open()
{
    m_encoding = FileEncoding;
    m_damagedCopy.clear();
    m_wasRead = false;
    if (!QFileInfo::exists(m_fileName)) {
        m_ini = std::make_unique<TIniDocument>();
        m_wasRead = true;
        return;
    }
    const QByteArray bytes = fileutils::readAll(m_fileName);
    bool clean = true;
    const QString text = textcodec::decode(bytes, &m_encoding, &clean);
    QString readable = text;
    if (!clean) {
        // The file is not text in any encoding we know (binary garbage, a cut-off UTF-16
        // file). What can be read is used, but the original bytes are kept beside it before
        // Close replaces the file, in a copy of their own. What is written back is clean text
        // (no NUL), so the next start finds nothing to copy again.
        m_damagedCopy = fileutils::keepDamagedCopy(m_fileName);
        if (m_damagedCopy.isEmpty())
            throw EFileError(
                    QStringLiteral("无法保存损坏的设置文件 \"%1\" 的副本").arg(m_fileName));
        readable.remove(QChar(0));
    }
    m_ini = std::make_unique<TIniDocument>(TIniDocument::parse(readable));
    m_wasRead = true;
}

void TIniConfigIO::Close()
{
    if (!m_ini)
        return;
    const std::unique_ptr<TIniDocument> ini = std::move(m_ini);
    if (const QString target = fileutils::linkOutOfFolder(m_fileName); !target.isEmpty())
        throw EFileError(QStringLiteral("设置文件 \"%1\" 是指向程序文件夹以外的 \"%2\" 的链接，"
                                        "Notavo 不会改写它")
                                 .arg(m_fileName, target));
    fileutils::writeAtomic(m_fileName, textcodec::encode(ini->toText(), m_encoding));
}

QStringList TIniConfigIO::ReadSections()
{
    return m_ini ? m_ini->sectionNames() : QStringList();
}

QStringList TIniConfigIO::ReadSection(const QString &section)
{
    return m_ini ? m_ini->entryNames(section) : QStringList();
}

QString TIniConfigIO::ReadString(const QString &section, const QString &name,
                                 const QString &defaultValue)
{
    if (!m_ini)
        return defaultValue;
    return m_ini->value(section, name).value_or(defaultValue);
}

void TIniConfigIO::WriteString(const QString &section, const QString &name, const QString &value)
{
    if (m_ini)
        m_ini->setValue(section, name, value);
}

void TIniConfigIO::EraseSection(const QString &section)
{
    if (m_ini)
        m_ini->eraseSection(section);
}

// ---------------------------------------------------------------- TBaseConfigMgr

TBaseConfigMgr::TBaseConfigMgr() = default;

TBaseConfigMgr::~TBaseConfigMgr()
{
    Clear();
}

void TBaseConfigMgr::Clear()
{
    m_sections.ForEach([](const QString &, TStrHashTable::ValueType v) {
        delete static_cast<TPropertyList *>(v);
    });
    m_sections.Clear();
}

TPropertyList *TBaseConfigMgr::FindSection(const QString &section) const
{
    TStrHashTable::ValueType v = nullptr;
    return m_sections.Find(section, &v) ? static_cast<TPropertyList *>(v) : nullptr;
}

TPropertyList *TBaseConfigMgr::GetSection(const QString &section)
{
    if (TPropertyList *list = FindSection(section))
        return list;
    auto list = std::make_unique<TPropertyList>();
    m_sections.Add(section, list.get());
    return list.release();
}

QStringList TBaseConfigMgr::sectionNames() const
{
    QStringList names;
    for (const auto &item : m_sections.GetItems())
        names.append(item.Key);
    return names;
}

QString TBaseConfigMgr::ReadString(const QString &section, const QString &name,
                                   const QString &defaultValue) const
{
    QString value;
    if (const TPropertyList *list = FindSection(section); list && list->FindValue(name, &value))
        return value;
    return defaultValue;
}

std::optional<int> TBaseConfigMgr::toInteger(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0') &&
               (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return std::nullopt;
    qint64 value = 0;
    for (; i < n; ++i) {
        const int digit = digitValue(text.at(i), base);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFFFFFFLL)
            return std::nullopt;
    }
    if (base == 10) {
        if (negative)
            value = -value;
        if (value < INT32_MIN || value > INT32_MAX)
            return std::nullopt;
        return static_cast<int>(value);
    }
    // Hexadecimal texts name the 32 bits directly: $FFFFFFFF is -1.
    auto bits = static_cast<qint32>(static_cast<quint32>(value));
    return negative ? static_cast<int>(-static_cast<qint64>(bits)) : static_cast<int>(bits);
}

std::optional<bool> TBaseConfigMgr::toBool(const QString &text)
{
    bool ok = false;
    const double number = QLocale().toDouble(text, &ok);
    if (ok)
        return number != 0.0;
    if (sameText(text, QStringLiteral("True")))
        return true;
    if (sameText(text, QStringLiteral("False")))
        return false;
    return std::nullopt;
}

int TBaseConfigMgr::ReadInteger(const QString &section, const QString &name, int defaultValue) const
{
    QString text;
    const TPropertyList *list = FindSection(section);
    if (!list || !list->FindValue(name, &text))
        return defaultValue;
    return toInteger(text).value_or(defaultValue);
}

bool TBaseConfigMgr::ReadBool(const QString &section, const QString &name, bool defaultValue) const
{
    QString text;
    const TPropertyList *list = FindSection(section);
    if (!list || !list->FindValue(name, &text))
        return defaultValue;
    return toBool(text).value_or(defaultValue);
}

void TBaseConfigMgr::WriteString(const QString &section, const QString &name, const QString &value)
{
    GetSection(section)->SetValue(name, value);
}

void TBaseConfigMgr::WriteInteger(const QString &section, const QString &name, int value)
{
    WriteString(section, name, QString::number(value));
}

void TBaseConfigMgr::WriteBool(const QString &section, const QString &name, bool value)
{
    WriteString(section, name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void TBaseConfigMgr::LoadFromIO(TConfigIO &io)
{
    Clear();
    io.Open();
    try {
        const QStringList sections = io.ReadSections();
        for (const QString &section : sections) {
            const QStringList names = io.ReadSection(section);
            for (const QString &name : names)
                WriteString(section, name, io.ReadString(section, name, QString()));
        }
    } catch (...) {
        io.Close();
        throw;
    }
    io.Close();
}

void TBaseConfigMgr::SaveToIO(TConfigIO &io)
{
    io.Open();
    try {
        for (const auto &item : m_sections.GetItems()) {
            io.EraseSection(item.Key);
            const auto *list = static_cast<const TPropertyList *>(item.Value);
            for (int i = 0; i < list->Count(); ++i)
                io.WriteString(item.Key, list->Items(i).Ident, list->Items(i).Value);
        }
    } catch (...) {
        io.Close();
        throw;
    }
    io.Close();
}

void TBaseConfigMgr::LoadFromFile(const QString &path)
{
    TIniConfigIO io(path);
    LoadFromIO(io);
}

void TBaseConfigMgr::SaveToFile(const QString &path)
{
    TIniConfigIO io(path);
    SaveToIO(io);
}

TSettingsFileMgr::TSettingsFileMgr(const QString &fileName)
    : m_fileName(fileName)
{}

void TSettingsFileMgr::Load()
{
    TIniConfigIO io(m_fileName);
    QStringList notices;
    m_canSave = true;
    m_damagedCopy.clear();
    try {
        LoadFromIO(io);
    } catch (const ECoreError &e) {
        if (!io.wasRead()) {
            // Nothing was read: the fields keep their defaults.
            m_canSave = false;
            m_loadError = QStringLiteral("无法读取设置文件 \"%1\"，本次运行使用默认设置，"
                                         "退出时不会改写该文件。\n%2")
                                  .arg(m_fileName, e.message());
            Clear();
            return;
        }
        // Read, but not written back (a read-only file, a full disk): the settings that were
        // read stay in use.
        notices << QStringLiteral("设置文件 \"%1\" 已读取，但无法写回：%2")
                           .arg(m_fileName, e.message());
    }
    m_damagedCopy = io.damagedCopy();
    if (!m_damagedCopy.isEmpty())
        notices.prepend(QStringLiteral("设置文件 \"%1\" 已损坏，无法读取的设置已恢复为默认值；"
                                       "原文件已另存为 \"%2\"。")
                                .arg(m_fileName, m_damagedCopy));
    m_loadError = notices.join(QLatin1Char('\n'));
    ReadAll();
}

void TSettingsFileMgr::addLoadNotice(const QString &notice)
{
    if (!m_loadError.isEmpty())
        m_loadError += QLatin1Char('\n');
    m_loadError += notice;
}

void TSettingsFileMgr::Save()
{
    WriteAll();
    if (!m_canSave)
        throw EFileError(QStringLiteral("启动时无法读取设置文件 \"%1\"，因此没有改写它，"
                                        "本次运行中的设置更改未保存。")
                                 .arg(m_fileName));
    SaveToFile(m_fileName);
}

void TSettingsFileMgr::SaveAtEnd() noexcept
{
    if (!m_saveOnDestroy)
        return;
    try {
        Save();
    } catch (const ECoreError &e) {
        std::fprintf(stderr, "Notavo: %s\n", e.what());
    }
}

} // namespace notavo
