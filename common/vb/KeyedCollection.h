#pragma once
// The keyed collection every clt class is built on: positions count from 1, keys compare without
// regard to letter case, a key already present is refused, elements are released last to first.
// Failures (absent key, index out of range, duplicate key) give nullptr/false instead of raising.
#include <QHash>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace vb {

template <typename T>
class KeyedCollection {
    // Declared first: the iterator below names it.
    struct Entry {
        QString key;
        std::unique_ptr<T> item;
    };

public:
    KeyedCollection() = default;
    KeyedCollection(const KeyedCollection&) = delete;
    KeyedCollection& operator=(const KeyedCollection&) = delete;
    ~KeyedCollection() { Clear(); }

    // Appends an element under the key (an empty key adds it without one). Returns the element,
    // or nullptr when the key is already present (the collection is then unchanged).
    T* Add(std::unique_ptr<T> item, const QString& key = QString()) { return Insert(item, key, Count() + 1); }

    // Inserts so that the new element stands at 1-based position nPos (1..Count()+1).
    T* Insert(std::unique_ptr<T>& item, const QString& key, int nPos) {
        if (!item || nPos < 1 || nPos > Count() + 1) return nullptr;
        const QString k = Fold(key);
        if (!key.isEmpty() && m_index.contains(k)) return nullptr;
        T* raw = item.get();
        if (nPos == Count() + 1) {
            if (!key.isEmpty()) m_index.insert(k, Count());
            m_items.push_back(Entry{key, std::move(item)});
        } else {
            m_items.insert(m_items.begin() + (nPos - 1), Entry{key, std::move(item)});
            Reindex();
        }
        return raw;
    }

    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }

    // 1-based position; nullptr when out of range.
    [[nodiscard]] T* Item(int nIndex) const {
        if (nIndex < 1 || nIndex > Count()) return nullptr;
        return m_items[static_cast<size_t>(nIndex - 1)].item.get();
    }
    [[nodiscard]] T* Item(const QString& key) const {
        const auto it = m_index.constFind(Fold(key));
        return it == m_index.constEnd() ? nullptr : m_items[static_cast<size_t>(*it)].item.get();
    }
    [[nodiscard]] T* Item(const char* key) const { return Item(QString::fromUtf8(key)); }
    [[nodiscard]] bool Contains(const QString& key) const { return m_index.contains(Fold(key)); }

    // The key an element was stored under (empty when none).
    [[nodiscard]] QString KeyAt(int nIndex) const {
        if (nIndex < 1 || nIndex > Count()) return QString();
        return m_items[static_cast<size_t>(nIndex - 1)].key;
    }
    // 1-based position of a key, 0 when absent.
    [[nodiscard]] int IndexOf(const QString& key) const {
        const auto it = m_index.constFind(Fold(key));
        return it == m_index.constEnd() ? 0 : *it + 1;
    }

    bool Remove(int nIndex) {
        if (nIndex < 1 || nIndex > Count()) return false;
        m_items.erase(m_items.begin() + (nIndex - 1));
        Reindex();
        return true;
    }
    bool Remove(const QString& key) { return Remove(IndexOf(key)); }
    bool Remove(const char* key) { return Remove(QString::fromUtf8(key)); }

    // Takes an element out without destroying it.
    std::unique_ptr<T> Take(int nIndex) {
        if (nIndex < 1 || nIndex > Count()) return nullptr;
        auto item = std::move(m_items[static_cast<size_t>(nIndex - 1)].item);
        m_items.erase(m_items.begin() + (nIndex - 1));
        Reindex();
        return item;
    }

    // Removes every element, the last first.
    void Clear() {
        while (!m_items.empty()) m_items.pop_back();
        m_index.clear();
    }

    // Enumeration in order (NewEnum).
    class Iterator {
    public:
        using Inner = typename std::vector<Entry>::const_iterator;
        explicit Iterator(Inner it) : m_it(it) {}
        T* operator*() const { return m_it->item.get(); }
        Iterator& operator++() {
            ++m_it;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return m_it != o.m_it; }

    private:
        Inner m_it;
    };
    [[nodiscard]] Iterator begin() const { return Iterator(m_items.cbegin()); }
    [[nodiscard]] Iterator end() const { return Iterator(m_items.cend()); }

private:
    static QString Fold(const QString& key) { return key.toCaseFolded(); }
    void Reindex() {
        m_index.clear();
        for (size_t i = 0; i < m_items.size(); ++i)
            if (!m_items[i].key.isEmpty()) m_index.insert(Fold(m_items[i].key), static_cast<int>(i));
    }

    std::vector<Entry> m_items;
    QHash<QString, int> m_index;
};

}  // namespace vb
