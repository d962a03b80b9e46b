#include "gui/dialogs/ConfigFrm.h"

#include "core/TemplateEntries.h"
#include "gui/dialogs/InputMemoFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/shell/DesktopSession.h"
#include "gui/shell/DialogSeam.h"
#include "gui/shell/Pickers.h"
#include "gui/widgets/HotKeyEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>

#include <algorithm>

namespace notavo {

namespace {

constexpr int kClientWidth = 304;
constexpr int kClientHeight = 292;
constexpr int kMargin = 6;
constexpr int kButtonBand = 33;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 21;
// The most digits the margin field takes, so that its text always fits an int.
constexpr int kMarginDigits = 9;

struct TModifierItem
{
    const char *caption;
    THotKeyModifier bit;
};
// The order of the check list: two columns, Ctrl and Alt in the first.
constexpr TModifierItem kModifierItems[] = {
        {"Ctrl", moControl},
        {"Alt", moAlt},
        {"Shift", moShift},
        {"Win", moWin},
};

// Tabs with less room beside their captions, so that the five pages' tabs fit the dialog's
// width side by side, as they do with the bitmap font the dialog was laid out for.
class TCompactTabStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return 12;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption, int x, int y)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->move(x, y);
    box->adjustSize();
    return box;
}

QLabel *label(QWidget *parent, const QString &caption, int x, int y, const char *name = nullptr)
{
    auto *l = new QLabel(caption, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->move(x, y);
    l->adjustSize();
    return l;
}

QGroupBox *group(QWidget *parent, const QString &caption, const QRect &bounds)
{
    auto *g = new QGroupBox(caption, parent);
    g->setGeometry(bounds);
    return g;
}

// A one-line edit with its caption above it.
QLineEdit *labeledEdit(QWidget *parent, const char *name, const QString &caption,
                       const QRect &bounds)
{
    QLabel *l = label(parent, caption, bounds.left(), bounds.top() - 15);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(bounds);
    l->setBuddy(edit);
    return edit;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QRect &bounds)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(bounds);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---------------------------------------------------------------- radio group

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, int columns,
                         QWidget *parent)
    : QGroupBox(caption, parent)
    , m_buttons(new QButtonGroup(this))
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setVerticalSpacing(2);
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i), this);
        m_buttons->addButton(radio, i);
        // Filled column by column, as the items are read.
        layout->addWidget(radio, i % rows, i / rows);
    }
}

int TRadioGroup::ItemIndex() const
{
    return m_buttons->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    index = std::min(index, Count() - 1);
    if (index < 0) {
        // A button group keeps one button checked unless it lets go for a moment.
        m_buttons->setExclusive(false);
        for (QAbstractButton *b : m_buttons->buttons())
            b->setChecked(false);
        m_buttons->setExclusive(true);
        return;
    }
    m_buttons->button(index)->setChecked(true);
}

int TRadioGroup::Count() const
{
    return static_cast<int>(m_buttons->buttons().size());
}

// ---------------------------------------------------------------- the dialog

TConfigForm::TConfigForm(QWidget *owner)
    : TBaseForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_pages(new QTabWidget(this))
    , m_okButton(new QPushButton(QStringLiteral("确定"), this))
    , m_cancelButton(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("ConfigForm"));
    setWindowTitle(QStringLiteral("设置"));
    setPosition(Position::OwnerFormCenter);
    setFixedSize(kClientWidth, kClientHeight);

    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->setAccessibleName(windowTitle());
    auto *tabStyle = new TCompactTabStyle;
    tabStyle->setParent(m_pages);
    m_pages->tabBar()->setStyle(tabStyle);
    m_pages->setGeometry(kMargin, kMargin, kClientWidth - 2 * kMargin,
                         kClientHeight - kMargin - kButtonBand);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    const int buttonTop = kClientHeight - kButtonBand + (kButtonBand - kButtonHeight) / 2;
    m_cancelButton->setGeometry(kClientWidth - kMargin - kButtonWidth, buttonTop, kButtonWidth,
                                kButtonHeight);
    m_okButton->setGeometry(m_cancelButton->x() - 8 - kButtonWidth, buttonTop, kButtonWidth,
                            kButtonHeight);
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &TConfigForm::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &TConfigForm::reject);

    buildGeneralPage();
    buildHotKeyPage();
    buildInsertTextPage();
    buildAlarmPage();
    buildDesktopPage();

    // Tab runs from the page tabs through the shown page, top to bottom, to the buttons below.
    QWidget *lastOnPages = m_pages;
    for (QWidget *w = m_pages->nextInFocusChain(); w != m_pages; w = w->nextInFocusChain()) {
        if (m_pages->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus)
            lastOnPages = w;
    }
    setTabOrder(lastOnPages, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    m_pages->setCurrentIndex(GeneralPage);
    m_runOnStartup->setFocus();
}

