/*
 * Keeps a bounded list of alarm entries, oldest first, reached by 1-based position or by key.
 * IndexOf turns a key into a position, with 0 for none, which Item and Remove then reject as out
 * of range. Add and JoinBuf make room by dropping the oldest entries, while ClearBefore and
 * RemoveSect rely on the time order to stop early.
 */
#include "Viewer/bed/clsAlarmMsg.h"

#include "Viewer/framework/mdlApp.h"
#include "common/mdlDefine.h"
#include "common/vb/Format.h"

int32_t cltAlarmMsg::Capacity() {
    // A log that could hold nothing would drop every entry it is given; one entry is the least.
    return conMaxAlarmCount < 1 ? 1 : conMaxAlarmCount;
}

clsAlarmMsg* cltAlarmMsg::Add(const QString& sKey) {
    // The key is tested before room is made, so a refused key costs no old entry. Keys that differ
    // only in case count as the same.
    if (!sKey.isEmpty() && IndexOf(sKey) > 0) return nullptr;
    while (Count() >= Capacity()) m_items.erase(m_items.begin());
    m_items.push_back(Entry{sKey, std::make_shared<clsAlarmMsg>()});
    // The entry has its own heap block, so this pointer survives growth of the vector, but it ends
    // with the last log that holds the entry.
    return m_items.back().msg.get();
}

int cltAlarmMsg::IndexOf(const QString& sKey) const {
    if (sKey.isEmpty()) return 0;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].key.compare(sKey, Qt::CaseInsensitive) == 0) return static_cast<int>(i) + 1;
    return 0;
}

clsAlarmMsg* cltAlarmMsg::Item(int nIndex) const {
    if (nIndex < 1 || nIndex > Count()) return nullptr;
    return m_items[static_cast<size_t>(nIndex - 1)].msg.get();
}

clsAlarmMsg* cltAlarmMsg::Item(const QString& sKey) const {
    return Item(IndexOf(sKey));
}

bool cltAlarmMsg::Remove(int nIndex) {
    if (nIndex < 1 || nIndex > Count()) return false;
    m_items.erase(m_items.begin() + (nIndex - 1));
    return true;
}

bool cltAlarmMsg::Remove(const QString& sKey) {
    return Remove(IndexOf(sKey));
}

void cltAlarmMsg::Clear() {
    while (!m_items.empty()) m_items.pop_back();
}

QString cltAlarmMsg::GetMsgText(int nIndex) const {
    const clsAlarmMsg* m = Item(nIndex);
    if (m == nullptr) return QString();
    return QString::number(nIndex) + QStringLiteral(", ") + vb::GeneralDate(m->tStart) +
           QStringLiteral(", ") + mdlApp::AlarmLevelText(m->nLevel) + QStringLiteral(", ") +
           mdlApp::AlarmStyleText(m->nStyle) + QStringLiteral(", ") + m->sMsg;
}

QString cltAlarmMsg::ShowLatest() const {
    return m_items.empty() ? QString() : GetMsgText(Count());
}

bool cltAlarmMsg::JoinBuf(cltAlarmMsg& NewAlarmMsgList, bool bAfter) {
    if (&NewAlarmMsgList == this) return true;  // a log joined to itself would only lose entries
    const int n = Count();
    const int m = NewAlarmMsgList.Count();
    // With room for 5, 3 entries here and 4 joining give 3 + 4 - 5 = 2 to drop. They come from the
    // older part, which without bAfter is the joining log itself, so that log is shortened too.
    int excess = n + m - Capacity();
    if (n == 0 || bAfter) {
        for (; excess > 0 && !m_items.empty(); --excess) m_items.erase(m_items.begin());
        // Joined entries lose their keys, so a key used in both logs cannot appear twice here.
        for (const Entry& e : NewAlarmMsgList.m_items) m_items.push_back(Entry{QString(), e.msg});
    } else {
        auto& other = NewAlarmMsgList.m_items;
        for (; excess > 0 && !other.empty(); --excess) other.erase(other.begin());
        std::vector<Entry> front;
        front.reserve(other.size());
        for (const Entry& e : other) front.push_back(Entry{QString(), e.msg});
        m_items.insert(m_items.begin(), front.begin(), front.end());
    }
    return true;
}

bool cltAlarmMsg::ClearBefore(vb::Date tCut) {
    while (!m_items.empty() && m_items.front().msg->tStart <= tCut) m_items.erase(m_items.begin());
    return true;
}

bool cltAlarmMsg::RemoveSect(vb::Date tFrom, vb::Date tTo) {
    size_t i = 0;
    while (i < m_items.size() && m_items[i].msg->tStart < tFrom) ++i;
    if (i == m_items.size()) return false;
    // Erasing moves the next entry to position i, so i stays put. The result is true even when the
    // first entry found starts after tTo and nothing is removed.
    while (i < m_items.size() && m_items[i].msg->tStart <= tTo)
        m_items.erase(m_items.begin() + static_cast<long>(i));
    return true;
}
