#include "installer/CFormSetup.h"

#include "core/Errors.h"
#include "core/NotesFolder.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/shell/DialogSeam.h"
#include "installer/Shortcut.h"
#include "platform/Shell.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <unistd.h>

namespace notavo {

namespace {

const QString kProgram = QStringLiteral("Notavo");
const QString kReadme = QStringLiteral("Reame.TXT");

// True when a running process was started from this program file. Such a copy keeps its own
// files open; the new ones take effect when it is started again.
bool runsFrom(const QString &program)
{
    const QString wanted = QFileInfo(program).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        bool isPid = false;
        it.fileName().toLongLong(&isPid);
        if (isPid && QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget() == wanted)
            return true;
    }
    return false;
}

// What the notes program writes into its own folder once it has run there. A distribution
// folder that was tried out holds them too: they go along to a new installation, but never
// replace those of an installation that is already in use. The lock of a running copy is
// never copied (a copy of it would keep the installed program from starting), nor the
// package's mark (a copy made from the package's folder belongs to no package).
bool copiesIntoInstallation(const QString &sourceDir, const QFileInfo &entry, const QString &target)
{
    const QString relative = QDir(sourceDir).relativeFilePath(entry.filePath());
    if (relative == QLatin1String("Notavo.lock") || relative == PackageMarkName())
        return false;
    return !IsNotesEntry(relative) || !QFileInfo::exists(target);
}

// The installation notes in a window of Setup's own, for a desktop that has no program to
// open a text file with. The notes are short: they are read whole.
void showReadme(QWidget *owner, const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = textcodec::decode(f.read(1024 * 1024));
    if (dialogseam::take(text))
        return;
    TBaseForm form(owner);
    form.setObjectName(QStringLiteral("ReadmeForm"));
    form.setWindowTitle(QFileInfo(file).fileName());
    auto *view = new QPlainTextEdit(text, &form);
    view->setObjectName(QStringLiteral("ReadmeText"));
    view->setReadOnly(true);
    auto *close = new QPushButton(QStringLiteral("关闭(&C)"), &form);
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &form, &QDialog::accept);
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(view);
    layout->addWidget(close, 0, Qt::AlignRight);
    form.resize(560, 420);
    close->setFocus();
    form.exec();
}

