#pragma once
// The alarm log of a bed: one entry per alarm activation, oldest first, bounded by conMaxAlarmCount.
// It follows the recording (emptied with it, cut with it) and is never written to a file. Two logs
// joined by JoinBuf share the joined entries, so entries are held by shared pointers.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/vb/Date.h"

class clsAlarmMsg {
public:
    vb::Date tStart = 0.0;
    QString sMsg;
    int32_t nLevel = 0;
    int32_t nStyle = 0;
};

class cltAlarmMsg {
public:
    // Drops the oldest entry first when the log is full, then appends a new empty entry (under sKey
    // when it is not empty). nullptr when sKey is already present.
    clsAlarmMsg* Add(const QString& sKey = QString());
    // 1-based; nullptr outside 1..Count or for an absent key.
    [[nodiscard]] clsAlarmMsg* Item(int nIndex) const;
    [[nodiscard]] clsAlarmMsg* Item(const QString& sKey) const;
    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }
    bool Remove(int nIndex);
    bool Remove(const QString& sKey);
    void Clear();

    // The text line of the newest entry; empty when the log is empty.
    [[nodiscard]] QString ShowLatest() const;
    // The other log's entries go after (bAfter, or this log empty) or before this log's; the oldest
    // of the combined run are dropped so that at most conMaxAlarmCount remain.
    bool JoinBuf(cltAlarmMsg& NewAlarmMsgList, bool bAfter);
    // Removes entries from the front while they started at or before tCut.
    bool ClearBefore(vb::Date tCut);
    // Removes the run of entries starting within tFrom..tTo; false when none starts at or after tFrom.
    bool RemoveSect(vb::Date tFrom, vb::Date tTo);

    // "index, start, level, kind, text" of entry nIndex (1-based).
    [[nodiscard]] QString GetMsgText(int nIndex) const;

    ~cltAlarmMsg() { Clear(); }

private:
    struct Entry {
        QString key;
        std::shared_ptr<clsAlarmMsg> msg;
    };
    [[nodiscard]] int IndexOf(const QString& sKey) const;
    static int32_t Capacity();

    std::vector<Entry> m_items;
};
