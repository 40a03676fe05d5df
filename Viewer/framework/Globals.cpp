/*
 * Defines the framework's process-wide pointers, each null until something creates its object, and
 * links the serial-port code to the application settings. The link is made while the program's
 * static objects are initialised, and it hands over a function and no values, so the delays are
 * looked up through gAppAttr whenever that function is called.
 */
#include "Viewer/framework/Globals.h"

#include "Viewer/framework/clsAppAttr.h"
#include "common/funlib/CommPorts.h"

clsAppAttr* gAppAttr = nullptr;
clsGUIAttr* gGUIAttr = nullptr;
clsGUIAttr* gPrnGUIAttr = nullptr;
clsCTGAttr* gCTGAttr = nullptr;
clsMOMAttr* gMOMAttr = nullptr;
clsExamInfoAttr* gExamInfoAttr = nullptr;
clsRpt1Attr* gRpt1Attr = nullptr;
cltBioValue* gBioValueList = nullptr;

clsAlarmSetting* gAlarmSetting_FHR = nullptr;
clsAlarmSetting* gAlarmSetting_USCable = nullptr;
clsAlarmSetting* gAlarmSetting_USQuality = nullptr;
clsAlarmSetting* gAlarmSetting_TOCOCable = nullptr;
clsAlarmSetting* gAlarmSetting_DECGCable = nullptr;
clsAlarmSetting* gAlarmSetting_DECGLeadStatus = nullptr;
clsAlarmSetting* gAlarmSetting_DECGQuality = nullptr;
clsAlarmSetting* gAlarmSetting_IUPCable = nullptr;
clsAlarmSetting* gAlarmSetting_MHR = nullptr;
clsAlarmSetting* gAlarmSetting_MSpO2 = nullptr;
clsAlarmSetting* gAlarmSetting_RR = nullptr;
clsAlarmSetting* gAlarmSetting_Temp1 = nullptr;
clsAlarmSetting* gAlarmSetting_Temp2 = nullptr;
clsAlarmSetting* gAlarmSetting_MECGLeadStatus = nullptr;
clsAlarmSetting* gAlarmSetting_SpO2Sensor = nullptr;
clsAlarmSetting* gAlarmSetting_TempSensor = nullptr;
clsAlarmSetting* gAlarmSetting_SYS = nullptr;
clsAlarmSetting* gAlarmSetting_DIA = nullptr;
clsAlarmSetting* gAlarmSetting_MAP = nullptr;
clsAlarmSetting* gAlarmSetting_SOV = nullptr;

namespace {

// The serial-port test waits as long as the viewer's application settings say, as loaded and as the
// setup changed them since, not as the store last held them.
const bool kCommDelaysFromAppAttr = [] {
    // gAppAttr is still null when this runs, so the pointer is read inside the inner function, at
    // call time.
    mdlFunLib::SetCommDelaySource([]() -> mdlFunLib::CommDelays {
        // Before the settings exist, or after they are deleted and set to null, a
        // value-initialised CommDelays is returned.
        if (!gAppAttr) return {};
        return {gAppAttr->nOpenCOMDelay, gAppAttr->nCloseCOMDelay};
    });
    return true;
}();

}  // namespace
