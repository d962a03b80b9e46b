#pragma once

#include <QString>
#include <QStringList>

namespace notavo {

// Starts documents and programs for the user. Failures are reported by the result only;
// callers ignore them, as the user sees nothing happen either way.
class IShell
{
public:
    virtual ~IShell() = default;
    // Opens a document, folder or web address with the desktop's program for it.
    virtual bool openDocument(const QString &target) = 0;
    // Starts a program without waiting for it.
    virtual bool startProgram(const QString &program, const QStringList &arguments = {},
                              const QString &workingDir = {}) = 0;
    // The desktop's plain-text editor and calculator; empty when there is none.
    virtual QString textEditor() = 0;
    virtual QString calculator() = 0;
};

} // namespace notavo
