#include "core/AppConfigMgr.h"

#include "core/PubUtils.h"
#include "core/TextCodec.h"

#include <QRegularExpression>

namespace notavo {

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kAlarmSection = QStringLiteral("Alarm");
const QString kDesktop = QStringLiteral("Desktop");
const QString kMessagerSection = QStringLiteral("Messager");

// The locale's short date with a four-digit year: a two-digit year would read back in the
// wrong century.
QString dateFormat(const QLocale &locale)
{
    QString f = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    f.replace(twoDigitYear, QStringLiteral("yyyy"));
    return f;
}

QString timeFormat(const QLocale &locale)
{
    return LongTimeFormatWithoutZone(locale);
}

bool sameMinute(const QDateTime &a, const QDateTime &b)
{
    return a.isValid() && b.isValid() && a.date() == b.date() &&
           a.time().hour() == b.time().hour() && a.time().minute() == b.time().minute();
}

// The key visitors, with the notes program's dates and lists added.
struct TReader : TKeyReader
{
    using TKeyReader::operator();
    void operator()(const QString &s, const QString &k, QDateTime &f) const
    {
        const QDateTime read = TAppConfigMgr::TextToDateTime(cfg.ReadString(s, k, QString()));
        if (read.isValid())
            f = read;
    }
    void operator()(const QString &s, const QString &k, QStringList &f) const
    {
        QString text;
        if (const TPropertyList *list = cfg.FindSection(s); list && list->FindValue(k, &text))
            f = TAppConfigMgr::DecodeCustomList(text);
    }
};

struct TWriter : TKeyWriter
{
    using TKeyWriter::operator();
    void operator()(const QString &s, const QString &k, const QDateTime &f) const
    {
        cfg.WriteString(s, k, TAppConfigMgr::DateTimeToText(f));
    }
    void operator()(const QString &s, const QString &k, const QStringList &f) const
    {
        cfg.WriteString(s, k, TAppConfigMgr::EncodeCustomList(f));
    }
};

} // namespace

TAppConfigMgr::TAppConfigMgr(const QString &configFileName, const TClock &clock)
    : TSettingsFileMgr(configFileName)
    , m_clock(clock)
{
    LoadDefaults();
    Load();
}

TAppConfigMgr::~TAppConfigMgr()
{
    SaveAtEnd();
}

QString TAppConfigMgr::DefaultConfigFileName()
{
    return GetAppPath() + QStringLiteral("Config.ini");
}

template<class Visitor>
void TAppConfigMgr::visitKeys(Visitor &&v)
{
    v(kConfig, QStringLiteral("RunOnStartup"), RunOnStartup);
    v(kConfig, QStringLiteral("MinOnClose"), MinOnClose);
    v(kConfig, QStringLiteral("DblClickTitleActionType"), DblClickTitleActionType);
    v(kConfig, QStringLiteral("WordWrap"), WordWrap);
    v(kConfig, QStringLiteral("StayOnTop"), StayOnTop);
    v(kConfig, QStringLiteral("FontName"), Font.Name);
    v(kConfig, QStringLiteral("FontSize"), Font.Size);
    v(kConfig, QStringLiteral("FontStyle"), Font.Style);
    v(kConfig, QStringLiteral("FontColor"), Font.Color);
    v(kConfig, QStringLiteral("FontCharset"), Font.Charset);
    v(kConfig, QStringLiteral("BgColor"), BgColor);
    v(kConfig, QStringLiteral("PromptMinToTray"), PromptMinToTray);
    v(kConfig, QStringLiteral("WinLeft"), WinRect.Left);
    v(kConfig, QStringLiteral("WinTop"), WinRect.Top);
    v(kConfig, QStringLiteral("WinRight"), WinRect.Right);
    v(kConfig, QStringLiteral("WinBottom"), WinRect.Bottom);
    v(kConfig, QStringLiteral("WinMaximized"), WinMaximized);
    v(kConfig, QStringLiteral("PageIndex"), PageIndex);
    v(kConfig, QStringLiteral("HotKeyBase"), HotKeyBase);
    v(kConfig, QStringLiteral("HotKeyModifiers"), HotKeyModifiers);
    v(kConfig, QStringLiteral("InsertLineText"), InsertLineText);
    v(kConfig, QStringLiteral("InsertDateText"), InsertDateText);
    v(kConfig, QStringLiteral("InsertLineDateText"), InsertLineDateText);
    v(kConfig, QStringLiteral("InsertCustomList"), InsertCustomList);
    v(kAlarmSection, QStringLiteral("Alarm"), Alarm);
    v(kAlarmSection, QStringLiteral("Beep"), Beep);
    v(kAlarmSection, QStringLiteral("ShutDown"), ShutDown);
    v(kAlarmSection, QStringLiteral("ShutDownTime"), ShutDownTime);
    v(kDesktop, QStringLiteral("OnDesktop"), OnDesktop);
    v(kDesktop, QStringLiteral("DesktoFontName"), DesktopFont.Name);
    v(kDesktop, QStringLiteral("DesktoFontSize"), DesktopFont.Size);
    v(kDesktop, QStringLiteral("DesktoFontStyle"), DesktopFont.Style);
    v(kDesktop, QStringLiteral("DesktoFontColor"), DesktopFont.Color);
    v(kDesktop, QStringLiteral("DesktoFontCharset"), DesktopFont.Charset);
    v(kDesktop, QStringLiteral("SeperatorColor"), SeperatorColor);
    v(kDesktop, QStringLiteral("DesktopAligment"), DesktopAligment);
    v(kDesktop, QStringLiteral("AligmentSpace"), AligmentSpace);
    v(kDesktop, QStringLiteral("ShowWallPaper"), ShowWallPaper);
    v(kMessagerSection, QStringLiteral("Messager"), Messager);
    v(kMessagerSection, QStringLiteral("HideOnStart"), HideOnStart);
}

