// The settings groups of the setup dialog: each group's controls, Init (captions and lists), Show
// (settings to controls) and Apply (controls to settings), and the System page's database and demo
// commands. A list whose stored value has no entry shows no selection, and Apply then keeps the
// stored value.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Viewer/database/clsDB.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/setup/forms/SetupRules.h"
#include "Viewer/setup/forms/SetupWidgets.h"
#include "Viewer/setup/forms/UserPage.h"
#include "Viewer/setup/forms/frmCalvoraSetup.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace {

using mdlFunLib::TwipsRect;

constexpr int kLeft = 120;
constexpr int kRight = 4920;
constexpr int kHalf = 4560;
constexpr int kFull = 9360;
constexpr int kMaxHospital = 30;
constexpr int kMaxPageFoot = 50;

using namespace setupui;

}  // namespace

void frmCalvoraSetup::BuildGroups() {
    fraFMOption = Group(fraMain_Monitor, "fraFMOption", kLeft, 120, kHalf, 3180);
    cboPaperSpeed = Row<QComboBox>(fraFMOption, "cboPaperSpeed", lbls[0], 0);
    cboFHR2Offset = Row<QComboBox>(fraFMOption, "cboFHR2Offset", lbls[1], 1);
    cboPaperStyle = Row<QComboBox>(fraFMOption, "cboPaperStyle", lbls[2], 2);
    cboTimeScaleStyle = Row<QComboBox>(fraFMOption, "cboTimeScaleStyle", lbls[3], 3);
    cboSelectTimeLen = Row<QComboBox>(fraFMOption, "cboSelectTimeLen", lbls[26], 4);
    chkShowAFM = Check(fraFMOption, "chkShowAFM", 5);

    fraMOMOption = Group(fraMain_Monitor, "fraMOMOption", kRight, 120, kHalf, 2100);
    cboNIBPUnit = Row<QComboBox>(fraMOMOption, "cboNIBPUnit", lbls[15], 0);
    cboTempUnit = Row<QComboBox>(fraMOMOption, "cboTempUnit", lbls[16], 1);
    chkShowMHR = Check(fraMOMOption, "chkShowMHR", 2);
    chkShowMSpO2 = Check(fraMOMOption, "chkShowMSpO2", 3);

    fraGUI = Group(fraMain_General, "fraGUI", kLeft, 120, kHalf, 1740);
    cboColorStyle = Row<QComboBox>(fraGUI, "cboColorStyle", lbls[4], 0);
    cboRTVStyle = Row<QComboBox>(fraGUI, "cboRTVStyle", lbls[11], 1);
    cboLanguage = Row<QComboBox>(fraGUI, "cboLanguage", lbls[18], 2);
    // The date format is kept as it is: its list is never shown.
    cboDateFormat = Row<QComboBox>(fraGUI, "cboDateFormat", lbls[8], 3);
    cboDateFormat->hide();
    lbls[8]->hide();

    fraPrnOption = Group(fraMain_General, "fraPrnOption", kRight, 120, kHalf, 2520);
    cboBWThickness = Row<QComboBox>(fraPrnOption, "cboBWThickness", lbls[9], 0);
    cboPrnDiagnose = Row<QComboBox>(fraPrnOption, "cboPrnDiagnose", lbls[27], 1);
    txtHospital = Row<QLineEdit>(fraPrnOption, "txtHospital", lbls[17], 2);
    txtPageFoot = Row<QLineEdit>(fraPrnOption, "txtPageFoot", lbls[10], 3);
    chkPrnColor = Check(fraPrnOption, "chkPrnColor", 4);

    fraArchive = Group(fraMain_General, "fraArchive", kLeft, 1980, kHalf, 900);
    cboAutoArchiveTimer = Row<QComboBox>(fraArchive, "cboAutoArchiveTimer", lbls[12], 0);

    fraUserInfo = new UserPage(fraMain_User);
    fraUserInfo->setGeometry(TwipsRect(60, 120, kFull + 120, 6000));

    fraMonitorLink = Group(fraMain_System, "fraMonitorLink", kLeft, 120, kHalf, 1740);
    cboCommunication = Row<QComboBox>(fraMonitorLink, "cboCommunication", lbls[19], 0);
    cboCommPort = Row<QComboBox>(fraMonitorLink, "cboCommPort", lbls[20], 1);
    cboListenPort = Row<QComboBox>(fraMonitorLink, "cboListenPort", lbls[21], 2);

    fraOption = Group(fraMain_System, "fraOption", kRight, 120, kHalf, 1740);
    chkClassifiedUser = Check(fraOption, "chkClassifiedUser", 0);
    chkAutoStart = Check(fraOption, "chkAutoStart", 1);

    fraDatabase = Group(fraMain_System, "fraDatabase", kLeft, 1980, kFull, 1680);
    lbls[7] = new QLabel(fraDatabase);
    lbls[7]->setGeometry(TwipsRect(240, 360, 8880, 285));
    txtDBPath = new QLineEdit(fraDatabase);
    txtDBPath->setObjectName(QStringLiteral("txtDBPath"));
    txtDBPath->setGeometry(TwipsRect(240, 720, 8280, 315));
    txtDBPath->setReadOnly(true);
    txtDBPath->setBackgroundRole(QPalette::Button);
    txtDBPath->setAutoFillBackground(true);
    cmdBrowseDBPath = new QPushButton(fraDatabase);
    cmdBrowseDBPath->setObjectName(QStringLiteral("cmdBrowseDBPath"));
    cmdBrowseDBPath->setGeometry(TwipsRect(8640, 720, 480, 315));
    cmdReBuildDB = new QPushButton(fraDatabase);
    cmdReBuildDB->setObjectName(QStringLiteral("cmdReBuildDB"));
    cmdReBuildDB->setGeometry(TwipsRect(240, 1140, 3600, 375));

    cmdDemo = new QPushButton(fraMain_System);
    cmdDemo->setObjectName(QStringLiteral("cmdDemo"));
    cmdDemo->setGeometry(TwipsRect(kLeft, 3840, 1335, 375));
    cmdDemo->hide();

    for (QPushButton* b : {cmdBrowseDBPath, cmdReBuildDB, cmdDemo}) b->setAutoDefault(false);
    for (QComboBox* c : findChildren<QComboBox*>()) c->setEditable(false);

    m_hospital = std::make_unique<clsVarCtrl>();
    m_pageFoot = std::make_unique<clsVarCtrl>();
    m_guard->Watch(txtHospital, m_hospital.get());
    m_guard->Watch(txtPageFoot, m_pageFoot.get());
    connect(cmdBrowseDBPath, &QPushButton::clicked, this, &frmCalvoraSetup::cmdBrowseDBPath_Click);
    connect(cmdReBuildDB, &QPushButton::clicked, this, &frmCalvoraSetup::cmdReBuildDB_Click);
    connect(cmdDemo, &QPushButton::clicked, this, &frmCalvoraSetup::cmdDemo_Click);
}

