#pragma once
// What the harnesses of the gateway's serial side share: a fake port, timer and clock that live for
// the whole run, the input cut into reads, and the check of every frame the link forwards.
#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Vido/SerialPort.h"
#include "Vido/TovraFrame.h"
#include "Vido/clsRS485.h"
#include "common/funlib/CommPorts.h"
#include "common/funlib/Text.h"
#include "common/funlib/Tick.h"
#include "fuzz/FuzzEnv.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSerialPort.h"

namespace fuzz {

struct SerialRig {
    SerialRig() {
        Env::Get();
        mdlFunLib::SetCommDelaySource([] { return mdlFunLib::CommDelays{0, 0}; });
        attr.nCommPort = 1;
    }
    testsupport::FakeClock clock;
    vido::SerialLinkAttr attr;
    vido::clsRS485 rs485;
    testsupport::FakeSerialPort port;
    testsupport::FakeLinkTimer timer;
};

// The input as records of [length byte][that many bytes] (the last one cut at the input's end).
template <typename F>
void ForEachRead(const uint8_t* data, size_t size, F&& read) {
    size_t pos = 0;
    while (pos < size) {
        const size_t n = std::min<size_t>(data[pos], size - pos - 1);
        read(QByteArray(reinterpret_cast<const char*>(data + pos + 1), static_cast<qsizetype>(n)));
        pos += 1 + n;
    }
}

// A forwarded inner frame: its length field, the fetal style, its sum, and a payload of the length
// the identified monitor replies with.
inline void CheckForwarded(const QByteArray& buf, int32_t n, int32_t nRequireLen) {
    FUZZ_CHECK(n >= vido::kFrameHeadLen + 7 && n <= buf.size());
    const auto* p = reinterpret_cast<const uint8_t*>(buf.constData());
    FUZZ_CHECK((p[0] | (p[1] << 8)) == n - 2);
    FUZZ_CHECK(p[3] == vido::kStyleFetal);
    FUZZ_CHECK(n - vido::kFrameHeadLen == nRequireLen);
    FUZZ_CHECK(mdlFunLib::ByteSum(vb::AsSpan(buf), vido::kFrameHeadLen, n - 1) == p[4]);
}

}  // namespace fuzz
