/*
 * Keeps, for each peer of the link server, the bytes left over from one data event for the next;
 * DecodeCount alone says how many of m_Buf are valid, so dropping them just zeroes the count.
 */
#include "Viewer/link/clsHost.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/funlib/Tick.h"

cltHost* gHostList = nullptr;

clsHost::clsHost() : m_tChanged(mdlFunLib::Now()) {}

void clsHost::GetBuf(QByteArray& Buf) const {
    if (DecodeCount <= 0) return;
    if (Buf.size() < DecodeCount) Buf.resize(DecodeCount);
    std::memcpy(Buf.data(), m_Buf.constData(), static_cast<size_t>(DecodeCount));
}

void clsHost::SetBuf(vb::ByteSpan Buf, int64_t nFrom, int64_t nCount) {
    if (nCount <= 0 || nFrom < 0 || static_cast<uint64_t>(nFrom + nCount) > Buf.size()) {
        DecodeCount = 0;
        return;
    }
    m_Buf = QByteArray(reinterpret_cast<const char*>(Buf.data()) + nFrom, static_cast<qsizetype>(nCount));
    DecodeCount = static_cast<int32_t>(nCount);
}

// The change time is taken even when bNewLinked equals the old state.
void clsHost::SetLinked(bool bNewLinked) {
    bLinked = bNewLinked;
    m_tChanged = mdlFunLib::Now();
    DecodeCount = 0;
}

clsHost* cltHost::Add(const QString& sKey) {
    return m_col.Add(std::make_unique<clsHost>(), sKey);
}

int32_t cltHost::GetSockIndex(const QString& sHostIP) const {
    for (const clsHost* h : m_col)
        if (h->nSockIndex >= 0 && h->sHostIP == sHostIP) return h->nSockIndex;
    return -1;
}

// Starting from 0 makes an empty list give 1. With slots 1 and 3 in use the result is 4: the gap
// at 2 is not filled.
int32_t cltHost::NewSockIndex() const {
    int32_t n = 0;
    for (const clsHost* h : m_col) n = std::max(n, h->nSockIndex);
    return n + 1;
}