TConfigForm::~TConfigForm() = default;

QWidget *TConfigForm::addPage(const QString &caption, const char *name)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    m_pages->addTab(page, caption);
    return page;
}

void TConfigForm::buildGeneralPage()
{
    QWidget *page = addPage(QStringLiteral("常规"), "GeneralTabSheet");
    QGroupBox *options = group(page, QStringLiteral("常规选项"), QRect(8, 6, 268, 68));
    m_runOnStartup =
            checkBox(options, "RunOnStartupCheckBox", QStringLiteral("系统启动时自动运行"), 14, 20);
    m_minOnClose = checkBox(options, "MinOnCloseCheckBox",
                            QStringLiteral("点击主窗口的关闭按钮时最小化"), 14, 42);
    m_dblClickTitle = new TRadioGroup(
            QStringLiteral("双击页面标题时"),
            {QStringLiteral("无动作"), QStringLiteral("删除页面"), QStringLiteral("修改标题")}, 3,
            page);
    m_dblClickTitle->setObjectName(QStringLiteral("DblClickTitleRadioGroup"));
    m_dblClickTitle->setGeometry(8, 82, 268, 48);
}

void TConfigForm::buildHotKeyPage()
{
    QWidget *page = addPage(QStringLiteral("热键"), "HotKeyTabSheet");
    QGroupBox *box = group(page, QStringLiteral("显示/隐藏主窗口 热键"), QRect(8, 6, 268, 116));
    QLabel *baseLabel = label(box, QStringLiteral("基本键:"), 14, 27);
    m_baseHotKey = new THotKeyEdit(box);
    m_baseHotKey->setObjectName(QStringLiteral("BaseHotKey"));
    m_baseHotKey->setGeometry(70, 23, 121, 21);
    baseLabel->setBuddy(m_baseHotKey);

    QLabel *modsLabel = label(box, QStringLiteral("组合键:"), 14, 58);
    m_hotKeyMods = new QListWidget(box);
    modsLabel->setBuddy(m_hotKeyMods);
    // A list takes its name from its own setting only, not from a buddy label.
    m_hotKeyMods->setAccessibleName(QStringLiteral("组合键"));
    m_hotKeyMods->setObjectName(QStringLiteral("HotKeyModCheckListBox"));
    m_hotKeyMods->setGeometry(70, 56, 121, 44);
    // Two columns, filled top to bottom.
    m_hotKeyMods->setFlow(QListView::TopToBottom);
    m_hotKeyMods->setWrapping(true);
    m_hotKeyMods->setGridSize(QSize(58, 19));
    m_hotKeyMods->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_hotKeyMods->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const TModifierItem &m : kModifierItems) {
        auto *item = new QListWidgetItem(QLatin1String(m.caption), m_hotKeyMods);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, static_cast<int>(m.bit));
    }
    // Where no program can have a global hotkey (Wayland without the portal's global
    // shortcuts), the page says so.
    if (!desktopsession::globalHotKeysAvailable()) {
        QLabel *note = label(page, QStringLiteral("当前桌面不支持全局热键，热键不会生效。"), 8, 130,
                             "HotKeyUnsupportedLabel");
        note->setWordWrap(true);
        note->setGeometry(8, 130, 268, 36);
    }
}

