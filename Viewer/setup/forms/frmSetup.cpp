// The frame of the full setup dialog: its pages, their classes, the Service button's codes and the
// hidden keys, the hidden Default button and the dialogs it opens; the rest of the frame is
// SetupDialog's. The groups are in frmSetup_Groups.cpp.
#include "Viewer/setup/forms/frmSetup.h"

#include <QColorDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <utility>

#include "Viewer/bed/forms/frmDeviceAdd.h"
#include "Viewer/database/forms/frmReBuildDB.h"
#include "Viewer/setup/cltUser.h"
#include "Viewer/setup/forms/SetupRules.h"
#include "common/forms/FileDialogs.h"

// The ports are moved from twice, but each cast hands over a different base part: the frame takes
// SetupDialog::Ports, m_windows takes Windows. The base class is constructed first, so the pages
// and the service button described in its argument can be looked up in the initialisers that
// follow.
frmSetup::frmSetup(QWidget* parent, Ports ports)
    : SetupDialog({.dialog = setupbind::kFullDialog,
                   .name = "frmSetup",
                   .nInnerWidth = 10320,
                   .nInnerHeight = 8520,
                   .pages = {{setupdlg::kMonitor, TextNo(500)},
                             {setupdlg::kGeneral, TextNo(501)},
                             {setupdlg::kMatInfo, TextNo(503)},
                             {setupdlg::kUser, TextNo(610)},
                             {setupdlg::kSystem, TextNo(506)},
                             {setupdlg::kService, TextNo(504)}},
                   .moreButtons = {{"cmdService", TextNo(652)}},
                   .codeCaption = TextNo(351),
                   .nCodeLength = 8},
                  parent, static_cast<SetupDialog::Ports&&>(ports)),
      fraMain_Monitor(Page(setupdlg::kMonitor)),
      fraMain_General(Page(setupdlg::kGeneral)),
      fraMain_MatInfo(Page(setupdlg::kMatInfo)),
      fraMain_User(Page(setupdlg::kUser)),
      fraMain_System(Page(setupdlg::kSystem)),
      fraMain_Service(Page(setupdlg::kService)),
      cmdService(FrameButton("cmdService")),
      m_windows(static_cast<Windows&&>(ports)) {
    BuildMonitor();
    BuildGeneral();
    BuildMatInfo();
    BuildSystem();
    BuildService();
    connect(cmdService, &QPushButton::clicked, this, &frmSetup::cmdService_Click);
    // Must come after the Build calls: the three configuration buttons passed here are plain
    // pointers that have no value until they are built.
    FinishBuild({cmdService, cmdSaveAsUserDefault, cmdLoadUserDefault, cmdLoadManufacturerDefault});
}

frmSetup::~frmSetup() = default;

// Starts from the frame's real ports with empty window functions and fills in all four. The device
// and kind-change dialogs are created inside their lambdas, so each call gets a new one.
frmSetup::Ports frmSetup::RealPorts() {
    Ports p{SetupDialog::RealPorts(), Windows{}};
    p.pickColor = [](const QColor& preset, QWidget* owner) {
        // Sixteen custom colours that start black each time.
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, QColor(Qt::black));
        // A cancelled colour dialog returns an invalid colour; handing back the preset spares the
        // caller that case.
        const QColor c = QColorDialog::getColor(preset, owner);
        return c.isValid() ? c : preset;
    };
    p.pickFile = [](QString& sFile, const QString& sExt, bool bSave, QWidget* owner) {
        return mdlFunLib::FileDialog(sFile, sExt, bSave, owner, false);
    };
    p.addDevice = [](int32_t nProposed, QWidget* owner) -> std::optional<std::pair<int32_t, QString>> {
        frmDeviceAdd dlg(owner);
        dlg.Form_ShowEx(nProposed);
        // Cancelling gives nullopt, so no device number has to stand for "nothing entered".
        if (!dlg.bOK) return std::nullopt;
        return std::pair{dlg.nDeviceNo, dlg.sCaption};
    };
    p.runChangeDBType = [](int32_t nNewDBType, QWidget* owner) {
        frmChangeDBType dlg(owner);
        dlg.Form_ShowEx(nNewDBType);
    };
    return p;
}

std::vector<QString> frmSetup::TabKeys() const {
    return setupdlg::FullTabKeys();
}

bool frmSetup::PageShown(const QString& sTag, int32_t nClass) const {
    return setupdlg::FullPageShown(sTag, nClass);
}

// The same class for every page: the tag plays no part.
int32_t frmSetup::PageClass(const QString&) const {
    return 2;
}

// InitUserInfo and InitConfigMan have no Show or Apply partner, because those groups act at once
// and do not wait for OK.
void frmSetup::InitAllGroups() {
    InitFMOption();
    InitMOMOption();
    InitPrnOption();
    InitGUI();
    InitUserInfo();
    InitAlarmBasic();
    InitMatInfo();
    InitSystem();
    InitOption();
    InitConfigMan();
}

// Takes the same path as the button, so the key also leads to the code prompt.
void frmSetup::ServiceKey() {
    cmdService_Click();
}

void frmSetup::MonitorLinkKey() {
    fraSpecial->setVisible(true);
}

// No value from the prompt ends the call. A code that ServiceCodeOf does not recognise gives kNone
// and changes nothing.
void frmSetup::cmdService_Click() {
    const std::optional<QString> sCode = AskServiceCode();
    if (!sCode) return;
    switch (setupdlg::ServiceCodeOf(*sCode)) {
        case setupdlg::ServiceCode::kServiceLevel:
            EnterServiceLevel();
            break;
        case setupdlg::ServiceCode::kSpecial:
            fraSpecial->setVisible(true);
            break;
        case setupdlg::ServiceCode::kNone:
            break;
    }
}

// The class is held by gUserList, not by the dialog, so without a list there is nothing to raise
// and the pages stay as they are.
void frmSetup::EnterServiceLevel() {
    if (gUserList == nullptr) return;
    gUserList->SetClass(3);
    ShowServiceLevel();
}

// The defaults are set first and then saved. ApplyAllGroups is not called here: the controls still
// show the old settings and would write them back over the defaults.
void frmSetup::cmdDefault_Click() {
    if (m_ports.host.DefaultAllAttr) m_ports.host.DefaultAllAttr();
    if (m_ports.host.SaveAllAttr) m_ports.host.SaveAllAttr();
    bOK = true;
    accept();
}

// PicColor is a QLabel, which has no clicked signal, so the release of a mouse button stands in
// for the click. The event still goes on to the frame's own filter, whose answer decides whether
// it is consumed.
bool frmSetup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PicColor && event->type() == QEvent::MouseButtonRelease) PicColor_Click();
    return SetupDialog::eventFilter(watched, event);
}
