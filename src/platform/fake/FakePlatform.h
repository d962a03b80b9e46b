#pragma once

#include "platform/GlobalHotKeys.h"
#include "platform/PlatformServices.h"
#include "platform/SessionEvents.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

namespace notavo {

// Backends for tests: they do nothing real and record what was asked of them.

class FakeSingleInstance final : public ISingleInstance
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

class FakeShell final : public IShell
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

class FakeSessionEvents final : public ISessionEvents
{
    Q_OBJECT

public:
    using ISessionEvents::ISessionEvents;
    void endSession() { Q_EMIT sessionEnding(); }
};

// Global hotkeys: keeps what is registered and writes every call into a log
// ("register 0 2 68" with its answer as " ok" or " taken", "unregister 0"). A combination
// in taken is held by another program; press() acts like the user pressing a combination.
class FakeGlobalHotKeys final : public IGlobalHotKeys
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

// Every fake service at once, for a window under test.
struct FakePlatformServices
{
    FakeShell shell;
    FakeGlobalHotKeys hotKeys;
    PlatformServices services() { return PlatformServices{shell, hotKeys}; }
};

} // namespace notavo
