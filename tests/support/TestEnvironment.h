#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace notavo::test {

// Gives the whole test process a private program folder (NOTAVO_HOME) and private XDG
// folders, so no test reads or writes the user's real files. Create it before the
// application object, so that the platform plugin already sees XDG_RUNTIME_DIR.
class TIsolatedEnvironment
{
public:
    TIsolatedEnvironment();
    ~TIsolatedEnvironment();
    TIsolatedEnvironment(const TIsolatedEnvironment &) = delete;
    TIsolatedEnvironment &operator=(const TIsolatedEnvironment &) = delete;

    // The root of the private folders; NOTAVO_HOME is root()/home/.
    QString root() const;
    static TIsolatedEnvironment *instance();

private:
    QTemporaryDir m_dir;
};

// NOTAVO_HOME of the running test, ending with "/".
QString homeDir();
// A fixture file from tests/data.
QString dataFile(const QString &name);
// Writes bytes to a file, creating folders; fails the test on error.
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// The bytes of a string literal, embedded NULs included (without the terminating one).
template<size_t N>
QByteArray bytes(const char (&literal)[N])
{
    return QByteArray(literal, static_cast<qsizetype>(N - 1));
}
// Empties NOTAVO_HOME (between test functions that need a fresh program folder).
void resetHome();

} // namespace notavo::test

#define NOTAVO_TEST_MAIN_WITH(TestObject, AppClass)                                                \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        notavo::test::TIsolatedEnvironment isolatedEnvironment;                                    \
        AppClass app(argc, argv);                                                                  \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// For tests that need no windows.
#define NOTAVO_TEST_CORE_MAIN(TestObject) NOTAVO_TEST_MAIN_WITH(TestObject, QCoreApplication)
// For widget tests: include <QApplication> first.
#define NOTAVO_TEST_GUI_MAIN(TestObject) NOTAVO_TEST_MAIN_WITH(TestObject, QApplication)
