#include "Vido/PoolLoop.h"

#include <QCoreApplication>
#include <exception>

#include "common/funlib/Reentry.h"
#include "common/mdlFunLib.h"
#include "common/platform/Ports.h"
#include "common/vb/Date.h"

namespace vido {

namespace {

constexpr int32_t kSecondMs = 1000;

}  // namespace

void PoolLoop::TaskInit() {
    bInTaskRun = false;
    const int startSecond = vb::Second(mdlFunLib::Now());
    const int32_t t0 = mdlFunLib::TickCount();
    // At most a little over a second, so a clock that never moves cannot hold the start-up.
    while (vb::Second(mdlFunLib::Now()) == startSecond &&
           mdlFunLib::TickDiff(mdlFunLib::TickCount(), t0) < 1100)
        QCoreApplication::processEvents();
    nMainLoopClk = mdlFunLib::TickCount();
}

void PoolLoop::TaskRun() {
    const mdlFunLib::ReentryGuard guard(bInTaskRun);
    if (!guard.Entered()) return;
    // A box asked for in this second waits for its end: its modal loop would stop the forwarding.
    const mdlFunLib::BoxesAfterStep boxesAfter;
    const int32_t now = mdlFunLib::TickCount();
    if (mdlFunLib::TickDiff(now, nMainLoopClk) < kSecondMs) return;
    nMainLoopClk = mdlFunLib::TickAdd(nMainLoopClk, kSecondMs);
    platform::AppPort* app = platform::GetAppPort();
    if (app && app->DebugLevel() != 0 && mdlFunLib::TickDiff(now, nMainLoopClk) > kSecondMs)
        app->LogEvent(QStringLiteral("Lag"), QStringLiteral("nNow=%1").arg(now),
                      QStringLiteral("nMainLoopClk=%1").arg(nMainLoopClk));
    if (bCloseRequest) {
        if (postClose) postClose();
        return;
    }
    try {
        if (secondWork) secondWork();
    } catch (const std::exception& e) {
        mdlFunLib::LogError(QStringLiteral("frmPool.TaskRun"), QString(), 0,
                            {0, QString::fromLocal8Bit(e.what())});
    } catch (...) {
        // Nothing may leave the timer's slot; the next second runs normally.
        mdlFunLib::LogError(QStringLiteral("frmPool.TaskRun"), QString(), 0,
                            {0, QStringLiteral("unknown failure")});
    }
}

bool PoolLoop::Form_Unload() {
    if (bCloseRequest) return true;
    bCloseRequest = true;
    return false;
}

}  // namespace vido
