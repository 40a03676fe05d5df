/*
 * Appends key and text pairs or updates them; Set changes the text in place, so the pair keeps its
 * position and its object.
 */
#include "Viewer/framework/cltKeyItem.h"

clsKeyItem* cltKeyItem::Add(const QString& sKey, const QString& sItem) {
    auto item = std::make_unique<clsKeyItem>();
    item->sKey = sKey;
    item->sItem = sItem;
    return m_col.Add(std::move(item), sKey);
}

clsKeyItem* cltKeyItem::Set(const QString& sKey, const QString& sItem) {
    if (clsKeyItem* item = m_col.Item(sKey); item != nullptr) {
        item->sItem = sItem;
        return item;
    }
    return Add(sKey, sItem);
}
