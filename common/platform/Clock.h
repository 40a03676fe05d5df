#pragma once
// Time behind an interface: the real clock in the programs, a fake that tests advance.
#include <QDateTime>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // A millisecond counter; only its low 16 bits are used as the tick.
    [[nodiscard]] virtual uint32_t Milliseconds() = 0;
    // The wall-clock date and time (local).
    [[nodiscard]] virtual QDateTime Now() = 0;
};

// The clock in use. SetClock(nullptr) restores the real clock; the caller keeps ownership.
[[nodiscard]] Clock& clock();
void SetClock(Clock* c);

}  // namespace platform
