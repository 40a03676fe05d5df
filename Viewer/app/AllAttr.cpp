/*
 * Hands each global settings object in turn to a generic visitor, so restoring and saving run over
 * a single list. The globals have different pointer types, hence the template and the auto
 * lambdas: an object added to the list must offer both DefaultAttr and SaveAttr, or this does not
 * compile.
 */
#include "Viewer/app/AllAttr.h"

#include "Viewer/analysis/clsCTGExpert.h"
#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/framework/clsRpt1Attr.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"

namespace mdlApp {

namespace {

// The one order both walks take.
template <class Visit>
void EachSettingsObject(Visit&& visit) {
    visit(gCTGAttr);
    visit(gMOMAttr);
    visit(gGUIAttr);
    visit(gPrnAttr);
    visit(gAlarmSound);
    visit(gExamInfoAttr);
    visit(gRpt1Attr);
    visit(gAppEx);
    visit(gAppAttr);
    visit(gDeviceList);
    visit(gDB);
    visit(gCTGExpert);
}

}  // namespace

void DefaultAllAttr() {
    EachSettingsObject([](auto* p) {
        // gDeviceList is still null until the login gate has passed, and Release in the shut-down
        // nulls a global before deleting it.
        if (p != nullptr) p->DefaultAttr();
    });
}

void SaveAllAttr() {
    EachSettingsObject([](auto* p) {
        if (p != nullptr) p->SaveAttr();
    });
}

}  // namespace mdlApp