void frmCalvoraSetup::ShowAllGroups() {
    ShowFMOption();
    ShowMOMOption();
    ShowPrnOption();
    ShowGUI();
    ShowArchive();
    ShowOption();
    ShowMonitorLink();
}

void frmCalvoraSetup::ApplyAllGroups() {
    ApplyFMOption();
    ApplyMOMOption();
    ApplyPrnOption();
    ApplyGUI();
    ApplyArchive();
    ApplyOption();
    ApplyMonitorLink();
}

// --- fetal-monitor options ---

void frmCalvoraSetup::InitFMOption() {
    fraFMOption->setTitle(LangStr(510));
    lbls[0]->setText(LangStr(511));
    lbls[1]->setText(LangStr(512));
    lbls[2]->setText(LangStr(513));
    lbls[3]->setText(LangStr(517));
    lbls[26]->setText(LangStr(520));
    chkShowAFM->setText(LangStr(534));
    Fill(cboPaperSpeed, {QStringLiteral("1cm/min"), QStringLiteral("2cm/min"), QStringLiteral("3cm/min")});
    FillData(cboFHR2Offset, {{QStringLiteral("-20"), -20}, {QStringLiteral("0"), 0}, {QStringLiteral("+20"), 20}});
    Fill(cboPaperStyle, {LangStr(516), LangStr(514), LangStr(515)});
    Fill(cboTimeScaleStyle, {LangStr(518), LangStr(519)});
    FillData(cboSelectTimeLen, {{QStringLiteral("20min"), 20}, {QStringLiteral("30min"), 30}});
}

