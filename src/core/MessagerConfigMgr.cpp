#include "core/MessagerConfigMgr.h"

#include "core/PubUtils.h"

#include <QStringList>

namespace notavo {

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kMessager = QStringLiteral("Messager");

} // namespace

TMessagerConfigMgr::TMessagerConfigMgr(const QString &configFileName)
    : TSettingsFileMgr(configFileName)
{
    LoadDefaults();
    Load();
}

TMessagerConfigMgr::~TMessagerConfigMgr()
{
    SaveAtEnd();
}

QString TMessagerConfigMgr::DefaultConfigFileName()
{
    return GetAppPath() + QStringLiteral("MSGConfig.ini");
}

template<class Visitor>
void TMessagerConfigMgr::visitKeys(Visitor &&v)
{
    v(kConfig, QStringLiteral("ShowHint"), ShowHint);
    v(kConfig, QStringLiteral("WinLeft"), WinRect.Left);
    v(kConfig, QStringLiteral("WinTop"), WinRect.Top);
    v(kConfig, QStringLiteral("WinRight"), WinRect.Right);
    v(kConfig, QStringLiteral("WinBottom"), WinRect.Bottom);
    v(kMessager, QStringLiteral("MessageJump"), MessageJump);
    v(kMessager, QStringLiteral("MessagePrompt"), MessagePrompt);
    v(kMessager, QStringLiteral("ChatSeft"), ChatSeft);
    v(kMessager, QStringLiteral("UserName"), UserName);
    v(kMessager, QStringLiteral("SharePath"), SharePath);
    v(kMessager, QStringLiteral("WorkPath"), WorkPath);
    v(kMessager, QStringLiteral("ServerAddress"), ServerAddress);
    v(kMessager, QStringLiteral("UserGroup"), UserGroup);
    v(kMessager, QStringLiteral("SharePassword"), SharePassword);
}

void TMessagerConfigMgr::LoadDefaults()
{
    ShowHint = true;
    WinRect = TWinRect{};
    MessageJump = true;
    MessagePrompt = true;
    ChatSeft = true;
    UserName = GetLocalComputerName();
    SharePath = GetAppPath() + QStringLiteral("SharePath/");
    WorkPath = GetAppPath() + QStringLiteral("WorkPath");
    ServerAddress.clear();
    UserGroup.clear();
    SharePassword.clear();
}

void TMessagerConfigMgr::ReadAll()
{
    visitKeys(TKeyReader{*this});
}

void TMessagerConfigMgr::WriteAll()
{
    visitKeys(TKeyWriter{*this});
}

} // namespace notavo
