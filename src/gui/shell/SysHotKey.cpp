#include "gui/shell/SysHotKey.h"

#include "core/Errors.h"
#include "gui/shell/GuiErrors.h"
#include "platform/GlobalHotKeys.h"

namespace notavo {

// ---------------------------------------------------------------- THotKeyItem

THotKeyItem::THotKeyItem(TSysHotKey &owner)
    : m_owner(owner)
{}

int THotKeyItem::Index() const
{
    return m_owner.HotKeys().IndexOf(this);
}

void THotKeyItem::SetEnabled(bool value)
{
    if (value == m_enabled)
        return;
    m_enabled = value;
    if (value)
        Register();
    else
        Unregister();
}

void THotKeyItem::SetModifiers(THotKeyModifiers value)
{
    if (value == m_modifiers)
        return;
    m_modifiers = value;
    Reregister();
}

void THotKeyItem::SetVirtualKey(TVirtualKey value)
{
    if (value == m_key)
        return;
    if (value == vkNone)
        SetEnabled(false);
    m_key = value;
    Reregister();
}

QString THotKeyItem::DisplayName() const
{
    return HotKeyDisplayName(m_modifiers, m_key);
}

void THotKeyItem::Assign(const THotKeyItem &source)
{
    SetEnabled(source.Enabled());
    SetModifiers(source.Modifiers());
    SetVirtualKey(source.VirtualKey());
}

void THotKeyItem::Register()
{
    IGlobalHotKeys *service = m_owner.Service();
    if (m_registered || m_key == vkNone || !service)
        return;
    m_registered = service->registerHotKey(Index(), MaskOfHotKeyModifiers(m_modifiers),
                                           CodeOfVirtualKey(m_key));
}

void THotKeyItem::Unregister()
{
    if (!m_registered)
        return;
    if (IGlobalHotKeys *service = m_owner.Service())
        service->unregisterHotKey(Index());
    m_registered = false;
}

void THotKeyItem::Reregister()
{
    if (!m_enabled)
        return;
    Unregister();
    Register();
}

// ---------------------------------------------------------------- THotKeys

THotKeys::THotKeys(TSysHotKey &owner)
    : m_owner(owner)
{}

THotKeys::~THotKeys()
{
    Clear();
}

THotKeyItem *THotKeys::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[static_cast<size_t>(index)].get();
}

THotKeyItem *THotKeys::Add()
{
    m_items.push_back(std::unique_ptr<THotKeyItem>(new THotKeyItem(m_owner)));
    return m_items.back().get();
}

void THotKeys::Delete(int index)
{
    Items(index); // bounds
    // The items after it move down one id: their combinations go with them.
    for (int i = Count() - 1; i >= index; --i)
        Items(i)->Unregister();
    m_items.erase(m_items.begin() + index);
    for (int i = index; i < Count(); ++i)
        if (Items(i)->Enabled())
            Items(i)->Register();
}

void THotKeys::Clear()
{
    // From the end, so that every item still has its id while it lets go.
    while (!m_items.empty()) {
        m_items.back()->Unregister();
        m_items.pop_back();
    }
}

void THotKeys::Assign(const THotKeys &source)
{
    if (&source == this)
        return;
    Clear();
    for (const auto &item : source.m_items)
        Add()->Assign(*item);
}

int THotKeys::IndexOf(const THotKeyItem *item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- TSysHotKey

QObject *TSysHotKey::acceptedOwner(QObject *owner)
{
    if (!owner)
        throw EArgumentError(QStringLiteral("The owner of TSysHotKey cannot be nil"));
    if (owner->findChild<TSysHotKey *>(QString(), Qt::FindDirectChildrenOnly))
        throw EArgumentError(QStringLiteral("No more than one TSysHotKey component on a form"));
    return owner;
}

TSysHotKey::TSysHotKey(QObject *owner, IGlobalHotKeys &service)
    : QObject(acceptedOwner(owner))
    , m_service(&service)
    , m_hotKeys(new THotKeys(*this))
{
    connect(&service, &IGlobalHotKeys::activated, this, &TSysHotKey::dispatch);
}

TSysHotKey::~TSysHotKey()
{
    m_hotKeys->Clear();
}

void TSysHotKey::Loaded()
{
    for (int i = 0; i < m_hotKeys->Count(); ++i)
        if (m_hotKeys->Items(i)->Enabled())
            m_hotKeys->Items(i)->Register();
}

void TSysHotKey::EnableAll()
{
    for (int i = 0; i < m_hotKeys->Count(); ++i)
        m_hotKeys->Items(i)->SetEnabled(true);
}

void TSysHotKey::DisableAll()
{
    for (int i = 0; i < m_hotKeys->Count(); ++i)
        m_hotKeys->Items(i)->SetEnabled(false);
}

void TSysHotKey::dispatch(int id)
{
    // Only ids this component registered; a press that arrives just after its item let go
    // (or was removed) is dropped.
    if (id < 0 || id >= m_hotKeys->Count() || !m_hotKeys->Items(id)->IsRegistered())
        return;
    Q_EMIT m_hotKeys->Items(id)->OnHotKey(this);
    Q_EMIT OnHotKeys(this, static_cast<quint16>(id));
}

} // namespace notavo