void TAppConfigMgr::LoadDefaults()
{
    RunOnStartup = true;
    MinOnClose = true;
    DblClickTitleActionType = 1;
    WordWrap = true;
    StayOnTop = false;
    Font = TFontSpec{QStringLiteral("宋体"), 9, 0, 0, 134};
    BgColor = clWindow;
    PromptMinToTray = true;
    WinRect = TWinRect{};
    WinMaximized = false;
    PageIndex = 0;
    HotKeyBase = 37;
    HotKeyModifiers = 2;
    InsertLineText = QStringLiteral("crlf() + chars('-', 80) + crlf()");
    InsertDateText = QStringLiteral("date() + ' ' + time()");
    InsertLineDateText = QStringLiteral("crlf() + chars('-', 29) + ' ' + date() + ' ' + time() + ' "
                                        "' + chars('-', 30) + crlf()");
    InsertCustomList.clear();
    Alarm = true;
    Beep = true;
    ShutDown = false;
    ShutDownTime = m_clock.now().addSecs(30 * 60);
    OnDesktop = true;
    DesktopFont = TFontSpec{QStringLiteral("宋体"), 11, 0, 16777215, 134};
    SeperatorColor = 65280;
    DesktopAligment = 2;
    AligmentSpace = 10;
    ShowWallPaper = true;
    Messager = true;
    HideOnStart = true;
}

void TAppConfigMgr::ReadAll()
{
    visitKeys(TReader{*this});
    // A shutdown whose time cannot be read is not kept on with a time the user never chose.
    const QString stored = ReadString(kAlarmSection, QStringLiteral("ShutDownTime"), QString());
    if (ShutDown && !TextToDateTime(stored).isValid()) {
        ShutDown = false;
        addLoadNotice(QStringLiteral("设置文件中的定时关机时间“%1”无法识别，定时关机已关闭。"
                                     "请在“设置”中重新设定关机时间。")
                              .arg(stored.trimmed()));
    }
}

void TAppConfigMgr::WriteAll()
{
    visitKeys(TWriter{*this});
}

QString TAppConfigMgr::DateTimeToText(const QDateTime &dt, const QLocale &locale)
{
    const bool midnight = dt.time() == QTime(0, 0);
    QString format = dateFormat(locale);
    if (!midnight)
        format += QLatin1Char(' ') + timeFormat(locale);
    const QString text = locale.toString(dt, format);
    if (sameMinute(TextToDateTime(text, locale), dt))
        return text;
    // A locale whose own format does not read back (an unusual calendar, a literal Qt does
    // not parse) gets the unambiguous form instead.
    return dt.toString(midnight ? QStringLiteral("yyyy-MM-dd")
                                : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime TAppConfigMgr::TextToDateTime(const QString &text, const QLocale &locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // The file is written in the user's locale; a start under another language (or a file
    // from another machine) reads the common forms of other locales too.
    const QLocale others[] = {locale,
                              QLocale(QLocale::Chinese, QLocale::China),
                              QLocale(QLocale::English, QLocale::UnitedStates),
                              QLocale(QLocale::English, QLocale::UnitedKingdom),
                              QLocale(QLocale::German, QLocale::Germany),
                              QLocale::c()};
    QDateTime dt;
    for (const QLocale &l : others) {
        dt = l.toDateTime(t, dateFormat(l) + QLatin1Char(' ') + timeFormat(l));
        if (dt.isValid())
            return dt;
        if (const QDate d = l.toDate(t, dateFormat(l)); d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    for (const auto *iso : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
                            "yyyy-MM-ddTHH:mm:ss", "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm"}) {
        dt = QDateTime::fromString(t, QLatin1String(iso));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QString TAppConfigMgr::EncodeCustomList(const QStringList &list)
{
    return textcodec::toHex(textcodec::toAnsi(textcodec::toCommaText(list)));
}

QStringList TAppConfigMgr::DecodeCustomList(const QString &value)
{
    if (value.isEmpty())
        return {};
    return textcodec::fromCommaText(textcodec::fromAnsi(textcodec::fromHex(value)));
}

} // namespace notavo
