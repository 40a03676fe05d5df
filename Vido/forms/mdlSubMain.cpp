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
#include "common/forms/MsgBoxService.h"
#include "common/funlib/ErrorLog.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace vido::mdlSubMain {

bool Main() {
    // What the start has to tell (a serial port that cannot be opened) is shown once the start has
    // handed over to the event loop with the timers running: the box's own loop then drives the
    // links, and the monitors' data goes on while nobody has clicked it yet.
    const mdlFunLib::BoxesAfterStep boxesAfterStart;
    mdlDefine::LoadConst();
    gConfig = new clsConfig();
    gAppEx = new clsAppEx();
    // Another gateway runs: this one ends before it has a window or touches Vido/hWnd.
    if (!gAppEx->Init(false, false)) return false;
    // The gateway tells its errors in the program's box as the viewer does, where a ward's user sees
    // them; a run with nobody at the screen (set by whoever starts it so) keeps them on the
    // standard error.
    if (qEnvironmentVariableIsEmpty("CALVORA_MSGBOX_STDERR")) mdlFunLib::RegisterMsgBox();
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
