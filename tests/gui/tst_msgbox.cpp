#include <QApplication>

#include "TestEnvironment.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/shell/GuiFonts.h"
#include "gui/shell/Translations.h"

#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <functional>

using namespace notavo;

Q_DECLARE_METATYPE(notavo::MsgButtons)
Q_DECLARE_METATYPE(notavo::MsgKind)

namespace {

// The measurements a box must follow, worked out from its font.
struct Units
{
    int horzMargin, vertMargin, iconSpacing, textButtonSpacing, buttonSpacing, minButtonWidth;
    explicit Units(const QFont &font)
    {
        const QFontMetrics m(font);
        const int w =
                m.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
        const int h = m.height();
        const auto mulDiv = [](int a, int b, int c) {
            return static_cast<int>(std::lround(double(a) * b / c));
        };
        horzMargin = mulDiv(8, w, 4);
        vertMargin = mulDiv(7, h, 8);
        iconSpacing = mulDiv(15, w, 4);
        textButtonSpacing = mulDiv(10, h, 8);
        buttonSpacing = mulDiv(4, w, 4);
        minButtonWidth = mulDiv(50, w, 4);
    }
};

// Runs MsgBox and, once the box is up, does something to it.
int runBox(MsgButtons buttons, int focusIndex, const std::function<void(TMessageForm *)> &act,
           QWidget *owner = nullptr)
{
    QTimer::singleShot(0, [act] {
        auto *form = qobject_cast<TMessageForm *>(QApplication::activeModalWidget());
        QVERIFY(form);
        act(form);
    });
    return MsgBox(owner, QStringLiteral("要保存修改吗？"), MsgKind::Confirmation, buttons,
                  focusIndex);
}

void pressKey(TMessageForm *form, Qt::Key key)
{
    QWidget *target = form->focusWidget() ? form->focusWidget() : form;
    QTest::keyClick(target, key);
}

// Writes a Qt translation file with one message, in the layout lrelease writes: the magic
// number, then a block of (hash, offset) pairs and a block of messages.
void writeTranslation(const QString &path, const QByteArray &context, const QByteArray &source,
                      const QString &translation)
{
    quint32 hash = 0;
    for (const char c : source) {
        hash = (hash << 4) + static_cast<uchar>(c);
        const quint32 high = hash & 0xf0000000u;
        if (high != 0)
            hash ^= high >> 24;
        hash &= ~high;
    }
    if (hash == 0)
        hash = 1;

    QByteArray message;
    QDataStream m(&message, QIODevice::WriteOnly); // big-endian
    m << quint8(3) << quint32(translation.size() * 2);
    for (const QChar c : translation)
        m << quint16(c.unicode());
    m << quint8(6) << quint32(source.size());
    m.writeRawData(source.constData(), static_cast<int>(source.size()));
    m << quint8(7) << quint32(context.size());
    m.writeRawData(context.constData(), static_cast<int>(context.size()));
    m << quint8(1);

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    const uchar magic[] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                           0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
    out.writeRawData(reinterpret_cast<const char *>(magic), sizeof magic);
    out << quint8(0x42) << quint32(8) << hash << quint32(0);
    out << quint8(0x69) << quint32(message.size());
    out.writeRawData(message.constData(), static_cast<int>(message.size()));
}

QString cancelText()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

} // namespace

class TestMsgBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buttonCaptionsAndResults_data();
    void buttonCaptionsAndResults();
    void kindCaptions();
    void oneLineTextBesideTheIcon();
    void longTextWrapsAtHalfTheScreen();
    void longWordsBreak_data();
    void longWordsBreak();
    void buttonRowIsCentred();
    void customKindHasNoIcon();
    void defaultAndCancelButtons_data();
    void defaultAndCancelButtons();
    void focusIndex();
    void results_data();
    void results();
    void helpLeavesTheBoxOpen();
    void placement();
    void qtTranslationsFromAFolder();
    void qtTranslationsOfTheSystem_data();
    void qtTranslationsOfTheSystem();
};

