#include "gui/dialogs/ShortcutsFrm.h"

#include "core/ShortcutList.h"
#include "gui/shell/DialogSeam.h"

#include <QPlainTextEdit>

namespace notavo {

namespace {
constexpr int kInnerMargin = 4;
} // namespace

TShortcutsForm::TShortcutsForm(QWidget *owner)
    : TBaseForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                               Qt::WindowCloseButtonHint)
    , m_memo(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("ShortcutsForm"));
    setWindowTitle(QStringLiteral("快捷键列表"));
    setPosition(Position::OwnerFormCenter);
    resize(352, 346);

    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setAccessibleName(windowTitle());
    m_memo->setReadOnly(true);
    m_memo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette p = m_memo->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    m_memo->setPalette(p);
    // The key column is padded with blanks, so the text needs even character cells.
    QFont f = m_memo->font();
    f.setFamilies({QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("宋体")});
    f.setStyleHint(QFont::TypeWriter);
    m_memo->setFont(f);
    m_memo->document()->setDocumentMargin(kInnerMargin);

    // The list's lines end with CR LF; the editor takes plain line breaks.
    QString text = ShortcutListText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.chop(1); // the break after the last line starts no line of its own
    m_memo->setPlainText(text);
    layoutMemo();
}

void TShortcutsForm::layoutMemo()
{
    // 2 pixels around the text, 3 at the top.
    m_memo->setGeometry(2, 3, width() - 4, height() - 5);
}

void TShortcutsForm::resizeEvent(QResizeEvent *event)
{
    TBaseForm::resizeEvent(event);
    layoutMemo();
}

void ShowShortcutList(QWidget *owner)
{
    TShortcutsForm form(owner);
    if (!dialogseam::take(form.windowTitle()))
        form.exec();
}

} // namespace notavo
