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
class TIniDocument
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

    TIniDocument();
    ~TIniDocument();
    TIniDocument(TIniDocument &&) noexcept;
    TIniDocument &operator=(TIniDocument &&) noexcept;

    // Parses INI text. Blank lines, comments (";") and lines before the first section are
    // dropped. A line without "=" inside a section is kept as a name with an empty value, so
    // what a user wrote there is not lost on the next write.
    static TIniDocument parse(const QString &text);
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
    std::unique_ptr<TIniDocument> m_ini;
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

// Visitors of a settings class's key list (section, key, field): read every field from the
// store, keeping its value when the key is missing, or write every field to it. Settings with
// more kinds of fields extend them.
struct TKeyReader
{
    TBaseConfigMgr &cfg;
    void operator()(const QString &s, const QString &k, bool &f) const
    {
        f = cfg.ReadBool(s, k, f);
    }
    void operator()(const QString &s, const QString &k, int &f) const
    {
        f = cfg.ReadInteger(s, k, f);
    }
    void operator()(const QString &s, const QString &k, QString &f) const
    {
        f = cfg.ReadString(s, k, f);
    }
};

struct TKeyWriter
{
    TBaseConfigMgr &cfg;
    void operator()(const QString &s, const QString &k, bool f) const { cfg.WriteBool(s, k, f); }
    void operator()(const QString &s, const QString &k, int f) const { cfg.WriteInteger(s, k, f); }
    void operator()(const QString &s, const QString &k, const QString &f) const
    {
        cfg.WriteString(s, k, f);
    }
};

// Typed settings kept in one file for a run (Config.ini, MSGConfig.ini): the derived class
// maps its fields to keys (ReadAll, WriteAll), this class loads and saves the file. A file
// that cannot be read leaves the defaults, and Save() will not write over it in this run
// (canSave() is false); a file that was read but could not be written back keeps what was
// read. loadError() tells the user about either, and about a damaged file whose original
// bytes were kept as "<file>.bad".
class TSettingsFileMgr : public TBaseConfigMgr
{
public:
    explicit TSettingsFileMgr(const QString &fileName);

    QString ConfigFileName() const { return m_fileName; }
    // Loads the file into the store (which also writes it back) and the fields; never throws
    // for a file that cannot be read or written back, but records it.
    void Load();
    // Throws EFileError when the file cannot be written, and without touching the file when
    // it could not be read at load.
    void Save();
    virtual void ReadAll() = 0;
    virtual void WriteAll() = 0;

    // What the user should be told after the load (empty when all went well).
    const QString &loadError() const { return m_loadError; }
    // False when the file existed but could not be read at load: the defaults are in use,
    // and writing them would destroy the user's settings, so Save() refuses.
    bool canSave() const { return m_canSave; }
    // The copy kept of a damaged file at load, or empty.
    const QString &damagedCopy() const { return m_damagedCopy; }
    // For an owner that saves (and reports errors) itself at the end.
    void setSaveOnDestroy(bool on) { m_saveOnDestroy = on; }

protected:
    // For ReadAll: a setting that was read but could not be used, for the user.
    void addLoadNotice(const QString &notice);
    // For the derived class's destructor, while its fields still exist: writes the file
    // unless setSaveOnDestroy(false); errors go to standard error.
    void SaveAtEnd() noexcept;

private:
    QString m_fileName;
    QString m_loadError;
    QString m_damagedCopy;
    bool m_canSave = true;
    bool m_saveOnDestroy = true;
};

} // namespace notavo
