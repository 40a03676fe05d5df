/*
 * Keeps a record for each station: the device numbers it wants, its link state and its own log.
 * The slot is worked out first in AddTovra, because both the collection key and the log's name are
 * built from it.
 */
#include "Vido/clsTovra.h"

#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"
#include "common/vb/Convert.h"

namespace vido {

clsTovra::clsTovra() : tChanged(mdlFunLib::Now()) {}

void clsTovra::Init() {
    TovraMsg.Init(
        platform::JoinPath(platform::ProgramFolder(), QStringLiteral("pool-tovra%1.log").arg(nSockIndex)));
}

// Clearing the table first drops numbers from an earlier request. A negative or zero count leaves
// it empty, and a count beyond the span is cut to its size.
void clsTovra::SetDevBuf(vb::ByteSpan DevNoBuf, int32_t nLen) {
    tLastReceive = mdlFunLib::Now();
    m_DevBuf = {};
    const size_t n = nLen <= 0 ? 0 : mdlFunLib::MinVar(static_cast<size_t>(nLen), DevNoBuf.size());
    for (size_t i = 0; i < n; ++i) m_DevBuf[DevNoBuf[i]] = 1;
}

void clsTovra::SetLinked(bool bNewLinked) {
    bLinked = bNewLinked;
    tChanged = mdlFunLib::Now();
    TovraMsg.Add(QStringLiteral("clsTovra.SetLinked"),
                 sHostIP + QStringLiteral(" Linked=") +
                     (bNewLinked ? QStringLiteral("True") : QStringLiteral("False")));
}

clsTovra* cltTovra::AddTovra(const QString& sHostIP) {
    // An address ending in .37 gives slot 37 and key "Tovra37".
    const auto slot =
        static_cast<int16_t>(mdlFunLib::LimitVar(vb::ValLong(mdlFunLib::GetFileExt(sHostIP)), 0, 255));
    auto t = std::make_unique<clsTovra>();
    t->sHostIP = sHostIP;
    t->nSockIndex = slot;
    clsTovra* added = Add(std::move(t), Key(slot));
    if (added) added->Init();
    return added;
}

int32_t cltTovra::GetSockIndex(const QString& sIP) const {
    for (int i = 1; i <= Count(); ++i)
        if (const clsTovra* t = Item(i); t->sHostIP == sIP) return t->nSockIndex;
    return -1;
}

}  // namespace vido
