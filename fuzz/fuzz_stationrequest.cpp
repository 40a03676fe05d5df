// The gateway's request datagrams (a station lists the device numbers it wants). Input: a byte
// choosing the sender, the length the socket reported (32 bits, any value), then the datagram.
// A request from this PC registers or refreshes the station, whose wanted table then holds
// exactly the listed numbers; one from elsewhere changes nothing.
#include <array>

#include "Vido/TovraLink.h"
#include "Vido/clsTovra.h"
#include "fuzz/FuzzEnv.h"

namespace {

const std::array<QString, 4> kSenders = {QStringLiteral("127.0.0.1"), QStringLiteral("::1"),
                                         QStringLiteral("192.0.2.7"), QStringLiteral("127.0.0.1x")};

std::array<bool, 256> Table(const vido::clsTovra* t) {
    std::array<bool, 256> out{};
    for (int d = 0; t && d < 256; ++d) out[static_cast<size_t>(d)] = t->GetDevBuf(static_cast<uint8_t>(d));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const fuzz::Env& env = fuzz::Env::Get();
    env.NeedApp();
    // One gateway for the whole run, so that later requests meet a registered station.
    static vido::cltTovra list;
    static vido::TovraLink link(list, 0);

    const QString& from = kSenders[data[0] % kSenders.size()];
    int32_t nLen = 0;
    std::memcpy(&nLen, data + 1, sizeof nLen);
    const vb::ByteSpan datagram(data + 5, size - 5);
    const bool local = from == kSenders[0] || from == kSenders[1];

    const int before = list.Count();
    const std::array<bool, 256> tableBefore = Table(list.Item(QStringLiteral("Tovra1")));
    link.sckUDP_Decode(datagram, nLen, from);
    const vido::clsTovra* t = list.Item(QStringLiteral("Tovra1"));
    FUZZ_CHECK(list.Count() <= 1);
    if (!local) {
        FUZZ_CHECK(list.Count() == before && Table(t) == tableBefore);
    } else {
        FUZZ_CHECK(t && t->sHostIP == kSenders[0] && t->bReadyForConnectting);
        std::array<bool, 256> wanted{};
        const size_t n = nLen <= 0 ? 0 : std::min<size_t>(static_cast<size_t>(nLen), datagram.size());
        for (size_t i = 0; i < n; ++i) wanted[datagram[i]] = true;
        FUZZ_CHECK(Table(t) == wanted);
    }
    env.ClearLog();
    return 0;
}
