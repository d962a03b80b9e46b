#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;

namespace notavo {

class IShell;
class TAttachmentList;

// The messenger's message bar: the attachment list (the session's model) across the full
// width, and below it the send button with its hint and the buttons that add files and
// folders, remove one, save a received one and clear the list. While an accepted offer is
// listed, send, add and remove are off and save is on (while items remain).
class TAttachmentBar : public QWidget
{
    Q_OBJECT

public:
    // appendLine: where the conversation line of a saved item goes.
    TAttachmentBar(TAttachmentList &list, IShell &shell,
                   std::function<void(const QString &)> appendLine, QWidget *parent = nullptr);
    ~TAttachmentBar() override;

    QComboBox *AttachmentBox() const { return m_box; }
    QPushButton *BtnSendInfo() const { return m_btnSendInfo; }
    QPushButton *BtnAddFile() const { return m_btnAddFile; }
    QPushButton *BtnAddDir() const { return m_btnAddDir; }
    QPushButton *BtnDelFileDir() const { return m_btnDelFileDir; }
    QPushButton *BtnSaveFileDir() const { return m_btnSaveFileDir; }
    QPushButton *BtnClearFileDir() const { return m_btnClearFileDir; }

    // Dropped files and folders join the list, the last one selected; false (nothing added)
    // while an offer is listed or when there is nothing.
    bool AddPaths(const QStringList &paths);
    bool CanAdd() const;

Q_SIGNALS:
    void sendRequested();

private:
    void updateButtons();
    void addFiles();
    void addDir();
    void saveItem();

    TAttachmentList &m_list;
    IShell &m_shell;
    std::function<void(const QString &)> m_appendLine;
    QComboBox *m_box;
    QPushButton *m_btnSendInfo;
    QPushButton *m_btnAddFile;
    QPushButton *m_btnAddDir;
    QPushButton *m_btnDelFileDir;
    QPushButton *m_btnSaveFileDir;
    QPushButton *m_btnClearFileDir;
};

} // namespace notavo
