#include "gui/messenger/DownSumFrm.h"

#include "platform/Shell.h"

#include <QLabel>
#include <QPushButton>

namespace notavo {

TfrmDownSum::TfrmDownSum(IShell &shell, const QString &localPath, QWidget *owner)
    : TBaseForm(owner)
    , m_shell(shell)
    , m_path(localPath)
{
    setObjectName(QStringLiteral("frmDownSum"));
    setWindowTitle(QStringLiteral("文件(夹)传输完成"));
    setPosition(Position::OwnerFormCenter);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(13);
    setFont(f);
    setFixedSize(250, 113);

    auto *caption = new QLabel(QStringLiteral("当前文件(夹):"), this);
    caption->move(8, 8);
    caption->adjustSize();
    m_labelFileDir = new QLabel(localPath, this);
    m_labelFileDir->setObjectName(QStringLiteral("LabelFileDir"));
    m_labelFileDir->setGeometry(8, 24, 233, 49);
    m_labelFileDir->setWordWrap(true);
    m_labelFileDir->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_openFile = new QPushButton(QStringLiteral("打开文件[&F]"), this);
    m_openFile->setObjectName(QStringLiteral("btnOpenFile"));
    m_openFile->setGeometry(8, 80, 75, 25);
    m_openDir = new QPushButton(QStringLiteral("打开文件夹[&D]"), this);
    m_openDir->setObjectName(QStringLiteral("btnOpenDir"));
    m_openDir->setGeometry(87, 80, 85, 25);
    m_close = new QPushButton(QStringLiteral("关闭[&C]"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_close->setGeometry(176, 80, 65, 25);

    connect(m_openFile, &QPushButton::clicked, this, [this] {
        m_shell.openDocument(m_path);
        accept();
    });
    connect(m_openDir, &QPushButton::clicked, this, [this] {
        m_shell.openDocument(folderOf(m_path));
        accept();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmDownSum::folderOf(const QString &localPath)
{
    return localPath.left(localPath.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace notavo
