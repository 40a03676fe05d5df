// The alarm-setting and device tables: rows, the selection across rebuilds, the buttons' matrix,
// the edit and the defaults with their checks, and the device pairs.
#include <QPushButton>

#include "Viewer/bed/clsAlarm.h"
#include "Viewer/framework/AlarmSettings.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/panes/TablePanes.h"
#include "tests/Viewer/panes/ListWorld.h"

namespace panetest {
namespace {

// Drives the alarm-setting and device panes through their public calls and reads the results from
// their tables and buttons. Each test starts with an alarm pane bound to the bed, laid out 600
// pixels wide and given the rights to edit; the bed has no alarms until WithAlarms fills its list.
// In place of an edit dialog, a port notes the alarm's name and, depending on answer, sets the
// lower limit to 100 or cancels. Tests that change alarms or rights behind the pane decide whether
// to call Draw before they click, because the buttons may be out of date until then.
class AlarmTable : public PaneWorld {
protected:
    void SetUp() override {
        PaneWorld::SetUp();
        mdlDefine::LoadAlarmSetting();
        // Own limits and user class 1 together enable the buttons once alarms exist; the tests of
        // a refusal take one of them away.
        gAppAttr->nTovraAlarmSelf = 1;
        users->SetClass(1);
        pane =
            std::make_unique<AlarmSettingPane>(&back, AlarmSettingPane::Ports{[this](clsAlarm& a, QWidget*) {
                edited.push_back(a.sName);
                if (!answer) return false;
                a.nLower = 100;
                return true;
            }});
        pane->SetDevice(bed.get());
        pane->Init(Now());
        back.resize(600, 300);
        pane->Resize();
    }
    void TearDown() override {
        // The pane was given the bed and its parent widget by pointer, so it goes before the base
        // takes its world down.
        pane.reset();
        bed->AlarmList.Clear();
        mdlDefine::FreeAlarmSetting();
        PaneWorld::TearDown();
    }
    void WithAlarms() { bed->RTNum.InitAlarm(&bed->AlarmList); }
    // Counts the alarms of nStyle 0, the ones the table lists. Item is 1-based, so the loop runs
    // from 1 through Count.
    [[nodiscard]] int Physiological() const {
        int n = 0;
        for (int i = 1; i <= bed->AlarmList.Count(); ++i) n += bed->AlarmList.Item(i)->nStyle == 0 ? 1 : 0;
        return n;
    }

