#include "TestEnvironment.h"
#include "core/AppConfigMgr.h"
#include "core/Errors.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <sys/resource.h>

using namespace notavo;
using namespace notavo::test;

namespace {
class FixedClock : public TClock
{
public:
    explicit FixedClock(QDateTime t)
        : m_t(std::move(t))
    {}
    QDateTime now() const override { return m_t; }

private:
    QDateTime m_t;
};

QString fileText(const QString &path)
{
    return textcodec::decode(readFile(path));
}

// Makes every file write of this process fail (as a full disk would) while it lives, also for
// root: files may not grow beyond one byte.
class WritesFail
{
public:
    WritesFail()
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = m_old;
        tiny.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~WritesFail()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    WritesFail(const WritesFail &) = delete;
    WritesFail &operator=(const WritesFail &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};
} // namespace

class TestAppConfigMgr : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void freshRunWritesEveryKey();
    void readsKeys_data();
    void readsKeys();
    void customList();
    void shutDownTimeInEveryLocale_data();
    void shutDownTimeInEveryLocale();
    void unreadableShutDownTimeTurnsShutDownOff_data();
    void unreadableShutDownTimeTurnsShutDownOff();
    void shutDownTimeFromAnotherLocale_data();
    void shutDownTimeFromAnotherLocale();
    void unknownKeysSurvive();
    void readButNotWrittenBackKeepsValues();
    void unreadableFileIsNeverOverwritten();
    void damagedFileIsReported();

private:
    QString m_path;
    FixedClock m_clock{QDateTime(QDate(2026, 12, 15), QTime(9, 41, 7))};
};

void TestAppConfigMgr::init()
{
    resetHome();
    m_path = homeDir() + QStringLiteral("Config.ini");
}

void TestAppConfigMgr::freshRunWritesEveryKey()
{
    QVERIFY(!QFile::exists(m_path));
    {
        TAppConfigMgr cfg(m_path, m_clock);
        QVERIFY(cfg.loadError().isEmpty());
        // the load itself leaves the file behind, holding only the byte-order mark
        QCOMPARE(readFile(m_path), QByteArray("\xFF\xFE", 2));
        cfg.WinRect = TWinRect{10, 20, 570, 450};
    }
    const QByteArray bytes = readFile(m_path);
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    const QString text = fileText(m_path);
    const QString shutDown = TAppConfigMgr::DateTimeToText(m_clock.now().addSecs(1800));
    const QStringList blocks = {
            QStringLiteral("[Config]\r\nRunOnStartup=True\r\nMinOnClose=True\r\n"
                           "DblClickTitleActionType=1\r\nWordWrap=True\r\nStayOnTop=False\r\n"
                           "FontName=宋体\r\nFontSize=9\r\nFontStyle=0\r\nFontColor=0\r\n"
                           "FontCharset=134\r\nBgColor=-16777211\r\nPromptMinToTray=True\r\n"
                           "WinLeft=10\r\nWinTop=20\r\nWinRight=570\r\nWinBottom=450\r\n"
                           "WinMaximized=False\r\nPageIndex=0\r\nHotKeyBase=37\r\n"
                           "HotKeyModifiers=2\r\n"
                           "InsertLineText=crlf() + chars('-', 80) + crlf()\r\n"
                           "InsertDateText=date() + ' ' + time()\r\n"
                           "InsertLineDateText=crlf() + chars('-', 29) + ' ' + date() + ' ' + "
                           "time() + ' ' + chars('-', 30) + crlf()\r\n"
                           "InsertCustomList=\r\n\r\n"),
            QStringLiteral("[Alarm]\r\nAlarm=True\r\nBeep=True\r\nShutDown=False\r\n"
                           "ShutDownTime=%1\r\n\r\n")
                    .arg(shutDown),
            QStringLiteral("[Desktop]\r\nOnDesktop=True\r\nDesktoFontName=宋体\r\n"
                           "DesktoFontSize=11\r\nDesktoFontStyle=0\r\nDesktoFontColor=16777215\r\n"
                           "DesktoFontCharset=134\r\nSeperatorColor=65280\r\nDesktopAligment=2\r\n"
                           "AligmentSpace=10\r\nShowWallPaper=True\r\n\r\n"),
            QStringLiteral("[Messager]\r\nMessager=True\r\nHideOnStart=True\r\n\r\n"),
    };
    // The four sections in any order (they follow the hash), each with its keys in order,
    // and nothing else.
    for (const QString &block : blocks)
        QVERIFY2(text.contains(block), qPrintable(text));
    QCOMPARE(text.size(), blocks.join(QString()).size());
    QCOMPARE(TAppConfigMgr::TextToDateTime(shutDown).time().minute(), 11);
}

