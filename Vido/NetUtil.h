#pragma once
// What the gateway's socket links share: a peer's address as the links show and compare it, the
// whole seconds of the wall clock since a moment (the links' silence and idle rules), and a read of
// what waits for a connection before its silence is judged.
#include <QString>
#include <cmath>
#include <cstdint>

#include "common/mdlFunLib.h"
#include "common/platform/SocketText.h"
#include "common/vb/Date.h"

class QAbstractSocket;

namespace vido {

using platform::AddressText;

[[nodiscard]] inline int64_t WholeSecondsSince(vb::Date tThen) {
    return static_cast<int64_t>(std::floor((mdlFunLib::Now() - tThen) * 86400.0 + 0.0005));
}

// Reads what the system holds for a connected socket now, through the socket's own arrival
// (readyRead), and says whether there was anything. After a stall of the gateway its timers can run
// before the socket's notification: a link's silence is judged only after this, or it would be taken
// for silent with the bytes that prove otherwise waiting unread.
bool ReadWaitingNow(QAbstractSocket& sock);

}  // namespace vido
