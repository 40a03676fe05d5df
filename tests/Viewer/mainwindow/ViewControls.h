/*
 * Gives tests direct access to the widgets, menu actions and pane controllers inside a bed view.
 * Ctl() builds a small object that copies the view's pointers and binds references to its arrays,
 * so a test can click or read a control in one expression. Nothing is owned here: the view must be
 * non-null and outlive the object.
 */
#pragma once
// The bed view's controls and pane controllers for its tests: the view keeps them private; a test
// that clicks, scrolls or looks at them names them through Ctl(view).<control> (the pane
// controllers as pointers, null where the view has none yet).
#include "Viewer/mainwindow/frmView.h"
#include "Viewer/panes/clsFullCTG.h"

struct ViewControls {
    explicit ViewControls(frmView* v)
        : picAlarmBar(v->picAlarmBar),
          cmdAlarmLED(v->cmdAlarmLED),
          lblAlarmLine(v->lblAlarmLine),
          picToolBar(v->picToolBar),
          picDiagnoseBar(v->picDiagnoseBar),
          lblDiagnoseInfo(v->lblDiagnoseInfo),
          picNumArea(v->picNumArea),
          picBack(v->picBack),
          pane(v->pane),
          picCTG(v->picCTG),
          hsbCTG(v->hsbCTG),
          cmdAutoPlay(v->cmdAutoPlay),
          picFullCTGSect(v->picFullCTGSect),
          vsbFullCTG(v->vsbFullCTG),
          tmrMain(v->tmrMain),
          mnuEventAdd(v->mnuEventAdd),
          mnuEventEdit(v->mnuEventEdit),
          mnuCopyTo(v->mnuCopyTo),
          mnuSaveBefore(v->mnuSaveBefore),
          mnuClearAll(v->mnuClearAll),
          mnuRemoveSelected(v->mnuRemoveSelected),
          mnuOther(v->mnuOther),
          mnuMonitorLayout(v->mnuMonitorLayout),
          CTGPic(v->CTGPic.get()),
          FullCTG(v->FullCTG.get()),
          picECG(v->picECG),
          DrawWave(v->DrawWave),
          NIBPList(v->NIBPList.get()),
          EventList(v->EventList.get()),
          AlarmList(v->AlarmList.get()),
          AlarmSetting(v->AlarmSetting.get()),
          DevInfo(v->DevInfo.get()) {}

    QWidget* picAlarmBar;
    QToolButton* cmdAlarmLED;
    QLabel* lblAlarmLine;
    QWidget* picToolBar;
    QWidget* picDiagnoseBar;
    QLabel* lblDiagnoseInfo;
    PanePicture* picNumArea;
    QWidget* picBack;
    // The arrays are bound by reference, so a later change of an element in the view is seen here,
    // unlike with the copied pointers.
    const std::array<QWidget*, viewlayout::kPaneCount>& pane;
    PanePicture* picCTG;
    QScrollBar* hsbCTG;
    const std::array<QToolButton*, 4>& cmdAutoPlay;
    const std::array<PanePicture*, 2>& picFullCTGSect;
    QScrollBar* vsbFullCTG;
    QTimer* tmrMain;
    QAction* mnuEventAdd;
    QAction* mnuEventEdit;
    QAction* mnuCopyTo;
    QAction* mnuSaveBefore;
    QAction* mnuClearAll;
    QAction* mnuRemoveSelected;
    QMenu* mnuOther;
    const std::array<QAction*, 3>& mnuMonitorLayout;
    // Raw pointers taken from the view's smart pointers at construction. If the view creates or
    // replaces a controller afterwards, this object still holds the old value; call Ctl() again.
    clsCTGPic* CTGPic;
    clsFullCTG* FullCTG;
    PanePicture* picECG;
    std::array<clsDrawWave, 3>& DrawWave;
    NIBPListPane* NIBPList;
    EventListPane* EventList;
    AlarmListPane* AlarmList;
    AlarmSettingPane* AlarmSetting;
    DevInfoPane* DevInfo;
};

inline ViewControls Ctl(frmView* v) {
    return ViewControls(v);
}
