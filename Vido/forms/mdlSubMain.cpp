#include "Vido/forms/mdlSubMain.h"

#include <exception>

#include "Vido/Globals.h"
#include "Vido/SerialLink.h"
#include "Vido/clsAppAttr.h"
#include "Vido/clsPMProtocol.h"
#include "Vido/clsRS485.h"
#include "Vido/forms/SerialLinks.h"
#include "Vido/forms/frmPool.h"
#include "common/clsAppEx.h"
#include "common/clsConfig.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace vido::mdlSubMain {

bool Main() {
    mdlDefine::LoadConst();
    gConfig = new clsConfig();
    gAppEx = new clsAppEx();
    // Another gateway runs: this one ends before it has a window or touches Vido/hWnd.
    if (!gAppEx->Init(false, false)) return false;
    gAppAttr = new clsAppAttr();
    mdlFunLib::SetCommDelaySource([]() -> mdlFunLib::CommDelays {
        if (!gAppAttr) return {};
        return {gAppAttr->nOpenCOMDelay, gAppAttr->nCloseCOMDelay};
    });
    gRS485 = new clsRS485();
    gPMProtocol = new clsPMProtocol();
    SetSerialLinkFactory(SerialLinks());
    gPool = new frmPool();
    gPool->Form_Init();
    return true;
}

void MainOver() {
    try {
        mdlFunLib::FreeObject(gRS485);
        mdlFunLib::FreeObject(gPMProtocol);
        mdlFunLib::FreeObject(gConfig);
        mdlFunLib::FreeObject(gAppAttr);
        if (!gAppEx) return;
        gAppEx->nShutDownEnd = 0;
        gAppEx->Over();
    } catch (const std::exception& e) {
        mdlFunLib::LogError(QStringLiteral("mdlSubMain.MainOver"), QString(), 0,
                            {0, QString::fromLocal8Bit(e.what())});
    }
}

}  // namespace vido::mdlSubMain
