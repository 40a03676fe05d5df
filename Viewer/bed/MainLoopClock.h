#pragma once
// The schedule of the main window's 100 ms timer, one class for the window and for anything that
// drives the beds without a window: the indicators and the supply check on every tick, and once a
// second, on a fixed grid of seconds counted from the start tick, the beds' per-second tasks, the
// alarm sound, the window's own steps and the re-read of the debug switch. A timer that fell behind
// catches up one second per tick, each with its own scheduled tick, so a bed's task can tell how
// late it runs. Its times are the clock's wide millisecond counter; the 16-bit tick is handed on
// only where the beds' stored values need it. A failure in one bed or one step is logged and the
// others still run.
#include <cstdint>
#include <functional>

#include "common/vb/Date.h"

class cltDevice;

namespace bed {

// The per-second steps that belong to the main window (or whatever stands in for it), called in
// this order after the beds and the alarm sound.
class SecondSteps {
public:
    virtual ~SecondSteps() = default;
    virtual void StatusBar_Refresh() = 0;
    virtual void TovraComm_TaskRun() = 0;
    virtual void Area_Notify() = 0;
};

class MainLoopClock {
public:
    // The start tick is the first tick of a wall-clock second: the bed clocks and indicator phases
    // start from it.
    void Start(cltDevice& devices, int32_t nStartTick, vb::Date tNow);
    // One timer tick; true when a second of the schedule ran (its scheduled tick is StartTick()).
    // A tick called from inside a running one (a message box's event loop in a bed's second) returns
    // false at once; the outer tick's later calls catch the second up on the grid.
    // nNowMs is the clock's wide millisecond counter, read once where the tick starts: every time
    // of the tick (the indicators, the supply check, the grid, the beds' tasks) is that one, so a
    // stop anywhere inside the tick reads as a stop after it, whatever its length.
    bool Tick(cltDevice& devices, uint32_t nNowMs, SecondSteps* steps = nullptr);
    [[nodiscard]] int32_t StartTick() const { return m_nStartTick; }
    // The scheduled time of the last second on the clock's wide millisecond counter.
    [[nodiscard]] uint32_t StartMs() const { return m_nStartMs; }

    // A loop further behind than this (a window thread blocked on a share, a suspended machine)
    // does not catch the seconds up: its grid moves on to the current second, and each bed's
    // recording ends at its last dot and starts again with its gap mark, as after any break of
    // more than a minute. Catching up would run every missed task a tick apart while the newest
    // seconds wait, and the tasks' values would have timed out long before.
    static constexpr int32_t kMaxCatchUpMs = 60000;

    // Waits until the wall clock enters its next second, pumping events on each pass (by default
    // the thread's pending window and socket events), and returns the tick there.
    [[nodiscard]] static int32_t TaskStart(const std::function<void()>& pump = {});

private:
    int32_t m_nStartTick = 0;
    // The same moment on the wide counter: the 16-bit tick turns over after 65.5 s, so a stall of
    // a minute or more cannot be told from a short one on it.
    uint32_t m_nStartMs = 0;
    bool m_bInTick = false;
};

// Runs one step of the schedule; a failure is logged under "frmMDI.TaskRun" (log only) and does not
// reach the caller. False when the step failed.
bool RunGuarded(const std::function<void()>& step);

}  // namespace bed
