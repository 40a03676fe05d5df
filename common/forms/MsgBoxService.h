#pragma once
// The program's message box behind the common code's message-box port: every call gets a box of
// its own, so boxes opened while another is open (by a timer, say) are independent.
#include "common/platform/Ports.h"

namespace mdlFunLib {

class MsgBoxService final : public platform::MsgBoxPort {
public:
    int MsgBoxEx(const QString& sPrompt, int nStyle, const QString& sTitle) override;
};

// Makes MyMsgBox show frmMsgBox; the viewer and the gateway call it at start-up, once the
// application object exists.
void RegisterMsgBox();

}  // namespace mdlFunLib
