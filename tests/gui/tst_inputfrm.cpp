#include <QApplication>

#include "TestEnvironment.h"
#include "gui/dialogs/FindFrm.h"
#include "gui/dialogs/InputFrm.h"
#include "gui/dialogs/InputMemoFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/shell/GuiFonts.h"
#include "gui/shell/WindowPlacement.h"
#include <QScreen>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <functional>

using namespace notavo;

namespace {

// Does something to the dialog once it is up; it must end up closed.
template<typename Form>
void whenShown(const std::function<void(Form *)> &act)
{
    QTimer::singleShot(0, [act] {
        auto *form = qobject_cast<Form *>(QApplication::activeModalWidget());
        QVERIFY(form);
        act(form);
        if (form->isVisible()) {
            form->reject();
            QFAIL("the dialog stayed open");
        }
    });
}

} // namespace

class TestInputForms : public QObject
{
    Q_OBJECT

private slots:
    void inputFormLayout();
    void okFollowsTheText_data();
    void okFollowsTheText();
    void inputTextReturnsTheEdit();
    void emptyTitleCannotBeConfirmed();
    void cancelKeepsTheValue_data();
    void cancelKeepsTheValue();
    void passwordShowsStars();
    void memoFormLayoutAndAnchors();
    void memoOkFollowsTheText_data();
    void memoOkFollowsTheText();
    void memoResultEndsEachLine_data();
    void memoResultEndsEachLine();
    void enterInTheMemoStartsANewLine();
    void memoMaximumLength();
    void centredOnTheOwner();
    void keptOnTheScreen();
    void centredWithin_data();
    void centredWithin();
    void lineBreaksBecomeSpaces_data();
    void lineBreaksBecomeSpaces();
};

void TestInputForms::inputFormLayout()
{
    TInputForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("输入"));
    QCOMPARE(form.font().family(), dialogFont().family());
    // 256 x 86 inside a 6-pixel inner border, not resizable.
    QCOMPARE(form.size(), QSize(268, 98));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.PromptLabel()->pos(), QPoint(6 + 5, 6 + 6));
    QCOMPARE(form.ValueEdit()->geometry().topLeft(), QPoint(6 + 5, 6 + 25));
    QCOMPARE(form.ValueEdit()->width(), 246);
    QCOMPARE(form.OkButton()->geometry(), QRect(6 + 50, 6 + 58, 75, 21));
    QCOMPARE(form.CancelButton()->geometry(), QRect(6 + 138, 6 + 58, 75, 21));
    QCOMPARE(form.OkButton()->text(), QStringLiteral("确定"));
    QCOMPARE(form.CancelButton()->text(), QStringLiteral("取消"));
    QVERIFY(form.OkButton()->isDefault());
    QCOMPARE(form.focusWidget(), form.ValueEdit());
}

void TestInputForms::okFollowsTheText_data()
{
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("okEnabled");

    QTest::newRow("empty") << false << "" << false;
    QTest::newRow("one space counts as text") << false << " " << true;
    QTest::newRow("title") << false << "便签" << true;
    QTest::newRow("empty allowed") << true << "" << true;
}

void TestInputForms::okFollowsTheText()
{
    QFETCH(bool, allowEmpty);
    QFETCH(QString, text);
    QFETCH(bool, okEnabled);

    TInputForm form;
    form.setAllowEmpty(allowEmpty);
    form.ValueEdit()->setText("x");
    QVERIFY(form.OkButton()->isEnabled());
    form.ValueEdit()->clear();
    form.ValueEdit()->insert(text);
    QCOMPARE(form.OkButton()->isEnabled(), okEnabled);
}

void TestInputForms::inputTextReturnsTheEdit()
{
    QString value = QStringLiteral("旧标题");
    QString shownCaption;
    QString shownPrompt;
    QString shownValue;
    whenShown<TInputForm>([&](TInputForm *form) {
        shownCaption = form->windowTitle();
        shownPrompt = form->PromptLabel()->text();
        shownValue = form->ValueEdit()->text();
        form->ValueEdit()->setText(QStringLiteral("  新标题 "));
        QTest::keyClick(form->ValueEdit(), Qt::Key_Return);
    });
    QVERIFY(InputText(nullptr, QStringLiteral("修改页面标题"), QStringLiteral("标题:"), value,
                      false, false));
    QCOMPARE(shownCaption, QStringLiteral("修改页面标题"));
    QCOMPARE(shownPrompt, QStringLiteral("标题:"));
    QCOMPARE(shownValue, QStringLiteral("旧标题"));
    QCOMPARE(value, QStringLiteral("  新标题 ")); // not trimmed
}