void TestMsgBox::initTestCase()
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Notavo"));
}

void TestMsgBox::buttonCaptionsAndResults_data()
{
    QTest::addColumn<int>("ordinal");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("result");

    QTest::newRow("Yes") << 0 << "是(&Y)" << 6;
    QTest::newRow("No") << 1 << "否(&N)" << 7;
    QTest::newRow("OK") << 2 << "确定" << 1;
    QTest::newRow("Cancel") << 3 << "取消" << 2;
    QTest::newRow("Abort") << 4 << "终止" << 3;
    QTest::newRow("Retry") << 5 << "重试" << 4;
    QTest::newRow("Ignore") << 6 << "忽略" << 5;
    QTest::newRow("All") << 7 << "全部" << 8;
    QTest::newRow("NoToAll") << 8 << "全部不" << 9;
    QTest::newRow("YesToAll") << 9 << "全部是" << 10;
    QTest::newRow("Help") << 10 << "帮助" << 0;
    QTest::newRow("Close") << 11 << "关闭" << 11;
}

void TestMsgBox::buttonCaptionsAndResults()
{
    QFETCH(int, ordinal);
    QFETCH(QString, caption);
    QFETCH(int, result);
    const auto button = static_cast<MsgButton>(1u << ordinal);
    QCOMPARE(msgButtonCaption(button), caption);
    QCOMPARE(msgButtonResult(button), result);

    TMessageForm form(nullptr, "x", MsgKind::Information, button, 0);
    QCOMPARE(form.buttons().size(), 1);
    QCOMPARE(form.buttons().first()->text(), caption);
    QCOMPARE(form.buttons().first()->objectName(), QString(QTest::currentDataTag()));
}

void TestMsgBox::kindCaptions()
{
    QCOMPARE(msgKindCaption(MsgKind::Warning), QStringLiteral("警告"));
    QCOMPARE(msgKindCaption(MsgKind::Error), QStringLiteral("错误"));
    QCOMPARE(msgKindCaption(MsgKind::Information), QStringLiteral("提示"));
    QCOMPARE(msgKindCaption(MsgKind::Confirmation), QStringLiteral("确认"));
    QCOMPARE(msgKindCaption(MsgKind::Custom), QStringLiteral("Notavo"));
    TMessageForm form(nullptr, "x", MsgKind::Error, MsgButton::Ok, 0);
    QCOMPARE(form.windowTitle(), QStringLiteral("错误"));
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
}

void TestMsgBox::oneLineTextBesideTheIcon()
{
    TMessageForm form(nullptr, QStringLiteral("时间到：交周报"), MsgKind::Information,
                      MsgButton::Ok, 0);
    const Units u(form.font());
    QCOMPARE(form.font().family(), dialogFont().family());
    QVERIFY(form.iconLabel());
    QCOMPARE(form.iconLabel()->geometry(), QRect(u.horzMargin, u.vertMargin, 32, 32));
    QVERIFY(!form.iconLabel()->pixmap().isNull());

    const QRect text = form.textLabel()->geometry();
    const int textWidth = QFontMetrics(form.font()).horizontalAdvance("时间到：交周报");
    QCOMPARE(text.height(), 32); // as high as the icon: the line is centred beside it
    QCOMPARE(text.top(), u.vertMargin);
    QCOMPARE(text.left(), u.horzMargin + 32 + u.iconSpacing);
    QVERIFY(qAbs(text.width() - textWidth) <= 1);

    const int blockWidth = 32 + u.iconSpacing + text.width();
    const int rowWidth =
            std::max(u.minButtonWidth,
                     QFontMetrics(form.font()).horizontalAdvance(QStringLiteral("确定")) + 50);
    QCOMPARE(form.width(), 2 * u.horzMargin + std::max(blockWidth, rowWidth));
    QCOMPARE(form.height(), 32 + 23 + u.textButtonSpacing + 2 * u.vertMargin);
}

