#pragma once

#include "core/Containers.h"
#include "core/TextCodec.h"

#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace notavo {

// Reads and writes a whole settings file section by section. Open and Close bracket every
// use; Close runs after a successful Open in any case.
class TConfigIO
{
public:
    virtual ~TConfigIO() = default;
    virtual void Open() {}
    virtual void Close() {}
    virtual QStringList ReadSections() = 0;
    virtual QStringList ReadSection(const QString &section) = 0;
    virtual QString ReadString(const QString &section, const QString &name,
                               const QString &defaultValue) = 0;
    virtual void WriteString(const QString &section, const QString &name, const QString &value) = 0;
    virtual void EraseSection(const QString &section) = 0;
};

// The in-memory INI file behind TIniConfigIO: sections in file order, entries in their order,
// section and entry names compared ignoring case. Sections and entries are found through
// hash indexes, so reading and writing a file takes time in proportion to its size.
class IniDocument
{
public:
    struct Entry
    {
        QString name;
        QString value;
    };

    // Hash and equality of names ignoring case, as QString::compare(Qt::CaseInsensitive).
    struct NameHash
    {
        size_t operator()(const QString &name) const;
    };
    struct SameName
    {
        bool operator()(const QString &a, const QString &b) const;
    };

    struct Section
    {
        QString name;
        std::vector<Entry> entries;
        // Each entry name to the position of its first entry: when a name occurs twice, the
        // first one is read and written.
        std::unordered_map<QString, size_t, NameHash, SameName> firstEntry;

        const Entry *find(const QString &entryName) const;
        void append(Entry entry);
    };

    IniDocument();
    ~IniDocument();
    IniDocument(IniDocument &&) noexcept;
    IniDocument &operator=(IniDocument &&) noexcept;

    // Parses INI text. Blank lines, comments (";") and lines before the first section are
    // dropped. A line without "=" inside a section is kept as a name with an empty value, so
    // what a user wrote there is not lost on the next write.
    static IniDocument parse(const QString &text);
    // "[name]", "name=value" lines, an empty line after each section, every line ending CR LF.
    QString toText() const;

    QStringList sectionNames() const;
    QStringList entryNames(const QString &section) const;
    std::optional<QString> value(const QString &section, const QString &name) const;
    void setValue(const QString &section, const QString &name, const QString &value);
    void eraseSection(const QString &section);

private:
    using Sections = std::list<Section>;
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    Section &addSection(const QString &name);

    Sections m_sections; // file order; a list, so that erasing one section is cheap
    std::unordered_map<QString, Sections::iterator, NameHash, SameName> m_sectionIndex;
};

// The INI-file reader/writer. Open reads the existing file (if any) and decides the encoding
// for writing: the one the file was found in, FileEncoding for a new file. Close writes the
// whole file back, also after a pure read; a load therefore leaves a (possibly empty)
// settings file behind.
class TIniConfigIO : public TConfigIO
{
public:
    explicit TIniConfigIO(const QString &fileName);
    ~TIniConfigIO() override;

    void Open() override;
    void Close() override;
    QStringList ReadSections() override;
    QStringList ReadSection(const QString &section) override;
    QString ReadString(const QString &section, const QString &name,
                       const QString &defaultValue) override;
    void WriteString(const QString &section, const QString &name, const QString &value) override;
    void EraseSection(const QString &section) override;

    const QString &FileName() const { return m_fileName; }
    TextEncoding encoding() const { return m_encoding; }
    // The copy kept of a file that could not be decoded cleanly, before Close replaced it.
    const QString &damagedCopy() const { return m_damagedCopy; }
    // True once Open has read the file (or found none): an error after that came from
    // writing it, and what was read is still valid.
    bool wasRead() const { return m_wasRead; }

private:
    QString m_fileName;
    TextEncoding m_encoding = FileEncoding;
    std::unique_ptr<IniDocument> m_ini;
    QString m_damagedCopy;
    bool m_wasRead = false;
};

// Typed settings in named sections, kept in memory and exchanged whole with a TConfigIO.
class TBaseConfigMgr
{
public:
    TBaseConfigMgr();
    virtual ~TBaseConfigMgr();
    TBaseConfigMgr(const TBaseConfigMgr &) = delete;
    TBaseConfigMgr &operator=(const TBaseConfigMgr &) = delete;

    void Clear();
    TPropertyList *FindSection(const QString &section) const;
    TPropertyList *GetSection(const QString &section);

    QString ReadString(const QString &section, const QString &name,
                       const QString &defaultValue) const;
    int ReadInteger(const QString &section, const QString &name, int defaultValue) const;
    bool ReadBool(const QString &section, const QString &name, bool defaultValue) const;
    void WriteString(const QString &section, const QString &name, const QString &value);
    void WriteInteger(const QString &section, const QString &name, int value);
    void WriteBool(const QString &section, const QString &name, bool value);

    void LoadFromIO(TConfigIO &io);
    void SaveToIO(TConfigIO &io);
    void LoadFromFile(const QString &path);
    void SaveToFile(const QString &path);

    // The section names in enumeration order.
    QStringList sectionNames() const;

    // Integer text: optional leading blanks, optional sign, decimal digits or "$"/"0x"
    // hexadecimal, nothing after; the value must fit 32 bits.
    static std::optional<int> toInteger(const QString &text);
    // A number in the user's locale format (non-zero is true), else "True"/"False".
    static std::optional<bool> toBool(const QString &text);

    TStrHashTable &Sections() { return m_sections; }

private:
    TStrHashTable m_sections{256, false};
};

// What loading a settings file found. A file that could not be read at all must survive the
// run: canSave is false and the caller keeps its defaults. One that was read but is damaged
// was copied to damagedCopy first; loadError holds what the user should be told (empty: all
// well).
struct TSettingsFileLoad
{
    QString loadError;
    QString damagedCopy;
    bool canSave = true;
};
TSettingsFileLoad LoadSettingsFile(TBaseConfigMgr &config, const QString &fileName);
// Writes the settings to fileName, or, when the file could not be read at start, says so
// (EFileError) and leaves it alone.
void SaveSettingsFile(TBaseConfigMgr &config, const QString &fileName, bool canSave);

} // namespace notavo
