#include "gui/shell/Pickers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace notavo;

class TestPickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void proposedNameIsKeptWhole_data();
    void proposedNameIsKeptWhole();
};

void TestPickers::proposedNameIsKeptWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("报表.txt");
    // Qt's dialog would read the quotation marks as a list of names.
    QTest::newRow("quotation marks") << QStringLiteral("报表|v2 \"终版\".txt");
    QTest::newRow("one quotation mark") << QStringLiteral("a\"b.txt");
}

void TestPickers::proposedNameIsKeptWhole()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    bool accepted = false;
    // The user goes to a folder and takes the proposed name as it is: Enter in the dialog.
    QTimer::singleShot(0, [&accepted, &dir] {
        const auto pressEnter = [&accepted, &dir](auto &&self) -> void {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(20, [self, &accepted, &dir] { self(self); });
                return;
            }
            dialog->setDirectory(dir.path());
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
            accepted = true;
        };
        pressEnter(pressEnter);
    });
    const QString path = pickers::saveFile(nullptr, QStringLiteral("另存为"), name,
                                           QStringLiteral("任意文件(*.*)"));
    QVERIFY(accepted);
    QCOMPARE(QFileInfo(path).fileName(), name);
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
}

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