void frmCalvoraSetup::ShowFMOption() {
    if (gCTGAttr == nullptr) return;
    SelectPos(cboPaperSpeed, gCTGAttr->nCmPerMin - 1);
    SelectData(cboFHR2Offset, gCTGAttr->nFHR2Offset);
    SelectPos(cboPaperStyle, gCTGAttr->nPaperStyle);
    SelectPos(cboTimeScaleStyle, gCTGAttr->nTimeScaleStyle);
    SelectData(cboSelectTimeLen, gCTGAttr->nSelectTimeLen);
    chkShowAFM->setChecked(gCTGAttr->nShowAFM != 0);
}

void frmCalvoraSetup::ApplyFMOption() {
    if (gCTGAttr == nullptr) return;
    if (const auto n = Pos(cboPaperSpeed)) gCTGAttr->nCmPerMin = *n + 1;
    Take(Data(cboFHR2Offset), gCTGAttr->nFHR2Offset);
    Take(Pos(cboPaperStyle), gCTGAttr->nPaperStyle);
    Take(Pos(cboTimeScaleStyle), gCTGAttr->nTimeScaleStyle);
    Take(Data(cboSelectTimeLen), gCTGAttr->nSelectTimeLen);
    gCTGAttr->nShowAFM = CheckValue(chkShowAFM);
}

// --- maternal-monitor options ---

void frmCalvoraSetup::InitMOMOption() {
    fraMOMOption->setTitle(LangStr(540));
    lbls[15]->setText(LangStr(541));
    lbls[16]->setText(LangStr(542));
    chkShowMHR->setText(LangStr(536));
    chkShowMSpO2->setText(LangStr(537));
    Fill(cboNIBPUnit, {QStringLiteral("mmHg"), QStringLiteral("kPa")});
    Fill(cboTempUnit, {LangStr(545), LangStr(546)});
}

void frmCalvoraSetup::ShowMOMOption() {
    if (gMOMAttr == nullptr) return;
    SelectPos(cboNIBPUnit, gMOMAttr->NIBPUnit());
    SelectPos(cboTempUnit, gMOMAttr->TempUnit());
    chkShowMHR->setChecked(gMOMAttr->nShowMHR != 0);
    chkShowMSpO2->setChecked(gMOMAttr->nShowMSpO2 != 0);
}

void frmCalvoraSetup::ApplyMOMOption() {
    if (gMOMAttr == nullptr) return;
    // The units re-scale the value formatters, so they are set only when they change.
    if (const auto n = Pos(cboNIBPUnit); n && *n != gMOMAttr->NIBPUnit()) gMOMAttr->SetNIBPUnit(*n);
    if (const auto n = Pos(cboTempUnit); n && *n != gMOMAttr->TempUnit()) gMOMAttr->SetTempUnit(*n);
    gMOMAttr->nShowMHR = CheckValue(chkShowMHR);
    gMOMAttr->nShowMSpO2 = CheckValue(chkShowMSpO2);
}

// --- print options ---

void frmCalvoraSetup::InitPrnOption() {
    fraPrnOption->setTitle(LangStr(65));
    lbls[9]->setText(LangStr(575));
    lbls[27]->setText(LangStr(583));
    lbls[17]->setText(LangStr(328));
    lbls[10]->setText(LangStr(589));
    chkPrnColor->setText(LangStr(582));
    Fill(cboBWThickness, {LangStr(576), LangStr(577), LangStr(578)});
    Fill(cboPrnDiagnose, {LangStr(12), LangStr(586), LangStr(587), LangStr(588)});
    m_hospital->InitString(LangStr(328), kMaxHospital, true);
    m_pageFoot->InitString(LangStr(589), kMaxPageFoot, true);
}

