// The bed view's numeric area, sweeps, lists and tables: their set-up with the view, their places
// after each layout, and the scheduler's calls, each a short delegate to the pane's own object.
#include <QScrollBar>
#include <algorithm>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/mainwindow/frmView.h"
#include "Viewer/panes/NumArea.h"
#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/panes/clsFullCTG.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"

// The order must match the layout's list panes from picMVSListBack on, since Panes_Resize pairs
// them by index; a swap here would resize the wrong list. The pointers stay owned by the view and
// are null until Panes_Init has run.
std::array<ListPane*, 4> frmView::Lists() const {
    return {MVSList.get(), NIBPList.get(), EventList.get(), AlarmList.get()};
}

// Builds the panes on their back pictures, which must exist by now. One tick is read for all of
// them, so their repaint clocks start together.
void frmView::Panes_Init() {
    const int32_t nNow = mdlFunLib::TickCount();
    MVSList = std::make_unique<MVSListPane>(pane[viewlayout::picMVSListBack]);
    NIBPList = std::make_unique<NIBPListPane>(pane[viewlayout::picNIBPListBack]);
    EventList = std::make_unique<EventListPane>(pane[viewlayout::picEventListBack]);
    AlarmList = std::make_unique<AlarmListPane>(pane[viewlayout::picAlarmListBack]);
    for (ListPane* l : Lists()) l->Init(nNow);
    // Only the height of the click matters, since a row spans the whole list.
    EventList->picList->onDblClick = [this](QPoint at) { picEventList_DblClick(at.y()); };
    AlarmSetting = std::make_unique<AlarmSettingPane>(pane[viewlayout::picAlarmSettingBack]);
    AlarmSetting->Init(nNow);
    DevInfo = std::make_unique<DevInfoPane>(pane[viewlayout::picDevInfoBack]);
    DevInfo->Init(nNow);
}

// Needs Panes_Init to have run and Device to be set: the panes are used without a null test, and
// the addresses of the bed's wave stores are taken here. The sweeps get their stores and ranges
// before Waves_Init gives them pictures and colours.
void frmView::Panes_SetDevice() {
    for (ListPane* l : Lists()) l->SetDevice(Device);
    AlarmSetting->SetDevice(Device);
    DevInfo->SetDevice(Device);
    DrawWave[0].Init(&Device->ECGWave, static_cast<uint8_t>(conMinECG), static_cast<uint8_t>(conMaxECG),
                     static_cast<uint8_t>(conBaseECG), LangStr(357));
    DrawWave[1].Init(&Device->RespWave, static_cast<uint8_t>(conMinResp), static_cast<uint8_t>(conMaxResp),
                     static_cast<uint8_t>(conBaseResp), LangStr(358));
    DrawWave[2].Init(&Device->PlethWave, static_cast<uint8_t>(conMinPleth), static_cast<uint8_t>(conMaxPleth),
                     static_cast<uint8_t>(conBasePleth), LangStr(359));
    Waves_Init();
}

// Runs again whenever a layout reports bWavesInit, so it must be repeatable. The fill setting
// reaches only the respiration and pleth sweeps; the ECG is passed false.
void frmView::Waves_Init() {
    if (!Device || !gGUIAttr) return;
    const bool bFill = gMOMAttr && gMOMAttr->nFillWave != 0;
    DrawWave[0].DrawInit(picECG, gGUIAttr->nMECGCol, gGUIAttr->nBackColor, false, 0.1, 0, 2);
    DrawWave[1].DrawInit(picResp, gGUIAttr->nRRCol, gGUIAttr->nBackColor, bFill, 0.1, 0, 1);
    DrawWave[2].DrawInit(picPleth, gGUIAttr->nSpO2Col, gGUIAttr->nBackColor, bFill, 0.1, 0, 1);
}

