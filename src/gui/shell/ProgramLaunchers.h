#pragma once

#include <QList>
#include <QObject>

class QAction;

namespace notavo {

class IShell;

// The commands both windows have in their Tools menus: the desktop's text editor and
// calculator, the sibling programs Rolodeck (address book) and Datewheel (solar and lunar
// dates) from the program folder, and the product's web page. Each window knows them by its
// own command names.
class TProgramLaunchers : public QObject
{
    Q_OBJECT

public:
    struct Names
    {
        const char *notepad;
        const char *calculator;
        const char *infoCard;
        const char *datewheel;
    };
    TProgramLaunchers(IShell &shell, const Names &names, QObject *parent = nullptr);

    QAction *NotepadAction() const { return m_actions[0]; }
    QAction *CalcAction() const { return m_actions[1]; }
    QAction *InfoCardAction() const { return m_actions[2]; }
    QAction *DatewheelAction() const { return m_actions[3]; }
    QAction *GameAction() const { return m_actions[4]; }
    // In the order above, the Tools menus' order.
    QList<QAction *> Actions() const { return m_actions; }

    // The product's web page GameAction opens (a build setting).
    static QString gameUrl();

private:
    QList<QAction *> m_actions;
};

} // namespace notavo
