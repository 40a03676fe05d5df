#pragma once
// Key and text pairs in insertion order: a bed's device-information list.
#include <QString>
#include <memory>

#include "common/vb/KeyedCollection.h"

class clsKeyItem {
public:
    QString sKey;
    QString sItem;
};

class cltKeyItem {
public:
    // Appends a pair under sKey; nullptr (list unchanged) when the key is already present.
    clsKeyItem* Add(const QString& sKey, const QString& sItem);
    // Replaces the text of sKey when present, else appends the pair.
    clsKeyItem* Set(const QString& sKey, const QString& sItem);
    [[nodiscard]] clsKeyItem* Item(int nIndex) const { return m_col.Item(nIndex); }
    [[nodiscard]] clsKeyItem* Item(const QString& sKey) const { return m_col.Item(sKey); }
    [[nodiscard]] int Count() const { return m_col.Count(); }
    bool Remove(int nIndex) { return m_col.Remove(nIndex); }
    bool Remove(const QString& sKey) { return m_col.Remove(sKey); }
    void Clear() { m_col.Clear(); }
    [[nodiscard]] auto begin() const { return m_col.begin(); }
    [[nodiscard]] auto end() const { return m_col.end(); }

private:
    vb::KeyedCollection<clsKeyItem> m_col;
};
