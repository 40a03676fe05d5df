// The main window's procedures over its bed views: finding a view, the active one, enlarging and
// selecting, and what the views ask of it (removing a closed exam's bed, refreshing the selection).
#include <QMdiArea>
#include <QMdiSubWindow>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/mainwindow/frmMDI.h"

namespace {

// The split rule: more than one bed view visible on a split wide screen.
bool SplitRule() {
    return mdlApp::CountViews(7) > 1 && gGUIAttr != nullptr && gGUIAttr->ScreenSplit() == 3;
}

}  // namespace

namespace mdiview {

// Turns a requested mode into the one to set, or into nothing when the view already stands at that
// mode or a higher one. A split caps the request at 1 before the comparison: from mode 0 a request
// of 2 gives 2 unsplit but 1 when split, and from mode 1 on a split it gives nothing.
std::optional<int32_t> ViewBedTarget(int32_t nViewBed, int32_t n, bool bSplit) {
    if (bSplit) n = std::min(n, 1);
    if (nViewBed >= n) return std::nullopt;
    return n;
}

}  // namespace mdiview

// A view that is closing can still sit in the subwindow list, so it is passed over and its key
// counts as not found.
frmView* frmMDI::MDIs_FindView(const QString& sKey) {
    for (QMdiSubWindow* sub : mdiArea->subWindowList()) {
        auto* view = qobject_cast<frmView*>(sub->widget());
        if (view != nullptr && !view->bClosing && view->sKeyName == sKey) return view;
    }
    return nullptr;
}

frmView* frmMDI::ActiveView() const {
    // The current subwindow can still be named while the application is inactive, when Qt may
    // report no active one.
    QMdiSubWindow* sub = mdiArea->currentSubWindow();
    auto* view = sub != nullptr ? qobject_cast<frmView*>(sub->widget()) : nullptr;
    if (view != nullptr && !view->bClosing && view->isVisible()) return view;
    return nullptr;
}

void frmMDI::RemoveDevice(const QString& sKey) {
    if (gDeviceList != nullptr) (void)gDeviceList->Remove(sKey);
}

void frmMDI::CMD_RefreshView() {
    ToolBar_Refresh();
    frmView* view = ActiveView();
    if (view != nullptr && view->Device != nullptr && view->Device->nDataType == clsDevice::kLive) {
        picStatus->DevLEDList_SetFocus(view->Device->nDeviceNo);
        return;
    }
    // Without an active live bed, -1 clears the status focus, and the call is spared when nothing
    // is focused.
    if (picStatus->FocusDevNo() != -1) picStatus->DevLEDList_SetFocus(-1);
}

void frmMDI::CMD_Silence(bool bNewSilence) {
    picStatus->CMD_Silence(bNewSilence);
}

bool frmMDI::Silenced() const {
    return picStatus->Silence();
}

void frmMDI::MDIs_UpdateShow() {
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        if (auto* view = qobject_cast<frmView*>(sub->widget()); view != nullptr && !view->bClosing)
            view->Form_CallResize();
}

void frmMDI::MDIs_CancelSelect() {
    for (QMdiSubWindow* sub : mdiArea->subWindowList())
        if (auto* view = qobject_cast<frmView*>(sub->widget()); view != nullptr && !view->bClosing)
            view->CMD_CancelSelect();
}

void frmMDI::CMD_ViewBed(int32_t nMode) {
    frmView* view = ActiveView();
    if (view == nullptr) return;
    // The target is worked out before CMD_ViewBedExit, which may set this same view back to 0;
    // after it, a repeated request would pass as a new one.
    const std::optional<int32_t> nTarget = mdiview::ViewBedTarget(view->ViewBed(), nMode, SplitRule());
    if (!nTarget) return;
    CMD_ViewBedExit();
    ViewBedForm = view;
    view->SetViewBed(*nTarget);
    Form_ResizeEx();
    view->Form_ShowEx();
}

// Resets the one view held in ViewBedForm and leaves the layout alone; both callers here run
// Form_ResizeEx afterwards.
void frmMDI::CMD_ViewBedExit() {
    if (ViewBedForm == nullptr) return;
    ViewBedForm->SetViewBed(0);
    ViewBedForm = nullptr;
}

void frmMDI::CMD_MainScreen() {
    if (ActiveView() == nullptr) return;
    // The exit comes first so that an enlarged active view is back at 0; from 2, the request for 1
    // below would be dropped by ViewBedTarget.
    CMD_ViewBedExit();
    if (SplitRule()) CMD_ViewBed(1);
    Form_ResizeEx();
}

void frmMDI::CMD_SelectBed(int32_t nDeviceNo) {
    frmView* view = MDIs_FindView(QStringLiteral("Dev") + QString::number(nDeviceNo));
    if (view == nullptr) return;
    if (view->isVisible()) {
        if (QMdiSubWindow* sub = SubWindowOf(view)) mdiArea->setActiveSubWindow(sub);
        view->setFocus();
    } else {
        view->Form_ShowEx();
        Form_ResizeEx();
    }
    // Carries mode 2 over to the bed just chosen. CMD_ViewBed works on the active view, so this
    // must follow the activation above.
    if (ViewBedForm != nullptr && ViewBedForm->ViewBed() == 2) CMD_ViewBed(2);
}
