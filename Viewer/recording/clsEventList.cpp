/*
 * Stores the event marks of a recording in an array allocated once at full capacity, of which the
 * first m_nCount records are valid. Block operations move records as raw bytes, while single-mark
 * edits build a padded record first. Dot lookups bisect and rely on the marks being in dot order;
 * time lookups go through a lazily built anchor index. Whatever changes records or count must call
 * Changed, or the next time lookup would answer from a stale index. Readers that fill the records
 * in place set the count afterwards.
 */
#include "Viewer/recording/clsEventList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "Viewer/recording/StoreHelpers.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

static_assert(std::is_trivially_copyable_v<EventRecord>, "event blocks are moved as bytes");

namespace {

// Dots stop at the limits of int32: 2147483647 moved by 10 stays where it is. Wrapping would make
// it negative and break the dot order that the searches need.
int32_t SaturateToInt32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

EventRecord MakeRecord(int32_t nID, vb::Date tTime, int32_t nDotPtr, const QString& sText) {
    EventRecord r;
    r.nID = nID;
    r.tTime = tTime;
    r.nDotPtr = nDotPtr;
    r.SetText(sText);
    return r;
}

}  // namespace

clsEventList::clsEventList() : clsEventList(conMaxEventCount) {}

// A negative capacity becomes 0, a list that refuses every mark. The anchor index gets the same
// length as the records, so BuildIndex can write an entry for each mark without resizing.
clsEventList::clsEventList(int32_t nCapacity) : m_nCapacity(std::max<int32_t>(nCapacity, 0)) {
    m_rec.resize(static_cast<size_t>(m_nCapacity));
    m_lastAnchor.resize(static_cast<size_t>(m_nCapacity));
    Reset();
}

void clsEventList::SetCount(int32_t nCount) {
    m_nCount = std::clamp<int32_t>(nCount, 0, m_nCapacity);
    Changed();
}

void clsEventList::Reset() {
    m_nCount = 0;
    bSaveFlag = false;
    Changed();
}

vb::Date clsEventList::GetStartTime() const {
    return m_nCount > 0 ? m_rec[0].tTime : vb::kNullDate;
}

// Source and destination may overlap, which is why this is memmove. The caller makes sure that
// nDst + nLen stays within the capacity and adjusts m_nCount itself.
void clsEventList::MoveRecords(int32_t nSrc, int32_t nDst, int32_t nLen) {
    if (nLen <= 0) return;
    std::memmove(static_cast<void*>(m_rec.data() + nDst), m_rec.data() + nSrc,
                 static_cast<size_t>(nLen) * sizeof(EventRecord));
    Changed();
}

int32_t clsEventList::SetBuf(const EventRecord* NewEventBuf, int32_t nLen, int32_t nFrom) {
    // Checked against the capacity, not the count, because a reader fills the records first and
    // calls SetCount afterwards. GetBuf checks against the count, so it hands out valid marks
    // only.
    if (!recording::BlockFits(nLen, nFrom, m_nCapacity) || nLen == 0) return 0;
    // memmove: the source may be this list's own records.
    std::memmove(static_cast<void*>(m_rec.data() + nFrom), NewEventBuf,
                 static_cast<size_t>(nLen) * sizeof(EventRecord));
    Changed();
    return nLen;
}

int32_t clsEventList::GetBuf(EventRecord* NewEventBuf, int32_t nLen, int32_t nFrom) const {
    if (!recording::BlockFits(nLen, nFrom, m_nCount) || nLen == 0) return 0;
    std::memmove(static_cast<void*>(NewEventBuf), m_rec.data() + nFrom,
                 static_cast<size_t>(nLen) * sizeof(EventRecord));
    return nLen;
}

int32_t clsEventList::AddData(int32_t nNewID, vb::Date tNewTime, int32_t nNewDotPtr,
                              const QString& sNewText) {
    if (m_nCount >= m_nCapacity) return 0;
    m_rec[static_cast<size_t>(m_nCount)] = MakeRecord(nNewID, tNewTime, nNewDotPtr, sNewText);
    ++m_nCount;
    bSaveFlag = true;
    Changed();
    return 1;
}

int32_t clsEventList::GetData(int32_t nIndex, int32_t& nNewID, vb::Date& tNewTime, int32_t& nNewDotPtr,
                              QString& sNewText) const {
    if (nIndex < 0 || nIndex >= m_nCount) return 0;
    const EventRecord& r = m_rec[static_cast<size_t>(nIndex)];
    nNewID = r.nID;
    tNewTime = r.tTime;
    nNewDotPtr = r.nDotPtr;
    sNewText = r.Text();
    return 1;
}

int32_t clsEventList::LoadBuf10(const OldEventRecord* NewEventBuf, int32_t nLen) {
    if (nLen <= 0 || nLen > m_nCapacity) return 0;
    for (int32_t i = 0; i < nLen; ++i) {
        const OldEventRecord& o = NewEventBuf[i];
        m_rec[static_cast<size_t>(i)] = MakeRecord(o.nID, o.tTime, o.nDotPtr, o.Text());
    }
    Changed();
    return nLen;
}

