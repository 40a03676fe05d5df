#pragma once
// A time-ordered list of entries, each a check time and K byte values, kept in parallel columns
// reserved at full capacity, and its file: the columns one after the other, no head, no count
// (8 x N bytes of check times, then N bytes per byte column). The vital-sign trend (K = 8) and the
// NIBP list (K = 3) are this store with their own argument lists.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "common/vb/Date.h"

namespace recording {
class FolderNames;
}

template <int K>
class ListStore {
public:
    static constexpr int kColumns = K;
    // Bytes per entry in the file: the check time and the K values.
    static constexpr int kEntryBytes = 8 + K;
    using Values = std::array<uint8_t, K>;

    // Full path of the file; set by SetFileName and SaveAsFile.
    QString sFileName;
    // Entries were added since the last Reset or save; loading does not change it.
    bool bSaveFlag = false;

    [[nodiscard]] int32_t Count() const { return m_nCount; }
    // Kept within 0..Capacity, so no verb can reach past the columns.
    void SetCount(int32_t nCount);
    [[nodiscard]] int32_t Capacity() const { return m_nCapacity; }

    void Reset();
    void SetFileName(const QString& sNewFileName) { sFileName = sNewFileName; }
    // Check time of the first and the last entry; the null date for an empty list.
    [[nodiscard]] vb::Date GetStartTime() const;
    [[nodiscard]] vb::Date GetEndTime() const;

    // Puts all entries of another list after (bAfter, or this list empty) or before these.
    bool JoinBuf(const ListStore& NewList, bool bAfter);
    // Moves the first nCutPtr entries into another list, replacing what it held; false for an
    // empty list.
    bool CutBuf(ListStore& NewList, int32_t nCutPtr);
    bool ClearBefore(int32_t nCutPtr);
    // Removes the entries with tFrom <= check time < tTo; false when no entry lies at or after tTo.
    bool RemoveSect(vb::Date tFrom, vb::Date tTo);
    // Index of the first entry checked at or after tFrom; -1 when none.
    [[nodiscard]] int32_t FindAfter(vb::Date tFrom) const;

    bool SaveAsFile(const QString& sNewFileName);
    bool SaveFile() { return SaveToFile(sFileName); }
    // Writes the file under the backup-copy rule, or deletes it when the list is empty.
    bool SaveToFile(const QString& sNewFileName);
    // Reads sFileName; with bCheckFile the file check shows why a file cannot be used. The list
    // changes only when the whole file was read, and a file reads only as what a save writes: a
    // whole number of entries whose check times are dates.
    bool LoadFile(bool bCheckFile);
    // LoadFile(false) of sFileName, or, when it cannot be read, of the newest readable copy beside
    // it (recording::LoadNewestReadable, which sets *pFileRefused); sFileName stays. The path read,
    // or an empty text when nothing could be read (the list is then empty). pNames: the folder's
    // names as already listed (recording::SpareCopies).
    QString LoadNewest(bool* pFileRefused = nullptr, const recording::FolderNames* pNames = nullptr);

protected:
    // sClass names the store in the error log ("clsMVSTrend", "clsNIBPList").
    ListStore(int32_t nCapacity, const char* sClass);

    // Block copies of whole entries: the time column and one pointer per byte column. 0 (nothing
    // copied) when the block does not fit the capacity (SetCols) or the entries (GetCols).
    int32_t SetCols(const vb::Date* pCheck, const std::array<const uint8_t*, K>& cols, int32_t nLen,
                    int32_t nFrom);
    int32_t GetCols(vb::Date* pCheck, const std::array<uint8_t*, K>& cols, int32_t nLen, int32_t nFrom) const;
    int32_t AddEntry(vb::Date tCheck, const Values& v);
    int32_t GetEntry(int32_t nIndex, vb::Date& tCheck, Values& v) const;

private:
    void MoveEntries(int32_t nSrc, int32_t nDst, int32_t nLen);
    [[nodiscard]] QString Source(const char* sVerb) const;

    std::vector<vb::Date> m_check;
    std::array<std::vector<uint8_t>, K> m_col;
    int32_t m_nCapacity = 0;
    int32_t m_nCount = 0;
    const char* m_sClass;
};

extern template class ListStore<3>;
extern template class ListStore<8>;