    std::unique_ptr<AlarmSettingPane> pane;
    std::vector<QString> edited;
    bool answer = true;
};

TEST_F(AlarmTable, ABedWithoutAlarmsShowsTheHeaderAndDisablesTheButtons) {
    pane->Draw();
    EXPECT_EQ(pane->Table.nRowCount, 1);
    // With no data row the alarm table reports -1, since 0 would mean the header.
    EXPECT_EQ(pane->Table.nSelRow, -1);
    EXPECT_FALSE(pane->cmdSetAlarm->isEnabled());
    EXPECT_FALSE(pane->cmdDefaultAlarm->isEnabled());
    EXPECT_EQ(pane->Table.Item(0, 4), "Delay(s)");
    EXPECT_EQ(pane->Table.ColEdge(6), 600);  // six columns of 100, the name hidden
}

TEST_F(AlarmTable, ListsThePhysiologicalAlarmsAndSelectsTheFirst) {
    WithAlarms();
    ASSERT_GT(Physiological(), 2);
    ASSERT_LT(Physiological(), bed->AlarmList.Count());  // technical alarms exist and are not listed
    pane->Draw();
    EXPECT_EQ(pane->Table.nRowCount, 1 + Physiological());
    EXPECT_EQ(pane->Table.nSelRow, 1);
    const clsAlarm* first = nullptr;
    // Stops at the first alarm of nStyle 0 in list order, which row 1 must show even if technical
    // alarms come before it.
    for (int i = 1; i <= bed->AlarmList.Count() && !first; ++i)
        if (bed->AlarmList.Item(i)->nStyle == 0) first = bed->AlarmList.Item(i);
    const std::vector<QString> row = AlarmSettingPane::MakeRow(*first);
    for (int c = 0; c < 7; ++c) EXPECT_EQ(pane->Table.Item(1, c), row[static_cast<size_t>(c)]) << c;
    EXPECT_EQ(row[1], first->Enabled() ? "On" : "Off");
    EXPECT_EQ(row[2], first->BioVar->ShowText(first->nLower, false, true));
    EXPECT_EQ(row[6], first->sName);

    // Rows are 16 pixels high, so y 50 lies in row 3, which covers 48 to 63.
    pane->MouseDown(QPoint(10, 3 * 16 + 2));
    EXPECT_EQ(pane->Table.nSelRow, 3);
    pane->MouseDown(QPoint(10, 5));  // the header keeps the selection
    EXPECT_EQ(pane->Table.nSelRow, 3);
    pane->Draw();  // survives the rebuild
    EXPECT_EQ(pane->Table.nSelRow, 3);
}

struct ButtonCase {
    const char* name;
    bool bAlarms;
    int nClass;
    int nAlarmSelf;
    bool bEnabled;
};
class AlarmButtons : public AlarmTable, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(AlarmButtons, EnabledOnlyWithAlarmsRightsAndOwnLimits) {
    const ButtonCase& c = GetParam();
    if (c.bAlarms) WithAlarms();
    // Overrides the rights from SetUp. Both must be set before Draw, which brings the buttons up
    // to date.
    users->SetClass(c.nClass);
    gAppAttr->nTovraAlarmSelf = c.nAlarmSelf;
    pane->Draw();
    EXPECT_EQ(pane->cmdSetAlarm->isEnabled(), c.bEnabled);
    EXPECT_EQ(pane->cmdDefaultAlarm->isEnabled(), c.bEnabled);
}

// Each refused case differs from All in one input, so a failure points at one condition.
// HigherClass shows that class 1 is a minimum and not an exact match.
INSTANTIATE_TEST_SUITE_P(Cases, AlarmButtons,
                         ::testing::Values(ButtonCase{"All", true, 1, 1, true},
                                           ButtonCase{"HigherClass", true, 2, 1, true},
                                           ButtonCase{"NoAlarms", false, 1, 1, false},
                                           ButtonCase{"LowClass", true, 0, 1, false},
                                           ButtonCase{"MonitorLimits", true, 1, 0, false}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(AlarmTable, EditOpensTheSelectedAlarmAndRefreshesItsRowOnOk) {
    WithAlarms();
    pane->Draw();
    pane->Table.nSelRow = 2;
    // Column 6 is hidden but holds the alarm's name, the key into the bed's list.
    const QString key = pane->Table.Item(2, 6);
    answer = false;  // cancelled: the row and the alarm stay
    const int nLower = bed->AlarmList.Item(key)->nLower;
    // The port notes the name before it looks at answer, so a cancelled edit is counted in edited
    // as well.
    pane->cmdSetAlarm_Click();
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0], key);
    EXPECT_EQ(bed->AlarmList.Item(key)->nLower, nLower);
    answer = true;
    pane->cmdSetAlarm_Click();
    // There is no Draw after the click, so the click itself must have rewritten the lower limit in
    // column 2.
    EXPECT_EQ(pane->Table.Item(2, 2), AlarmSettingPane::MakeRow(*bed->AlarmList.Item(key))[2]);
    EXPECT_EQ(bed->AlarmList.Item(key)->nLower, 100);

    pane->Table.nSelRow = 0;  // the header: nothing
    pane->cmdSetAlarm_Click();
    EXPECT_EQ(edited.size(), 2u);
}

TEST_F(AlarmTable, AClickAfterTheTableShrankOrTheRightsWentDoesNothing) {
    WithAlarms();
    pane->Draw();
    pane->Table.nSelRow = pane->Table.nRowCount - 1;
    // The bed's alarms are rebuilt with fewer entries: the selection now points past the rows.
    while (bed->AlarmList.Count() > 2) bed->AlarmList.Remove(bed->AlarmList.Count());
    pane->Draw();
    // Two remaining alarms give at most rows 0 to 2, so an old selection of 3 or more lies
    // outside. This is asserted because the click would otherwise prove nothing.
    ASSERT_GE(pane->Table.nSelRow, pane->Table.nRowCount);
    pane->cmdSetAlarm_Click();
    EXPECT_TRUE(edited.empty());

    pane->Table.nSelRow = 1;
    pane->Draw();
    ASSERT_TRUE(pane->cmdSetAlarm->isEnabled());
    // Without another Draw the button stays enabled, so the refusal has to come from the click
    // handler's own check.
    users->SetClass(0);  // logged out since the last refresh
    pane->cmdSetAlarm_Click();
    EXPECT_TRUE(edited.empty());
}

TEST_F(AlarmTable, DefaultsAskFirstAndResetEveryAlarmTechnicalToo) {
    WithAlarms();
    pane->Draw();
    // 77 is a marker: an alarm that still has it was not reset. The loop takes the whole list, so
    // technical alarms are covered too.
    for (int i = 1; i <= bed->AlarmList.Count(); ++i) bed->AlarmList.Item(i)->nKeep = 77;
    env.msgBox.answer = 7;  // No
    pane->cmdDefaultAlarm_Click();
    ASSERT_EQ(env.msgBox.shown.size(), 1u);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, "Reset every alarm?");
    for (int i = 1; i <= bed->AlarmList.Count(); ++i) EXPECT_EQ(bed->AlarmList.Item(i)->nKeep, 77);
    env.msgBox.answer = 6;  // Yes
    pane->cmdDefaultAlarm_Click();
    for (int i = 1; i <= bed->AlarmList.Count(); ++i) EXPECT_NE(bed->AlarmList.Item(i)->nKeep, 77) << i;

