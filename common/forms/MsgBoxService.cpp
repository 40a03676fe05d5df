#include "common/forms/MsgBoxService.h"

#include "common/forms/frmMsgBox.h"

namespace mdlFunLib {

int MsgBoxService::MsgBoxEx(const QString& sPrompt, int nStyle, const QString& sTitle) {
    frmMsgBox box;
    return box.MsgBoxEx(sPrompt, nStyle, sTitle);
}

void RegisterMsgBox() {
    static MsgBoxService service;
    platform::SetMsgBoxPort(&service);
}

}  // namespace mdlFunLib
