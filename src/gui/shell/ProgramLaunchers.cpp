#include "gui/shell/ProgramLaunchers.h"

#include "core/PubUtils.h"
#include "gui/shell/Command.h"
#include "platform/Shell.h"

#include <QAction>

#ifndef NOTAVO_GAME_URL
#define NOTAVO_GAME_URL "https://notavo.example/"
#endif

namespace notavo {

TProgramLaunchers::TProgramLaunchers(IShell &shell, const Names &names, QObject *parent)
    : QObject(parent)
{
    const TCommandSpec commands[] = {
            {names.notepad, u"记事本(&N)"},  {names.calculator, u"计算器(&C)"},
            {names.infoCard, u"通讯录(&A)"}, {names.datewheel, u"公农历(&R)"},
            {"GameAction", u"轻松一下(&G)"},
    };
    m_actions = makeCommands(this, commands);
    connect(NotepadAction(), &QAction::triggered, this,
            [&shell] { shell.startProgram(shell.textEditor()); });
    connect(CalcAction(), &QAction::triggered, this,
            [&shell] { shell.startProgram(shell.calculator()); });
    const auto sibling = [&shell](const QString &program) {
        shell.startProgram(GetProgramDir() + program, {}, GetProgramDir());
    };
    connect(InfoCardAction(), &QAction::triggered, this,
            [sibling] { sibling(QStringLiteral("Rolodeck")); });
    connect(DatewheelAction(), &QAction::triggered, this,
            [sibling] { sibling(QStringLiteral("Datewheel")); });
    connect(GameAction(), &QAction::triggered, this, [&shell] { shell.openDocument(gameUrl()); });
}

QString TProgramLaunchers::gameUrl()
{
    return QStringLiteral(NOTAVO_GAME_URL);
}

} // namespace notavo