// The size test comes before the resize, so a refused call leaves the caller's vector as it was.
// After the swap, a pointer obtained earlier from Records refers to the caller's storage and no
// longer to this list.
bool clsEventList::TakeRecords(std::vector<EventRecord>& recs, int32_t nCount) {
    if (nCount < 0 || nCount > m_nCapacity || recs.size() != static_cast<size_t>(nCount)) return false;
    // The list keeps its full length, so appending never allocates.
    recs.resize(static_cast<size_t>(m_nCapacity));
    m_rec.swap(recs);
    m_nCount = nCount;
    Changed();
    return true;
}

bool clsEventList::InsertEvent(int32_t nNewID, vb::Date tNewTime, int32_t nNewDotPtr,
                               const QString& sNewText) {
    if (m_nCount >= m_nCapacity) return false;
    // Relies on dot order. A new mark at dot 50 in a list with dots 10, 50, 90 gets index 1, ahead
    // of the existing 50.
    const int32_t i = FindAfter(nNewDotPtr);
    if (i == -1) {
        AddData(nNewID, tNewTime, nNewDotPtr, sNewText);
    } else {
        // Opens a gap of one record at i. The capacity test above guarantees room for the last
        // mark to move up by one.
        MoveRecords(i, i + 1, m_nCount - i);
        m_rec[static_cast<size_t>(i)] = MakeRecord(nNewID, tNewTime, nNewDotPtr, sNewText);
        ++m_nCount;
    }
    bSaveFlag = true;
    Changed();
    return true;
}

void clsEventList::DelEvent(int32_t nIndex) {
    // Only an existing mark is removed: lowering the count for any other index would drop the
    // last mark instead.
    if (nIndex < 0 || nIndex >= m_nCount) return;
    // With 5 marks and nIndex 1, records 2 to 4 move to 1 to 3. The last mark needs no move;
    // lowering the count is enough.
    if (nIndex < m_nCount - 1) MoveRecords(nIndex + 1, nIndex, m_nCount - nIndex - 1);
    bSaveFlag = true;
    --m_nCount;
    Changed();
}

void clsEventList::SetEvent(int32_t nIndex, int32_t nNewID, vb::Date tNewTime, int32_t nNewDotPtr,
                            const QString& sNewText) {
    if (nIndex < 0 || nIndex >= m_nCount) return;
    m_rec[static_cast<size_t>(nIndex)] = MakeRecord(nNewID, tNewTime, nNewDotPtr, sNewText);
    bSaveFlag = true;
    Changed();
}

// Fails without changes when the other list is empty or the sum exceeds the capacity. Putting 2
// marks before 3 moves the own ones to 2..4, copies the others into 0..1 and leaves 5. The dots
// are not compared, so the caller must see to it that the joined list is in dot order.
bool clsEventList::JoinBuf(const clsEventList& NewEventBuf, bool bAfter) {
    const int32_t n = NewEventBuf.m_nCount;
    if (n == 0 || static_cast<int64_t>(m_nCount) + n > m_nCapacity) return false;
    int32_t nAt = m_nCount;
    if (m_nCount != 0 && !bAfter) {
        MoveRecords(0, n, m_nCount);
        nAt = 0;
    }
    // When the other list is this one its records 0..n-1 are still in place after the move.
    std::memmove(static_cast<void*>(m_rec.data() + nAt), NewEventBuf.m_rec.data(),
                 static_cast<size_t>(n) * sizeof(EventRecord));
    m_nCount += n;
    Changed();
    return true;
}

// Shifts all marks by the same amount, which keeps their order; marks that hit an int32 limit end
// up on the same dot.
void clsEventList::MoveDotPtr(int32_t nOffset) {
    for (int32_t i = 0; i < m_nCount; ++i) {
        auto& r = m_rec[static_cast<size_t>(i)];
        r.nDotPtr = SaturateToInt32(static_cast<int64_t>(r.nDotPtr) + nOffset);
    }
    Changed();
}

bool clsEventList::CutBuf(clsEventList& NewEventBuf, int32_t nCutPtr) {
    // The tests cover both lists before either is touched, so a refused cut leaves the two
    // unchanged. nCutPtr counts marks; it is not a dot.
    if (m_nCount == 0 || nCutPtr < 0 || nCutPtr > m_nCount || nCutPtr > NewEventBuf.m_nCapacity) return false;
    if (&NewEventBuf != this) {
        NewEventBuf.m_nCount = nCutPtr;
        // The copy has to come before ClearBefore, which overwrites these front records.
        if (nCutPtr > 0)
            std::memmove(static_cast<void*>(NewEventBuf.m_rec.data()), m_rec.data(),
                         static_cast<size_t>(nCutPtr) * sizeof(EventRecord));
        NewEventBuf.Changed();
    } else {
        m_nCount = nCutPtr;
    }
    return ClearBefore(nCutPtr);
}

bool clsEventList::ClearBefore(int32_t nCutPtr) {
    if (m_nCount == 0 || nCutPtr < 0 || nCutPtr > m_nCount) return false;
    // Lowered first because the new count is also the number of records to move: cutting 2 of 5
    // leaves 3, and records 2..4 go to 0..2.
    m_nCount -= nCutPtr;
    MoveRecords(nCutPtr, 0, m_nCount);
    // Still needed after MoveRecords, which returns early without dropping the index when no mark
    // is left.
    Changed();
    return true;
}