void TestInputForms::emptyTitleCannotBeConfirmed()
{
    QString value = QStringLiteral("便签");
    bool okEnabled = true;
    bool openAfterEnter = false;
    whenShown<TInputForm>([&](TInputForm *form) {
        form->ValueEdit()->selectAll();
        QTest::keyClick(form->ValueEdit(), Qt::Key_Delete);
        okEnabled = form->OkButton()->isEnabled();
        QTest::keyClick(form->ValueEdit(), Qt::Key_Return);
        openAfterEnter = form->isVisible();
        QTest::keyClick(form->ValueEdit(), Qt::Key_Escape);
    });
    QVERIFY(!InputText(nullptr, "修改页面标题", "标题:", value, false, false));
    QVERIFY(!okEnabled);
    QVERIFY(openAfterEnter);
    QCOMPARE(value, QStringLiteral("便签"));
}

void TestInputForms::cancelKeepsTheValue_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
}

void TestInputForms::cancelKeepsTheValue()
{
    QFETCH(QString, how);
    QString value = QStringLiteral("便签");
    whenShown<TInputForm>([how](TInputForm *form) {
        form->ValueEdit()->setText("别的");
        if (how == "cancel")
            form->CancelButton()->click();
        else if (how == "esc")
            QTest::keyClick(form->ValueEdit(), Qt::Key_Escape);
        else
            form->close();
    });
    QVERIFY(!InputText(nullptr, "修改页面标题", "标题:", value, false, false));
    QCOMPARE(value, QStringLiteral("便签"));
}

void TestInputForms::passwordShowsStars()
{
    TInputForm form;
    form.setPassword(true);
    QCOMPARE(form.ValueEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(form.ValueEdit()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                  form.ValueEdit()),
             int('*'));
    form.setPassword(false);
    QCOMPARE(form.ValueEdit()->echoMode(), QLineEdit::Normal);
}

void TestInputForms::memoFormLayoutAndAnchors()
{
    TInputMemoForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("输入"));
    QCOMPARE(form.size(), QSize(314, 216));
    QCOMPARE(form.minimumSize(), QSize(250, 200));
    QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(form.PromptLabel()->pos(), QPoint(8, 10));
    QCOMPARE(form.Memo()->geometry(), QRect(8, 29, 298, 149));
    QCOMPARE(form.OkButton()->geometry(), QRect(147, 186, 75, 21));
    QCOMPARE(form.CancelButton()->geometry(), QRect(231, 186, 75, 21));
    QCOMPARE(form.Memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(form.focusWidget(), form.Memo());

    form.show();
    form.resize(514, 416);
    QCOMPARE(form.Memo()->geometry(), QRect(8, 29, 498, 349));
    QCOMPARE(form.OkButton()->geometry(), QRect(347, 386, 75, 21));
    QCOMPARE(form.CancelButton()->geometry(), QRect(431, 386, 75, 21));
}

void TestInputForms::memoOkFollowsTheText_data()
{
    okFollowsTheText_data();
    QTest::newRow("only a line break") << false << "\n" << true;
}

void TestInputForms::memoOkFollowsTheText()
{
    QFETCH(bool, allowEmpty);
    QFETCH(QString, text);
    QFETCH(bool, okEnabled);

    TInputMemoForm form;
    form.setAllowEmpty(allowEmpty);
    form.Memo()->setPlainText("x");
    QVERIFY(form.OkButton()->isEnabled());
    form.Memo()->clear();
    form.Memo()->insertPlainText(text);
    QCOMPARE(form.OkButton()->isEnabled(), okEnabled);
}

void TestInputForms::memoResultEndsEachLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one line") << "abc"
                              << "abc\r\n";
    QTest::newRow("two lines") << "abc\ndef"
                               << "abc\r\ndef\r\n";
    QTest::newRow("line break at the end adds no line") << "abc\n"
                                                        << "abc\r\n";
    QTest::newRow("empty line in between") << "a\n\nb"
                                           << "a\r\n\r\nb\r\n";
    QTest::newRow("two breaks at the end") << "a\n\n"
                                           << "a\r\n\r\n";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no-break space kept") << "a\u00a0b"
                                         << "a\u00a0b\r\n";
}

void TestInputForms::memoResultEndsEachLine()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QString value = QStringLiteral("旧的");
    whenShown<TInputMemoForm>([typed](TInputMemoForm *form) {
        form->Memo()->setPlainText(typed);
        form->OkButton()->click();
    });
    QVERIFY(InputMemoText(nullptr, "添加", "请输入自定义文本:", value, true, 0));
    QCOMPARE(value, expected);
}

void TestInputForms::enterInTheMemoStartsANewLine()
{
    QString value = QStringLiteral("第一行");
    bool stillOpen = false;
    QString shownText;
    whenShown<TInputMemoForm>([&](TInputMemoForm *form) {
        shownText = form->Memo()->toPlainText();
        form->Memo()->moveCursor(QTextCursor::End);
        QTest::keyClick(form->Memo(), Qt::Key_Return);
        QTest::keyClicks(form->Memo(), "second");
        stillOpen = form->isVisible();
        form->OkButton()->click();
    });
    QVERIFY(InputMemoText(nullptr, "修改", "请输入自定义文本:", value, false, 0));
    QCOMPARE(shownText, QStringLiteral("第一行"));
    QVERIFY(stillOpen);
    QCOMPARE(value, QStringLiteral("第一行\r\nsecond\r\n"));
}

