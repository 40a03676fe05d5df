#pragma once
// The event marks of one recording, ordered by the CTG dot they belong to. Marks 9 (gap) and
// 10 (record start) are time anchors that give every dot its wall-clock time.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "common/vb/Date.h"

// One mark as the trace file stores it: id, time, dot and a text of exactly N characters
// (left-aligned, filled with blanks, cut when longer). Plain data: blocks move as bytes.
template <int N>
struct EventRecordT {
    static constexpr int kTextLen = N;
    int32_t nID = 0;
    vb::Date tTime = vb::kNullDate;
    int32_t nDotPtr = 0;
    std::array<char16_t, N> sText = Blanks();

    // Provided, not defaulted: a value-initialised record (a vector growing by one) then gets its
    // member values only, without zeroing the whole record first; a day's marks are read this way.
    EventRecordT() noexcept {}  // NOLINT(modernize-use-equals-default)

    // All N characters, trailing blanks included.
    [[nodiscard]] QString Text() const { return QStringView(sText.data(), N).toString(); }
    // Fits the text to the field.
    void SetText(const QString& s) {
        sText = Blanks();
        const qsizetype n = s.size() < N ? s.size() : N;
        for (qsizetype i = 0; i < n; ++i) sText[static_cast<size_t>(i)] = s.at(i).unicode();
    }

private:
    static constexpr std::array<char16_t, N> Blanks() {
        std::array<char16_t, N> a{};
        a.fill(u' ');
        return a;
    }
};
using EventRecord = EventRecordT<60>;
// The record of trace files before version 2.7: the same fields with a 20-character text.
using OldEventRecord = EventRecordT<20>;

class clsEventList {
public:
    // Event ids the system gives meaning to (5 to 8 only come from loaded traces and are drawn).
    enum : int32_t {
        kMarkEvent = 1,          // monitor event bit 3
        kMarkFetalMovement = 2,  // monitor event bit 2; the analysis counts these
        kMarkText = 3,           // monitor event bit 1, or the user's note: the chart prints its text
        kMarkMonitor = 4,        // monitor event bit 0
        kMarkLoadedFirst = 5,    // 5 to 8: marks of loaded traces, each drawn with a picture of its
        kMarkLoadedLast = 8,     //   own and no further meaning here
        kMarkGap = 9,            // time anchor at the start of a gap
        kMarkRecordStart = 10,   // time anchor where recording starts
        kMarkBedMove = 11,       // the bed-move dialog's mark
        kMarkVitalText = 12,     // text shown in the chart's UA area (loaded traces only)
        kMarkVitalCodes = 13,    // the vital-sign code text of every ten dot-minutes
    };

    // Room for nCapacity marks; conMaxEventCount when not given.
    clsEventList();
    explicit clsEventList(int32_t nCapacity);

    // Marks were changed by AddData, InsertEvent, DelEvent or SetEvent since the last save or load.
    bool bSaveFlag = false;

    [[nodiscard]] int32_t Count() const { return m_nCount; }
    // Set by the trace readers after SetBuf or LoadBuf10; kept within 0..Capacity.
    void SetCount(int32_t nCount);
    [[nodiscard]] int32_t Capacity() const { return m_nCapacity; }