void TestMsgBox::longTextWrapsAtHalfTheScreen()
{
    const QString sentence = QStringLiteral("这是一段很长的提示文字，用来检查换行。");
    TMessageForm shortBox(nullptr, sentence, MsgKind::Warning, MsgButton::Ok, 0);
    TMessageForm longBox(nullptr, sentence.repeated(20), MsgKind::Warning, MsgButton::Ok, 0);
    TMessageForm longerBox(nullptr, sentence.repeated(40), MsgKind::Warning, MsgButton::Ok, 0);
    const Units u(longBox.font());
    const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
    const int lineHeight = QFontMetrics(longBox.font()).height();

    QVERIFY(longBox.textLabel()->width() <= half);
    QVERIFY(longBox.textLabel()->width() > half - 2 * lineHeight); // the lines are full
    QVERIFY(longBox.textLabel()->height() >= 5 * lineHeight);
    QVERIFY(longBox.width() <= 2 * u.horzMargin + 32 + u.iconSpacing + half);
    // More text makes the box taller, not wider.
    QCOMPARE(longerBox.width(), longBox.width());
    QVERIFY(longerBox.height() > longBox.height() + 5 * lineHeight);
    QVERIFY(shortBox.width() < longBox.width());

    // An explicit line break and a tab are honoured.
    TMessageForm lines(nullptr, "第一行\r\n第二行\t完", MsgKind::Warning, MsgButton::Ok, 0);
    QVERIFY(lines.textLabel()->height() >= 2 * lineHeight);
    QVERIFY(lines.textLabel()->height() < 3 * lineHeight);
}

void TestMsgBox::longWordsBreak_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("expression of 5,000 characters")
            << QStringLiteral("表达式错误: 此处 '%1' 有语法错误。").arg(QString(5000, 'x'));
    QTest::newRow("word of 5,000 characters") << QString(5000, QLatin1Char('w'));
    // Folder names joined with underscores leave no place to break between words.
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths << QStringLiteral("/media/zhangwei/U盘/Notavo_portable_copy_from_the_old_office_"
                                "desktop_computer_spring_2024_backup/Data/"
                                "{0F8FAD5B-D9CB-469F-A165-70867728950E}-%1.txt")
                         .arg(i);
    QTest::newRow("list of long paths")
            << QStringLiteral("以下页面文件无法读取：\r\n") + paths.join(QStringLiteral("\r\n"));
}

void TestMsgBox::longWordsBreak()
{
    QFETCH(QString, text);
    TMessageForm form(nullptr, text, MsgKind::Warning, MsgButton::Ok, 0);
    const Units u(form.font());
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int half = screen->geometry().width() / 2;
    QWidget *label = form.textLabel();

    // As wide as any long text: wrapped at half the screen, beside the icon.
    QVERIFY2(label->width() <= half, qPrintable(QString::number(label->width())));
    QVERIFY(form.width() <= 2 * u.horzMargin + 32 + u.iconSpacing + half);
    QVERIFY(form.height() <= screen->availableGeometry().height());

    // All of the text is there: the text widget is tall enough for every line it breaks
    // into, and what does not fit in the box is reached by scrolling.
    QCOMPARE(label->accessibleName(), text);
    const QFontMetrics metrics(form.font());
    int lines = 0;
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        lines += metrics.horizontalAdvance(line) / label->width() + 1;
    QVERIFY(label->height() >= lines * metrics.lineSpacing() - 1);
    QVERIFY(label->height() < 2 * (lines + 1) * metrics.lineSpacing());
    auto *scroller = form.findChild<QScrollArea *>();
    if (label->height() > form.height()) {
        QVERIFY(scroller);
        QCOMPARE(scroller->widget(), label);
        QVERIFY(form.rect().contains(scroller->geometry()));
        QCOMPARE(scroller->verticalScrollBar()->maximum(),
                 label->height() - scroller->viewport()->height());
    }
    // Painting the broken text works.
    QVERIFY(!form.grab().isNull());
}

