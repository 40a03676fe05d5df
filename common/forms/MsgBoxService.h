#pragma once
// The program's message box behind the common code's message-box port: every call gets a box of
// its own, so boxes opened while another is open (by a timer, say) are independent.
#include <memory>

#include "common/platform/Ports.h"

class QMessageBox;

namespace mdlFunLib {

class MsgBoxService final : public platform::MsgBoxPort {
public:
    int MsgBoxEx(const QString& sPrompt, int nStyle, const QString& sTitle) override;
    void StandardBox(const QString& sPrompt, const QString& sTitle) override;
};

// The platform's critical box with its own OK caption (no language text), as StandardBox shows it.
[[nodiscard]] std::unique_ptr<QMessageBox> MakeStandardBox(const QString& sPrompt, const QString& sTitle);

// Makes MyMsgBox show frmMsgBox; the viewer and the gateway call it at start-up, once the
// application object exists.
void RegisterMsgBox();

}  // namespace mdlFunLib
