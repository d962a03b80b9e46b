#include "platform/linux/DesktopShell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace notavo {

namespace {

QString firstOnPath(std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// The program of the desktop's default application for plain text, from its desktop entry.
QString defaultTextApplication()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess query;
    query.start(xdgMime,
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
    if (!query.waitForFinished(2000))
        return {};
    const QString entry = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    if (entry.isEmpty())
        return {};
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec="))) {
            const QStringList words = QProcess::splitCommand(line.mid(5));
            if (!words.isEmpty())
                return QStandardPaths::findExecutable(words.first());
        }
    }
    return {};
}

} // namespace

bool TDesktopShell::openDocument(const QString &target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return false;
    const QUrl url = QFileInfo::exists(t) ? QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath())
                                          : QUrl::fromUserInput(t);
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool TDesktopShell::startProgram(const QString &program, const QStringList &arguments,
                                 const QString &workingDir)
{
    if (program.isEmpty())
        return false;
    const QFileInfo info(program);
    if (info.isAbsolute() && !info.isExecutable())
        return false;
    return QProcess::startDetached(program, arguments, workingDir);
}

QString TDesktopShell::textEditor()
{
    const QString editor = defaultTextApplication();
    if (!editor.isEmpty())
        return editor;
    return firstOnPath({"gnome-text-editor", "gedit", "kate", "mousepad", "featherpad", "xed"});
}

QString TDesktopShell::calculator()
{
    return firstOnPath({"gnome-calculator", "kcalc", "qalculate-gtk", "galculator", "xcalc"});
}

} // namespace notavo