void TestMsgBox::buttonRowIsCentred()
{
    const MsgButtons buttons = MsgButton::Yes | MsgButton::No | MsgButton::Cancel;
    TMessageForm form(nullptr, "?", MsgKind::Confirmation, buttons, 0);
    const Units u(form.font());
    const QList<QPushButton *> &shown = form.buttons();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0]->objectName(), QString("Yes"));
    QCOMPARE(shown[1]->objectName(), QString("No"));
    QCOMPARE(shown[2]->objectName(), QString("Cancel"));

    const QFontMetrics metrics(form.font());
    int expectedWidth = u.minButtonWidth;
    for (const char *caption : {"是(Y)", "否(N)", "取消"})
        expectedWidth = std::max(expectedWidth, metrics.horizontalAdvance(caption) + 50);
    // Captions are measured as drawn (with the access key underlined), which may round a
    // pixel differently from the plain advance.
    QVERIFY(qAbs(shown[0]->width() - expectedWidth) <= 1);
    expectedWidth = shown[0]->width();
    for (QPushButton *b : shown) {
        QCOMPARE(b->width(), expectedWidth);
        QCOMPARE(b->height(), 23);
        QCOMPARE(b->y(), 32 + u.vertMargin + u.textButtonSpacing);
    }
    QCOMPARE(shown[1]->x() - shown[0]->x(), expectedWidth + u.buttonSpacing);
    QCOMPARE(shown[2]->x() - shown[1]->x(), expectedWidth + u.buttonSpacing);
    const int rowWidth = 3 * expectedWidth + 2 * u.buttonSpacing;
    QCOMPARE(shown[0]->x(), (form.width() - rowWidth) / 2);
    QCOMPARE(form.width(), 2 * u.horzMargin + rowWidth); // the row is wider than "?"
}

void TestMsgBox::customKindHasNoIcon()
{
    TMessageForm form(nullptr, "abc", MsgKind::Custom, MsgButton::Ok, 0);
    const Units u(form.font());
    QCOMPARE(form.iconLabel(), nullptr);
    QCOMPARE(form.windowTitle(), QStringLiteral("Notavo"));
    QCOMPARE(form.textLabel()->x(), u.horzMargin);
    QCOMPARE(form.textLabel()->height(), QFontMetrics(form.font()).height());
}

void TestMsgBox::defaultAndCancelButtons_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<QString>("cancelButton");

    QTest::newRow("OK") << MsgButtons(MsgButton::Ok) << "OK"
                        << "OK";
    QTest::newRow("OK Cancel") << (MsgButton::Ok | MsgButton::Cancel) << "OK"
                               << "Cancel";
    QTest::newRow("Yes No") << (MsgButton::Yes | MsgButton::No) << "Yes"
                            << "No";
    QTest::newRow("Yes No Cancel") << (MsgButton::Yes | MsgButton::No | MsgButton::Cancel) << "Yes"
                                   << "Cancel";
    QTest::newRow("Abort Retry Ignore")
            << (MsgButton::Abort | MsgButton::Retry | MsgButton::Ignore) << "Retry"
            << "";
    QTest::newRow("Close") << MsgButtons(MsgButton::Close) << ""
                           << "";
}

void TestMsgBox::defaultAndCancelButtons()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(QString, defaultButton);
    QFETCH(QString, cancelButton);
    Q_UNUSED(cancelButton); // checked through results()

    TMessageForm form(nullptr, "x", MsgKind::Warning, buttons, 0);
    QString found;
    for (QPushButton *b : form.buttons()) {
        if (b->isDefault())
            found = b->objectName();
    }
    QCOMPARE(found, defaultButton);
}

void TestMsgBox::focusIndex()
{
    const MsgButtons buttons = MsgButton::Yes | MsgButton::No | MsgButton::Cancel;
    TMessageForm form(nullptr, "x", MsgKind::Confirmation, buttons, 2);
    QCOMPARE(form.focusWidget(), form.button(MsgButton::Cancel));
    // The focused button leads the tab order; the others follow in their order.
    QList<QWidget *> order;
    for (QWidget *w = form.button(MsgButton::Cancel); order.size() < 3; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w;
    }
    QCOMPARE(order, (QList<QWidget *>{form.button(MsgButton::Cancel), form.button(MsgButton::Yes),
                                      form.button(MsgButton::No)}));
}

