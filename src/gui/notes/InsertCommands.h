#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMenu;

namespace notavo {

class INotesHost;
class TAppConfigMgr;

// The Insert menu: the separator line, the date and time, the dated separator and the
// user's own templates. Each template is first tried as an expression; its value goes in at
// the caret, or the template itself when it is no expression or fails.
class TInsertCommands : public QObject
{
    Q_OBJECT

public:
    TInsertCommands(INotesHost &host, TAppConfigMgr &config, QObject *parent = nullptr);

    QAction *InsertLineAction() const { return m_line; }
    QAction *InsertDateAction() const { return m_date; }
    QAction *InsertLineDateAction() const { return m_lineDate; }
    // Opens the options dialog on its insert-text page; the window connects it.
    QAction *InsertConfigAction() const { return m_config; }
    // The four above; the window adds them to itself so their keys work without the menu.
    QList<QAction *> Actions() const { return {m_line, m_date, m_lineDate, m_config}; }

    // Fills the menu: the three fixed commands, InsertN1Item, the custom items,
    // InsertN2Item, InsertConfigAction. The custom items are made again each time the menu
    // opens, from the settings of that moment.
    void FillMenu(QMenu *menu);
    // Puts template's text (or value) into the active editor as one undoable edit.
    void InsertTemplate(const QString &templateText);
    // The text a template inserts.
    static QString TemplateText(const QString &templateText);
    // The caption of custom item number (1-based): "&%d %s" with the template on one line,
    // cut to 100 pixels of the window's font.
    QString CustomCaption(int number, const QString &templateText) const;

private:
    void rebuildCustomItems();

    INotesHost &m_host;
    TAppConfigMgr &m_settings;
    QAction *m_line = nullptr;
    QAction *m_date = nullptr;
    QAction *m_lineDate = nullptr;
    QAction *m_config = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_n1 = nullptr;
    QAction *m_n2 = nullptr;
    QList<QAction *> m_customItems;
};

} // namespace notavo
