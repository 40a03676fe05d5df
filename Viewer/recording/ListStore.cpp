#include "Viewer/recording/ListStore.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "Viewer/recording/RecordingFile.h"
#include "Viewer/recording/RecordingIO.h"
#include "Viewer/recording/StoreHelpers.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/WholeFile.h"
#include "common/vb/Bytes.h"

namespace {

// Reads exactly n bytes at offset; false when the file has fewer.
bool ReadAt(QFile& f, qint64 offset, qint64 n, QByteArray* out) {
    if (!f.seek(offset)) return false;
    *out = f.read(n);
    return out->size() == n;
}

// Every check time a list holds is a clock's date: a zeroed or overwritten head, or bytes that are
// not a list, give times no clock gave. (The order of the times is not asked: a save keeps the
// order the entries were joined in, and a file in another order is still a recording.)
bool CheckTimesRead(const std::vector<vb::Date>& check) {
    // The dates a date value holds, the null date excluded: no check was made then.
    static const vb::Date kLatest = vb::DateSerial(9999, 12, 31) + 1.0;
    return std::all_of(check.begin(), check.end(),
                       [](vb::Date t) { return std::isfinite(t) && t > vb::kNullDate && t < kLatest; });
}

}  // namespace

template <int K>
ListStore<K>::ListStore(int32_t nCapacity, const char* sClass)
    : m_nCapacity(std::max<int32_t>(nCapacity, 0)), m_sClass(sClass) {
    m_check.assign(static_cast<size_t>(m_nCapacity), vb::kNullDate);
    for (auto& c : m_col) c.assign(static_cast<size_t>(m_nCapacity), 0);
    Reset();
}

template <int K>
QString ListStore<K>::Source(const char* sVerb) const {
    return QString::fromLatin1(m_sClass) + u'.' + QString::fromLatin1(sVerb);
}

template <int K>
void ListStore<K>::SetCount(int32_t nCount) {
    m_nCount = std::clamp<int32_t>(nCount, 0, m_nCapacity);
}

template <int K>
void ListStore<K>::Reset() {
    m_nCount = 0;
    bSaveFlag = false;
}

template <int K>
vb::Date ListStore<K>::GetStartTime() const {
    return m_nCount > 0 ? m_check[0] : vb::kNullDate;
}

template <int K>
vb::Date ListStore<K>::GetEndTime() const {
    return m_nCount > 0 ? m_check[static_cast<size_t>(m_nCount - 1)] : vb::kNullDate;
}

template <int K>
int32_t ListStore<K>::SetCols(const vb::Date* pCheck, const std::array<const uint8_t*, K>& cols, int32_t nLen,
                              int32_t nFrom) {
    if (!recording::BlockFits(nLen, nFrom, m_nCapacity) || nLen == 0) return 0;
    // memmove: the source may be this list's own columns.
    std::memmove(m_check.data() + nFrom, pCheck, static_cast<size_t>(nLen) * sizeof(vb::Date));
    for (int k = 0; k < K; ++k) std::memmove(m_col[k].data() + nFrom, cols[k], static_cast<size_t>(nLen));
    return nLen;
}

template <int K>
int32_t ListStore<K>::GetCols(vb::Date* pCheck, const std::array<uint8_t*, K>& cols, int32_t nLen,
                              int32_t nFrom) const {
    if (!recording::BlockFits(nLen, nFrom, m_nCount) || nLen == 0) return 0;
    std::memmove(pCheck, m_check.data() + nFrom, static_cast<size_t>(nLen) * sizeof(vb::Date));
    for (int k = 0; k < K; ++k) std::memmove(cols[k], m_col[k].data() + nFrom, static_cast<size_t>(nLen));
    return nLen;
}

template <int K>
int32_t ListStore<K>::AddEntry(vb::Date tCheck, const Values& v) {
    if (m_nCount >= m_nCapacity) return 0;
    const auto i = static_cast<size_t>(m_nCount);
    m_check[i] = tCheck;
    for (int k = 0; k < K; ++k) m_col[k][i] = v[k];
    ++m_nCount;
    bSaveFlag = true;
    return 1;
}

template <int K>
int32_t ListStore<K>::GetEntry(int32_t nIndex, vb::Date& tCheck, Values& v) const {
    if (nIndex < 0 || nIndex >= m_nCount) return 0;
    const auto i = static_cast<size_t>(nIndex);
    tCheck = m_check[i];
    for (int k = 0; k < K; ++k) v[k] = m_col[k][i];
    return 1;
}

template <int K>
void ListStore<K>::MoveEntries(int32_t nSrc, int32_t nDst, int32_t nLen) {
    if (nLen <= 0) return;
    std::memmove(m_check.data() + nDst, m_check.data() + nSrc, static_cast<size_t>(nLen) * sizeof(vb::Date));
    for (auto& c : m_col) std::memmove(c.data() + nDst, c.data() + nSrc, static_cast<size_t>(nLen));
}

template <int K>
bool ListStore<K>::JoinBuf(const ListStore& NewList, bool bAfter) {
    const int32_t n = NewList.m_nCount;
    if (n == 0 || static_cast<int64_t>(m_nCount) + n > m_nCapacity) return false;
    int32_t nAt = m_nCount;
    if (m_nCount != 0 && !bAfter) {
        MoveEntries(0, n, m_nCount);
        nAt = 0;
    }
    // When the other list is this one its entries 0..n-1 are still in place after the move.
    std::memmove(m_check.data() + nAt, NewList.m_check.data(), static_cast<size_t>(n) * sizeof(vb::Date));
    for (int k = 0; k < K; ++k)
        std::memmove(m_col[k].data() + nAt, NewList.m_col[k].data(), static_cast<size_t>(n));
    m_nCount += n;
    return true;
}