    gAppAttr->nTovraAlarmSelf = 0;  // no longer allowed: not even asked
    pane->cmdDefaultAlarm_Click();
    // The shown messages accumulate: one for No, one for Yes, and no third.
    EXPECT_EQ(env.msgBox.shown.size(), 2u);
}

TEST_F(AlarmTable, DeviceTableListsThePairsAndResetsTheSelectionToTheHeader) {
    DevInfoPane dev(&back);
    dev.SetDevice(bed.get());
    dev.Init(Now());
    dev.Resize();
    dev.Fill();
    EXPECT_EQ(dev.Table.nRowCount, 1);
    // Unlike the alarm table, this one selects row 0 when only the header exists.
    EXPECT_EQ(dev.Table.nSelRow, 0);
    EXPECT_EQ(dev.Table.Item(0, 1), "Original");
    bed->DevInfo.Set(QStringLiteral("Version"), QStringLiteral("0x11"));
    bed->DevInfo.Set(QStringLiteral("Type"), QStringLiteral("F3"));
    dev.Fill();
    ASSERT_EQ(dev.Table.nRowCount, 3);
    EXPECT_EQ(dev.Table.Item(2, 0), "Type");
    EXPECT_EQ(dev.Table.Item(2, 1), "F3");
    // y 40 falls in row 2, which covers 32 to 47, and x 200 in the second column, counted as 1.
    dev.MouseDown(QPoint(200, 40));
    EXPECT_EQ(dev.Table.nSelRow, 2);
    EXPECT_EQ(dev.Table.nSelCol, 1);
    // Paced at 500 ms, only while visible; each refresh selects the header again.
    clock.AdvanceMs(499);
    // At 499 ms the refresh is not yet due, so the clicked row must survive this call.
    dev.TaskRun(Now());
    EXPECT_EQ(dev.Table.nSelRow, 2);
    clock.AdvanceMs(1);
    dev.TaskRun(Now());
    EXPECT_EQ(dev.Table.nSelRow, 0);
}

}  // namespace
}  // namespace panetest
