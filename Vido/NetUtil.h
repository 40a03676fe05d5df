#pragma once
// What the gateway's socket links share: a peer's address as the links show and compare it, and
// the whole seconds of the wall clock since a moment (the links' silence and idle rules).
#include <QHostAddress>
#include <QString>
#include <cmath>
#include <cstdint>

#include "common/mdlFunLib.h"
#include "common/vb/Date.h"

namespace vido {

// An IPv4 address in dotted form also when the socket reports it IPv4-mapped.
[[nodiscard]] inline QString AddressText(const QHostAddress& a) {
    bool isV4 = false;
    const quint32 v4 = a.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : a.toString();
}

[[nodiscard]] inline int64_t WholeSecondsSince(vb::Date tThen) {
    return static_cast<int64_t>(std::floor((mdlFunLib::Now() - tThen) * 86400.0 + 0.0005));
}

}  // namespace vido
