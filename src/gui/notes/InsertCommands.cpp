#include "gui/notes/InsertCommands.h"

#include "core/AppConfigMgr.h"
#include "core/TemplateEntries.h"
#include "expr/ExprException.h"
#include "expr/ExprParser.h"
#include "gui/notes/NotesHost.h"
#include "gui/shell/Command.h"
#include "gui/widgets/PadMemo.h"
#include "gui/widgets/PadTabSet.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QWidget>

namespace notavo {

namespace {
constexpr int kCaptionChars = 100;
constexpr int kCaptionPixels = 100;
} // namespace

TInsertCommands::TInsertCommands(INotesHost &host, TAppConfigMgr &config, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_settings(config)
{
    static const TCommandSpec commands[] = {
            {"InsertLineAction", u"分隔行(&L)",
             QKeyCombination(Qt::ControlModifier, Qt::Key_Minus)},
            {"InsertDateAction", u"日期/时间(&D)", QKeyCombination(Qt::Key_F5)},
            {"InsertLineDateAction", u"日期时间分隔行(&B)",
             QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Minus)},
            {"InsertConfigAction", u"插入文本设置(&C)..."},
    };
    const QList<QAction *> actions = makeCommands(this, commands);
    m_line = actions[0];
    m_date = actions[1];
    m_lineDate = actions[2];
    m_config = actions[3];
    connect(m_line, &QAction::triggered, this,
            [this] { InsertTemplate(m_settings.InsertLineText); });
    connect(m_date, &QAction::triggered, this,
            [this] { InsertTemplate(m_settings.InsertDateText); });
    connect(m_lineDate, &QAction::triggered, this,
            [this] { InsertTemplate(m_settings.InsertLineDateText); });
}

void TInsertCommands::FillMenu(QMenu *menu)
{
    m_menu = menu;
    menu->addAction(m_line);
    menu->addAction(m_date);
    menu->addAction(m_lineDate);
    m_n1 = menu->addSeparator();
    m_n1->setObjectName(QStringLiteral("InsertN1Item"));
    m_n2 = menu->addSeparator();
    m_n2->setObjectName(QStringLiteral("InsertN2Item"));
    menu->addAction(m_config);
    connect(menu, &QMenu::aboutToShow, this, &TInsertCommands::rebuildCustomItems);
}

void TInsertCommands::rebuildCustomItems()
{
    for (QAction *item : std::as_const(m_customItems)) {
        m_menu->removeAction(item);
        item->deleteLater();
    }
    m_customItems.clear();
    const QStringList entries = m_settings.InsertCustomList;
    for (int k = 0; k < entries.size(); ++k) {
        const QString templateText = TemplateOfCustomEntry(entries.at(k));
        auto *item = new QAction(CustomCaption(k + 1, templateText), this);
        connect(item, &QAction::triggered, this,
                [this, templateText] { InsertTemplate(templateText); });
        m_menu->insertAction(m_n2, item);
        m_customItems.append(item);
    }
}

QString TInsertCommands::CustomCaption(int number, const QString &templateText) const
{
    QString text = templateText.trimmed();
    // trimmed() stops at white space; the program trims every character of code 32 or below.
    while (!text.isEmpty() && text.front().unicode() <= 32)
        text.remove(0, 1);
    while (!text.isEmpty() && text.back().unicode() <= 32)
        text.chop(1);
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.left(kCaptionChars);
    QWidget *window = m_host.OwnerWindow();
    const QFontMetrics metrics(window ? window->font() : QFont());
    text = ShortenText(text, kCaptionPixels, QStringLiteral("..."), metrics);
    return QStringLiteral("&%1 %2").arg(number).arg(text);
}

QString TInsertCommands::TemplateText(const QString &templateText)
{
    // A parser of its own for every insertion: nothing of an earlier one carries over.
    TExprParser parser;
    try {
        parser.Execute(templateText);
        return parser.ResultText();
    } catch (const EExprError &) {
        return templateText;
    }
}

void TInsertCommands::InsertTemplate(const QString &templateText)
{
    TPadMemo *editor = m_host.ActiveEditor();
    if (!editor)
        return;
    editor->InsertText(TemplateText(templateText), true);
}

} // namespace notavo
