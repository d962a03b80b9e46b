#include "gui/widgets/LayerList.h"

#include "gui/shell/GuiErrors.h"

#include <QChildEvent>
#include <QPainter>

namespace notavo {

// ---------------------------------------------------------------------------------------
// TLayer

TLayer::TLayer(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

TLayer::~TLayer()
{
    m_destroying = true;
    if (m_layerList)
        m_layerList->RemoveLayer(this);
}

void TLayer::SetLayerList(TLayerList *layerList)
{
    if (layerList == m_layerList)
        return;
    if (m_layerList)
        m_layerList->RemoveLayer(this);
    m_layerList = layerList;
    if (layerList)
        layerList->InsertLayer(this);
}

void TLayer::SetBorderWidth(int width)
{
    width = std::max(width, 0);
    if (width == m_borderWidth)
        return;
    m_borderWidth = width;
    AlignChildren();
    update();
}

int TLayer::LayerIndex() const
{
    return m_layerList ? static_cast<int>(m_layerList->m_layers.indexOf(this)) : -1;
}

void TLayer::SetLayerIndex(int index)
{
    if (!m_layerList)
        return;
    const int last = m_layerList->LayerCount() - 1;
    if (index < 0 || index > last) {
        throw EListError(QStringLiteral("%1 is an invalid LayerIndex value. LayerIndex must be "
                                        "between 0 and %2")
                                 .arg(index)
                                 .arg(last));
    }
    m_layerList->m_layers.move(LayerIndex(), index);
    update();
}

void TLayer::AlignChildren()
{
    const QRect area =
            rect().adjusted(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    for (QObject *child : children()) {
        if (child->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(child);
            if (!widget->isWindow())
                widget->setGeometry(area);
        }
    }
}

bool TLayer::event(QEvent *event)
{
    // A child is polished just before it is first shown, and the layer is shown whenever
    // it becomes active; both are the moments a newly placed editor needs its size.
    if (event->type() == QEvent::ChildPolished || event->type() == QEvent::Show)
        AlignChildren();
    return QWidget::event(event);
}

void TLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(backgroundRole()));
}

void TLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    AlignChildren();
    if (!m_destroying)
        update();
}

void TLayer::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (!m_destroying)
        update();
}

// ---------------------------------------------------------------------------------------
// TLayerList

TLayerList::TLayerList(QWidget *parent)
    : QWidget(parent)
{
    resize(80, 80);
}

TLayerList::~TLayerList()
{
    // While the container goes away, removing the active layer must not wake up another
    // one (and call the host back in the middle of its own destruction).
    m_destroying = true;
    while (!m_layers.isEmpty()) {
        if (TLayer *layer = m_layers.last())
            delete layer;
        else
            m_layers.removeLast();
    }
}

void TLayerList::checkIndex(int index) const
{
    if (index < 0 || index >= LayerCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

TLayer *TLayerList::Layers(int index)
{
    checkIndex(index);
    TLayer *&layer = m_layers[index];
    if (!layer) {
        layer = new TLayer(this);
        layer->m_layerList = this;
        layer->setGeometry(rect());
    }
    return layer;
}

TLayer *TLayerList::MadeLayer(int index) const
{
    checkIndex(index);
    return m_layers.at(index);
}

int TLayerList::ActiveLayerIndex() const
{
    return m_activeLayer ? static_cast<int>(m_layers.indexOf(m_activeLayer)) : -1;
}

void TLayerList::SetActiveLayerIndex(int index)
{
    if (index < 0 || index >= LayerCount())
        SetActiveLayer(nullptr);
    else
        SetActiveLayer(Layers(index));
}

void TLayerList::SetActiveLayer(TLayer *layer)
{
    if (layer && layer->m_layerList != this)
        return;
    if (layer == m_activeLayer)
        return;
    if (m_activeLayer)
        m_activeLayer->hide();
    m_activeLayer = layer;
    if (!layer)
        return;
    layer->setGeometry(rect());
    layer->show();
    layer->raise();
    const QList<QWidget *> children = layer->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isEnabled() &&
            child->isVisibleTo(layer)) {
            child->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    Q_EMIT OnLayerChanged();
}

TLayer *TLayerList::AddLayer()
{
    auto *layer = new TLayer(this);
    InsertLayer(layer);
    return layer;
}

void TLayerList::AddLayers(int count)
{
    if (count > 0)
        m_layers.insert(m_layers.size(), count, nullptr);
}

void TLayerList::DeleteLayer(int index)
{
    checkIndex(index);
    if (TLayer *layer = m_layers.at(index))
        delete layer;
    else
        m_layers.removeAt(index);
}

void TLayerList::InsertLayer(TLayer *layer)
{
    if (!layer)
        return;
    if (layer->m_layerList && layer->m_layerList != this)
        layer->m_layerList->RemoveLayer(layer);
    if (!m_layers.contains(layer))
        m_layers.append(layer);
    layer->m_layerList = this;
    if (layer->parentWidget() != this)
        layer->setParent(this);
    layer->setGeometry(rect());
    SetActiveLayer(layer);
}

void TLayerList::RemoveLayer(TLayer *layer)
{
    if (!layer || !m_layers.contains(layer))
        return;
    layer->m_layerList = nullptr;
    m_layers.removeOne(layer);
    if (layer != m_activeLayer)
        return;
    m_activeLayer = nullptr;
    if (!m_destroying && !m_layers.isEmpty())
        SetActiveLayer(Layers(0));
}

void TLayerList::ShowControl(QWidget *control)
{
    for (QWidget *w = control; w; w = w->parentWidget()) {
        auto *layer = qobject_cast<TLayer *>(w);
        if (layer && layer->m_layerList == this) {
            SetActiveLayer(layer);
            return;
        }
    }
}

void TLayerList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (TLayer *layer : std::as_const(m_layers))
        if (layer)
            layer->setGeometry(rect());
}

} // namespace notavo
