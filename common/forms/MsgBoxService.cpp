/*
 * Puts a new frmMsgBox, or a plain QMessageBox, behind the message-box port; the service itself
 * holds no state between calls.
 */
#include "common/forms/MsgBoxService.h"

#include <QMessageBox>

#include "common/forms/frmMsgBox.h"

namespace mdlFunLib {

int MsgBoxService::MsgBoxEx(const QString& sPrompt, int nStyle, const QString& sTitle) {
    frmMsgBox box;
    return box.MsgBoxEx(sPrompt, nStyle, sTitle);
}

void MsgBoxService::StandardBox(const QString& sPrompt, const QString& sTitle) {
    MakeStandardBox(sPrompt, sTitle)->exec();
}

std::unique_ptr<QMessageBox> MakeStandardBox(const QString& sPrompt, const QString& sTitle) {
    QString text = sPrompt;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, sTitle, text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    return box;
}

void RegisterMsgBox() {
    // Static because the port is given a bare address: the object must outlive this call.
    static MsgBoxService service;
    platform::SetMsgBoxPort(&service);
}

}  // namespace mdlFunLib
