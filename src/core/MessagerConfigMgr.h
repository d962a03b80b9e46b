#pragma once

#include "core/AppConfigMgr.h"
#include "core/BaseConfigMgr.h"

#include <QString>

namespace notavo {

// The messenger's settings as typed fields, kept in MSGConfig.ini in the program folder. The
// object lives as long as the messenger window, which changes the fields directly and saves
// them once, at its shutdown.
class TMessagerConfigMgr : public TSettingsFileMgr
{
public:
    // Sets the defaults, then loads the file (see TSettingsFileMgr).
    explicit TMessagerConfigMgr(const QString &configFileName = DefaultConfigFileName());
    // Writes the file unless setSaveOnDestroy(false); errors go to standard error here, so an
    // owner that wants to show them calls Save() itself first.
    ~TMessagerConfigMgr() override;

    static QString DefaultConfigFileName();

    void LoadDefaults();
    void ReadAll() override;
    void WriteAll() override;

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
};

} // namespace notavo