// Two bisections split the list: marks before a stay, those from a up to b are dropped, and those
// from b on get lower dots and close the gap. Returns false with nothing changed when no mark lies
// at or after nFrom. If a equals b, no mark is dropped and only the dots change.
bool clsEventList::RemoveSect(int32_t nFrom, int32_t nTo) {
    const int32_t a = FindAfter(nFrom);
    if (a < 0) return false;
    const int32_t b = FindAfter(nTo);
    if (b < 0) {
        // No mark at or after the section's end: every mark from a on lies inside the removed
        // section and goes with it, instead of staying behind on dots it never belonged to.
        m_nCount = a;
        Changed();
        return true;
    }
    if (a > b) return false;
    const int64_t nLen = static_cast<int64_t>(nTo) - nFrom + 1;
    // Runs before the records move, while b is still the index of the first mark to keep.
    for (int32_t i = b; i < m_nCount; ++i) {
        auto& r = m_rec[static_cast<size_t>(i)];
        r.nDotPtr = SaturateToInt32(r.nDotPtr - nLen);
    }
    MoveRecords(b, a, m_nCount - b);
    m_nCount -= b - a;
    Changed();
    return true;
}

int32_t clsEventList::FindAfter(int32_t nFrom) const {
    return recording::FirstAtOrAfter(
        m_nCount, [this](int32_t i) { return m_rec[static_cast<size_t>(i)].nDotPtr; }, nFrom);
}

// One pass over the marks. With ids 10, 2, 9, 1 the anchor entries become 0, 0, 2, 2; marks ahead
// of the first anchor get -1. A single mark with a lower dot than its predecessor clears
// m_bOrdered and sends lookups to the slow walk.
void clsEventList::BuildIndex() const {
    m_bOrdered = true;
    int32_t nLast = -1;
    for (int32_t i = 0; i < m_nCount; ++i) {
        const auto& r = m_rec[static_cast<size_t>(i)];
        if (i > 0 && r.nDotPtr < m_rec[static_cast<size_t>(i - 1)].nDotPtr) m_bOrdered = false;
        if (IsAnchor(r)) nLast = i;
        m_lastAnchor[static_cast<size_t>(i)] = nLast;
    }
    m_bIndexValid = true;
}

int32_t clsEventList::LastAnchorBefore(int32_t nStart, int32_t nDotPtr) const {
    if (!m_bIndexValid) BuildIndex();
    if (m_bOrdered) {
        // In dot order the walk takes every anchor up to the first mark after the dot and stops at
        // the first anchor beyond it: the answer is the last anchor before that mark.
        const auto first = m_rec.begin();
        // k is the number of marks at or before the dot. For dots 0, 50, 100, 120 with anchors at
        // 0 and 2, dot 110 gives k = 3, and entry 2 names anchor 2.
        const auto k = std::upper_bound(first, first + m_nCount, nDotPtr,
                                        [](int32_t d, const EventRecord& r) { return d < r.nDotPtr; }) -
                       first;
        if (k <= nStart) return -1;
        const int32_t a = m_lastAnchor[static_cast<size_t>(k - 1)];
        // The stored anchor may lie ahead of nStart, where the walk would not have looked, so it
        // does not count.
        return a >= nStart ? a : -1;
    }
    int32_t a = -1;
    for (int32_t i = nStart; i < m_nCount; ++i) {
        const auto& r = m_rec[static_cast<size_t>(i)];
        if (!IsAnchor(r)) continue;
        if (r.nDotPtr > nDotPtr) break;
        a = i;
    }
    return a;
}

int32_t clsEventList::GetNewlyEventIndex(int32_t nDotPtr) const {
    // An empty list also answers 0, though no mark has that index; callers check Count before
    // using it.
    if (m_nCount == 0) return 0;
    return std::max(LastAnchorBefore(0, nDotPtr), 0);
}

vb::Date clsEventList::GetRealTime(int32_t nDotPtr, int32_t nEventStart) const {
    if (m_nCount == 0) return vb::kNullDate;
    // Without an anchor in the searched range, mark 0 serves as the time base whatever its id. A
    // dot ahead of it gives a negative distance and so an earlier time.
    const EventRecord& r =
        m_rec[static_cast<size_t>(std::max(LastAnchorBefore(std::max(nEventStart, 0), nDotPtr), 0))];
    const int32_t nPerSecond = conCTGDotPerSecond > 0 ? conCTGDotPerSecond : 1;
    // The difference is taken in 64 bits so that distant dots cannot overflow. Halves go to the
    // even second: at 4 dots per second, 10 dots are 2.5 and give 2, while 14 dots are 3.5 and
    // give 4.
    const double s =
        vb::RoundHalfEven(static_cast<double>(static_cast<int64_t>(nDotPtr) - r.nDotPtr) / nPerSecond);
    return mdlFunLib::RoundDate(vb::AddSeconds(r.tTime, static_cast<int64_t>(s)));
}