void frmView::Panes_Resize(const viewlayout::LayoutResult& r) {
    // The lists' places follow each other in the layout's order.
    for (size_t i = 0; i < Lists().size(); ++i)
        if (r.panes[viewlayout::picMVSListBack + i]) Lists()[i]->Resize();
    if (r.panes[viewlayout::picAlarmSettingBack]) AlarmSetting->Resize();
    if (r.panes[viewlayout::picDevInfoBack]) DevInfo->Resize();
    if (r.bWavesInit) Waves_Init();
}

// The null test, as in the calls below, lets a layout ask before Panes_Init has built the list.
void frmView::MVSList_AdjustScroll() {
    if (MVSList) MVSList->AdjustScroll();
}
void frmView::NIBPList_AdjustScroll() {
    if (NIBPList) NIBPList->AdjustScroll();
}
void frmView::EventList_AdjustScroll() {
    if (EventList) EventList->AdjustScroll();
}
void frmView::AlarmList_AdjustScroll() {
    if (AlarmList) AlarmList->AdjustScroll();
}
void frmView::AlarmButton_Refresh() {
    if (AlarmSetting) AlarmSetting->AlarmButton_Refresh();
}

// Only flags the lists; each paints in its own TaskRun, and a hidden one keeps the flag until it
// is visible again.
void frmView::Panes_Refresh() {
    for (ListPane* l : Lists())
        if (l) l->bRepaint = true;
}

// The maximum is the first row of the last full page: 50 entries with 10 rows visible give 40,
// which puts the newest entry at the bottom.
void frmView::Lists_ShowNewest() {
    for (ListPane* l : Lists())
        if (l) l->SetValue(l->Max());
}

void frmView::NumArea_Draw() {
    if (!Device) return;
    // Without the settings, alignment 1 is used.
    const int32_t nAlign = gGUIAttr ? gGUIAttr->nNumAreaAlign : 1;
    const bool bColumn = numarea::IsColumn(nAlign);
    numarea::Draw(picNumArea->Image(), numarea::Items(*Device, bColumn), bColumn, nNumAreaLeft, nNumAreaTop,
                  conFontName, conFontSize);
    picNumArea->update();
}

// Reads Device without a null test, as Sched_Linked and Waves_Draw do, so the scheduler may call
// these only with a bed set.
bool frmView::Sched_InitDevice() const {
    return Device->bInitDevice;
}
bool frmView::Sched_NumAreaVisible() const {
    return picNumArea->isVisible();
}
bool frmView::Sched_WavesVisible() const {
    return picECG->isVisible();
}
bool frmView::Sched_Linked() const {
    return Device->bLinked;
}

void frmView::Waves_Reset() {
    for (clsDrawWave& w : DrawWave) w.Reset();
}

void frmView::Waves_Draw() {
    // Set before the sweeps are drawn, so that the ECG sweep has the bed's current lead in this
    // same pass.
    DrawWave[0].nLeadName = Device->RTNum.nLeadName;
    for (clsDrawWave& w : DrawWave) (void)w.DrawWave();
}

void frmView::CTGPic_TaskRun(int32_t nNow) {
    if (CTGPic) CTGPic->TaskRun(nNow);
}
void frmView::FullCTG_TaskRun(int32_t nNow) {
    if (FullCTG) FullCTG->TaskRun(nNow);
}

void frmView::picEventList_DblClick(int32_t y) {
    if (!Device || !CTGPic) return;
    const int32_t e = EventList->EntryAt(y);
    // A double click on the header or below the last entry gives -1 and moves nothing.
    if (e < 0) return;
    int32_t nID = 0, nDot = 0;
    vb::Date t = 0;
    QString sText;
    // Zero means no entry was read; nDot would still be 0, and going on would jump the trace to
    // its start.
    if (Device->EventList.GetData(e, nID, t, nDot, sText) == 0) return;
    // The trace opens ten seconds before the event, to show what led up to it; an event four
    // seconds into the recording would give a negative dot and shows from 0.
    CTGPic->SetShowPtr(std::max(0, nDot - 10 * conCTGDotPerSecond));
}
