#pragma once
// The 16-bit millisecond tick, waiting, and the fixed date texts of internal stamps.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

#include "common/vb/Date.h"
#include "common/vb/Tick.h"

namespace mdlFunLib {

using vb::TickAdd;
using vb::TickDiff;
using vb::TickOffset;

// Current tick 0..65535.
[[nodiscard]] int32_t TickCount();
// The 16-bit tick of a moment on the clock's wide millisecond counter.
[[nodiscard]] constexpr int32_t TickOf(uint32_t nMs) {
    return static_cast<int32_t>(nMs & 0xFFFFu);
}
// The wide counter at a 16-bit tick read a moment ago. The tick tells only 32.8 s either way: a
// tick read before a longer stop reads as a time up to 32.8 s away from it. Code that must hold
// through a stop of any length reads the wide counter once instead and hands that on.
[[nodiscard]] uint32_t WideTick(int32_t nTick);
// nNow - nThen on the wide counter, either way round (within 24 days).
[[nodiscard]] constexpr int32_t MsSince(uint32_t nNow, uint32_t nThen) {
    return static_cast<int32_t>(nNow - nThen);
}

// Returns once at least nMs milliseconds have passed, letting the event loop run when bDoEvents,
// or as soon as bStop (checked after each pass of the loop) says so. Waits are clamped to
// 65,535 ms: an interval of the 16-bit tick can never reach 65,536.
void Delay(int32_t nMs, bool bDoEvents, const std::function<bool()>& bStop = {});

// The current local date-time from the clock in use, at its whole second (the fraction dropped).
[[nodiscard]] vb::Date Now();
// The second of a clock time, its fraction dropped, as Now gives it.
[[nodiscard]] vb::Date WholeSecond(const QDateTime& t);

[[nodiscard]] vb::Date SecToDate(int32_t nSecs);
[[nodiscard]] int32_t DateToSec(vb::Date tDate);
[[nodiscard]] QString SecToHMS(int32_t nSecs);
[[nodiscard]] vb::Date RoundDate(vb::Date tDate);
[[nodiscard]] QString DateToStr(vb::Date tDate);
[[nodiscard]] QString TimeToStr(vb::Date tDate);
[[nodiscard]] QString DateTimeToStr(vb::Date tDate);

}  // namespace mdlFunLib
