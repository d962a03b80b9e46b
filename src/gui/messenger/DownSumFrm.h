#pragma once

#include "gui/dialogs/BaseFrm.h"

class QLabel;
class QPushButton;

namespace notavo {

class IShell;

// "文件(夹)传输完成": names the saved file or folder and offers to open it or its folder.
class TfrmDownSum : public TBaseForm
{
    Q_OBJECT

public:
    TfrmDownSum(IShell &shell, const QString &localPath, QWidget *owner = nullptr);

    // The folder part of a local path: everything up to and with its last delimiter.
    static QString folderOf(const QString &localPath);

    QLabel *LabelFileDir() const { return m_labelFileDir; }
    QPushButton *btnOpenFile() const { return m_openFile; }
    QPushButton *btnOpenDir() const { return m_openDir; }
    QPushButton *btnClose() const { return m_close; }

private:
    IShell &m_shell;
    QString m_path;
    QLabel *m_labelFileDir;
    QPushButton *m_openFile;
    QPushButton *m_openDir;
    QPushButton *m_close;
};

} // namespace notavo
