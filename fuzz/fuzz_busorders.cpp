// The orders a simulated monitor cuts out of what the gateway sends on its line. Input: bytes in
// pieces, each led by a byte giving its length, as reads of a serial line or a socket deliver them.
// Every order taken stands in the input with a right sum, at most the four bytes of an unfinished order are
// kept, and however the line cuts the bytes, the same orders come out as from one read of them all.
#include <vector>

#include "fuzz/FuzzEnv.h"
#include "tests/support/MonitorOrders.h"

namespace {

bool Same(const std::vector<monitorsim::Order>& a, const std::vector<monitorsim::Order>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].nAddress != b[i].nAddress || a[i].nCode != b[i].nCode || a[i].nArg != b[i].nArg)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    monitorsim::OrderCutter pieces;
    std::vector<monitorsim::Order> cut;
    QByteArray all;
    size_t i = 0;
    while (i < size) {
        const size_t n = std::min<size_t>(data[i], size - i - 1);
        const QByteArray piece(reinterpret_cast<const char*>(data + i + 1), static_cast<qsizetype>(n));
        all += piece;
        for (const monitorsim::Order& o : pieces.Feed(piece)) cut.push_back(o);
        FUZZ_CHECK(pieces.Kept() < monitorsim::OrderCutter::kOrderLen);
        i += n + 1;
    }
    // Each order stands in the input, with its sum, after the one before it.
    qsizetype at = 0;
    for (const monitorsim::Order& o : cut) {
        const uint8_t b[5] = {0xFF, o.nAddress, o.nCode, o.nArg,
                              static_cast<uint8_t>(0xFF + o.nAddress + o.nCode + o.nArg)};
        at = all.indexOf(QByteArray(reinterpret_cast<const char*>(b), 5), at);
        FUZZ_CHECK(at >= 0);
        at += 5;
    }
    monitorsim::OrderCutter once;
    const std::vector<monitorsim::Order> whole = once.Feed(all);
    FUZZ_CHECK(Same(cut, whole));
    FUZZ_CHECK(pieces.Kept() == once.Kept());
    return 0;
}