template <int K>
bool ListStore<K>::CutBuf(ListStore& NewList, int32_t nCutPtr) {
    if (m_nCount == 0 || nCutPtr < 0 || nCutPtr > m_nCount || nCutPtr > NewList.m_nCapacity) return false;
    if (&NewList != this) {
        NewList.m_nCount = nCutPtr;
        if (nCutPtr > 0) {
            std::memmove(NewList.m_check.data(), m_check.data(),
                         static_cast<size_t>(nCutPtr) * sizeof(vb::Date));
            for (int k = 0; k < K; ++k)
                std::memmove(NewList.m_col[k].data(), m_col[k].data(), static_cast<size_t>(nCutPtr));
        }
    } else {
        m_nCount = nCutPtr;
    }
    return ClearBefore(nCutPtr);
}

template <int K>
bool ListStore<K>::ClearBefore(int32_t nCutPtr) {
    if (m_nCount == 0 || nCutPtr < 0 || nCutPtr > m_nCount) return false;
    m_nCount -= nCutPtr;
    MoveEntries(nCutPtr, 0, m_nCount);
    return true;
}

template <int K>
int32_t ListStore<K>::FindAfter(vb::Date tFrom) const {
    return recording::FirstAtOrAfter(
        m_nCount, [this](int32_t i) { return m_check[static_cast<size_t>(i)]; }, tFrom);
}

template <int K>
bool ListStore<K>::RemoveSect(vb::Date tFrom, vb::Date tTo) {
    const int32_t a = FindAfter(tFrom);
    const int32_t b = FindAfter(tTo);
    if (a < 0 || a > b) return false;
    MoveEntries(b, a, m_nCount - b);
    m_nCount -= b - a;
    return true;
}

template <int K>
bool ListStore<K>::SaveAsFile(const QString& sNewFileName) {
    sFileName = sNewFileName;
    return SaveToFile(sNewFileName);
}

template <int K>
bool ListStore<K>::SaveToFile(const QString& sNewFileName) {
    if (m_nCount <= 0) {
        // An empty list leaves no file.
        recording::DeleteRecordingFile(sNewFileName, Source("SaveToFile"));
        bSaveFlag = false;
        return true;
    }
    const auto n = static_cast<qsizetype>(m_nCount);
    QByteArray bytes;
    bytes.reserve(n * kEntryBytes);
    vb::ByteWriter w(bytes);
    for (qsizetype i = 0; i < n; ++i) w.F64(m_check[static_cast<size_t>(i)]);
    for (const auto& c : m_col) w.Bytes(c.data(), n);
    if (!recording::RewriteFile(sNewFileName, bytes, Source("SaveToFile"))) return false;
    bSaveFlag = false;
    return true;
}

template <int K>
bool ListStore<K>::LoadFile(bool bCheckFile) {
    if (bCheckFile && mdlFunLib::CheckFile(sFileName, true) != mdlFunLib::kFileOK) return false;
    const auto fail = [this](int32_t nNumber, const QString& sWhy) {
        mdlFunLib::LogError(Source("LoadFile"), QString(), 0, {nNumber, sWhy});
        return false;
    };
    QFile f;
    if (!recording::IsPlainFile(sFileName)) return fail(53, QStringLiteral("File not found"));
    if (!recording::OpenForRead(sFileName, f)) return fail(75, mdlFunLib::SystemReason(errno));
    // The columns lie at multiples of the file's own entry count, so a length that is no whole
    // number of entries (a file cut short, or not a list at all) puts every column in the wrong
    // place: it is refused, and a copy that reads whole is taken in its place. A file longer than
    // the capacity gives its first entries, each from its proper column.
    if (f.size() % kEntryBytes != 0) return fail(62, QStringLiteral("not a whole number of entries"));
    const qint64 nInFile = f.size() / kEntryBytes;
    const auto n = static_cast<int32_t>(std::min<qint64>(nInFile, m_nCapacity));
    if (n <= 0) return fail(62, QStringLiteral("Input past end of file"));

    QByteArray raw;
    if (!ReadAt(f, 0, 8LL * n, &raw)) return fail(62, QStringLiteral("Input past end of file"));
    std::vector<vb::Date> check(static_cast<size_t>(n));
    const vb::ByteReader r(raw);
    for (int32_t i = 0; i < n; ++i) check[static_cast<size_t>(i)] = r.F64(8LL * i).value_or(vb::kNullDate);
    if (!CheckTimesRead(check)) return fail(62, QStringLiteral("check times that are no dates"));
    std::array<QByteArray, K> cols;
    std::array<const uint8_t*, K> colPtr{};
    for (int k = 0; k < K; ++k) {
        if (!ReadAt(f, (8LL + k) * nInFile, n, &cols[k]))
            return fail(62, QStringLiteral("Input past end of file"));
        colPtr[k] = reinterpret_cast<const uint8_t*>(cols[k].constData());
    }
    SetCols(check.data(), colPtr, n, 0);
    m_nCount = n;
    return true;
}

template <int K>
QString ListStore<K>::LoadNewest(bool* pFileRefused, const recording::FolderNames* pNames) {
    const QString own = sFileName;
    const QString from = recording::LoadNewestReadable(
        own,
        [this](const QString& p) {
            sFileName = p;
            return LoadFile(false);
        },
        Source("LoadFile"), pFileRefused, pNames);
    sFileName = own;
    if (from.isEmpty()) Reset();
    return from;
}

template class ListStore<3>;
template class ListStore<8>;
