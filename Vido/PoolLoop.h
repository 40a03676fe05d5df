#pragma once
// The gateway's once-a-second main loop on a fixed grid of the 16-bit tick, with its re-entry
// guard and the two-step close. The window calls TaskRun every 100 ms; the second's work and the
// posting of the close are handed in by the window.
#include <cstdint>
#include <functional>

namespace vido {

class PoolLoop {
public:
    // The work of a due second, in the window's order.
    std::function<void()> secondWork;
    // Posts the close message to the gateway's own window.
    std::function<void()> postClose;

    // Waits (letting events run) until the wall-clock second changes, then starts the grid there.
    void TaskInit();
    void TaskRun();
    // The window's unload: the first request only asks for the close (false: keep the window);
    // the next one lets it close (true).
    bool Form_Unload();

    int32_t nMainLoopClk = 0;
    bool bInTaskRun = false;
    bool bCloseRequest = false;
};

}  // namespace vido
