#pragma once

#include "core/BaseConfigMgr.h"
#include "core/Clock.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace notavo {

// A font as the settings keep it: face, size in points, style bits (bold 1, italic 2,
// underline 4, strike-out 8), colour as 0x00BBGGRR and the Windows character-set number.
// Widgets turn it into a QFont at their edge.
struct TFontSpec
{
    QString Name;
    int Size = 9;
    int Style = 0;
    int Color = 0;
    int Charset = 134;

    bool operator==(const TFontSpec &) const = default;
};

// The notes window's outer rectangle as stored: right and bottom are exclusive edges.
struct TWinRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    bool isEmpty() const { return width() <= 0 || height() <= 0; }
    bool operator==(const TWinRect &) const = default;
};

// Every setting of the notes program as a typed field, with its default, kept in Config.ini.
class TAppConfigMgr : public TSettingsFileMgr
{
public:
    // The system window-background colour, as stored.
    static constexpr int clWindow = -16777211;

    // Creates the settings with their defaults, then loads the file (see TSettingsFileMgr).
    explicit TAppConfigMgr(const QString &configFileName = DefaultConfigFileName(),
                           const TClock &clock = TClock::system());
    // Writes Config.ini (errors are swallowed here: call Save() first to see them).
    ~TAppConfigMgr() override;

    static QString DefaultConfigFileName();

    void LoadDefaults();
    void ReadAll() override;
    void WriteAll() override;
    void SetInsertCustomList(const QStringList &list) { InsertCustomList = list; }

    // ShutDownTime's text: the locale's short date (always with a four-digit year), a space
    // and its long time without the time zone; the time is left out at exactly midnight.
    static QString DateTimeToText(const QDateTime &dt, const QLocale &locale = QLocale());
    // Reads that text back; also reads the ISO form. Invalid when nothing fits.
    static QDateTime TextToDateTime(const QString &text, const QLocale &locale = QLocale());
    // The custom template list as stored: hex digits of the comma text in the ANSI code page.
    static QString EncodeCustomList(const QStringList &list);
    static QStringList DecodeCustomList(const QString &value);

    // [Config]
    bool RunOnStartup;
    bool MinOnClose;
    int DblClickTitleActionType;
    bool WordWrap;
    bool StayOnTop;
    TFontSpec Font;
    int BgColor;
    bool PromptMinToTray;
    TWinRect WinRect;
    bool WinMaximized;
    int PageIndex;
    int HotKeyBase;
    int HotKeyModifiers;
    QString InsertLineText;
    QString InsertDateText;
    QString InsertLineDateText;
    QStringList InsertCustomList;
    // [Alarm]
    bool Alarm;
    bool Beep;
    bool ShutDown;
    QDateTime ShutDownTime;
    // [Desktop]
    bool OnDesktop;
    TFontSpec DesktopFont;
    int SeperatorColor;
    int DesktopAligment;
    int AligmentSpace;
    bool ShowWallPaper;
    // [Messager]
    bool Messager;
    bool HideOnStart;

private:
    template<class Visitor>
    void visitKeys(Visitor &&visit);

    const TClock &m_clock;
};

} // namespace notavo