    void Reset();
    // Time of mark 0, the start of the recording; the null date when the list is empty.
    [[nodiscard]] vb::Date GetStartTime() const;
    // Block copies of whole records; 0 (nothing copied) when the block does not fit the capacity
    // (SetBuf) or the marks (GetBuf). Count and bSaveFlag stay.
    int32_t SetBuf(const EventRecord* NewEventBuf, int32_t nLen, int32_t nFrom);
    int32_t GetBuf(EventRecord* NewEventBuf, int32_t nLen, int32_t nFrom) const;
    // Appends without an order check; 1, or 0 when the list is full.
    int32_t AddData(int32_t nNewID, vb::Date tNewTime, int32_t nNewDotPtr, const QString& sNewText);
    // The fields of mark nIndex (the text with all 60 characters) and 1; 0 and the outputs
    // untouched for an index outside the marks.
    int32_t GetData(int32_t nIndex, int32_t& nNewID, vb::Date& tNewTime, int32_t& nNewDotPtr,
                    QString& sNewText) const;
    // Converts old records into positions 0..nLen - 1, texts widened to 60 characters; the caller
    // sets Count. 0 when they do not fit.
    int32_t LoadBuf10(const OldEventRecord* NewEventBuf, int32_t nLen);
    // The records, room for Capacity(), for a reader that fills the list in place and then sets
    // Count (which also drops the time index).
    [[nodiscard]] EventRecord* Records() { return m_rec.data(); }
    // Takes a reader's nCount records as its own, handing the caller its old ones, and sets Count:
    // a loaded day's marks are not copied a second time. False (nothing taken) when recs does not
    // hold nCount records or nCount is beyond the capacity.
    bool TakeRecords(std::vector<EventRecord>& recs, int32_t nCount);
    // Inserts before every mark at the same or a later dot; false when the list is full.
    bool InsertEvent(int32_t nNewID, vb::Date tNewTime, int32_t nNewDotPtr, const QString& sNewText);
    // Removes mark nIndex; an index outside the marks changes nothing.
    void DelEvent(int32_t nIndex);
    // Overwrites mark nIndex; an index outside the marks changes nothing.
    void SetEvent(int32_t nIndex, int32_t nNewID, vb::Date tNewTime, int32_t nNewDotPtr,
                  const QString& sNewText);
    // Puts all marks of another list after (bAfter, or this list empty) or before these; dot
    // pointers are copied unchanged.
    bool JoinBuf(const clsEventList& NewEventBuf, bool bAfter);
    void MoveDotPtr(int32_t nOffset);
    // Moves the first nCutPtr marks into another list, replacing what it held.
    bool CutBuf(clsEventList& NewEventBuf, int32_t nCutPtr);
    bool ClearBefore(int32_t nCutPtr);
    // Follows the CTG's removal of dots nFrom..nTo: drops the marks inside the section and moves
    // the later ones back by its length.
    bool RemoveSect(int32_t nFrom, int32_t nTo);
    // Index of the first mark at or after dot nFrom (bisection); -1 when none.
    [[nodiscard]] int32_t FindAfter(int32_t nFrom) const;
    // Index of the last time anchor at or before the dot; 0 when there is none.
    [[nodiscard]] int32_t GetNewlyEventIndex(int32_t nDotPtr) const;
    // Wall-clock time of a dot from the last anchor at or before it, searched from nEventStart.
    [[nodiscard]] vb::Date GetRealTime(int32_t nDotPtr, int32_t nEventStart) const;

private:
    [[nodiscard]] static bool IsAnchor(const EventRecord& r) {
        return r.nID == kMarkGap || r.nID == kMarkRecordStart;
    }
    void MoveRecords(int32_t nSrc, int32_t nDst, int32_t nLen);
    void Changed() { m_bIndexValid = false; }
    // Index of the last anchor from nStart on whose dot is at or before nDotPtr, stopping at the first
    // anchor after it, or -1: exactly the forward walk over the marks.
    [[nodiscard]] int32_t LastAnchorBefore(int32_t nStart, int32_t nDotPtr) const;
    void BuildIndex() const;

    std::vector<EventRecord> m_rec;
    int32_t m_nCapacity = 0;
    int32_t m_nCount = 0;

    // Read side index, rebuilt after a change: whether the dots are in order and, per mark, the
    // index of the last anchor at or before it (-1 for none). Lets a time lookup bisect instead of
    // walking the list on every dot of a chart.
    mutable bool m_bIndexValid = false;
    mutable bool m_bOrdered = false;
    mutable std::vector<int32_t> m_lastAnchor;
};
