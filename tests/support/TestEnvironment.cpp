#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace notavo::test {

namespace {
TIsolatedEnvironment *g_instance = nullptr;
}

TIsolatedEnvironment::TIsolatedEnvironment()
{
    if (!m_dir.isValid())
        qFatal("cannot create a temporary folder for the test environment");
    const QString root = m_dir.path();
    const struct
    {
        const char *var;
        const char *sub;
    } folders[] = {{"NOTAVO_HOME", "home"},        {"XDG_CONFIG_HOME", "config"},
                   {"XDG_DATA_HOME", "data"},      {"XDG_CACHE_HOME", "cache"},
                   {"XDG_RUNTIME_DIR", "runtime"}, {"HOME", "user"}};
    for (const auto &f : folders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(f.sub);
        QDir().mkpath(path);
        qputenv(f.var, QFile::encodeName(path));
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    g_instance = this;
}

TIsolatedEnvironment::~TIsolatedEnvironment()
{
    g_instance = nullptr;
}

QString TIsolatedEnvironment::root() const
{
    return m_dir.path();
}

TIsolatedEnvironment *TIsolatedEnvironment::instance()
{
    return g_instance;
}

QString homeDir()
{
    return QFile::decodeName(qgetenv("NOTAVO_HOME")) + QLatin1Char('/');
}

QString dataFile(const QString &name)
{
    return QFile::decodeName(qgetenv("NOTAVO_TEST_DATA")) + QLatin1Char('/') + name;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        QFAIL(qPrintable(QStringLiteral("cannot write %1: %2").arg(path, f.errorString())));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void resetHome()
{
    QDir home(homeDir());
    home.removeRecursively();
    QDir().mkpath(home.path());
}

} // namespace notavo::test