void TConfigForm::buildInsertTextPage()
{
    QWidget *page = addPage(QStringLiteral("插入文本"), "InsertTextTabSheet");
    QGroupBox *box = group(page, QStringLiteral("插入格式"), QRect(8, 4, 268, 136));
    m_insLine = labeledEdit(box, "InsLineEdit", QStringLiteral("分隔行:"), QRect(12, 33, 244, 21));
    m_insDate =
            labeledEdit(box, "InsDateEdit", QStringLiteral("日期时间:"), QRect(12, 71, 244, 21));
    m_insLineDate = labeledEdit(box, "InsLineDateEdit", QStringLiteral("日期时间分隔行:"),
                                QRect(12, 109, 244, 21));

    // The custom template list: built and working, but not shown.
    QLabel *customLabel = label(page, QStringLiteral("自定义:"), 8, 146, "Label3");
    auto *divider = new QFrame(page);
    divider->setObjectName(QStringLiteral("Bevel1"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setGeometry(56, 146, 220, 12);
    m_insCustom = new QListWidget(page);
    m_insCustom->setObjectName(QStringLiteral("InsCustomListBox"));
    customLabel->setBuddy(m_insCustom);
    m_insCustom->setAccessibleName(QStringLiteral("自定义"));
    m_insCustom->setGeometry(8, 162, 200, 60);
    QPushButton *add =
            button(page, "InsCustomAddButton", QStringLiteral("添加"), QRect(216, 162, 60, 19));
    QPushButton *modify =
            button(page, "InsCustomModifyButton", QStringLiteral("修改"), QRect(216, 182, 60, 19));
    QPushButton *remove =
            button(page, "InsCustomDeleteButton", QStringLiteral("删除"), QRect(216, 202, 60, 19));
    for (QWidget *w :
         std::initializer_list<QWidget *>{customLabel, divider, m_insCustom, add, modify, remove})
        w->setVisible(false);
    connect(add, &QPushButton::clicked, this, &TConfigForm::addCustomTemplate);
    connect(modify, &QPushButton::clicked, this, &TConfigForm::modifyCustomTemplate);
    connect(m_insCustom, &QListWidget::itemDoubleClicked, this, &TConfigForm::modifyCustomTemplate);
    connect(remove, &QPushButton::clicked, this, &TConfigForm::deleteCustomTemplate);
}

void TConfigForm::buildAlarmPage()
{
    QWidget *page = addPage(QStringLiteral("定时提醒"), "AlarmTabSheet");
    QGroupBox *box = group(page, QStringLiteral("提醒选项"), QRect(8, 6, 268, 126));
    m_alarm = checkBox(box, "AlarmCheckBox", QStringLiteral("定时提醒"), 14, 20);
    m_beep = checkBox(box, "BeepCheckBox", QStringLiteral("声音提醒"), 32, 42);
    m_shutDown = checkBox(box, "ShutDownCheckBox", QStringLiteral("定时关机"), 14, 70);
    m_shutDownDate = new QDateEdit(box);
    m_shutDownDate->setObjectName(QStringLiteral("ShutDownTimeDatePicker"));
    m_shutDownDate->setAccessibleName(QStringLiteral("关机日期"));
    m_shutDownDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_shutDownDate->setCalendarPopup(false);
    m_shutDownDate->setGeometry(32, 94, 112, 21);
    m_shutDownTime = new QTimeEdit(box);
    m_shutDownTime->setObjectName(QStringLiteral("ShutDownTimeTimePicker"));
    m_shutDownTime->setAccessibleName(QStringLiteral("关机时间"));
    m_shutDownTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_shutDownTime->setGeometry(150, 94, 96, 21);
}

void TConfigForm::buildDesktopPage()
{
    QWidget *page = addPage(QStringLiteral("桌面显示"), "DesktopTabSheet");
    QGroupBox *show = group(page, QStringLiteral("显示选项"), QRect(8, 4, 268, 46));
    m_onDesktop = checkBox(show, "OnDesktopCheckBox", QStringLiteral("桌面显示"), 14, 20);
    m_showWallPaper = checkBox(show, "ShowWallPaperCheckBox", QStringLiteral("显示墙纸"), 140, 20);

    QGroupBox *position = group(page, QStringLiteral("文字位置"), QRect(8, 56, 268, 110));
    m_desktopAligment = new TRadioGroup(
            QStringLiteral("对齐方式"),
            {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")}, 1,
            position);
    m_desktopAligment->setObjectName(QStringLiteral("DesktopAligmentRadioGroup"));
    m_desktopAligment->setGeometry(12, 20, 120, 80);
    QLabel *spaceLabel = label(position, QStringLiteral("边距"), 148, 43);
    m_aligmentSpace = new QLineEdit(position);
    m_aligmentSpace->setObjectName(QStringLiteral("AligmentSpaceLabeledEdit"));
    // Wide enough for the largest margin; two more digits may be typed, so that a longer
    // number shows whole and is refused at OK instead of being cut without a word.
    const int digitsWidth =
            m_aligmentSpace->fontMetrics().horizontalAdvance(QString(kMarginDigits, u'9')) + 12;
    m_aligmentSpace->setGeometry(180, 40, std::min(std::max(64, digitsWidth), 268 - 180 - 6), 21);
    m_aligmentSpace->setMaxLength(kMarginDigits + 2);
    m_aligmentSpace->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]*")), m_aligmentSpace));
    spaceLabel->setBuddy(m_aligmentSpace);

    QPushButton *font =
            button(page, "DesktoFontButton", QStringLiteral("文字字体"), QRect(8, 176, 90, 23));
    QPushButton *color = button(page, "SeperatorColorButton", QStringLiteral("分割线颜色"),
                                QRect(106, 176, 90, 23));
    // The text is drawn on the X11 root window; elsewhere there is none to draw on.
    if (!desktopsession::isX11()) {
        QLabel *note = label(page, QStringLiteral("当前桌面不支持在桌面上显示文字。"), 8, 203,
                             "DesktopUnsupportedLabel");
        note->setWordWrap(true);
        note->setGeometry(8, 203, 268, 18);
    }
    connect(font, &QPushButton::clicked, this, &TConfigForm::chooseDesktopFont);
    connect(color, &QPushButton::clicked, this, &TConfigForm::chooseSeperatorColor);
}

void TConfigForm::SelectPage(int page)
{
    if (page >= 0 && page < m_pages->count())
        m_pages->setCurrentIndex(page);
}

void TConfigForm::LoadSettings(const TAppConfigMgr &config)
{
    m_runOnStartup->setChecked(config.RunOnStartup);
    m_minOnClose->setChecked(config.MinOnClose);
    m_dblClickTitle->SetItemIndex(config.DblClickTitleActionType);

    m_baseHotKey->SetHotKey(CodeOfVirtualKey(VirtualKeyOfOrdinal(config.HotKeyBase)));
    for (int i = 0; i < m_hotKeyMods->count(); ++i) {
        QListWidgetItem *item = m_hotKeyMods->item(i);
        const bool set = config.HotKeyModifiers & item->data(Qt::UserRole).toInt();
        item->setCheckState(set ? Qt::Checked : Qt::Unchecked);
    }

    m_insLine->setText(config.InsertLineText);
    m_insDate->setText(config.InsertDateText);
    m_insLineDate->setText(config.InsertLineDateText);
    m_insLine->setCursorPosition(0);
    m_insDate->setCursorPosition(0);
    m_insLineDate->setCursorPosition(0);
    m_insCustom->clear();
    m_insCustom->addItems(config.InsertCustomList);

    m_alarm->setChecked(config.Alarm);
    m_beep->setChecked(config.Beep);
    m_shutDown->setChecked(config.ShutDown);
    m_shutDownDate->setDate(config.ShutDownTime.date());
    m_shutDownTime->setTime(config.ShutDownTime.time());

    m_onDesktop->setChecked(config.OnDesktop);
    m_showWallPaper->setChecked(config.ShowWallPaper);
    m_desktopAligment->SetItemIndex(config.DesktopAligment);
    m_aligmentSpace->setText(QString::number(config.AligmentSpace));
    m_desktopFont = config.DesktopFont;
    m_seperatorColor = config.SeperatorColor;
}

bool TConfigForm::MarginIsValid() const
{
    const QString text = m_aligmentSpace->text();
    return !text.isEmpty() && text.size() <= kMarginDigits;
}

void TConfigForm::StoreSettings(TAppConfigMgr &config) const
{
    config.RunOnStartup = m_runOnStartup->isChecked();
    config.MinOnClose = m_minOnClose->isChecked();
    // Nothing chosen (the stored value was out of range) keeps the stored value.
    if (const int index = m_dblClickTitle->ItemIndex(); index >= 0)
        config.DblClickTitleActionType = index;

    config.HotKeyBase = VirtualKeyOfCode(m_baseHotKey->HotKey());
    int modifiers = 0;
    for (int i = 0; i < m_hotKeyMods->count(); ++i) {
        const QListWidgetItem *item = m_hotKeyMods->item(i);
        if (item->checkState() == Qt::Checked)
            modifiers += item->data(Qt::UserRole).toInt();
    }
    config.HotKeyModifiers = modifiers;

    config.InsertLineText = m_insLine->text();
    config.InsertDateText = m_insDate->text();
    config.InsertLineDateText = m_insLineDate->text();
    QStringList custom;
    for (int i = 0; i < m_insCustom->count(); ++i)
        custom << m_insCustom->item(i)->text();
    config.SetInsertCustomList(custom);

    config.Alarm = m_alarm->isChecked();
    config.Beep = m_beep->isChecked();
    config.ShutDown = m_shutDown->isChecked();
    config.ShutDownTime = QDateTime(m_shutDownDate->date(), m_shutDownTime->time());

    config.OnDesktop = m_onDesktop->isChecked();
    config.ShowWallPaper = m_showWallPaper->isChecked();
    if (const int index = m_desktopAligment->ItemIndex(); index >= 0)
        config.DesktopAligment = index;
    bool ok = false;
    if (const int space = m_aligmentSpace->text().toInt(&ok); ok)
        config.AligmentSpace = space;
    config.DesktopFont = m_desktopFont;
    config.SeperatorColor = m_seperatorColor;
}

void TConfigForm::accept()
{
    if (!MarginIsValid()) {
        m_pages->setCurrentIndex(DesktopPage);
        MsgBox(this,
               m_aligmentSpace->text().isEmpty()
                       ? QStringLiteral("请输入边距（一个整数），边距不能为空。")
                       : QStringLiteral("边距太大：最多 %1 位数字。").arg(kMarginDigits),
               MsgKind::Warning, MsgButton::Ok);
        m_aligmentSpace->setFocus();
        return;
    }
    TBaseForm::accept();
}

void TConfigForm::addCustomTemplate()
{
    QString text;
    if (!InputMemoText(this, QStringLiteral("添加"), QStringLiteral("请输入自定义文本:"), text,
                       false, 0))
        return;
    m_insCustom->addItem(CustomEntryOfTemplate(text));
}

void TConfigForm::modifyCustomTemplate()
{
    QListWidgetItem *item = m_insCustom->currentItem();
    if (!item || !item->isSelected())
        return;
    QString text = TemplateOfCustomEntry(item->text());
    if (!InputMemoText(this, QStringLiteral("修改"), QStringLiteral("请输入自定义文本:"), text,
                       false, 0))
        return;
    item->setText(CustomEntryOfTemplate(text));
}

void TConfigForm::deleteCustomTemplate()
{
    QListWidgetItem *item = m_insCustom->currentItem();
    if (!item || !item->isSelected())
        return;
    if (MsgBox(this, QStringLiteral("确实删除吗？"), MsgKind::Confirmation,
               MsgButton::Yes | MsgButton::No) == ModalResult::Yes)
        delete item;
}

void TConfigForm::chooseDesktopFont()
{
    TFontSpec font = m_desktopFont;
    if (pickers::storedFont(this, font))
        m_desktopFont = font;
}

void TConfigForm::chooseSeperatorColor()
{
    int color = m_seperatorColor;
    if (pickers::storedColor(this, color))
        m_seperatorColor = color;
}

bool ShowConfigDialog(QWidget *owner, TAppConfigMgr &config, int page)
{
    TConfigForm form(owner);
    form.SelectPage(page);
    form.LoadSettings(config);
    bool accepted;
    if (const auto answer = dialogseam::take(form.windowTitle()))
        accepted = answer->result == ModalResult::Ok; // OK pressed without changing anything
    else
        accepted = form.exec() == QDialog::Accepted;
    if (!accepted)
        return false;
    form.StoreSettings(config);
    return true;
}

} // namespace notavo