void frmCalvoraSetup::ShowPrnOption() {
    if (gPrnAttr != nullptr) {
        SelectPos(cboBWThickness, gPrnAttr->nBWThickness);
        SelectPos(cboPrnDiagnose, gPrnAttr->nPrnDiagnose);
        txtPageFoot->setText(gPrnAttr->sPageFoot);
        chkPrnColor->setChecked(gPrnAttr->nPrnColor != 0);
    }
    if (gAppEx != nullptr) txtHospital->setText(gAppEx->sOrganize);
    // A text longer than its box shows from its start.
    txtHospital->setCursorPosition(0);
    txtPageFoot->setCursorPosition(0);
}

void frmCalvoraSetup::ApplyPrnOption() {
    if (gPrnAttr != nullptr) {
        Take(Pos(cboBWThickness), gPrnAttr->nBWThickness);
        Take(Pos(cboPrnDiagnose), gPrnAttr->nPrnDiagnose);
        gPrnAttr->sPageFoot = mdlFunLib::TrimEx(txtPageFoot->text());
        gPrnAttr->nPrnColor = CheckValue(chkPrnColor);
    }
    if (gAppEx != nullptr) gAppEx->sOrganize = mdlFunLib::TrimEx(txtHospital->text());
}

// --- display options ---

void frmCalvoraSetup::InitGUI() {
    fraGUI->setTitle(LangStr(550));
    lbls[4]->setText(LangStr(551));
    lbls[11]->setText(LangStr(659));
    lbls[18]->setText(LangStr(664));
    lbls[8]->setText(LangStr(561));
    Fill(cboColorStyle, {LangStr(552), LangStr(553)});
    Fill(cboRTVStyle, {LangStr(660), LangStr(661)});
    FillLanguages(cboLanguage, LangStr(629));
    Fill(cboDateFormat, {LangStr(629), QStringLiteral("mm/dd/yyyy"), QStringLiteral("dd/mm/yyyy"),
                         QStringLiteral("yyyy/mm/dd")});
}

void frmCalvoraSetup::ShowGUI() {
    if (gGUIAttr != nullptr) {
        SelectPos(cboColorStyle, gGUIAttr->ColorStyle());
        SelectPos(cboRTVStyle, gGUIAttr->nNumAreaAlign);
    }
    if (gAppEx != nullptr) SelectData(cboLanguage, gAppEx->Language());
    if (gAppAttr != nullptr) SelectPos(cboDateFormat, gAppAttr->DateFormat());
}

void frmCalvoraSetup::ApplyGUI() {
    if (gGUIAttr != nullptr) {
        // A style loads its palette: only a changed one, so the colours in use stay otherwise.
        if (const auto n = Pos(cboColorStyle); n && *n != gGUIAttr->ColorStyle()) gGUIAttr->SetColorStyle(*n);
        Take(Pos(cboRTVStyle), gGUIAttr->nNumAreaAlign);
    }
    if (gAppEx != nullptr) {
        if (const auto n = Data(cboLanguage); n && *n != gAppEx->Language()) {
            gAppEx->SetLanguage(*n);
            bRestart = true;
        }
    }
    if (gAppAttr != nullptr) {
        if (const auto n = Pos(cboDateFormat); n && *n != gAppAttr->DateFormat()) gAppAttr->SetDateFormat(*n);
    }
}

// --- archive option ---

void frmCalvoraSetup::InitArchive() {
    fraArchive->setTitle(LangStr(66));
    lbls[12]->setText(LangStr(538));
    FillMinutes(cboAutoArchiveTimer, LangStr(12), 10, 60);
}

void frmCalvoraSetup::ShowArchive() {
    if (gDB != nullptr) SelectData(cboAutoArchiveTimer, gDB->nAutoArchiveTimer);
}

