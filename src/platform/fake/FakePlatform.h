#pragma once

#include "platform/SessionEvents.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"

#include <QList>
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

} // namespace notavo
