#pragma once
// The settings objects the chart and the panes read through globals, each from an empty store,
// set for as long as the object lives.
#include <memory>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"

namespace bench {

class ChartGlobals {
public:
    ChartGlobals() {
        gAppAttr = m_app.get();
        gGUIAttr = m_gui.get();
        gCTGAttr = m_ctg.get();
        gBioValueList = m_bio.get();
        gMOMAttr = m_mom.get();
    }
    ~ChartGlobals() {
        gMOMAttr = nullptr;
        gBioValueList = nullptr;
        gCTGAttr = nullptr;
        gGUIAttr = nullptr;
        gAppAttr = nullptr;
    }
    ChartGlobals(const ChartGlobals&) = delete;
    ChartGlobals& operator=(const ChartGlobals&) = delete;

private:
    std::unique_ptr<clsAppAttr> m_app = std::make_unique<clsAppAttr>();
    std::unique_ptr<clsGUIAttr> m_gui = std::make_unique<clsGUIAttr>();
    std::unique_ptr<clsCTGAttr> m_ctg = std::make_unique<clsCTGAttr>();
    std::unique_ptr<cltBioValue> m_bio = std::make_unique<cltBioValue>();
    std::unique_ptr<clsMOMAttr> m_mom = std::make_unique<clsMOMAttr>();
};

}  // namespace bench
