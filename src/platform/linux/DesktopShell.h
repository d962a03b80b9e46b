#pragma once

#include "platform/Shell.h"

namespace notavo {

// Documents through the desktop's URL handlers, programs through a detached process.
class TDesktopShell final : public IShell
{
public:
    bool openDocument(const QString &target) override;
    bool startProgram(const QString &program, const QStringList &arguments,
                      const QString &workingDir) override;
    QString textEditor() override;
    QString calculator() override;
};

} // namespace notavo
