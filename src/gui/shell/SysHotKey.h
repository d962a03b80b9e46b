#pragma once

#include "core/HotKeys.h"
#include "platform/GlobalHotKeys.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace notavo {

class TSysHotKey;

// One system-wide key combination of a TSysHotKey. Its id towards the desktop is its index
// in the component's list. An enabled item with a key is registered as soon as it is set
// up; when the desktop refuses the combination (another program holds it) the item stays
// enabled but unregistered, silently, until a later change of key, modifiers or Enabled
// succeeds.
class THotKeyItem : public QObject
{
    Q_OBJECT

public:
    bool Enabled() const { return m_enabled; }
    // True registers, false releases (when the value changes).
    void SetEnabled(bool value);
    THotKeyModifiers Modifiers() const { return m_modifiers; }
    void SetModifiers(THotKeyModifiers value);
    TVirtualKey VirtualKey() const { return m_key; }
    // vkNone disables the item first; any other change registers the new combination.
    void SetVirtualKey(TVirtualKey value);
    // Whether the desktop accepted the combination.
    bool IsRegistered() const { return m_registered; }
    int Index() const;
    // "Control_D", "ShiftAlt_F5", "None".
    QString DisplayName() const;
    // Copies Enabled, Modifiers and VirtualKey (each registering as its setter does).
    void Assign(const THotKeyItem &source);

Q_SIGNALS:
    // The combination was pressed; the sender is the component.
    void OnHotKey(notavo::TSysHotKey *sender);

private:
    friend class THotKeys;
    friend class TSysHotKey;
    explicit THotKeyItem(TSysHotKey &owner);
    void Register();
    void Unregister();
    // After a change of the combination: releases the old one and takes the new one,
    // only while enabled.
    void Reregister();

    TSysHotKey &m_owner;
    bool m_enabled = true;
    THotKeyModifiers m_modifiers;
    TVirtualKey m_key = vkNone;
    bool m_registered = false;
};

// The items of a TSysHotKey, in id order. Removing an item renumbers the ones after it, so
// they are registered again under their new ids.
class THotKeys
{
public:
    THotKeys(const THotKeys &) = delete;
    THotKeys &operator=(const THotKeys &) = delete;
    ~THotKeys();

    int Count() const { return static_cast<int>(m_items.size()); }
    // Throws EListError for an index out of bounds.
    THotKeyItem *Items(int index) const;
    // A new item at the end: enabled, no modifiers, vkNone (so nothing is registered yet).
    THotKeyItem *Add();
    void Delete(int index);
    void Clear();
    // Replaces the items by copies of the source's.
    void Assign(const THotKeys &source);
    int IndexOf(const THotKeyItem *item) const;

private:
    friend class TSysHotKey;
    explicit THotKeys(TSysHotKey &owner);

    TSysHotKey &m_owner;
    std::vector<std::unique_ptr<THotKeyItem>> m_items;
};

// A component that keeps system-wide hotkeys for the window that owns it and reports their
// presses. A window owns at most one. Once the service is gone nothing registers.
class TSysHotKey : public QObject
{
    Q_OBJECT

public:
    // Throws EArgumentError without owner, or when the owner has a TSysHotKey already.
    TSysHotKey(QObject *owner, IGlobalHotKeys &service);
    ~TSysHotKey() override;

    THotKeys &HotKeys() { return *m_hotKeys; }
    const THotKeys &HotKeys() const { return *m_hotKeys; }
    void SetHotKeys(const THotKeys &value) { m_hotKeys->Assign(value); }
    // Registers every enabled item that is not registered yet (after the items were set
    // up, or to try again the combinations that were refused).
    void Loaded();
    void EnableAll();
    void DisableAll();
    IGlobalHotKeys *Service() const { return m_service; }

Q_SIGNALS:
    // A registered combination was pressed: after the item's own OnHotKey.
    void OnHotKeys(notavo::TSysHotKey *sender, quint16 HotKeyIndex);

private:
    static QObject *acceptedOwner(QObject *owner);
    void dispatch(int id);

    QPointer<IGlobalHotKeys> m_service;
    std::unique_ptr<THotKeys> m_hotKeys;
};

} // namespace notavo