void frmCalvoraSetup::ApplyArchive() {
    if (gDB != nullptr) Take(Data(cboAutoArchiveTimer), gDB->nAutoArchiveTimer);
}

// --- options and database ---

void frmCalvoraSetup::InitOption() {
    fraOption->setTitle(LangStr(600));
    chkClassifiedUser->setText(LangStr(657));
    chkAutoStart->setText(LangStr(635));
    fraDatabase->setTitle(LangStr(640));
    lbls[7]->setText(LangStr(641));
    cmdBrowseDBPath->setText(QStringLiteral("..."));
    cmdReBuildDB->setText(LangStr(643));
}

void frmCalvoraSetup::ShowOption() {
    if (gAppAttr != nullptr) {
        chkClassifiedUser->setChecked(gAppAttr->nClassifiedUser != 0);
        chkAutoStart->setChecked(gAppAttr->nAutoStart != 0);
    }
    if (gDB != nullptr) txtDBPath->setText(gDB->sDBPath);
    txtDBPath->setCursorPosition(0);
}

void frmCalvoraSetup::ApplyOption() {
    if (gAppAttr != nullptr) {
        gAppAttr->nClassifiedUser = CheckValue(chkClassifiedUser);
        gAppAttr->nAutoStart = CheckValue(chkAutoStart);
    }
    if (gDB == nullptr || !setupdlg::FolderChanged(txtDBPath->text(), gDB->sDBPath)) return;
    // The next start opens the archive in the new folder.
    (void)gDB->SetDBPath(txtDBPath->text().trimmed());
    nToBeDone = 1;
    bRestart = true;
}

// --- monitor link ---

void frmCalvoraSetup::InitMonitorLink() {
    fraMonitorLink->setTitle(LangStr(627));
    lbls[19]->setText(LangStr(626));
    lbls[20]->setText(LangStr(740));
    lbls[21]->setText(LangStr(630));
    cmdDemo->setText(LangStr(11));
    Fill(cboCommunication, {LangStr(631), LangStr(632)});
    QStringList ports{LangStr(629)};
    for (int n = 1; n <= 16; ++n) ports << QString::number(n);
    Fill(cboCommPort, ports);
    QStringList listen;
    for (int n = 0; n < setupdlg::kListenPortCount; ++n) listen << QString::number(setupdlg::kFirstListenPort + n);
    Fill(cboListenPort, listen);
    fraMonitorLink->setEnabled(false);
}

void frmCalvoraSetup::ShowMonitorLink() {
    if (gAppAttr == nullptr) return;
    SelectPos(cboCommunication, gAppAttr->nCommProtocol);
    SelectPos(cboCommPort, gAppAttr->nCommPort);
    SelectPos(cboListenPort, gAppAttr->nListenPort - setupdlg::kFirstListenPort);
}

void frmCalvoraSetup::ApplyMonitorLink() {
    if (gAppAttr == nullptr) return;
    // The gateway reads these when it starts: each change waits for the next start.
    std::optional<int32_t> nListen = Pos(cboListenPort);
    if (nListen) *nListen += setupdlg::kFirstListenPort;
    bool bChanged = TakeChange(Pos(cboCommunication), gAppAttr->nCommProtocol);
    bChanged = TakeChange(Pos(cboCommPort), gAppAttr->nCommPort) || bChanged;
    bChanged = TakeChange(nListen, gAppAttr->nListenPort) || bChanged;
    if (bChanged) bRestart = true;
}

// --- database and demo commands ---

void frmCalvoraSetup::cmdBrowseDBPath_Click() {
    if (const auto sPath = setupdlg::PickArchiveFolder(txtDBPath->text(), this)) txtDBPath->setText(*sPath);
}

void frmCalvoraSetup::cmdReBuildDB_Click() {
    // No Apply runs: only the archive folder of this dialog's changes is stored.
    if (!setupdlg::RebuildNow(host, txtDBPath->text(), runRebuild)) return;
    nToBeDone = 1;
    bOK = false;
    reject();
}

void frmCalvoraSetup::cmdDemo_Click() {
    setupdlg::DemoOnce(startDemo);
}
