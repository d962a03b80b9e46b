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
class TAppConfigMgr : public TBaseConfigMgr
{
public:
    // The system window-background colour, as stored.
    static constexpr int clWindow = -16777211;

    // Creates the settings with their defaults, then loads the file (which also writes it
    // back). A file that cannot be read leaves the defaults, and Save() will not write over
    // it in this run (canSave() is false); a file that was read but could not be written
    // back keeps what was read. loadError() tells the user about either, and about a
    // damaged file whose original bytes were kept as Config.ini.bad.
    explicit TAppConfigMgr(const QString &configFileName = DefaultConfigFileName(),
                           const Clock &clock = Clock::system());
    // Writes Config.ini (errors are swallowed here: call Save() first to see them).
    ~TAppConfigMgr() override;

    static QString DefaultConfigFileName();
    QString ConfigFileName() const { return m_fileName; }

    void LoadDefaults();
    // Loads Config.ini into the store and the fields; never throws for a file that cannot
    // be read or written back, but records it (loadError(), canSave()).
    void Load();
    void ReadAll();
    void WriteAll();
    // Throws EFileError when Config.ini cannot be written, and without touching the file
    // when it could not be read at load (see canSave()).
    void Save();
    void SetInsertCustomList(const QStringList &list) { InsertCustomList = list; }
    // What the user should be told after the load (empty when all went well).
    const QString &loadError() const { return m_loadError; }
    // False when Config.ini existed but could not be read at load: the defaults are in use,
    // and writing them would destroy the user's settings, so Save() refuses.
    bool canSave() const { return m_canSave; }
    // The copy kept of a damaged Config.ini at load, or empty.
    const QString &damagedCopy() const { return m_damagedCopy; }
    // For an owner that saves (and reports errors) itself at the end.
    void setSaveOnDestroy(bool on) { m_saveOnDestroy = on; }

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

    QString m_fileName;
    const Clock &m_clock;
    QString m_loadError;
    QString m_damagedCopy;
    bool m_canSave = true;
    bool m_saveOnDestroy = true;
};

} // namespace notavo
