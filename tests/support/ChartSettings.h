#pragma once
// The settings objects a chart and the panes read through globals, with their defaults (an empty
// settings store), set in the start-up's order for as long as the object lives and released in
// reverse. Shared by the pane tests, the probe and the benchmarks.
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"

namespace testsupport {

// The globals own what they point at while the object lives (a test may replace one, as the
// start-up would); whatever they hold is deleted at the end.
class ChartSettings {
public:
    ChartSettings() {
        gAppAttr = new clsAppAttr();
        gGUIAttr = new clsGUIAttr();
        gCTGAttr = new clsCTGAttr();
        gBioValueList = new cltBioValue();
        gMOMAttr = new clsMOMAttr();
    }
    ~ChartSettings() {
        delete gMOMAttr;
        gMOMAttr = nullptr;
        delete gBioValueList;
        gBioValueList = nullptr;
        delete gCTGAttr;
        gCTGAttr = nullptr;
        delete gGUIAttr;
        gGUIAttr = nullptr;
        delete gAppAttr;
        gAppAttr = nullptr;
    }
    ChartSettings(const ChartSettings&) = delete;
    ChartSettings& operator=(const ChartSettings&) = delete;
};

}  // namespace testsupport
