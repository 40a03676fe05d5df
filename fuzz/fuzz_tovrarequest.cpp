// A station's request datagram: the device numbers a viewer wants. Whatever the bytes, the station
// then wants exactly the numbers the datagram lists.
#include <array>

#include "Vido/TovraLink.h"
#include "Vido/clsTovra.h"
#include "fuzz/FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Env::Get();
    vido::cltTovra list;
    vido::TovraLink link(list, 3300);
    const QByteArray bytes = fuzz::Bytes(data, size);
    link.sckUDP_Decode(vb::AsSpan(bytes), static_cast<int32_t>(bytes.size()), QStringLiteral("127.0.0.1"));
    FUZZ_CHECK(list.Count() == 1);
    std::array<bool, 256> listed{};
    for (const char c : bytes) listed[static_cast<uint8_t>(c)] = true;
    for (int n = 0; n < 256; ++n) FUZZ_CHECK(list.Item(1)->GetDevBuf(static_cast<uint8_t>(n)) == listed[n]);
    fuzz::Env::Get().ClearLog();
    return 0;
}