void TestAppConfigMgr::readsKeys_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::newRow("hotkey E") << "[Config]\r\nHotKeyBase=38"
                              << "HotKeyBase" << 38;
    QTest::newRow("hex font size") << "[config]\r\nfontsize=0x10"
                                   << "FontSize" << 16;
    QTest::newRow("bad integer keeps default") << "[Config]\r\nFontSize=big"
                                               << "FontSize" << 9;
    QTest::newRow("system colour") << "[Config]\r\nBgColor=-16777211"
                                   << "BgColor" << -16777211;
    QTest::newRow("plain colour") << "[Config]\r\nBgColor=255"
                                  << "BgColor" << 255;
    QTest::newRow("bool as number") << "[Config]\r\nWordWrap=0"
                                    << "WordWrap" << 0;
    QTest::newRow("bad bool keeps default") << "[Alarm]\r\nBeep=yes"
                                            << "Beep" << 1;
    QTest::newRow("key in wrong section") << "[Config]\r\nBeep=False"
                                          << "Beep" << 1;
    QTest::newRow("desktop") << "[DESKTOP]\r\nDesktopAligment=0"
                             << "DesktopAligment" << 0;
    QTest::newRow("rect") << "[Config]\r\nWinRight=-3"
                          << "WinRight" << -3;
}

void TestAppConfigMgr::readsKeys()
{
    QFETCH(QString, ini);
    QFETCH(QString, field);
    QFETCH(int, value);
    writeFile(m_path, ini.toUtf8());
    TAppConfigMgr cfg(m_path, m_clock);
    const QHash<QString, int> fields = {
            {"HotKeyBase", cfg.HotKeyBase},
            {"FontSize", cfg.Font.Size},
            {"BgColor", cfg.BgColor},
            {"WordWrap", cfg.WordWrap},
            {"Beep", cfg.Beep},
            {"DesktopAligment", cfg.DesktopAligment},
            {"WinRight", cfg.WinRect.Right},
    };
    QCOMPARE(fields.value(field, -12345), value);
}

void TestAppConfigMgr::customList()
{
    QCOMPARE(TAppConfigMgr::EncodeCustomList({"a", "b,c"}), QStringLiteral("612C22622C6322"));
    QCOMPARE(TAppConfigMgr::DecodeCustomList(QStringLiteral("612c22622c6322")),
             (QStringList{"a", "b,c"}));
    QCOMPARE(TAppConfigMgr::EncodeCustomList({}), QString());
    QCOMPARE(TAppConfigMgr::DecodeCustomList(QString()), QStringList());

    const QStringList templates = {QStringLiteral("'a, b'"), QStringLiteral("\"quoted\""),
                                   QStringLiteral(" leading"), QStringLiteral("日期 + date()"),
                                   QString()};
    {
        TAppConfigMgr cfg(m_path, m_clock);
        cfg.SetInsertCustomList(templates);
    }
    TAppConfigMgr again(m_path, m_clock);
    QCOMPARE(again.InsertCustomList, templates);
}

