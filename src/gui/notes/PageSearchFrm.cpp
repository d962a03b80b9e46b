#include "gui/notes/PageSearchFrm.h"

#include "gui/notes/Notebook.h"
#include "gui/widgets/CrLfText.h"
#include "gui/widgets/OneLineField.h"
#include "gui/widgets/PadMemo.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeView>
#include <QVBoxLayout>

namespace notavo {

namespace {

constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint;
// Where the marked match begins in the shown line, and how long it is.
constexpr int kMatchStartRole = Qt::UserRole + 1;
constexpr int kMatchLengthRole = Qt::UserRole + 2;
// A line is shown from a little before its match when the match stands far to the right.
constexpr int kLeadBeforeMatch = 20;
constexpr int kFarRight = 40;
constexpr int kMaxShownLine = 400;

enum Column { PageColumn, LineColumn, TextColumn, ColumnCount };

// Paints the line of a match with the match marked.
class TMatchDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const int margin =
                style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget)
                                   .adjusted(margin, 0, -margin, 0);
        const int start = index.data(kMatchStartRole).toInt();
        const int length = index.data(kMatchLengthRole).toInt();
        const QFontMetrics metrics(opt.font);
        const bool selected = opt.state & QStyle::State_Selected;
        const QColor textColor =
                opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);

        painter->save();
        painter->setClipRect(area);
        painter->setFont(opt.font);
        const QRect mark(area.left() + metrics.horizontalAdvance(text.left(start)), area.top() + 1,
                         metrics.horizontalAdvance(text.mid(start, length)), area.height() - 2);
        painter->fillRect(mark, QColor(255, 214, 0));
        painter->setPen(textColor);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        painter->drawText(area, flags, text);
        // The match itself in dark letters on the mark, selected row or not.
        painter->setClipRect(mark.intersected(area));
        painter->setPen(Qt::black);
        painter->drawText(area, flags, text);
        painter->restore();
    }
};

} // namespace

// The matches of the last search as rows: page title, line number (from 1) and the line.
class TPageMatchModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setResult(TPageSearchResult result)
    {
        beginResetModel();
        m_result = std::move(result);
        endResetModel();
    }
    const TPageSearchResult &result() const { return m_result; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_result.matches.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_result.matches.size())
            return {};
        const TPageMatch &match = m_result.matches.at(index.row());
        switch (index.column()) {
        case PageColumn:
            if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
                return m_result.titles.at(match.page);
            break;
        case LineColumn:
            if (role == Qt::DisplayRole)
                return match.line + 1;
            if (role == Qt::TextAlignmentRole)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case TextColumn: {
            if (role == Qt::ToolTipRole)
                return m_result.lineText(match);
            if (role != Qt::DisplayRole && role != kMatchStartRole && role != kMatchLengthRole)
                break;
            const QString line = m_result.lineText(match);
            const int column = std::min(match.column(), static_cast<int>(line.size()));
            // A match that runs over the line's end is marked up to it.
            const int length = std::min(match.length, static_cast<int>(line.size()) - column);
            int cut = 0;
            QString shown;
            if (column > kFarRight) {
                cut = column - kLeadBeforeMatch;
                shown = QStringLiteral("…");
            }
            shown += line.mid(cut, kMaxShownLine);
            const int start = column - cut + (cut > 0 ? 1 : 0);
            if (role == kMatchStartRole)
                return start;
            if (role == kMatchLengthRole)
                return length;
            shown.replace(QLatin1Char('\t'), QLatin1Char(' '));
            return shown;
        }
        default:
            break;
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case PageColumn:
            return QStringLiteral("页面");
        case LineColumn:
            return QStringLiteral("行");
        case TextColumn:
            return QStringLiteral("内容");
        default:
            return {};
        }
    }

private:
    TPageSearchResult m_result;
};

