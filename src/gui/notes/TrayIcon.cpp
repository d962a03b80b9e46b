#include "gui/notes/TrayIcon.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace notavo {

namespace {
constexpr int kBalloonMilliseconds = 5000;
} // namespace

TTrayIcon::TTrayIcon(const QIcon &icon, const QList<QAction *> &commands, QAction *exitAction,
                     QObject *parent)
    : QObject(parent)
{
    // Not a child of the window: the window is disabled while it is hidden, and the tray menu
    // must open in every state.
    m_menu = new QMenu;
    m_menu->setObjectName(QStringLiteral("TrayPopupMenu"));
    for (QAction *a : commands) {
        if (a)
            m_menu->addAction(a);
        else
            m_menu->addSeparator();
    }
    m_menu->addSeparator();
    m_showItem = m_menu->addAction(QStringLiteral("打开(&O)"));
    m_showItem->setObjectName(QStringLiteral("TrayPopShowMainFormItem"));
    connect(m_showItem, &QAction::triggered, this, &TTrayIcon::toggleRequested);
    m_menu->addAction(exitAction);
    connect(m_menu, &QMenu::aboutToShow, this, &TTrayIcon::menuAboutToShow);

    m_icon = new QSystemTrayIcon(icon, this);
    m_icon->setObjectName(QStringLiteral("TrayIcon"));
    m_icon->setToolTip(QStringLiteral("Notavo"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A double click arrives as a click followed by a double click: it toggles
                // twice.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    Q_EMIT toggleRequested();
            });
    m_icon->show();
}

TTrayIcon::~TTrayIcon()
{
    m_icon->setContextMenu(nullptr);
    delete m_menu;
}

void TTrayIcon::UpdateMenu(bool windowVisible)
{
    m_showItem->setText(windowVisible ? QStringLiteral("隐藏(&D)") : QStringLiteral("打开(&O)"));
}

bool TTrayIcon::ShowHideHint()
{
    if (!m_icon->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable() ||
        !QSystemTrayIcon::supportsMessages())
        return false;
    // Five seconds, as desktop notifications stay.
    m_icon->showMessage(QStringLiteral("提示"),
                        QStringLiteral("点击此处图标即可再次打开 Notavo 窗口。"),
                        QSystemTrayIcon::Information, kBalloonMilliseconds);
    return true;
}

} // namespace notavo