void TestAppConfigMgr::shutDownTimeInEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *name : {"zh_CN", "zh_TW", "en_US", "en_GB", "de_DE", "ja_JP", "ko_KR", "fr_FR",
                             "ar_EG", "fa_IR", "hi_IN", "C"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestAppConfigMgr::shutDownTimeInEveryLocale()
{
    QFETCH(QString, locale);
    const QLocale l(locale);
    for (const QDateTime &dt : {QDateTime(QDate(2031, 2, 3), QTime(17, 5, 59)),
                                QDateTime(QDate(1999, 12, 31), QTime(23, 59)),
                                QDateTime(QDate(2026, 7, 1), QTime(0, 0))}) {
        const QString text = TAppConfigMgr::DateTimeToText(dt, l);
        const QDateTime back = TAppConfigMgr::TextToDateTime(text, l);
        QVERIFY2(back.isValid(), qPrintable(text));
        QCOMPARE(back.date(), dt.date());
        QCOMPARE(back.time().hour(), dt.time().hour());
        QCOMPARE(back.time().minute(), dt.time().minute());
    }
    if (locale == QLatin1String("zh_CN")) {
        QCOMPARE(TAppConfigMgr::DateTimeToText(QDateTime(QDate(2009, 5, 22), QTime(17, 0)), l),
                 QStringLiteral("2009/5/22 17:00:00"));
        QCOMPARE(TAppConfigMgr::DateTimeToText(QDateTime(QDate(2009, 5, 22), QTime(0, 0)), l),
                 QStringLiteral("2009/5/22"));
    }
    if (locale == QLatin1String("en_US")) // a two-digit year would read back as 1931
        QVERIFY(TAppConfigMgr::DateTimeToText(QDateTime(QDate(2031, 2, 3), QTime(1, 2)), l)
                        .startsWith(QStringLiteral("2/3/2031")));
}

void TestAppConfigMgr::unreadableShutDownTimeTurnsShutDownOff_data()
{
    QTest::addColumn<QByteArray>("alarm");
    QTest::addColumn<bool>("shutDown");
    QTest::addColumn<bool>("told");
    QTest::newRow("unreadable, on")
            << QByteArray("ShutDownTime=not a time\r\nShutDown=True\r\n") << false << true;
    QTest::newRow("missing, on") << QByteArray("ShutDown=True\r\n") << false << true;
    QTest::newRow("unreadable, off")
            << QByteArray("ShutDownTime=??\r\nShutDown=False\r\n") << false << false;
    QTest::newRow("readable, on")
            << QByteArray("ShutDownTime=2031-02-03 17:05:00\r\nShutDown=True\r\n") << true << false;
}

void TestAppConfigMgr::unreadableShutDownTimeTurnsShutDownOff()
{
    // Never a power-off at a time the user did not choose: the default (start + 30 min)
    // stands in for the time, with the shutdown off and the user told.
    QFETCH(QByteArray, alarm);
    QFETCH(bool, shutDown);
    QFETCH(bool, told);
    writeFile(m_path, "[Alarm]\r\n" + alarm);
    TAppConfigMgr cfg(m_path, m_clock);
    cfg.Load();
    QCOMPARE(cfg.ShutDown, shutDown);
    QCOMPARE(cfg.loadError().contains(QStringLiteral("定时关机已关闭")), told);
    if (!shutDown)
        QCOMPARE(cfg.ShutDownTime, m_clock.now().addSecs(1800));
}

void TestAppConfigMgr::shutDownTimeFromAnotherLocale_data()
{
    QTest::addColumn<QString>("writtenIn");
    QTest::addColumn<QString>("readIn");
    QTest::newRow("en_US read in zh_CN") << "en_US"
                                         << "zh_CN";
    QTest::newRow("zh_CN read in en_US") << "zh_CN"
                                         << "en_US";
    QTest::newRow("de_DE read in zh_CN") << "de_DE"
                                         << "zh_CN";
    QTest::newRow("zh_CN read in de_DE") << "zh_CN"
                                         << "de_DE";
    QTest::newRow("C read in ja_JP") << "C"
                                     << "ja_JP";
}

void TestAppConfigMgr::shutDownTimeFromAnotherLocale()
{
    QFETCH(QString, writtenIn);
    QFETCH(QString, readIn);
    const QDateTime dt(QDate(2031, 2, 23), QTime(17, 5));
    const QString text = TAppConfigMgr::DateTimeToText(dt, QLocale(writtenIn));
    const QDateTime back = TAppConfigMgr::TextToDateTime(text, QLocale(readIn));
    QVERIFY2(back.isValid(), qPrintable(text));
    QCOMPARE(back.date(), dt.date());
    QCOMPARE(back.time().hour(), 17);
    QCOMPARE(back.time().minute(), 5);
}

void TestAppConfigMgr::unknownKeysSurvive()
{
    writeFile(m_path, QStringLiteral("[Config]\r\nFuture=1\r\nFontName=黑体\r\n[Plugin]\r\nX=y\r\n")
                              .toUtf8());
    {
        TAppConfigMgr cfg(m_path, m_clock);
        QCOMPARE(cfg.Font.Name, QStringLiteral("黑体"));
    }
    const QString text = fileText(m_path);
    QVERIFY(text.contains(QStringLiteral("[Plugin]\r\nX=y\r\n")));
    QVERIFY(text.contains(QStringLiteral("[Config]\r\nFuture=1\r\nFontName=黑体\r\n")));
    QVERIFY(!readFile(m_path).startsWith("\xFF\xFE")); // stays in the encoding it was found in
}

void TestAppConfigMgr::readButNotWrittenBackKeepsValues()
{
    const QByteArray bytes("[Config]\r\nFontSize=20\r\nWordWrap=False\r\nRunOnStartup=False\r\n"
                           "[Messager]\r\nMessager=False\r\n");
    writeFile(m_path, bytes);
    std::unique_ptr<TAppConfigMgr> cfg;
    {
        WritesFail full; // a full disk, a read-only file: the load cannot write the file back
        cfg = std::make_unique<TAppConfigMgr>(m_path, m_clock);
    }
    QCOMPARE(cfg->Font.Size, 20);
    QVERIFY(!cfg->WordWrap);
    QVERIFY(!cfg->RunOnStartup);
    QVERIFY(!cfg->Messager);
    QVERIFY(cfg->canSave());
    QVERIFY2(cfg->loadError().contains(QStringLiteral("已读取，但无法写回")),
             qPrintable(cfg->loadError()));
    QCOMPARE(readFile(m_path), bytes); // untouched
    cfg.reset();                       // saves
    const QString text = fileText(m_path);
    QVERIFY(text.contains(QStringLiteral("FontSize=20\r\n")));
    QVERIFY(text.contains(QStringLiteral("RunOnStartup=False\r\n")));
    QVERIFY(text.contains(QStringLiteral("Messager=False\r\n")));
}

void TestAppConfigMgr::unreadableFileIsNeverOverwritten()
{
    // A folder in the file's place cannot be read, even by root.
    QDir().mkpath(m_path);
    const QByteArray user("[Config]\r\nFontSize=20\r\n");
    {
        TAppConfigMgr cfg(m_path, m_clock);
        QVERIFY(!cfg.canSave());
        QVERIFY2(cfg.loadError().startsWith(QStringLiteral("无法读取设置文件")),
                 qPrintable(cfg.loadError()));
        QCOMPARE(cfg.Font.Size, 9);
        // the file becomes readable and writable later in the run: still not written
        QDir(m_path).removeRecursively();
        writeFile(m_path, user);
        cfg.WordWrap = false;
        try {
            cfg.Save();
            QFAIL("the defaults were saved over a file that could not be read");
        } catch (const EFileError &e) {
            QCOMPARE(e.message(), QStringLiteral("启动时无法读取设置文件 \"%1\"，因此没有改写它，"
                                                 "本次运行中的设置更改未保存。")
                                          .arg(m_path));
        }
    } // the destructor's save is refused the same way
    QCOMPARE(readFile(m_path), user);
}

void TestAppConfigMgr::damagedFileIsReported()
{
    const QByteArray garbage("\x7F"
                             "ELF\x02\x01\x00\x00[Config]\x00\xFF\xFE",
                             18);
    writeFile(m_path, garbage);
    const QString copy = m_path + QStringLiteral(".bad");
    {
        TAppConfigMgr cfg(m_path, m_clock);
        QCOMPARE(cfg.damagedCopy(), copy);
        QVERIFY(cfg.canSave());
        QCOMPARE(cfg.loadError(),
                 QStringLiteral("设置文件 \"%1\" 已损坏，无法读取的设置已恢复为默认值；"
                                "原文件已另存为 \"%2\"。")
                         .arg(m_path, copy));
    }
    QCOMPARE(readFile(copy), garbage);
    // told once: the next start finds a clean file
    TAppConfigMgr again(m_path, m_clock);
    QCOMPARE(again.loadError(), QString());
    QVERIFY(again.damagedCopy().isEmpty());
}

NOTAVO_TEST_CORE_MAIN(TestAppConfigMgr)
#include "tst_appconfigmgr.moc"