void TestMsgBox::results_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<int>("focusIndex");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");

    const MsgButtons yesNo = MsgButton::Yes | MsgButton::No;
    const MsgButtons ok = MsgButton::Ok;
    const MsgButtons okCancel = MsgButton::Ok | MsgButton::Cancel;
    const MsgButtons yesNoCancel = MsgButton::Yes | MsgButton::No | MsgButton::Cancel;
    const MsgButtons abortRetryIgnore = MsgButton::Abort | MsgButton::Retry | MsgButton::Ignore;

    QTest::newRow("Yes No, Esc") << yesNo << 0 << "esc" << 7;
    QTest::newRow("Yes No, close box") << yesNo << 0 << "close" << 7;
    QTest::newRow("Yes No, Enter") << yesNo << 0 << "enter" << 6;
    QTest::newRow("Yes No, focus on No, Enter") << yesNo << 1 << "enter" << 7;
    QTest::newRow("Yes No, Alt+Y") << yesNo << 1 << "alt+y" << 6;
    // The captions' letters answer without Alt too, as in the boxes users know.
    QTest::newRow("Yes No, Y") << yesNo << 1 << "key Y" << 6;
    QTest::newRow("Yes No, N") << yesNo << 0 << "key N" << 7;
    QTest::newRow("Yes No Cancel, N") << yesNoCancel << 0 << "key N" << 7;
    QTest::newRow("OK, Enter") << ok << 0 << "enter" << 1;
    QTest::newRow("OK, Esc") << ok << 0 << "esc" << 1;
    QTest::newRow("OK, close box") << ok << 0 << "close" << 2;
    QTest::newRow("OK Cancel, Esc") << okCancel << 0 << "esc" << 2;
    QTest::newRow("Yes No Cancel, close box") << yesNoCancel << 0 << "close" << 2;
    QTest::newRow("Yes No Cancel, Esc") << yesNoCancel << 0 << "esc" << 2;
    QTest::newRow("Abort Retry Ignore, close box") << abortRetryIgnore << 0 << "close" << 3;
    QTest::newRow("Abort Retry Ignore, Esc does nothing")
            << abortRetryIgnore << 0 << "esc then close" << 3;
    QTest::newRow("Ignore clicked") << abortRetryIgnore << 0 << "click 2" << 5;
    QTest::newRow("Close clicked") << MsgButtons(MsgButton::Close) << 0 << "click 0" << 11;
    QTest::newRow("All clicked") << (MsgButton::Yes | MsgButton::All) << 0 << "click 1" << 8;
}

void TestMsgBox::results()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(int, focusIndex);
    QFETCH(QString, action);
    QFETCH(int, expected);

    const int result = runBox(buttons, focusIndex, [action](TMessageForm *form) {
        if (action == "esc") {
            pressKey(form, Qt::Key_Escape);
        } else if (action == "enter") {
            pressKey(form, Qt::Key_Return);
        } else if (action == "alt+y") {
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form));
            QTest::keyClick(form->focusWidget(), Qt::Key_Y, Qt::AltModifier);
            QTRY_VERIFY(!form->isVisible()); // an access key clicks a moment later
        } else if (action.startsWith("key ")) {
            pressKey(form, Qt::Key(Qt::Key_A + (action.at(4).toLatin1() - 'A')));
        } else if (action == "close") {
            form->close();
        } else if (action == "esc then close") {
            pressKey(form, Qt::Key_Escape);
            QVERIFY(form->isVisible());
            form->close();
        } else if (action.startsWith("click ")) {
            form->buttons().at(action.mid(6).toInt())->click();
        }
        if (form->isVisible()) {
            form->close(); // do not hang the test when the action did nothing
            QFAIL("the box stayed open");
        }
    });
    QCOMPARE(result, expected);
}

