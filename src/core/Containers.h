#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace notavo {

// An optional lock. It exists only once requested; until then locking costs nothing. The
// program uses its containers from the user-interface thread only and never requests it.
class TSyncObject
{
public:
    void enableLock()
    {
        if (!m_lock)
            m_lock = std::make_unique<std::recursive_mutex>();
    }
    bool hasLock() const { return m_lock != nullptr; }

protected:
    void lock() const
    {
        if (m_lock)
            m_lock->lock();
    }
    void unlock() const
    {
        if (m_lock)
            m_lock->unlock();
    }
    class Guard
    {
    public:
        explicit Guard(const TSyncObject &o)
            : m_o(o)
        {
            m_o.lock();
        }
        ~Guard() { m_o.unlock(); }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;

    private:
        const TSyncObject &m_o;
    };

private:
    std::unique_ptr<std::recursive_mutex> m_lock;
};

class THashTable : public TSyncObject
{};

// A chained hash table from string keys to values it does not own. Items are enumerated
// bucket by bucket, each chain from its head, and new items go to the head of their chain:
// the enumeration order follows the hash, not the order of insertion. The table doubles
// (to 2 x Count buckets) when it is full.
class TStrHashTable : public THashTable
{
public:
    using ValueType = void *;
    struct TStrHashItem
    {
        QString Key;
        ValueType Value = nullptr;
    };
    using TStrHashItems = QList<TStrHashItem>;

    explicit TStrHashTable(int bucketCount = 256, bool caseSensitive = false);
    virtual ~TStrHashTable();
    TStrHashTable(const TStrHashTable &) = delete;
    TStrHashTable &operator=(const TStrHashTable &) = delete;

    // h := h * 5 + c over the UTF-16 code units, modulo 2^32.
    virtual std::uint32_t HashOf(const QString &key) const;

    bool Add(const QString &key, ValueType value);
    bool Find(const QString &key, ValueType *value = nullptr) const;
    void Clear();
    TStrHashItems GetItems() const;
    void ForEach(const std::function<void(const QString &key, ValueType value)> &visitor) const;
    void Assign(const TStrHashTable &other);

    int Count() const { return m_count; }
    int BucketCount() const { return static_cast<int>(m_buckets.size()); }
    bool CaseSensitive() const { return m_caseSensitive; }

private:
    struct Node
    {
        QString key;
        QString form; // the key as hashed: upper-cased unless case-sensitive
        ValueType value;
        Node *next;
    };

    QString keyForm(const QString &key) const;
    bool equalKeys(const Node &node, const QString &key, const QString &form) const;
    Node *findNode(const QString &key) const;
    void grow(int bucketCount);
    void insertHead(const QString &key, const QString &form, ValueType value);
    void freeNodes();

    std::vector<Node *> m_buckets;
    int m_count = 0;
    bool m_caseSensitive;
};

// An ordered list of name/value pairs; names compare ignoring the case of A-Z only. An index
// from the name to its first pair keeps lookups constant-time however long the list grows
// (a damaged settings file may hold tens of thousands of keys in one section).
class TPropertyList : public TSyncObject
{
public:
    struct TPropertyItem
    {
        QString Ident;
        QString Value;
    };

    int Count() const;
    const TPropertyItem &Items(int index) const;
    int IndexOf(const QString &name) const;
    bool FindValue(const QString &name, QString *value) const;
    void SetValue(const QString &name, const QString &value);
    // Throws EArgumentError "Invalid name in property list (%s)" for a name holding "=".
    void Add(const QString &name, const QString &value);
    void Clear();

    // Names are equal when they differ at most in the case of the letters A-Z.
    static bool sameName(const QString &a, const QString &b);
    // A hash that agrees with sameName: equal names hash alike.
    static size_t nameHash(const QString &name);

private:
    struct NameHash
    {
        size_t operator()(const QString &name) const { return nameHash(name); }
    };
    struct SameName
    {
        bool operator()(const QString &a, const QString &b) const { return sameName(a, b); }
    };

    std::vector<TPropertyItem> m_items;
    // Each name (as first added) to the position of its first pair.
    std::unordered_map<QString, int, NameHash, SameName> m_firstIndex;
};

} // namespace notavo
