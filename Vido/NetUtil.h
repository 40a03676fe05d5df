#pragma once
// What the gateway's socket links share: a peer's address as the links show and compare it, and
// the whole seconds of the wall clock since a moment (the links' silence and idle rules).
#include <QString>
#include <cmath>
#include <cstdint>

#include "common/mdlFunLib.h"
#include "common/platform/SocketText.h"
#include "common/vb/Date.h"

namespace vido {

using platform::AddressText;

[[nodiscard]] inline int64_t WholeSecondsSince(vb::Date tThen) {
    return static_cast<int64_t>(std::floor((mdlFunLib::Now() - tThen) * 86400.0 + 0.0005));
}

}  // namespace vido
