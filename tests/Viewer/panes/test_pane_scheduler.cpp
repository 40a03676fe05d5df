// The bed view's tick: the order of the panes, the rates of the numeric area and the sweeps, the
// sweeps' reset at each link change, and nothing at all while the view is hidden.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "Viewer/panes/PaneScheduler.h"

namespace {

struct FakeView final : ScheduledView {
    bool bVisible = true, bRelayout = false, bInit = false, bNumArea = true, bWaves = true, bLinked = false;
    QStringList calls;

    [[nodiscard]] bool Sched_Visible() const override { return bVisible; }
    [[nodiscard]] bool Sched_TakeRelayout() override { return std::exchange(bRelayout, false); }
    void Form_Layout() override { calls << "layout"; }
    [[nodiscard]] bool Sched_InitDevice() const override { return bInit; }
    void MonitorLayout_Refresh() override { calls << "monitor"; }
    void Caption_TaskRun(int32_t) override { calls << "caption"; }
    void AlarmMsg_Refresh() override { calls << "alarm"; }
    [[nodiscard]] bool Sched_NumAreaVisible() const override { return bNumArea; }
    void NumArea_Draw() override { calls << "num"; }
    [[nodiscard]] bool Sched_WavesVisible() const override { return bWaves; }
    [[nodiscard]] bool Sched_Linked() const override { return bLinked; }
    void Waves_Reset() override { calls << "reset"; }
    void Waves_Draw() override { calls << "waves"; }
    void CTGPic_TaskRun(int32_t) override { calls << "ctg"; }
    void FullCTG_TaskRun(int32_t) override { calls << "full"; }
    void MVSList_TaskRun(int32_t) override { calls << "mvs"; }
    void NIBPList_TaskRun(int32_t) override { calls << "nibp"; }
    void EventList_TaskRun(int32_t) override { calls << "events"; }
    void AlarmList_TaskRun(int32_t) override { calls << "alarms"; }
    void AlarmSetting_TaskRun(int32_t) override { calls << "settings"; }
    void DevInfo_TaskRun(int32_t) override { calls << "dev"; }
    void ToolBar_TaskRun() override { calls << "toolbar"; }

    // The calls of one tick, joined.
    QString Tick(PaneSchedule& s, int32_t now) {
        calls.clear();
        s.TaskRun(*this, now);
        return calls.join(' ');
    }
};

const QString kPanes = "ctg full mvs nibp events alarms settings dev toolbar";

TEST(PaneScheduler, RunsThePanesInOrderAtTheirRates) {
    FakeView v;
    PaneSchedule s;
    v.bRelayout = true;
    v.bInit = true;
    v.bLinked = true;
    // First tick at 1000: everything due, the link seen for the first time resets the sweeps.
    EXPECT_EQ(v.Tick(s, 1000), "layout monitor caption alarm num reset waves " + kPanes);
    EXPECT_FALSE(v.bRelayout);
    // 100 ms later: sweeps only; the numeric area waits for its second.
    EXPECT_EQ(v.Tick(s, 1100), "caption alarm waves " + kPanes);
    EXPECT_EQ(v.Tick(s, 1199), "caption alarm " + kPanes);
    EXPECT_EQ(v.Tick(s, 1999), "caption alarm waves " + kPanes);
    EXPECT_EQ(v.Tick(s, 2000), "caption alarm num " + kPanes);  // wave clock at 1999: 1 ms
    // Unlinked: reset once, then no drawing until linked again, reset once more.
    v.bLinked = false;
    EXPECT_EQ(v.Tick(s, 2100), "caption alarm reset " + kPanes);
    EXPECT_EQ(v.Tick(s, 2200), "caption alarm " + kPanes);
    v.bLinked = true;
    EXPECT_EQ(v.Tick(s, 2300), "caption alarm reset waves " + kPanes);
    // The clocks follow the 16-bit tick across its wrap.
    EXPECT_EQ(v.Tick(s, 65500), "caption alarm num waves " + kPanes);
    EXPECT_EQ(v.Tick(s, 64), "caption alarm waves " + kPanes);
    EXPECT_EQ(v.Tick(s, 964), "caption alarm num waves " + kPanes);
}

TEST(PaneScheduler, HiddenPanesAndAHiddenViewDoNothing) {
    FakeView v;
    PaneSchedule s;
    v.bNumArea = false;
    v.bWaves = false;
    v.bLinked = true;
    EXPECT_EQ(v.Tick(s, 5000), "caption alarm " + kPanes);
    v.bInit = true;
    v.bVisible = false;
    v.bRelayout = true;
    EXPECT_EQ(v.Tick(s, 6000), "");
    EXPECT_TRUE(v.bRelayout);
    v.bVisible = true;
    v.bWaves = true;
    // The identity change seen late still refreshes the monitor layout, once.
    EXPECT_EQ(v.Tick(s, 6100), "layout monitor caption alarm reset waves " + kPanes);
    EXPECT_EQ(v.Tick(s, 6200), "caption alarm waves " + kPanes);
}

}  // namespace
