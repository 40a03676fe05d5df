// A live bed view with a simulated monitor of every module: numeric area, the three sweeps, the
// CTG pane, the lists and the tables as the view's tick drives them. The pictures are written
// beside the test program (bedview-live.png, bedview-lists.png) to be looked at.
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <cmath>
#include <vector>

#include "Viewer/bed/clsAlarmMsg.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/panes/PaneWidgets.h"
#include "common/forms/TextDraw.h"
#include "tests/Viewer/mainwindow/ViewControls.h"
#include "tests/Viewer/mainwindow/ViewWorld.h"

namespace {

class LiveView : public viewtest::ViewWorld {
protected:
    void SetUp() override {
        ViewWorld::SetUp();
        // The texts the panes print (the fixture's table is restored afterwards).
        const std::pair<int, const char*> texts[] = {
            {125, "No."},   {126, "Text"},  {128, "Time"},      {133, "Kind"},   {357, "ECG"},
            {358, "Resp"},  {359, "Pleth"}, {360, "FHR1"},      {361, "FHR2"},   {362, "UA"},
            {363, "MHR"},   {364, "SpO2"},  {365, "NIBP"},      {366, "SYS"},    {367, "DIA"},
            {368, "MAP"},   {369, "RR"},    {370, "T1"},        {371, "T2"},     {372, "Temp"},
            {433, "Alarm"}, {434, "Lower"}, {435, "Upper"},     {436, "Delay"},  {437, "Level"},
            {438, "On"},    {439, "Off"},   {444, "Parameter"}, {3, "Defaults"}, {10, "Set"}};
        for (const auto& [n, t] : texts) gLangStr[static_cast<size_t>(n)] = QString::fromUtf8(t);
        delete gBioValueList;  // again, with its captions
        gBioValueList = new cltBioValue();
        bed = Bed(clsDevice::kLive, 3, QStringLiteral("live3"));
        bed->bHaveFMAP = bed->bHaveECG = bed->bHaveSpO2 = bed->bHaveNIBP = true;
        bed->bLinked = true;  // the monitor's identity comes once a view shows the bed
        bed->bRecord = true;
        clsRTNum& rt = bed->RTNum;
        rt.nFHR1 = 142, rt.nFHR2 = 131, rt.nUA = 18, rt.nHR = 84, rt.nSpO2 = 98;
        rt.nSYS = 120, rt.nDIA = 80, rt.nMAP = 93, rt.nRR = 18, rt.nTemp1 = 120, rt.nTemp2 = 255;
        rt.nLeadName = 1;
        for (clsExist* e : {&rt.US1Exist, &rt.US2Exist, &rt.TOCOIUPExist, &rt.ECGHRExist, &rt.SpO2Exist,
                            &rt.NIBPExist, &rt.RRExist, &rt.Temp1Exist})
            e->nExist = 1;
        const vb::Date t0 = vb::MakeDate(2026, 3, 14, 8, 30, 0);
        for (int i = 0; i < 30; ++i) {
            bed->MVSTrend.AddData(t0 + i / 1440.0, static_cast<uint8_t>(80 + i % 5), 98, 120, 80, 93, 18, 120,
                                  255);
            bed->NIBPList.AddData(t0 + i / 1440.0, static_cast<uint8_t>(115 + i % 10), 80, 93);
        }
        bed->EventList.AddData(clsEventList::kMarkRecordStart, t0, 0, QStringLiteral("Record start"));
        for (int i = 1; i < 12; ++i)
            bed->EventList.AddData(clsEventList::kMarkFetalMovement, t0 + i / 1440.0, 60 * i,
                                   QStringLiteral("FM"));
        for (int i = 0; i < 6; ++i) {
            clsAlarmMsg* m = bed->AlmMsgList.Add();
            m->tStart = t0 + i / 1440.0;
            m->nLevel = 1 + i % 3;
            m->sMsg = QStringLiteral("MHR high");
        }
        charttest::AddDots(bed->CTG, 1800, 140);
    }
    // One second of the monitor: a beat of ECG, a breath, a pulse wave.
    void FeedSecond() {
        std::vector<uint8_t> ecg(125), resp(60), pleth(60);
        for (int i = 0; i < 125; ++i)
            ecg[i] = static_cast<uint8_t>(i % 62 == 10 ? 230 : i % 62 == 12 ? 60 : 128);
        for (int i = 0; i < 60; ++i) {
            resp[i] = static_cast<uint8_t>(127 + 100 * std::sin((m_nSecond * 60 + i) / 60.0 * 1.3));
            pleth[i] = static_cast<uint8_t>(50 + 40 * std::sin(i / 60.0 * 2 * 3.14159 * 1.4));
        }
        (void)bed->ECGWave.SetNewBuf(ecg.data());
        bed->ECGWave.AddBuf(true);
        (void)bed->RespWave.SetNewBuf(resp.data());
        bed->RespWave.AddBuf(true);
        (void)bed->PlethWave.SetNewBuf(pleth.data());
        bed->PlethWave.AddBuf(true);
        ++m_nSecond;
    }
    // n seconds of the view: ten ticks a second, the monitor's block at each second.
    void Run(frmView* v, int n) {
        for (int s = 0; s < n; ++s) {
            FeedSecond();
            for (int i = 0; i < 10; ++i) Tick(v);
        }
    }
    clsDevice* bed = nullptr;
    int m_nSecond = 0;
};

TEST_F(LiveView, AllPanesRunOnTheViewsTickAndThePictureIsSaved) {
    gGUIAttr->nNumAreaAlign = 0;  // a column at the right
    frmView* v = View(bed, 1200, 760);
    v->SetViewBed(1);
    bed->bInitDevice = true;
    Run(v, 1);
    v->mnuMonitorLayout_Click(1);  // maternal-fetal: sweeps, CTG pane and NIBP list
    Run(v, 8);
    EXPECT_EQ(v->nMonitorLayout, 1);
    ASSERT_TRUE(Ctl(v).picECG->isVisible());
    ASSERT_TRUE(Ctl(v).pane[viewlayout::picNIBPListBack]->isVisible());
    // The sweeps have moved on, at their rates less the reserve kept.
    EXPECT_GT(Ctl(v).DrawWave[0].X(), 62 * 5);
    EXPECT_GT(Ctl(v).DrawWave[1].X(), 60 * 5);
    // The NIBP list shows its newest entries, repainted.
    EXPECT_EQ(Ctl(v).NIBPList->Value(), Ctl(v).NIBPList->Max());
    EXPECT_GT(Ctl(v).NIBPList->nDrawCount, 0);
    const QImage shot = v->grab().toImage();
    ASSERT_TRUE(shot.save(QStringLiteral("bedview-live.png")));

    // Unlinked: the sweeps are wiped and stay empty.
    bed->bLinked = false;
    Run(v, 1);
    EXPECT_EQ(Ctl(v).DrawWave[0].X(), 0);
    const QImage& ecg = Ctl(v).picECG->Image();
    EXPECT_EQ(ecg.pixelColor(ecg.width() / 2, ecg.height() / 2), mdlFunLib::ColorOf(gGUIAttr->nBackColor));
}

TEST_F(LiveView, TheEventListBesideTheChartJumpsToTheEventOnADoubleClick) {
    frmView* v = View(bed, 1200, 760);
    v->SetViewBed(1);
    bed->bInitDevice = true;
    v->optViewType_Click(4);
    Run(v, 2);
    ASSERT_TRUE(Ctl(v).pane[viewlayout::picEventListBack]->isVisible());
    EXPECT_GT(Ctl(v).EventList->nDrawCount, 0);
    Ctl(v).EventList->SetValue(0);
    v->picEventList_DblClick(16 + 3 * 16 + 4);  // entry 3, dot 180
    EXPECT_EQ(Ctl(v).CTGPic->ShowPtr(), 180 - 10);
    v->picEventList_DblClick(16 + 4);  // entry 0 at dot 0: the chart's start
    EXPECT_EQ(Ctl(v).CTGPic->ShowPtr(), 0);
    const int32_t before = Ctl(v).CTGPic->ShowPtr();
    v->picEventList_DblClick(8);  // the header
    EXPECT_EQ(Ctl(v).CTGPic->ShowPtr(), before);
    Run(v, 1);
    const QImage shot = v->grab().toImage();
    ASSERT_TRUE(shot.save(QStringLiteral("bedview-lists.png")));
}

TEST_F(LiveView, TheTablesAndTheAlarmLogFillTheirViewTypes) {
    bed->RTNum.InitAlarm(&bed->AlarmList);
    bed->DevInfo.Set(QStringLiteral("Version"), QStringLiteral("0x11"));
    frmView* v = View(bed, 1200, 760);
    v->SetViewBed(1);
    bed->bInitDevice = true;
    for (int nType : {5, 6, 7}) {
        v->optViewType_Click(nType);
        Run(v, 2);
        if (nType == 6) {
            ASSERT_TRUE(v->grab().toImage().save(QStringLiteral("bedview-alarms.png")));
        }
    }
    EXPECT_GT(Ctl(v).AlarmList->nDrawCount, 0);
    EXPECT_GT(Ctl(v).AlarmSetting->Table.nRowCount, 1);
    EXPECT_EQ(Ctl(v).DevInfo->Table.nRowCount, 2);
    const QImage shot = v->grab().toImage();
    ASSERT_TRUE(shot.save(QStringLiteral("bedview-tables.png")));
}

}  // namespace
