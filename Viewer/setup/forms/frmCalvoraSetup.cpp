// The frame of the setup dialog: its pages, their classes, the service level behind the setup
// password and the monitor-link key; the rest of the frame is SetupDialog's. The groups are in
// frmCalvoraSetup_Groups.cpp.
#include "Viewer/setup/forms/frmCalvoraSetup.h"

#include <QGroupBox>
#include <utility>

#include "Viewer/database/PasswordHash.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/setup/cltUser.h"
#include "Viewer/setup/forms/SetupRules.h"
#include "Viewer/setup/forms/UserPage.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

frmCalvoraSetup::frmCalvoraSetup(QWidget* parent, Ports ports)
    : SetupDialog({.dialog = setupbind::kSetupDialog,
                   .name = "frmCalvoraSetup",
                   .nInnerWidth = 10080,
                   .nInnerHeight = 7905,
                   .pages = {{setupdlg::kMonitor, TextNo(500)},
                             {setupdlg::kGeneral, TextNo(501)},
                             {setupdlg::kUser, TextNo(610)},
                             {setupdlg::kSystem, TextNo(506)}},
                   .moreButtons = {},
                   .codeCaption = TextNo(68),
                   .nCodeLength = 64},
                  parent, std::move(ports)),
      fraMain_Monitor(Page(setupdlg::kMonitor)),
      fraMain_General(Page(setupdlg::kGeneral)),
      fraMain_User(Page(setupdlg::kUser)),
      fraMain_System(Page(setupdlg::kSystem)) {
    BuildGroups();
    FinishBuild({});
}

frmCalvoraSetup::~frmCalvoraSetup() = default;

std::vector<QString> frmCalvoraSetup::TabKeys() const {
    return setupdlg::TabKeys(gAppAttr != nullptr && gAppAttr->nClassifiedUser != 0);
}

int32_t frmCalvoraSetup::PageClass(const QString& sTag) const {
    return setupdlg::PageClass(sTag);
}

void frmCalvoraSetup::InitAllGroups() {
    InitFMOption();
    InitMOMOption();
    InitPrnOption();
    InitGUI();
    InitArchive();
    fraUserInfo->InitUserInfo();
    InitOption();
    InitMonitorLink();
    // The System page waits for the rights.
    fraMain_System->setEnabled(false);
}

void frmCalvoraSetup::ResetResults() {
    bRestart = false;
}

void frmCalvoraSetup::Prepare() {
    SetupDialog::Prepare();
    dbforms::CentreOnScreen(this);
}

void frmCalvoraSetup::ServiceKey() {
    EnterServiceLevel();
}

void frmCalvoraSetup::MonitorLinkKey() {
    fraMonitorLink->setEnabled(true);
}

void frmCalvoraSetup::EnterServiceLevel() {
    if (gUserList == nullptr) return;
    if (!gUserList->Over(3)) {
        // The service level is a right: it needs the setup password, which is neither logged nor kept.
        const std::optional<QString> sCode = AskServiceCode();
        if (!sCode || !db::SameText(*sCode, conSetupPassword)) return;
        gUserList->SetClass(3);
    }
    ShowServiceLevel();
}

void frmCalvoraSetup::AfterSave() {
    if (bRestart) mdlFunLib::MyMsgBox(LangStr(684), msgbox::kInformation);
}
