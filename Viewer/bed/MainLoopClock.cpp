#include "Viewer/bed/MainLoopClock.h"

#include <QCoreApplication>
#include <exception>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/bed/cltDevice.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Reentry.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/platform/Clock.h"
#include "common/platform/Ports.h"
#include "common/vb/Convert.h"

namespace bed {

bool RunGuarded(const std::function<void()>& step) {
    static const QString kSource = QStringLiteral("frmMDI.TaskRun");
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        mdlFunLib::LogError(kSource, QString(), 0, {0, QString::fromLocal8Bit(e.what())});
    } catch (...) {
        mdlFunLib::LogError(kSource, QString(), 0, {0, QStringLiteral("unknown failure")});
    }
    return false;
}

void MainLoopClock::Start(cltDevice& devices, int32_t nStartTick, vb::Date tNow) {
    m_nStartTick = nStartTick;
    m_nStartMs = mdlFunLib::WideTick(nStartTick);
    devices.InitMainLoop(m_nStartMs, tNow);
    devices.LEDs_Init(nStartTick);
}

bool MainLoopClock::Tick(cltDevice& devices, uint32_t nNowMs, SecondSteps* steps) {
    const mdlFunLib::ReentryGuard guard(m_bInTick);
    if (!guard.Entered()) return false;
    // A box asked for in this tick waits for the tick's end: its modal loop would stop the ticks.
    const mdlFunLib::BoxesAfterStep boxesAfter;
    const int32_t nNow = mdlFunLib::TickOf(nNowMs);
    RunGuarded([&] { devices.LEDs_TaskRun(nNow); });
    RunGuarded([&] { devices.CheckSupply(nNowMs); });
    const int32_t behind = mdlFunLib::MsSince(nNowMs, m_nStartMs);
    if (behind < 1000) return false;
    // Advanced by whole seconds, never set to now: the seconds stay on the start tick's grid. One
    // second a tick, or, past what a loop should catch up, on to the current second at once.
    const int32_t nStep = behind > kMaxCatchUpMs ? behind / 1000 * 1000 : 1000;
    m_nStartMs += static_cast<uint32_t>(nStep);
    m_nStartTick = mdlFunLib::TickAdd(m_nStartTick, nStep);
    if (platform::Debugging() && (nStep > 1000 || behind >= 2000))
        platform::GetAppPort()->LogEvent(QStringLiteral("Lag"),
                                         QStringLiteral("nNow=") + QString::number(nNow),
                                         QStringLiteral("nStartTime=") + QString::number(m_nStartTick));
    RunGuarded([&] { devices.MainLoop(m_nStartTick, m_nStartMs); });
    RunGuarded([] {
        if (gAlarmSound != nullptr) gAlarmSound->TaskRun();
    });
    if (steps != nullptr) {
        RunGuarded([steps] { steps->StatusBar_Refresh(); });
        RunGuarded([steps] { steps->TovraComm_TaskRun(); });
        RunGuarded([steps] { steps->Area_Notify(); });
    }
    RunGuarded([] {
        // A debug switch changed in the settings store takes effect within a second.
        if (gAppEx != nullptr)
            gAppEx->nDEBUG = vb::ValLong(mdlFunLib::MyGetSetting(
                QStringLiteral("Calvora"), QStringLiteral("AppEx"), QStringLiteral("nDEBUG"), "0"));
    });
    return true;
}

int32_t MainLoopClock::TaskStart(const std::function<void()>& pump) {
    const vb::Date tSecond = mdlFunLib::Now();
    while (mdlFunLib::Now() == tSecond) {
        if (pump)
            pump();
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The grid stands on the wall clock's second, also when a busy machine lets the loop notice it
    // late: each task stamps its dots with its tick's second, so a grid anchored later in the second
    // would put every dot up to a second before the moment its data was sent.
    const int32_t nTick = mdlFunLib::TickCount();
    return mdlFunLib::TickAdd(nTick, -platform::clock().Now().time().msec());
}

}  // namespace bed
