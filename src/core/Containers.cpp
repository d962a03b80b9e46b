#include "core/Containers.h"

#include "core/Errors.h"

namespace notavo {

TStrHashTable::TStrHashTable(int bucketCount, bool caseSensitive)
    : m_buckets(static_cast<size_t>(bucketCount < 1 ? 1 : bucketCount), nullptr)
    , m_caseSensitive(caseSensitive)
{}

TStrHashTable::~TStrHashTable()
{
    freeNodes();
}

std::uint32_t TStrHashTable::HashOf(const QString &key) const
{
    std::uint32_t h = 0;
    for (QChar c : key)
        h = h * 5u + c.unicode();
    return h;
}

QString TStrHashTable::keyForm(const QString &key) const
{
    return m_caseSensitive ? key : key.toUpper();
}

bool TStrHashTable::equalKeys(const Node &node, const QString &key, const QString &form) const
{
    if (m_caseSensitive)
        return node.key == key;
    return node.form == form || QString::compare(node.key, key, Qt::CaseInsensitive) == 0;
}

TStrHashTable::Node *TStrHashTable::findNode(const QString &key) const
{
    const QString form = keyForm(key);
    const auto bucket = HashOf(form) % static_cast<std::uint32_t>(m_buckets.size());
    for (Node *n = m_buckets[bucket]; n; n = n->next) {
        if (equalKeys(*n, key, form))
            return n;
    }
    return nullptr;
}

bool TStrHashTable::Find(const QString &key, ValueType *value) const
{
    Guard g(*this);
    const Node *n = findNode(key);
    if (n && value)
        *value = n->value;
    return n != nullptr;
}

void TStrHashTable::insertHead(const QString &key, const QString &form, ValueType value)
{
    const auto bucket = HashOf(form) % static_cast<std::uint32_t>(m_buckets.size());
    m_buckets[bucket] = new Node{key, form, value, m_buckets[bucket]};
    ++m_count;
}

bool TStrHashTable::Add(const QString &key, ValueType value)
{
    Guard g(*this);
    if (findNode(key))
        return false;
    if (m_count >= BucketCount())
        grow(2 * m_count);
    insertHead(key, keyForm(key), value);
    return true;
}

void TStrHashTable::grow(int bucketCount)
{
    // Re-adding every item in enumeration order into a fresh table, then taking that
    // table's shape, gives the same chains a rebuilt table would have.
    TStrHashTable bigger(bucketCount, m_caseSensitive);
    ForEach([&bigger](const QString &key, ValueType value) { bigger.Add(key, value); });
    Assign(bigger);
}

void TStrHashTable::freeNodes()
{
    for (Node *&head : m_buckets) {
        while (head) {
            Node *next = head->next;
            delete head;
            head = next;
        }
    }
    m_count = 0;
}

void TStrHashTable::Clear()
{
    Guard g(*this);
    freeNodes();
}

TStrHashTable::TStrHashItems TStrHashTable::GetItems() const
{
    Guard g(*this);
    TStrHashItems items;
    items.reserve(m_count);
    for (const Node *head : m_buckets) {
        for (const Node *n = head; n; n = n->next)
            items.append({n->key, n->value});
    }
    return items;
}

void TStrHashTable::ForEach(const std::function<void(const QString &, ValueType)> &visitor) const
{
    // Enumerate a snapshot, so that a visitor may change the table.
    const TStrHashItems items = GetItems();
    for (const TStrHashItem &item : items)
        visitor(item.Key, item.Value);
}

void TStrHashTable::Assign(const TStrHashTable &other)
{
    if (&other == this)
        return;
    Guard g(*this);
    Guard og(other);
    freeNodes();
    m_caseSensitive = other.m_caseSensitive;
    m_buckets.assign(other.m_buckets.size(), nullptr);
    for (size_t b = 0; b < other.m_buckets.size(); ++b) {
        Node **tail = &m_buckets[b];
        for (const Node *n = other.m_buckets[b]; n; n = n->next) {
            *tail = new Node{n->key, n->form, n->value, nullptr};
            tail = &(*tail)->next;
        }
    }
    m_count = other.m_count;
}

namespace {

ushort foldAsciiLetter(ushort c)
{
    return c >= 'a' && c <= 'z' ? static_cast<ushort>(c - 32) : c;
}

} // namespace

bool TPropertyList::sameName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldAsciiLetter(a.at(i).unicode()) != foldAsciiLetter(b.at(i).unicode()))
            return false;
    }
    return true;
}

size_t TPropertyList::nameHash(const QString &name)
{
    // FNV-1a over the folded code units.
    std::uint64_t h = 14695981039346656037ull;
    for (QChar c : name) {
        h ^= foldAsciiLetter(c.unicode());
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

int TPropertyList::Count() const
{
    Guard g(*this);
    return static_cast<int>(m_items.size());
}

const TPropertyList::TPropertyItem &TPropertyList::Items(int index) const
{
    Guard g(*this);
    Q_ASSERT_X(index >= 0 && index < Count(), "Containers", "property list index out of range");
    return m_items[static_cast<size_t>(index)];
}

int TPropertyList::IndexOf(const QString &name) const
{
    Guard g(*this);
    const auto found = m_firstIndex.find(name);
    return found == m_firstIndex.end() ? -1 : found->second;
}

bool TPropertyList::FindValue(const QString &name, QString *value) const
{
    Guard g(*this);
    const int i = IndexOf(name);
    if (i < 0)
        return false;
    if (value)
        *value = m_items[static_cast<size_t>(i)].Value;
    return true;
}

void TPropertyList::SetValue(const QString &name, const QString &value)
{
    Guard g(*this);
    const int i = IndexOf(name);
    if (i >= 0)
        m_items[static_cast<size_t>(i)].Value = value;
    else
        Add(name, value);
}

void TPropertyList::Add(const QString &name, const QString &value)
{
    Guard g(*this);
    if (name.contains(QLatin1Char('=')))
        throw EArgumentError(QStringLiteral("Invalid name in property list (%1)").arg(name));
    m_items.push_back({name, value});
    // A later pair of the same name is kept in the list, but lookups find the first.
    try {
        m_firstIndex.try_emplace(name, static_cast<int>(m_items.size() - 1));
    } catch (...) {
        m_items.pop_back();
        throw;
    }
}

void TPropertyList::Clear()
{
    Guard g(*this);
    m_items.clear();
    m_firstIndex.clear();
}

} // namespace notavo
