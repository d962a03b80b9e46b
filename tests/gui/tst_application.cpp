#include "TestEnvironment.h"
#include "core/Errors.h"
#include "gui/shell/Application.h"

#include <QAbstractButton>
#include <QTimer>

using namespace notavo;

namespace {
// A command handler that fails in the middle of its work.
class Failing : public QObject
{
public:
    explicit Failing(bool core)
        : m_core(core)
    {}
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++calls;
        if (m_core)
            throw EFileError(QStringLiteral("无法写入文件 \"x\"：磁盘已满"));
        throw std::runtime_error("plain failure");
    }
    int calls = 0;

private:
    bool m_core;
};
} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapedErrorsAreShown_data();
    void escapedErrorsAreShown();
};

void TestApplication::escapedErrorsAreShown_data()
{
    QTest::addColumn<bool>("core");
    QTest::addColumn<QString>("message");
    QTest::newRow("program error") << true << QStringLiteral("无法写入文件 \"x\"：磁盘已满");
    QTest::newRow("library error") << false << QStringLiteral("plain failure");
}

void TestApplication::escapedErrorsAreShown()
{
    QFETCH(bool, core);
    QFETCH(QString, message);
    QString shown;
    QTimer::singleShot(0, [&shown] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        if (QWidget *text = box->findChild<QWidget *>(QStringLiteral("Message")))
            shown = text->accessibleName();
        box->findChildren<QAbstractButton *>().first()->click();
    });
    Failing target(core);
    QEvent e(QEvent::User);
    QVERIFY(!QApplication::sendEvent(&target, &e));
    QCOMPARE(target.calls, 1);
    QVERIFY2(shown.contains(message), qPrintable(shown));
}

NOTAVO_TEST_MAIN_WITH(TestApplication, TApplication)
#include "tst_application.moc"
