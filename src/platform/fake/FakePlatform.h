#pragma once

#include "platform/DeskHook.h"
#include "platform/GlobalHotKeys.h"
#include "platform/PlatformServices.h"
#include "platform/SessionEvents.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/SystemShutdown.h"
#include "platform/TonePlayer.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace notavo {

// Backends for tests: they do nothing real and record what was asked of them.

class TFakeSingleInstance final : public ISingleInstance
{
    Q_OBJECT

public:
    using ISingleInstance::ISingleInstance;
    bool claim() override
    {
        ++claims;
        return primary;
    }
    void requestActivation() { Q_EMIT activateRequested(); }

    bool primary = true;
    int claims = 0;
};

class TFakeShell final : public IShell
{
public:
    struct Call
    {
        QString what; // "open" or "start"
        QString target;
        QStringList arguments;
    };
    bool openDocument(const QString &target) override
    {
        calls.append({QStringLiteral("open"), target, {}});
        return succeed;
    }
    bool startProgram(const QString &program, const QStringList &arguments,
                      const QString &) override
    {
        calls.append({QStringLiteral("start"), program, arguments});
        return succeed;
    }
    QString textEditor() override { return editor; }
    QString calculator() override { return calc; }

    QList<Call> calls;
    bool succeed = true;
    QString editor = QStringLiteral("/usr/bin/fake-editor");
    QString calc = QStringLiteral("/usr/bin/fake-calc");
};

class TFakeSessionEvents final : public ISessionEvents
{
    Q_OBJECT

public:
    using ISessionEvents::ISessionEvents;
    void endSession() { Q_EMIT sessionEnding(); }
};

// Global hotkeys: keeps what is registered and writes every call into a log
// ("register 0 2 68" with its answer as " ok" or " taken", "unregister 0"). A combination
// in taken is held by another program; press() acts like the user pressing a combination.
class TFakeGlobalHotKeys final : public IGlobalHotKeys
{
    Q_OBJECT

public:
    using Combination = QPair<int, int>; // modifier bits, key code
    using IGlobalHotKeys::IGlobalHotKeys;

    bool registerHotKey(int id, int modifiers, int keyCode) override
    {
        registered.remove(id);
        const Combination wanted(modifiers & 0xF, keyCode);
        const bool ok = !taken.contains(wanted) && !registered.values().contains(wanted);
        if (ok)
            registered.insert(id, wanted);
        log.append(QStringLiteral("register %1 %2 %3 %4")
                           .arg(id)
                           .arg(modifiers)
                           .arg(keyCode)
                           .arg(ok ? QLatin1String("ok") : QLatin1String("taken")));
        return ok;
    }
    void unregisterHotKey(int id) override
    {
        registered.remove(id);
        log.append(QStringLiteral("unregister %1").arg(id));
    }
    void press(int modifiers, int keyCode)
    {
        const int id = registered.key(Combination(modifiers, keyCode), -1);
        if (id >= 0)
            Q_EMIT activated(id);
    }
    // An id the service reports without being asked for it (a stale or foreign one).
    void report(int id) { Q_EMIT activated(id); }

    QMap<int, Combination> registered;
    QSet<Combination> taken;
    QStringList log;
};

// Tones: keeps every tune asked for and reports it finished at the next turn of the event
// loop, without waiting for its time.
class TFakeTonePlayer final : public ITonePlayer
{
    Q_OBJECT

public:
    using ITonePlayer::ITonePlayer;
    bool play(const QList<TTone> &tones) override
    {
        if (sounding)
            return false;
        tunes.append(tones);
        sounding = true;
        QTimer::singleShot(0, this, [this] {
            sounding = false;
            Q_EMIT finished();
        });
        return true;
    }

    QList<QList<TTone>> tunes;
    bool sounding = false;
};

class TFakeSystemShutdown final : public ISystemShutdown
{
public:
    struct Request
    {
        QString message;
        int delaySeconds;
    };
    bool requestPowerOff(const QString &message, int delaySeconds) override
    {
        requests.append({message, delaySeconds});
        return accept;
    }

    QList<Request> requests;
    bool accept = true;
};

// The desktop library: writes every call into a log ("SetDeskHook 1 -> ok", "SetEssay 0 text",
// "SetEssayCount 3", ...) and keeps the lines as the library would draw them.
class TFakeDeskHook final : public IDeskHook
{
public:
    quintptr GetDesktopListView() override { return listView; }
    quintptr FindActiveDesktop() override { return activeDesktop; }
    bool SetDeskHook(quintptr window) override
    {
        installed = window != 0 && installs;
        log.append(QStringLiteral("SetDeskHook %1 -> %2")
                           .arg(window)
                           .arg(installed ? QLatin1String("ok") : QLatin1String("off")));
        return installed;
    }
    void SetShowClock(bool show) override
    {
        log.append(QStringLiteral("SetShowClock %1").arg(int(show)));
    }
    void SetShowDesktopWallPaper(bool show) override
    {
        wallPaper = show;
        log.append(QStringLiteral("SetShowDesktopWallPaper %1").arg(int(show)));
    }
    void SetEssayColor(std::uint32_t separatorColor, std::uint32_t textColor) override
    {
        log.append(QStringLiteral("SetEssayColor %1 %2").arg(separatorColor).arg(textColor));
    }
    void SetEssayFont(const DeskLogFont &logFont) override
    {
        font = logFont;
        log.append(QStringLiteral("SetEssayFont %1 %2")
                           .arg(QString::fromUtf16(logFont.faceName))
                           .arg(logFont.height));
    }
    void SetEssay(int index, const QString &line) override
    {
        if (index >= lines.size())
            lines.resize(index + 1);
        lines[index] = line;
        log.append(QStringLiteral("SetEssay %1 %2").arg(index).arg(line));
    }
    void SetEssayCount(int n) override
    {
        count = n;
        log.append(QStringLiteral("SetEssayCount %1").arg(n));
    }
    void SetEssayAligment(int alignment, int margin) override
    {
        log.append(QStringLiteral("SetEssayAligment %1 %2").arg(alignment).arg(margin));
    }
    // The lines the library would draw now.
    QStringList shown() const { return lines.mid(0, count); }

    quintptr listView = 0x1e1; // the desktop window the fake reports
    quintptr activeDesktop = 0;
    bool installs = true; // whether SetDeskHook succeeds
    bool installed = false;
    bool wallPaper = true;
    DeskLogFont font;
    QStringList lines;
    int count = 0;
    QStringList log;
};

// Every fake service at once, for a window under test.
struct TFakePlatformServices
{
    TFakeShell shell;
    TFakeGlobalHotKeys hotKeys;
    TFakeTonePlayer tones;
    TFakeSystemShutdown shutdown;
    TFakeDeskHook deskHook;
    TPlatformServices services()
    {
        return TPlatformServices{shell, hotKeys, tones, shutdown, deskHook};
    }
};

} // namespace notavo
