#pragma once

#include "core/AppConfigMgr.h"
#include "core/BaseConfigMgr.h"

#include <QString>

namespace notavo {

// The messenger's settings as typed fields, kept in MSGConfig.ini in the program folder. The
// object lives as long as the messenger window, which changes the fields directly and saves
// them once, at its shutdown.
class TMessagerConfigMgr : public TBaseConfigMgr
{
public:
    // Sets the defaults, then loads the file (which also writes it back). A file that cannot
    // be read leaves the defaults, and Save() will not write over it in this run (canSave()
    // is false); a file that was read but could not be written back keeps what was read.
    // loadError() tells the user about either, and about a damaged file whose original bytes
    // were kept as MSGConfig.ini.bad.
    explicit TMessagerConfigMgr(const QString &configFileName = DefaultConfigFileName());
    // Writes the file unless setSaveOnDestroy(false); errors go to standard error here, so an
    // owner that wants to show them calls Save() itself first.
    ~TMessagerConfigMgr() override;

    static QString DefaultConfigFileName();
    QString ConfigFileName() const { return m_fileName; }

    void LoadDefaults();
    // Loads the file into the store and the fields; never throws for a file that cannot be
    // read or written back, but records it (loadError(), canSave()).
    void Load();
    void ReadAll();
    void WriteAll();
    // Throws EFileError when the file cannot be written, and without touching the file when
    // it could not be read at load (see canSave()).
    void Save();
    const QString &loadError() const { return m_loadError; }
    bool canSave() const { return m_canSave; }
    const QString &damagedCopy() const { return m_damagedCopy; }
    void setSaveOnDestroy(bool on) { m_saveOnDestroy = on; }

    // [Config]
    bool ShowHint;
    TWinRect WinRect;
    // [Messager]
    bool MessageJump;
    bool MessagePrompt;
    bool ChatSeft;
    QString UserName;
    QString SharePath;
    QString WorkPath;
    QString ServerAddress;
    QString UserGroup;
    // The password of the share server. A secret: it appears in no message or report.
    QString SharePassword;

private:
    template<class Visitor>
    void visitKeys(Visitor &&visit);

    QString m_fileName;
    QString m_loadError;
    QString m_damagedCopy;
    bool m_canSave = true;
    bool m_saveOnDestroy = true;
};

} // namespace notavo
