#pragma once

#include "core/AppConfigMgr.h"
#include "gui/dialogs/BaseFrm.h"

#include <QGroupBox>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimeEdit;

namespace notavo {

class THotKeyEdit;

// A group of radio buttons laid out in columns, of which at most one is chosen.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    TRadioGroup(const QString &caption, const QStringList &items, int columns,
                QWidget *parent = nullptr);

    // The chosen item, -1 for none.
    int ItemIndex() const;
    // A value past the last item chooses the last one; a negative value chooses none.
    void SetItemIndex(int index);
    int Count() const;

private:
    QButtonGroup *m_buttons;
};

// The options dialog "设置": five pages of settings. It edits copies; nothing reaches the
// settings before StoreSettings.
class TConfigForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TConfigForm(QWidget *owner = nullptr);
    ~TConfigForm() override;

    enum Page { GeneralPage, HotKeyPage, InsertTextPage, AlarmPage, DesktopPage, PageCount };

    // Shows the page with the index; an index out of range leaves the page as it is.
    void SelectPage(int page);
    // Copies every setting the dialog edits into its controls and working copies.
    void LoadSettings(const TAppConfigMgr &config);
    // Copies the controls back into the settings, in the order the program has always
    // stored them. Check MarginIsValid() first.
    void StoreSettings(TAppConfigMgr &config) const;
    // Whether the margin field holds a number (it may be emptied).
    bool MarginIsValid() const;

    // The working copies the desktop font and separator colour buttons edit.
    const TFontSpec &DesktopFontCopy() const { return m_desktopFont; }
    int SeperatorColorCopy() const { return m_seperatorColor; }

    QTabWidget *PageControl() const { return m_pages; }
    QPushButton *OkButton() const { return m_okButton; }
    QPushButton *CancelButton() const { return m_cancelButton; }

public Q_SLOTS:
    // OK: refuses to close while the margin field is not a number, says so and shows the
    // field.
    void accept() override;

private:
    QWidget *addPage(const QString &caption, const char *name);
    void buildGeneralPage();
    void buildHotKeyPage();
    void buildInsertTextPage();
    void buildAlarmPage();
    void buildDesktopPage();

    void addCustomTemplate();
    void modifyCustomTemplate();
    void deleteCustomTemplate();
    void chooseDesktopFont();
    void chooseSeperatorColor();

    TFontSpec m_desktopFont;
    int m_seperatorColor = 0;

    QTabWidget *m_pages;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;

    QCheckBox *m_runOnStartup = nullptr;
    QCheckBox *m_minOnClose = nullptr;
    TRadioGroup *m_dblClickTitle = nullptr;
    THotKeyEdit *m_baseHotKey = nullptr;
    QListWidget *m_hotKeyMods = nullptr;
    QLineEdit *m_insLine = nullptr;
    QLineEdit *m_insDate = nullptr;
    QLineEdit *m_insLineDate = nullptr;
    QListWidget *m_insCustom = nullptr;
    QCheckBox *m_alarm = nullptr;
    QCheckBox *m_beep = nullptr;
    QCheckBox *m_shutDown = nullptr;
    QDateEdit *m_shutDownDate = nullptr;
    QTimeEdit *m_shutDownTime = nullptr;
    QCheckBox *m_onDesktop = nullptr;
    QCheckBox *m_showWallPaper = nullptr;
    TRadioGroup *m_desktopAligment = nullptr;
    QLineEdit *m_aligmentSpace = nullptr;
};

// Opens the options dialog over owner on the page with the index, filled from the
// settings. On OK the settings take the dialog's values and the result is true; Cancel,
// Esc and the close box change nothing.
bool ShowConfigDialog(QWidget *owner, TAppConfigMgr &config, int page);

} // namespace notavo
