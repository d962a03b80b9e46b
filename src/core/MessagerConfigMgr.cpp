#include "core/MessagerConfigMgr.h"

#include "core/Errors.h"
#include "core/PubUtils.h"

#include <QStringList>

#include <cstdio>

namespace notavo {

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kMessager = QStringLiteral("Messager");

struct Reader
{
    TMessagerConfigMgr &cfg;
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

struct Writer
{
    TMessagerConfigMgr &cfg;
    void operator()(const QString &s, const QString &k, bool f) const { cfg.WriteBool(s, k, f); }
    void operator()(const QString &s, const QString &k, int f) const { cfg.WriteInteger(s, k, f); }
    void operator()(const QString &s, const QString &k, const QString &f) const
    {
        cfg.WriteString(s, k, f);
    }
};

} // namespace

TMessagerConfigMgr::TMessagerConfigMgr(const QString &configFileName)
    : m_fileName(configFileName)
{
    LoadDefaults();
    Load();
}

TMessagerConfigMgr::~TMessagerConfigMgr()
{
    if (!m_saveOnDestroy)
        return;
    try {
        Save();
    } catch (const ECoreError &e) {
        std::fprintf(stderr, "Notavo: %s\n", e.what());
    }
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

void TMessagerConfigMgr::Load()
{
    m_loadError.clear();
    m_damagedCopy.clear();
    m_canSave = true;
    TIniConfigIO io(m_fileName);
    QStringList notices;
    try {
        LoadFromIO(io);
    } catch (const ECoreError &e) {
        if (!io.wasRead()) {
            // Nothing was read: the defaults stay, and the file must survive this run.
            Clear();
            m_canSave = false;
            m_loadError = QStringLiteral("无法读取设置文件 \"%1\"，本次运行使用默认设置，"
                                         "退出时不会改写该文件。\n%2")
                                  .arg(m_fileName, e.message());
            return;
        }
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

void TMessagerConfigMgr::ReadAll()
{
    visitKeys(Reader{*this});
}

void TMessagerConfigMgr::WriteAll()
{
    visitKeys(Writer{*this});
}

void TMessagerConfigMgr::Save()
{
    WriteAll();
    if (!m_canSave)
        throw EFileError(QStringLiteral("启动时无法读取设置文件 \"%1\"，因此没有改写它，"
                                        "本次运行中的设置更改未保存。")
                                 .arg(m_fileName));
    SaveToFile(m_fileName);
}

} // namespace notavo