TPageSearchForm::TPageSearchForm(TNotebook &notebook, QWidget *owner)
    : TBaseForm(owner, kDialogFlags)
    , m_notebook(notebook)
    , m_findEdit(new QLineEdit(this))
    , m_matchCase(new QCheckBox(QStringLiteral("区分大小写(&C)"), this))
    , m_wholeWord(new QCheckBox(QStringLiteral("全字匹配(&W)"), this))
    , m_findButton(new QPushButton(QStringLiteral("查找(&F)"), this))
    , m_closeButton(new QPushButton(QStringLiteral("关闭"), this))
    , m_resultView(new QTreeView(this))
    , m_status(new QLabel(this))
    , m_model(new TPageMatchModel(this))
{
    setObjectName(QStringLiteral("PageSearchDialog"));
    setWindowTitle(QStringLiteral("全部页面查找"));
    setModal(false);
    setPosition(TBaseForm::Position::OwnerFormCenter);
    allowLineBreaks(m_findEdit); // as in the find dialog, a search may span lines
    m_findEdit->setObjectName(QStringLiteral("FindEdit"));
    m_matchCase->setObjectName(QStringLiteral("MatchCaseCheck"));
    m_wholeWord->setObjectName(QStringLiteral("WholeWordCheck"));
    m_findButton->setObjectName(QStringLiteral("FindButton"));
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_resultView->setObjectName(QStringLiteral("ResultView"));
    m_resultView->setAccessibleName(QStringLiteral("查找结果"));
    // Enter belongs to the text and the list; no button takes it over.
    m_findButton->setAutoDefault(false);
    m_closeButton->setAutoDefault(false);

    m_resultView->setModel(m_model);
    m_resultView->setItemDelegateForColumn(TextColumn, new TMatchDelegate(m_resultView));
    m_resultView->setRootIsDecorated(false);
    m_resultView->setUniformRowHeights(true);
    m_resultView->setAllColumnsShowFocus(true);
    m_resultView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_resultView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_resultView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_resultView->setTextElideMode(Qt::ElideRight);
    m_resultView->header()->setStretchLastSection(true);
    m_resultView->setColumnWidth(PageColumn, 110);
    m_resultView->setColumnWidth(LineColumn, 50);
    m_resultView->installEventFilter(this);
    m_findEdit->installEventFilter(this);

    auto *findLabel = new QLabel(QStringLiteral("查找内容(&N):"), this);
    findLabel->setBuddy(m_findEdit);
    auto *grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_findEdit, 0, 1);
    grid->addWidget(m_findButton, 0, 2);
    auto *options = new QHBoxLayout;
    options->addWidget(m_matchCase);
    options->addWidget(m_wholeWord);
    options->addStretch();
    grid->addLayout(options, 1, 1);
    grid->addWidget(m_closeButton, 1, 2);
    grid->addWidget(m_resultView, 2, 0, 1, 3);
    grid->addWidget(m_status, 3, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    resize(560, 360);

    setTabOrder(m_findEdit, m_matchCase);
    setTabOrder(m_matchCase, m_wholeWord);
    setTabOrder(m_wholeWord, m_findButton);
    setTabOrder(m_findButton, m_closeButton);
    setTabOrder(m_closeButton, m_resultView);

    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] {
        // Back in the dialog with the list it showed, Enter goes on to the selected match;
        // a changed text or option lists again.
        const TPageSearchResult &listed = result();
        const QModelIndex current = m_resultView->currentIndex();
        if (m_searched && current.isValid() && listed.query == m_findEdit->text() &&
            listed.options.matchCase == m_matchCase->isChecked() &&
            listed.options.wholeWord == m_wholeWord->isChecked())
            ShowMatch(current.row());
        else
            Search();
    });
    connect(m_findButton, &QPushButton::clicked, this, &TPageSearchForm::Search);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_findEdit, &QLineEdit::textChanged, this, &TPageSearchForm::updateButtons);
    connect(m_resultView, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { ShowMatch(index.row()); });
    updateButtons();
}

TPageSearchForm::~TPageSearchForm() = default;

const TPageSearchResult &TPageSearchForm::result() const
{
    return m_model->result();
}

void TPageSearchForm::Execute()
{
    show();
    raise();
    activateWindow();
    m_findEdit->setFocus();
    m_findEdit->selectAll();
}

void TPageSearchForm::updateButtons()
{
    m_findButton->setEnabled(!m_findEdit->text().isEmpty());
}

