#pragma once
// The order and the rates in which a bed view's 100 ms tick drives its panes: layout on request,
// the monitor layout when the monitor's identity changes, caption, alarm line, the numeric area
// once a second, the sweeps every tick (reset on each link change), then the chart, the overview,
// the lists, the tables and the tool bar, each at its own pace. A hidden view does nothing.
#include <cstdint>

class ScheduledView {
public:
    virtual ~ScheduledView() = default;
    [[nodiscard]] virtual bool Sched_Visible() const = 0;
    // The relayout flag; clears it.
    [[nodiscard]] virtual bool Sched_TakeRelayout() = 0;
    virtual void Form_Layout() = 0;
    [[nodiscard]] virtual bool Sched_InitDevice() const = 0;
    virtual void MonitorLayout_Refresh() = 0;
    virtual void Caption_TaskRun(int32_t nNow) = 0;
    virtual void AlarmMsg_Refresh() = 0;
    [[nodiscard]] virtual bool Sched_NumAreaVisible() const = 0;
    virtual void NumArea_Draw() = 0;
    [[nodiscard]] virtual bool Sched_WavesVisible() const = 0;
    [[nodiscard]] virtual bool Sched_Linked() const = 0;
    // Resets the three drawers (ECG, respiration, plethysmogram).
    virtual void Waves_Reset() = 0;
    // Sets the ECG lead of the caption and draws the three in that order.
    virtual void Waves_Draw() = 0;
    virtual void CTGPic_TaskRun(int32_t nNow) = 0;
    virtual void FullCTG_TaskRun(int32_t nNow) = 0;
    virtual void MVSList_TaskRun(int32_t nNow) = 0;
    virtual void NIBPList_TaskRun(int32_t nNow) = 0;
    virtual void EventList_TaskRun(int32_t nNow) = 0;
    virtual void AlarmList_TaskRun(int32_t nNow) = 0;
    virtual void AlarmSetting_TaskRun(int32_t nNow) = 0;
    virtual void DevInfo_TaskRun(int32_t nNow) = 0;
    virtual void ToolBar_TaskRun() = 0;
};

struct PaneSchedule {
    int32_t nNumAreaClock = 0;
    int32_t nWaveClock = 0;
    bool bInitDeviceSeen = false;
    bool bLinkedSeen = false;

    // One tick of the view at the 16-bit tick nNow.
    void TaskRun(ScheduledView& view, int32_t nNow);
};