void TestMsgBox::helpLeavesTheBoxOpen()
{
    bool stayedOpen = false;
    const int result =
            runBox(MsgButton::Ok | MsgButton::Help, 0, [&stayedOpen](TMessageForm *form) {
                form->button(MsgButton::Help)->click();
                stayedOpen = form->isVisible();
                form->button(MsgButton::Ok)->click();
            });
    QVERIFY(stayedOpen);
    QCOMPARE(result, 1);
}

void TestMsgBox::placement()
{
    TMessageForm form(nullptr, "x", MsgKind::Information, MsgButton::Ok, 0);
    const QPoint half(form.width() / 2, form.height() / 2);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint screenCentre(screen.width() / 2, screen.height() / 2);
    QCOMPARE(form.centredPosition(nullptr), screenCentre - half);

    QWidget owner;
    owner.setGeometry(100, 120, 400, 300);
    // Never shown: the bounds it has count.
    QCOMPARE(form.centredPosition(&owner), QPoint(300, 270) - half);
    // A child widget stands for its window.
    auto *child = new QWidget(&owner);
    QCOMPARE(form.centredPosition(child), QPoint(300, 270) - half);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    const QRect frame = owner.frameGeometry();
    QCOMPARE(form.centredPosition(&owner),
             QPoint(frame.left() + frame.width() / 2, frame.top() + frame.height() / 2) - half);
    owner.showMinimized();
    QCOMPARE(form.centredPosition(&owner), screenCentre - half);

    // MsgBox puts the box there.
    QPoint shownAt;
    owner.showNormal();
    owner.setGeometry(100, 120, 400, 300);
    runBox(
            MsgButton::Ok, 0,
            [&shownAt](TMessageForm *box) {
                const QRect boxFrame = box->frameGeometry();
                shownAt = box->pos() + QPoint(boxFrame.width() / 2, boxFrame.height() / 2);
                box->button(MsgButton::Ok)->click();
            },
            &owner);
    const QRect ownerFrame = owner.frameGeometry();
    QCOMPARE(shownAt, QPoint(ownerFrame.left() + ownerFrame.width() / 2,
                             ownerFrame.top() + ownerFrame.height() / 2));
}

void TestMsgBox::qtTranslationsFromAFolder()
{
    QTemporaryDir dir;
    writeTranslation(dir.filePath("qtbase_zh_CN.qm"), "QPlatformTheme", "Cancel",
                     QStringLiteral("取消（测试）"));
    auto &app = *QCoreApplication::instance();
    const QLocale chinese(QLocale::Chinese, QLocale::China);

    QVERIFY(installQtTranslations(app, chinese, dir.path()));
    QCOMPARE(cancelText(), QStringLiteral("取消（测试）"));
    // A second call replaces the first; no translation leaves Qt's English.
    QVERIFY(installQtTranslations(app, chinese, dir.path()));
    QCOMPARE(app.findChildren<QTranslator *>().size(), 1);
    QVERIFY(!installQtTranslations(app, QLocale(QLocale::Swahili, QLocale::Kenya), dir.path()));
    QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    QVERIFY(app.findChildren<QTranslator *>().isEmpty());
    // The program's own captions are not Qt's and stay as they are.
    QCOMPARE(msgButtonCaption(MsgButton::Cancel), QStringLiteral("取消"));
}

void TestMsgBox::qtTranslationsOfTheSystem_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("cancel");

    QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China) << "取消";
    QTest::newRow("no translation") << QLocale(QLocale::Swahili, QLocale::Kenya) << "Cancel";
}

void TestMsgBox::qtTranslationsOfTheSystem()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, cancel);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const bool translated = cancel != QLatin1String("Cancel");
    if (translated && !QFile::exists(folder + QStringLiteral("/qtbase_zh_CN.qm")))
        QSKIP("Qt's translations are not installed (package qt6-translations-l10n)");
    QCOMPARE(installQtTranslations(*QCoreApplication::instance(), locale), translated);
    QCOMPARE(cancelText(), cancel);
    installQtTranslations(*QCoreApplication::instance(), QLocale::c());
}

NOTAVO_TEST_GUI_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