bool sameFolder(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

TFormSetup::Options TFormSetup::desktopOptions()
{
    Options o;
    o.sourceDir = GetProgramDir();
    o.administrator = ::geteuid() == 0;
    return o;
}

QString TFormSetup::GameLinkName()
{
    return QStringLiteral("打开就能玩的热门游戏.url");
}

TFormSetup::TFormSetup(IShell &shell, Options options, QWidget *parent)
    : TBaseForm(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                                Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint)
    , m_shell(shell)
    , m_source(NormalizeDir(options.sourceDir))
    , m_administrator(options.administrator)
    , m_pickFolder(std::move(options.pickFolder))
    , m_label3(new QLabel(QStringLiteral("Notavo存放文件夹："), this))
    , m_editStoreDir(new QLineEdit(this))
    , m_btnBrowseFolder(new QPushButton(QStringLiteral("..."), this))
    , m_checkBoxCopy(new QCheckBox(QStringLiteral("拷贝文件"), this))
    , m_checkBoxDesktop(new QCheckBox(QStringLiteral("在桌面建快捷方式"), this))
    , m_checkBoxStartMenu(new QCheckBox(QStringLiteral("在开始菜单中加入快捷方式"), this))
    , m_chkGame(new QCheckBox(QStringLiteral("推荐游戏"), this))
    , m_btnStart(new QPushButton(QStringLiteral("开始(&S)"), this))
    , m_btnClose(new QPushButton(QStringLiteral("关闭(&C)"), this))
    , m_shortcut(new TShortcut(this))
{
    if (!m_pickFolder) {
        m_pickFolder = [](QWidget *owner, const QString &title, const QString &start) {
            return QFileDialog::getExistingDirectory(owner, title, start);
        };
    }
    setObjectName(QStringLiteral("FormSetup"));
    setWindowTitle(QStringLiteral("Notavo安装"));
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    setFixedSize(313, 144);

    const struct
    {
        QWidget *widget;
        const char *name;
        QRect rect;
    } layout[] = {
            {m_label3, "Label3", {8, 11, 185, 13}},
            {m_editStoreDir, "EditStoreDir", {8, 27, 265, 21}},
            {m_btnBrowseFolder, "btnBrowseFolder", {275, 27, 25, 21}},
            {m_checkBoxCopy, "CheckBoxCopy", {8, 48, 73, 17}},
            {m_checkBoxDesktop, "CheckBoxDesktop", {8, 71, 185, 17}},
            {m_checkBoxStartMenu, "CheckBoxStartMenu", {8, 94, 177, 15}},
            {m_chkGame, "chkGame", {8, 115, 185, 17}},
            {m_btnStart, "btnStart", {214, 74, 75, 25}},
            {m_btnClose, "btnClose", {214, 106, 75, 25}},
    };
    for (const auto &item : layout) {
        item.widget->setObjectName(QLatin1String(item.name));
        item.widget->setGeometry(item.rect);
    }
    m_shortcut->setObjectName(QStringLiteral("Shortcut1"));
    m_checkBoxDesktop->setChecked(true);
    m_checkBoxStartMenu->setChecked(false);
    m_chkGame->setChecked(true);

    // The start button comes first and is the default one: Enter installs with what is
    // shown, also after the folder or a box was touched (only on the focused close button
    // does Enter close). The folder's "..." belongs to the folder field: after a folder was
    // picked there, Enter installs too rather than opening the dialog again.
    m_btnStart->setDefault(true);
    m_btnBrowseFolder->setAutoDefault(false);
    setTabOrder(m_btnStart, m_btnClose);
    setTabOrder(m_btnClose, m_editStoreDir);
    setTabOrder(m_editStoreDir, m_btnBrowseFolder);
    setTabOrder(m_btnBrowseFolder, m_checkBoxCopy);
    setTabOrder(m_checkBoxCopy, m_checkBoxDesktop);
    setTabOrder(m_checkBoxDesktop, m_checkBoxStartMenu);
    setTabOrder(m_checkBoxStartMenu, m_chkGame);
    m_btnStart->setFocus();

    connect(m_checkBoxCopy, &QCheckBox::toggled, this, &TFormSetup::CheckBoxCopyClick);
    connect(m_btnBrowseFolder, &QPushButton::clicked, this, &TFormSetup::btnBrowseFolderClick);
    connect(m_btnStart, &QPushButton::clicked, this, &TFormSetup::btnStartClick);
    connect(m_btnClose, &QPushButton::clicked, this, &TFormSetup::btnCloseClick);

    FormCreate();
}

bool TFormSetup::IsTemporaryFolder(const QString &folder)
{
    if (folder.contains(QLatin1String("Temp")))
        return true;
    // Linux desktops unpack downloads into the system's temporary folder instead.
    const QString temp = QFileInfo(QDir::tempPath()).canonicalFilePath();
    const QFileInfo info(folder);
    const QString path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    return !temp.isEmpty() && (path == temp || path.startsWith(NormalizeDir(temp)));
}

QString TFormSetup::DefaultTarget() const
{
    if (m_administrator)
        return QStringLiteral("/opt/Notavo");
    return QDir::homePath() + QStringLiteral("/.local/opt/Notavo");
}

void TFormSetup::FormCreate()
{
    {
        // Setting the box below runs CheckBoxCopyClick only when its state changes.
        const QSignalBlocker quiet(m_checkBoxCopy);
        m_checkBoxCopy->setChecked(IsTemporaryFolder(m_source));
    }
    CheckBoxCopyClick();
}

void TFormSetup::CheckBoxCopyClick()
{
    const bool copy = m_checkBoxCopy->isChecked();
    m_editStoreDir->setEnabled(copy);
    m_btnBrowseFolder->setEnabled(copy);
    m_editStoreDir->setText(copy ? DefaultTarget() : m_source);
}

void TFormSetup::btnBrowseFolderClick()
{
    const QString folder =
            m_pickFolder(this, QStringLiteral("请选择Notavo存放文件夹："), m_editStoreDir->text());
    if (!folder.isEmpty())
        m_editStoreDir->setText(folder);
}

void TFormSetup::btnCloseClick()
{
    close();
}

bool TFormSetup::copyFiles(const QString &target)
{
    const bool running = runsFrom(target + QLatin1Char('/') + kProgram);
    const bool intoItself = sameFolder(m_source, target);
    // The package manager keeps a list of the package's files and replaces them itself;
    // files Setup put over them would be neither its nor Setup's.
    if (!intoItself && IsPackageFolder(target)) {
        MsgBox(this,
               QStringLiteral("文件夹“%1”中的 Notavo 是用软件包 notavo 安装的，属于软件包管理器。"
                              "请用软件包管理器（apt）升级或卸载它，或者选择另一个文件夹。")
                       .arg(QDir::toNativeSeparators(target)),
               MsgKind::Warning, MsgButton::Ok);
        return false;
    }
    QStringList failed;
    try {
        CopyFolder(m_source, target, true, &failed,
                   [this](const QFileInfo &entry, const QString &to) {
                       return copiesIntoInstallation(m_source, entry, to);
                   });
    } catch (const ECoreError &) {
        MsgBox(this, QStringLiteral("文件拷贝失败！"), MsgKind::Error, MsgButton::Ok);
        return false;
    }
    QStringList notes;
    if (intoItself)
        notes << QStringLiteral("目标文件夹就是安装程序所在的文件夹，其中的文件保持原样。");
    if (running)
        notes << QStringLiteral("Notavo正在运行：新文件已替换旧文件，Notavo重新启动后生效。");
    if (!failed.isEmpty())
        notes << QStringLiteral("以下文件未能拷贝，原有文件保持不变：\n%1")
                         .arg(failed.join(QLatin1Char('\n')));
    if (!notes.isEmpty())
        MsgBox(this, notes.join(QStringLiteral("\n\n")),
               failed.isEmpty() ? MsgKind::Information : MsgKind::Warning, MsgButton::Ok);
    return true;
}

void TFormSetup::placeGameLink(const QString &target)
{
    // The desktop is the only place; there is no quick-launch bar to put a second one in.
    const QString desktop = TShortcut::DesktopFolder();
    if (desktop.isEmpty() || !QFileInfo(desktop).isDir())
        return;
    const QString link = desktop + QLatin1Char('/') + GameLinkName();
    if (!m_chkGame->isChecked()) {
        QFile::remove(link);
        return;
    }
    const QString from = target + QLatin1Char('/') + GameLinkName();
    if (!QFileInfo(from).isFile() || sameFolder(from, link))
        return; // an existing link stays rather than being removed for nothing
    QFile::remove(link);
    QFile::copy(from, link);
}

void TFormSetup::btnStartClick()
{
    QString typed = ExcludeTrailingDir(m_editStoreDir->text());
    // "~" is the home folder, as in a shell (the default target is shown expanded already).
    if (typed == QStringLiteral("~") || typed.startsWith(QStringLiteral("~/")))
        typed = QDir::homePath() + typed.mid(1);
    m_editStoreDir->setText(typed);
    const QString target = typed;
    const bool copy = m_checkBoxCopy->isChecked();
    if (copy && !copyFiles(target))
        return;

    m_shortcut->setMakeOnDesktop(m_checkBoxDesktop->isChecked());
    m_shortcut->setMakeOnStartMenu(m_checkBoxStartMenu->isChecked());
    m_shortcut->Make(target + QLatin1Char('/') + kProgram, QString(), kProgram, QString());

    placeGameLink(target);

    if (copy) {
        const QString readme = target + QLatin1Char('/') + kReadme;
        if (!m_shell.openDocument(readme))
            showReadme(this, readme);
        if (MsgBox(this, QStringLiteral("马上启动Notavo吗?"), MsgKind::Confirmation,
                   MsgButton::Yes | MsgButton::No, 0) == ModalResult::Yes)
            m_shell.startProgram(target + QLatin1Char('/') + kProgram, {}, target);
    }
    close();
}

} // namespace notavo
