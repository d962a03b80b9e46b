#include "gui/notes/Notebook.h"

#include "core/AppConfigMgr.h"
#include "core/DataManager.h"
#include "core/Errors.h"
#include "core/FileUtils.h"
#include "core/TextCodec.h"
#include "gui/dialogs/InputFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/widgets/LayerList.h"
#include "gui/widgets/PadMemo.h"
#include "gui/widgets/PadTabSet.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVariant>

#include <optional>

namespace notavo {

namespace {

const QString kDefaultPageName = QStringLiteral("默认页");
const QString kNewPageBaseName = QStringLiteral("新建页");
// The text of a page whose editor has not been made yet. A page with neither an editor nor
// this text was not read yet: its text is in its file.
const char *const kPendingText = "notavoPendingText";

} // namespace

TNotebook::TNotebook(TDataManager &store, TAppConfigMgr &config, TPadTabSet &tabs,
                     TLayerList &layers, QWidget &window, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_config(config)
    , m_tabs(tabs)
    , m_layers(layers)
    , m_window(window)
{
    connect(&m_tabs, &TCustomPadTabSet::OnClick, this, &TNotebook::onTabClick);
    connect(&m_tabs, &TCustomPadTabSet::OnDblClick, this, &TNotebook::onTabDblClick);
    connect(&m_tabs, &TCustomPadTabSet::OnTabMoved, this, &TNotebook::onTabMoved);
}

int TNotebook::PageCount() const
{
    return m_layers.LayerCount();
}

int TNotebook::CurrentPage() const
{
    return m_tabs.TabIndex();
}

QString TNotebook::PageTitle(int index) const
{
    return m_tabs.Tabs()->at(index);
}

QString TNotebook::PageText(int index) const
{
    TLayer *layer = m_layers.MadeLayer(index);
    if (TPadMemo *editor = editorIn(layer, false))
        return editor->PageText();
    if (layer && layer->property(kPendingText).isValid())
        return layer->property(kPendingText).toString();
    try {
        return m_store.GetPage(index).Content;
    } catch (const ECoreError &) {
        // The page cannot be read now; it shows as such when it is opened.
        return {};
    }
}

TPadMemo *TNotebook::editorIn(TLayer *layer, bool create) const
{
    if (!layer)
        return nullptr;
    if (auto *editor = layer->findChild<TPadMemo *>(QString(), Qt::FindDirectChildrenOnly))
        return editor;
    if (!create)
        return nullptr;
    auto *self = const_cast<TNotebook *>(this);
    if (!layer->property(kPendingText).isValid())
        return self->readIntoEditor(layer);
    QString text = layer->property(kPendingText).toString();
    // The layer lets go of the text first, so that a large page is converted in place.
    layer->setProperty(kPendingText, QVariant());
    return self->createEditor(layer, std::move(text));
}

TPadMemo *TNotebook::readIntoEditor(TLayer *layer)
{
    const int index = layer->LayerIndex();
    try {
        TPageItem page = m_store.GetPage(index);
        // The tab showed the title the page had when the notebook opened.
        const QString title = textcodec::oneLine(page.Title);
        if (PageTitle(index) != title)
            m_tabs.Tabs()->replace(index, title);
        return createEditor(layer, std::move(page.Content));
    } catch (const ECoreError &e) {
        // The file could not be read since the notebook opened: the page is left out as a
        // page unreadable at the start is, with its file untouched. Until then, the caller
        // gets an empty page that cannot be edited (and is never written).
        Q_EMIT error(e.message());
        TPadMemo *editor = createEditor(layer, QString());
        editor->setReadOnly(true);
        QTimer::singleShot(0, this, [this, page = QPointer<TLayer>(layer), why = e.message()] {
            const int i = page ? page->LayerIndex() : -1;
            if (i < 0)
                return;
            m_store.ForgetPage(i, why);
            RemovePageView(i);
            if (PageCount() == 0)
                CreateDefaultPage();
        });
        return editor;
    }
}

TPadMemo *TNotebook::createEditor(TLayer *layer, QString text)
{
    auto *editor = new TPadMemo(layer);
    // A screen reader says which page it is in when the editor takes the focus.
    editor->setAccessibleName(PageTitle(layer->LayerIndex()));
    editor->setFrameShape(QFrame::NoFrame);
    editor->setTabChangesFocus(false);
    editor->SetWrap(m_wordWrap);
    editor->SetPageText(std::move(text));
    editor->UpdateMargins();
    layer->AlignChildren();
    if (layer->isVisible())
        editor->show();
    Q_EMIT editorCreated(editor);
    return editor;
}

TPadMemo *TNotebook::EditorAt(int index) const
{
    Q_ASSERT_X(index >= 0 && index < PageCount(), "MainFrm", "editor index out of range");
    return editorIn(m_layers.Layers(index), true);
}

TPadMemo *TNotebook::CreatedEditorAt(int index) const
{
    return editorIn(m_layers.MadeLayer(index), false);
}

TPadMemo *TNotebook::ActiveEditor() const
{
    return editorIn(m_layers.ActiveLayer(), true);
}

void TNotebook::LoadPages()
{
    // The tabs show the titles the store's scan read from the heads of the files; a page's
    // text is read when the page is first shown or asked for. Only a page whose title the
    // head did not hold is read now.
    QStringList titles = m_store.TakeScannedTitles();
    if (titles.size() != m_store.Count())
        titles = QStringList(m_store.Count(), QString());
    QList<std::optional<QString>> texts(titles.size());
    // A page that cannot be read now (it changed since the scan) leaves the store as well,
    // so that tabs and files stay at the same positions.
    QStringList unreadable;
    for (int i = 0; i < titles.size();) {
        if (!titles.at(i).isNull()) {
            ++i;
            continue;
        }
        try {
            TPageItem page = m_store.GetPage(i);
            titles[i] = page.Title;
            texts[i] = std::move(page.Content);
            ++i;
        } catch (const ECoreError &e) {
            m_store.ForgetPage(i, e.message());
            titles.removeAt(i);
            texts.removeAt(i);
            unreadable << e.message();
        }
    }
    if (!unreadable.isEmpty())
        Q_EMIT error(unreadable.join(QLatin1Char('\n')));
    // All tabs in one go, and layers that are made when their pages show: switching to
    // every page while it is added only to end on page 0 would cost a layout per page.
    m_loading = true;
    for (QString &title : titles)
        title = textcodec::oneLine(title);
    m_tabs.Tabs()->addStrings(titles);
    m_layers.AddLayers(static_cast<int>(titles.size()));
    // The texts move on to their pages: a large page is never held twice.
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts.at(i))
            m_layers.Layers(static_cast<int>(i))->setProperty(kPendingText, std::move(*texts[i]));
    texts.clear();
    m_loading = false;
    if (m_tabs.Tabs()->isEmpty())
        CreateDefaultPage();
    SelectPage(0);
    notifyFirstPage();
}

void TNotebook::notifyFirstPage()
{
    if (!m_loading)
        Q_EMIT firstPageChanged();
}

void TNotebook::AddPageView(const QString &title, QString text)
{
    m_tabs.Tabs()->add(textcodec::oneLine(title));
    TLayer *layer = m_layers.AddLayer();
    if (m_loading)
        layer->setProperty(kPendingText, std::move(text));
    else
        createEditor(layer, std::move(text));
    if (!m_loading)
        SelectPage(m_tabs.Tabs()->count() - 1);
    if (m_tabs.Tabs()->count() == 1)
        notifyFirstPage();
}

void TNotebook::AppendPageView(const QString &title, QString text)
{
    if (PageCount() == 0) {
        AddPageView(title, std::move(text));
        return;
    }
    // The new layer would become the active one: the page on screen stays, and so does
    // the keyboard's focus in it.
    const int current = CurrentPage();
    QWidget *focus = QApplication::focusWidget();
    m_tabs.Tabs()->add(textcodec::oneLine(title));
    TLayer *layer = m_layers.AddLayer();
    layer->setProperty(kPendingText, std::move(text)); // its editor is made when it shows
    m_layers.SetActiveLayerIndex(current);
    m_tabs.SetTabIndex(current);
    if (focus && QApplication::focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
}

bool TNotebook::HasUnsavedEdits(int index) const
{
    TPadMemo *editor = CreatedEditorAt(index);
    return editor && editor->document()->isModified();
}

void TNotebook::ReplacePage(int index, const QString &title, QString text)
{
    if (index < 0 || index >= PageCount())
        return;
    const QString line = textcodec::oneLine(title);
    if (PageTitle(index) != line)
        m_tabs.Tabs()->replace(index, line);
    TLayer *layer = m_layers.Layers(index);
    TPadMemo *editor = editorIn(layer, false);
    if (!editor) {
        layer->setProperty(kPendingText, std::move(text));
        return;
    }
    editor->setAccessibleName(line);
    // Numbers, not the cursor: a cursor follows the text it is in when that is replaced.
    const int anchor = editor->textCursor().anchor();
    const int position = editor->textCursor().position();
    const int vertical = editor->verticalScrollBar()->value();
    const int horizontal = editor->horizontalScrollBar()->value();
    editor->SetPageText(std::move(text));
    const int end = editor->document()->characterCount() - 1;
    QTextCursor cursor(editor->document());
    cursor.setPosition(qMin(anchor, end));
    cursor.setPosition(qMin(position, end), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    editor->verticalScrollBar()->setValue(vertical);
    editor->horizontalScrollBar()->setValue(horizontal);
    editor->document()->setModified(false);
}

void TNotebook::CreatePage(const QString &title)
{
    bool pending = false;
    try {
        m_store.AddPage(title);
    } catch (const ECoreError &e) {
        Q_EMIT error(e.message());
        // A page whose file cannot be made is not shown, except the one page the window
        // cannot do without: it stays modified, is written once it can be, and is never
        // dropped silently.
        if (PageCount() > 0)
            return;
        m_store.AddPendingPage();
        pending = true;
    }
    AddPageView(title, QString());
    if (pending)
        EditorAt(PageCount() - 1)->document()->setModified(true);
    if (m_window.isVisible())
        if (TPadMemo *editor = ActiveEditor())
            editor->setFocus();
}

void TNotebook::CreateDefaultPage()
{
    CreatePage(kDefaultPageName);
}

void TNotebook::RemovePageView(int index)
{
    m_layers.DeleteLayer(index);
    m_tabs.Tabs()->removeAt(index);
    if (index == 0)
        notifyFirstPage();
}

void TNotebook::RemovePage(int index, bool toRecycleBin)
{
    RemovePageView(index);
    try {
        m_store.DeletePage(index, toRecycleBin);
    } catch (const ECoreError &e) {
        Q_EMIT error(e.message());
    }
}

QString TNotebook::NewPageName() const
{
    const QStringList titles = m_tabs.Tabs()->toStringList();
    if (!titles.contains(kNewPageBaseName))
        return kNewPageBaseName;
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("%1(%2)").arg(kNewPageBaseName).arg(n);
        if (!titles.contains(name))
            return name;
    }
}

void TNotebook::OpenFileAsPage(const QString &path)
{
    // The file is read and judged before a page is made: a page is only made when it can be
    // kept, so no page is refused at the next start for its size.
    QString text;
    try {
        // A page file holds UTF-16, at least half a byte of page per byte of any encoding.
        const QByteArray bytes = fileutils::readRegularFile(path, 2 * TDataManager::MaxPageSize);
        text = textcodec::decode(bytes)
                       .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                       .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    } catch (const ECoreError &e) {
        Q_EMIT error(e.message());
        return;
    }
    const QString title = NewPageName();
    const qint64 size = TPageFile::encodedSize(PageCount(), title, text);
    if (size > TDataManager::MaxPageSize) {
        constexpr qint64 mb = 1024 * 1024;
        Q_EMIT error(QStringLiteral("文件 \"%1\" 太大，不能作为页面打开：一页最多 %2 MB，"
                                    "这个文件作为页面有 %3 MB。")
                             .arg(path)
                             .arg(TDataManager::MaxPageSize / mb)
                             .arg((size + mb - 1) / mb));
        return;
    }
    CreatePage(title);
    TPadMemo *editor = ActiveEditor();
    if (!editor)
        return;
    editor->SetPageText(std::move(text));
    editor->document()->setModified(true);
}

QStringList TNotebook::SaveModifiedPages()
{
    QStringList failures;
    for (int i = 0; i < PageCount(); ++i) {
        // A page whose editor was never made cannot have changed.
        TPadMemo *editor = CreatedEditorAt(i);
        if (!editor || !editor->document()->isModified())
            continue;
        try {
            m_store.SavePage(i, PageTitle(i), editor->PageText());
            editor->document()->setModified(false);
        } catch (const ECoreError &e) {
            failures << e.message();
        }
    }
    return failures;
}

QString TNotebook::UnsavedText(QString *firstTitle) const
{
    QString text;
    for (int i = 0; i < PageCount(); ++i) {
        TPadMemo *editor = CreatedEditorAt(i);
        if (!editor || !editor->document()->isModified())
            continue;
        if (firstTitle && firstTitle->isEmpty())
            *firstTitle = PageTitle(i);
        text += QStringLiteral("==== %1 ====\n%2\n\n").arg(PageTitle(i), editor->PageText());
    }
    return text;
}

void TNotebook::SelectPage(int index)
{
    if (index < 0 || index >= m_tabs.Tabs()->count())
        return;
    m_tabs.SetTabIndex(index);
}

void TNotebook::StepPage(int delta)
{
    const int n = PageCount();
    if (n == 0)
        return;
    SelectPage(((CurrentPage() + delta) % n + n) % n);
}

void TNotebook::onTabClick()
{
    const int index = m_tabs.TabIndex();
    // The page's editor exists before its layer shows, so the layer hands it the focus;
    // the keyboard always types into the page on screen, never into the one left behind.
    TPadMemo *editor = index >= 0 && index < PageCount() ? EditorAt(index) : nullptr;
    m_layers.SetActiveLayerIndex(index);
    if (editor) {
        editor->UpdateMargins();
        editor->setFocus(Qt::OtherFocusReason);
    }
}

void TNotebook::onTabDblClick()
{
    if (m_tabs.TabAtPos(m_lastTabSetClick) < 0) {
        Q_EMIT newPageRequested();
        return;
    }
    switch (m_config.DblClickTitleActionType) {
    case 1:
        DeletePage();
        break;
    case 2:
        ChangePageTitle();
        break;
    default:
        break;
    }
}

void TNotebook::onTabMoved(int oldIndex, int newIndex)
{
    m_layers.Layers(oldIndex)->SetLayerIndex(newIndex);
    try {
        m_store.MovePage(oldIndex, newIndex);
    } catch (const ECoreError &e) {
        Q_EMIT error(e.message());
    }
    if (oldIndex == 0 || newIndex == 0)
        notifyFirstPage();
}

void TNotebook::DeletePage()
{
    const int i = CurrentPage();
    if (i < 0 || i >= PageCount())
        return;
    const bool hasText = !EditorAt(i)->document()->isEmpty();
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    if (hasText) {
        const QString question = QStringLiteral("确实删除页面 “%1” 吗？").arg(PageTitle(i));
        if (MsgBox(&m_window, question, MsgKind::Confirmation, MsgButton::Yes | MsgButton::No, 0) !=
            ModalResult::Yes)
            return;
    }
    RemovePage(i, !shift && hasText);
    if (PageCount() == 0)
        CreateDefaultPage();
}

void TNotebook::ChangePageTitle()
{
    const int i = CurrentPage();
    if (i < 0 || i >= PageCount())
        return;
    QString title = PageTitle(i);
    if (!InputText(&m_window, QStringLiteral("修改页面标题"), QStringLiteral("标题:"), title, false,
                   false))
        return;
    title = textcodec::oneLine(title);
    try {
        m_store.RenamePage(i, title);
    } catch (const ECoreError &e) {
        Q_EMIT error(e.message());
    }
    m_tabs.Tabs()->replace(i, title);
    if (TPadMemo *editor = CreatedEditorAt(i))
        editor->setAccessibleName(title);
}

void TNotebook::SetWordWrap(bool on)
{
    m_wordWrap = on;
    for (int i = 0; i < PageCount(); ++i)
        if (TPadMemo *editor = CreatedEditorAt(i))
            editor->SetWrap(on);
}

void TNotebook::UpdateMargins()
{
    for (int i = 0; i < PageCount(); ++i)
        if (TPadMemo *editor = CreatedEditorAt(i))
            editor->UpdateMargins();
}

} // namespace notavo