void TestInputForms::memoMaximumLength()
{
    TInputMemoForm form;
    form.setMaxLength(5);
    QTest::keyClicks(form.Memo(), "abcdefg");
    QCOMPARE(form.Memo()->toPlainText(), QStringLiteral("abcde"));
    form.Memo()->clear();
    // A line break counts two.
    QTest::keyClicks(form.Memo(), "ab");
    QTest::keyClick(form.Memo(), Qt::Key_Return);
    QTest::keyClicks(form.Memo(), "cdef");
    QCOMPARE(form.Memo()->toPlainText(), QStringLiteral("ab\nc"));
    // Pasted text is cut to what fits.
    form.Memo()->clear();
    form.Memo()->insertPlainText("123456789");
    QCOMPARE(form.Memo()->toPlainText(), QStringLiteral("12345"));
    form.setMaxLength(0);
    form.Memo()->insertPlainText("6789");
    QCOMPARE(form.Memo()->toPlainText(), QStringLiteral("123456789"));
}

void TestInputForms::centredOnTheOwner()
{
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    const QRect frame = owner.frameGeometry();
    const QPoint centre(frame.left() + frame.width() / 2, frame.top() + frame.height() / 2);

    QPoint inputAt;
    QPoint memoAt;
    whenShown<TInputForm>([&](TInputForm *form) {
        inputAt = form->pos() +
                  QPoint(form->frameGeometry().width() / 2, form->frameGeometry().height() / 2);
        form->reject();
    });
    QString value = "x";
    InputText(&owner, "c", "p", value, false, false);
    whenShown<TInputMemoForm>([&](TInputMemoForm *form) {
        memoAt = form->pos() +
                 QPoint(form->frameGeometry().width() / 2, form->frameGeometry().height() / 2);
        form->reject();
    });
    InputMemoText(&owner, "c", "p", value, false, 0);
    QCOMPARE(inputAt, centre);
    QCOMPARE(memoAt, centre);
}

void TestInputForms::keptOnTheScreen()
{
    // The owner in the bottom-right corner, as at the first start: centred on it, the find
    // form and a wide box would stick out of the screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.right() - 300, area.bottom() - 200, 300, 200);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    TFindForm find(&owner);
    find.show();
    QVERIFY(QTest::qWaitForWindowExposed(&find));
    QVERIFY2(area.contains(find.frameGeometry()), "the find form sticks out");
    find.close();

    QRect boxFrame;
    whenShown<TMessageForm>([&](TMessageForm *box) {
        boxFrame = box->frameGeometry();
        box->reject();
    });
    MsgBox(&owner, QString(120, QChar(0x5B57)), MsgKind::Error, MsgButton::Ok);
    QVERIFY(boxFrame.width() > 300);
    QVERIFY2(area.contains(boxFrame), "the box sticks out");
}

void TestInputForms::centredWithin_data()
{
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("topLeft");
    // the area is (0, 0) to (999, 699)
    QTest::newRow("fits") << QPoint(500, 350) << QSize(200, 100) << QPoint(400, 300);
    QTest::newRow("past the right edge") << QPoint(950, 350) << QSize(200, 100) << QPoint(800, 300);
    QTest::newRow("past the bottom") << QPoint(500, 690) << QSize(200, 100) << QPoint(400, 600);
    QTest::newRow("past the top left") << QPoint(10, 5) << QSize(200, 100) << QPoint(0, 0);
    QTest::newRow("larger than the area") << QPoint(500, 350) << QSize(1200, 800) << QPoint(0, 0);
}

void TestInputForms::centredWithin()
{
    QFETCH(QPoint, anchor);
    QFETCH(QSize, size);
    QFETCH(QPoint, topLeft);
    QCOMPARE(notavo::centredWithin(QRect(0, 0, 1000, 700), size, anchor), topLeft);
}

void TestInputForms::lineBreaksBecomeSpaces_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("LF") << QStringLiteral("标题一\n标题二") << QStringLiteral("标题一 标题二");
    QTest::newRow("CR LF") << QStringLiteral("标题一\r\n标题二") << QStringLiteral("标题一 标题二");
    QTest::newRow("CR") << QStringLiteral("a\rb\r") << QStringLiteral("a b ");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QStringLiteral("a b");
}

void TestInputForms::lineBreaksBecomeSpaces()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QString value;
    whenShown<TInputForm>([&](TInputForm *form) {
        auto *edit = form->findChild<QLineEdit *>(QStringLiteral("ValueEdit"));
        edit->clear();
        edit->insert(typed); // as a paste does
        QCOMPARE(edit->text(), kept);
        QCOMPARE(edit->cursorPosition(), kept.size());
        form->accept();
    });
    QVERIFY(InputText(nullptr, "c", "p", value, false, false));
    QCOMPARE(value, kept);
}

NOTAVO_TEST_GUI_MAIN(TestInputForms)
#include "tst_inputfrm.moc"