QList<TPageSearchForm::TPageStamp> TPageSearchForm::pageStamps() const
{
    QList<TPageStamp> stamps;
    const int count = m_notebook.PageCount();
    stamps.reserve(count);
    for (int i = 0; i < count; ++i) {
        TPageStamp stamp{m_notebook.PageTitle(i)};
        if (TPadMemo *editor = m_notebook.CreatedEditorAt(i)) {
            stamp.document = editor->document();
            stamp.revision = editor->document()->revision();
        }
        stamps.append(stamp);
    }
    return stamps;
}

void TPageSearchForm::runSearch(const QString &query, TPageSearchOptions options)
{
    m_stamps = pageStamps();
    QList<TSearchedPage> pages;
    pages.reserve(m_stamps.size());
    for (int i = 0; i < m_stamps.size(); ++i)
        pages.append({m_stamps.at(i).title, m_notebook.PageText(i)});
    m_model->setResult(TPageSearch::search(pages, query, options));
    m_searched = true;
    const TPageSearchResult &found = m_model->result();
    if (found.matches.isEmpty())
        m_status->setText(QStringLiteral("找不到“") + query + QStringLiteral("”"));
    else
        m_status->setText(QStringLiteral("共找到 %1 处，分布在 %2 个页面。")
                                  .arg(found.matches.size())
                                  .arg(found.pagesWithMatches));
}

void TPageSearchForm::Search()
{
    const QString query = m_findEdit->text();
    if (query.isEmpty())
        return;
    runSearch(query, {m_matchCase->isChecked(), m_wholeWord->isChecked()});
    if (m_model->rowCount() > 0) {
        m_resultView->setCurrentIndex(m_model->index(0, 0));
        m_resultView->scrollToTop();
        m_resultView->setFocus(Qt::OtherFocusReason);
    }
}

void TPageSearchForm::refreshIfStale()
{
    if (!m_searched || pageStamps() == m_stamps)
        return;
    const int row = m_resultView->currentIndex().row();
    const TPageMatch selected =
            row >= 0 && row < result().matches.size() ? result().matches.at(row) : TPageMatch{};
    const QString query = result().query;
    runSearch(query, result().options);
    if (m_model->rowCount() == 0)
        return;
    int keep = std::min(std::max(row, 0), m_model->rowCount() - 1);
    for (int i = 0; i < result().matches.size(); ++i) {
        const TPageMatch &m = result().matches.at(i);
        if (m.page == selected.page && m.line == selected.line && m.column() == selected.column()) {
            keep = i;
            break;
        }
    }
    m_resultView->setCurrentIndex(m_model->index(keep, 0));
}

void TPageSearchForm::ShowMatch(int row)
{
    refreshIfStale();
    if (row < 0 || row >= result().matches.size())
        return;
    const TPageMatch match = result().matches.at(row);
    if (match.page >= m_notebook.PageCount())
        return;
    m_notebook.SelectPage(match.page);
    TPadMemo *editor = m_notebook.EditorAt(match.page);
    QTextDocument *doc = editor->document();
    // The list was made from this very text (refreshIfStale), so its CR LF offsets map
    // straight to cursor positions.
    QTextCursor cursor(doc);
    cursor.setPosition(documentPosition(doc, match.offset));
    cursor.setPosition(documentPosition(doc, match.offset + match.length), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    // The dialog stands over the notes window; left there it would hide the match and the
    // typing. It keeps the list for the next time it is opened.
    hide();
    QWidget *window = editor->window();
    window->raise();
    window->activateWindow();
    editor->setFocus(Qt::OtherFocusReason);
}

bool TPageSearchForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        refreshIfStale();
    return TBaseForm::event(event);
}

bool TPageSearchForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_findEdit && event->type() == QEvent::KeyPress) {
        // The arrows in the text move through the list, so that the next match is a Down
        // and an Enter away when the dialog comes back.
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (m_model->rowCount() > 0) {
                QKeyEvent copy(key->type(), key->key(), key->modifiers());
                QApplication::sendEvent(m_resultView, &copy);
                return true;
            }
            break;
        default:
            break;
        }
    }
    if (watched == m_resultView && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            ShowMatch(m_resultView->currentIndex().row());
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

} // namespace notavo
