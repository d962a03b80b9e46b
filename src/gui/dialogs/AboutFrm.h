#pragma once

#include "gui/dialogs/BaseFrm.h"

class QLabel;
class QPushButton;

namespace notavo {

class IShell;
class THyperLabel;

// The address a mail link opens: the text trimmed, with "mailto:" put in front unless it
// already starts with exactly that.
QString MailToTarget(const QString &address);

// "关于": the program's name and version, a welcome line, acknowledgements, and two links,
// one that writes a mail to the author and one that opens the product's web page.
class TAboutForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TAboutForm(IShell &shell, QWidget *owner = nullptr);

    static QString mailAddress();
    static QString webAddress();

    QLabel *SoftNameLabel() const { return m_softName; }
    QLabel *VersionLabel() const { return m_version; }
    THyperLabel *EmailHyperLabel() const { return m_email; }
    THyperLabel *WebsiteHyperLabel() const { return m_website; }
    QPushButton *OkButton() const { return m_okButton; }

private:
    IShell &m_shell;
    QLabel *m_softName;
    QLabel *m_version;
    THyperLabel *m_email;
    THyperLabel *m_website;
    QPushButton *m_okButton;
};

// Shows the About box modally over owner (tests answer it ahead like a message box).
void ShowAboutBox(QWidget *owner, IShell &shell);

} // namespace notavo
