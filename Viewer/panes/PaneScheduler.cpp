/*
 * Runs one tick of a view by calling it back in a fixed order, keeping in PaneSchedule the clocks
 * and last seen states that decide which steps are due.
 */
#include "Viewer/panes/PaneScheduler.h"

#include "common/funlib/Tick.h"

void PaneSchedule::TaskRun(ScheduledView& view, int32_t nNow) {
    if (!view.Sched_Visible()) return;
    // Taking the request clears it, so it is asked for only once the view is visible; a request
    // made while hidden waits.
    if (view.Sched_TakeRelayout()) view.Form_Layout();
    if (view.Sched_InitDevice() != bInitDeviceSeen) {
        bInitDeviceSeen = view.Sched_InitDevice();
        view.MonitorLayout_Refresh();
    }
    view.Caption_TaskRun(nNow);
    view.AlarmMsg_Refresh();
    if (view.Sched_NumAreaVisible() && mdlFunLib::TickDiff(nNow, nNumAreaClock) >= 1000) {
        nNumAreaClock = nNow;
        view.NumArea_Draw();
    }
    if (view.Sched_WavesVisible() && mdlFunLib::TickDiff(nNow, nWaveClock) >= 100) {
        nWaveClock = nNow;
        // The reset comes before drawing, and also runs when the link is lost, though nothing is
        // drawn then.
        if (view.Sched_Linked() != bLinkedSeen) {
            bLinkedSeen = view.Sched_Linked();
            view.Waves_Reset();
        }
        if (view.Sched_Linked()) view.Waves_Draw();
    }
    view.CTGPic_TaskRun(nNow);
    view.FullCTG_TaskRun(nNow);
    view.MVSList_TaskRun(nNow);
    view.NIBPList_TaskRun(nNow);
    view.EventList_TaskRun(nNow);
    view.AlarmList_TaskRun(nNow);
    view.AlarmSetting_TaskRun(nNow);
    view.DevInfo_TaskRun(nNow);
    view.ToolBar_TaskRun();
}
