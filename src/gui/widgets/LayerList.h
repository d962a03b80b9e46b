#pragma once

#include <QList>
#include <QWidget>

namespace notavo {

class TLayerList;

// One stacked panel of a TLayerList: it holds one page's editor, filling the panel inside
// BorderWidth. Mouse input on parts no child covers goes on to the container.
class TLayer : public QWidget
{
    Q_OBJECT

public:
    explicit TLayer(QWidget *parent = nullptr);
    ~TLayer() override;

    TLayerList *LayerList() const { return m_layerList; }
    // Moves the layer to another container (removing it from its current one); none
    // leaves it without a container.
    void SetLayerList(TLayerList *layerList);

    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);

    // Position in the container, -1 without one.
    int LayerIndex() const;
    // Moves the layer to that position; the layers between shift by one. Throws EListError
    // for a position outside the container.
    void SetLayerIndex(int index);
    // Lays the child widgets out over the client area shrunk by BorderWidth. Runs by itself
    // on resizing and showing; a child made while the layer is already on screen calls it,
    // or Qt would show the child at its preferred size.
    void AlignChildren();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    friend class TLayerList;

    TLayerList *m_layerList = nullptr;
    int m_borderWidth = 0;
    bool m_destroying = false;
};

// Stacks one TLayer per page and shows exactly one of them, the active one. Owns its layers.
// A container of many pages need not make a widget for each at once: AddLayers lists
// layers that are made the first time they are asked for.
class TLayerList : public QWidget
{
    Q_OBJECT

public:
    explicit TLayerList(QWidget *parent = nullptr);
    ~TLayerList() override;

    int LayerCount() const { return static_cast<int>(m_layers.size()); }
    // The layer at a position, made now if it was not yet; throws EListError outside
    // 0..LayerCount()-1.
    TLayer *Layers(int index);
    // The layer at a position if it was made, else nullptr; throws as Layers does.
    TLayer *MadeLayer(int index) const;

    int ActiveLayerIndex() const;
    // An index outside the list leaves no layer active.
    void SetActiveLayerIndex(int index);
    TLayer *ActiveLayer() const { return m_activeLayer; }
    // Hides the active layer, shows this one on top and gives focus to its first child
    // that takes focus; raises OnLayerChanged. Layers of other containers are ignored.
    void SetActiveLayer(TLayer *layer);

    // Creates an empty layer at the end and makes it active.
    TLayer *AddLayer();
    // Lists count empty layers at the end, each made when first asked for; the active
    // layer stays.
    void AddLayers(int count);
    // Takes the layer at a position out and deletes it (made or not).
    void DeleteLayer(int index);
    // Takes a layer into this container (at the end) and makes it active.
    void InsertLayer(TLayer *layer);
    // Takes a layer out. When it was the active one, the first remaining layer becomes
    // active.
    void RemoveLayer(TLayer *layer);

    // Brings the layer holding this widget into view, as when a control on a hidden page
    // has to be shown (for example to receive focus).
    void ShowControl(QWidget *control);

Q_SIGNALS:
    // A different layer has become active.
    void OnLayerChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TLayer;

    void checkIndex(int index) const;

    QList<TLayer *> m_layers; // nullptr: a layer not made yet
    TLayer *m_activeLayer = nullptr;
    bool m_destroying = false;
};

} // namespace notavo
