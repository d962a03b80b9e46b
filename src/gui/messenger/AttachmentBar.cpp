#include "gui/messenger/AttachmentBar.h"

#include "core/AttachmentItem.h"
#include "gui/messenger/DownloadProgress.h"
#include "gui/shell/Pickers.h"
#include "gui/widgets/BarButton.h"
#include "net/AttachmentList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace notavo {

TAttachmentBar::TAttachmentBar(TAttachmentList &list, IShell &shell,
                               std::function<void(const QString &)> appendLine, QWidget *parent)
    : QWidget(parent)
    , m_list(list)
    , m_shell(shell)
    , m_appendLine(std::move(appendLine))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_box = new QComboBox(this);
    m_box->setObjectName(QStringLiteral("ComboBoxAttachment"));
    // On Linux a screen reader hears a drop-down list by its current item; the description
    // says which list it is.
    m_box->setAccessibleName(QStringLiteral("附件列表"));
    m_box->setAccessibleDescription(m_box->accessibleName());
    m_box->setModel(&m_list);
    layout->addWidget(m_box);
    auto *buttons = new QHBoxLayout;
    m_btnSendInfo = makeBarButton(this, "btnSendInfo", QStringLiteral("发送[&S]"));
    auto *hint = new QLabel(QStringLiteral("(Ctrl+Enter传文字/文件)"), this);
    m_btnAddFile = makeBarButton(this, "btnAddFile", QStringLiteral("添加文件[&F]"));
    m_btnAddDir = makeBarButton(this, "btnAddDir", QStringLiteral("添加文件夹[&D]"));
    m_btnDelFileDir = makeBarButton(this, "btnDelFileDir", QStringLiteral("删除[&R]"));
    m_btnSaveFileDir = makeBarButton(this, "btnSaveFileDir", QStringLiteral("保存[&S]"));
    m_btnClearFileDir = makeBarButton(this, "btnClearFileDir", QStringLiteral("清空[&C]"));
    buttons->addWidget(m_btnSendInfo);
    buttons->addWidget(hint);
    buttons->addStretch();
    for (QWidget *w : std::initializer_list<QWidget *>{m_btnAddFile, m_btnAddDir, m_btnDelFileDir,
                                                       m_btnSaveFileDir, m_btnClearFileDir})
        buttons->addWidget(w);
    layout->addLayout(buttons);

    connect(m_btnSendInfo, &QPushButton::clicked, this, &TAttachmentBar::sendRequested);
    connect(m_btnAddFile, &QPushButton::clicked, this, &TAttachmentBar::addFiles);
    connect(m_btnAddDir, &QPushButton::clicked, this, &TAttachmentBar::addDir);
    connect(m_btnDelFileDir, &QPushButton::clicked, this,
            [this] { m_list.Remove(m_box->currentIndex()); });
    connect(m_btnClearFileDir, &QPushButton::clicked, this, [this] { m_list.Clear(); });
    connect(m_btnSaveFileDir, &QPushButton::clicked, this, &TAttachmentBar::saveItem);
    connect(&m_list, &TAttachmentList::receivingChanged, this, &TAttachmentBar::updateButtons);
    connect(&m_list, &QAbstractItemModel::rowsInserted, this, &TAttachmentBar::updateButtons);
    connect(&m_list, &QAbstractItemModel::rowsRemoved, this, &TAttachmentBar::updateButtons);
    connect(&m_list, &QAbstractItemModel::modelReset, this, &TAttachmentBar::updateButtons);
    updateButtons();
}

TAttachmentBar::~TAttachmentBar()
{
    // The list outlives the window: the box lets go of it first.
    m_box->setModel(new QStringListModel(m_box));
}

bool TAttachmentBar::CanAdd() const
{
    return m_btnAddFile->isEnabled();
}

void TAttachmentBar::updateButtons()
{
    const bool receiving = m_list.Receiving();
    for (QPushButton *b : {m_btnSendInfo, m_btnAddFile, m_btnAddDir, m_btnDelFileDir})
        b->setEnabled(!receiving);
    m_btnSaveFileDir->setEnabled(receiving && !m_list.IsEmpty());
    if (m_box->currentIndex() < 0 && !m_list.IsEmpty())
        m_box->setCurrentIndex(0);
}

bool TAttachmentBar::AddPaths(const QStringList &paths)
{
    if (!CanAdd() || paths.isEmpty())
        return false;
    for (const QString &path : paths)
        m_list.Add(TAttachmentItem::ofLocalPath(path));
    m_box->setCurrentIndex(m_list.Count() - 1);
    return true;
}

void TAttachmentBar::addFiles()
{
    const QStringList files =
            pickers::openFiles(window(), QStringLiteral("打开"), QStringLiteral("任意文件 (*.*)"));
    for (const QString &file : files)
        m_list.Add(TAttachmentItem::file(file));
    if (!files.isEmpty())
        m_box->setCurrentIndex(m_list.Count() - 1);
}

void TAttachmentBar::addDir()
{
    const QString folder = pickers::folder(window(), QStringLiteral("要添加的文件夹为："));
    if (folder.isEmpty())
        return;
    m_list.Add(TAttachmentItem::folderItem(folder));
    m_box->setCurrentIndex(m_list.Count() - 1);
}

void TAttachmentBar::saveItem()
{
    const int index = m_box->currentIndex();
    if (index < 0 || index >= m_list.Count())
        return;
    m_btnSaveFileDir->setEnabled(false);
    m_btnClearFileDir->setEnabled(false);
    m_box->setEnabled(false);
    const TAttachmentItem item = m_list.Item(index);
    TDownloadRequest request;
    request.host = m_list.OfferHost();
    request.item = item.text();
    request.target = item.isFile ? pickers::saveFile(window(), QStringLiteral("另存为"), item.name,
                                                     QStringLiteral("任意文件(*.*)"))
                                 : pickers::folder(window(), QStringLiteral("把文件夹保存到："));
    if (!request.target.isEmpty()) {
        const TSaveOutcome outcome = SaveAttachmentItem(window(), m_shell, request, m_appendLine);
        if (outcome.ok) {
            m_list.Remove(static_cast<int>(m_list.Texts().indexOf(request.item)));
            if (!m_list.IsEmpty())
                m_box->setCurrentIndex(0);
        }
    }
    m_btnClearFileDir->setEnabled(true);
    m_box->setEnabled(true);
    updateButtons();
}

} // namespace notavo
