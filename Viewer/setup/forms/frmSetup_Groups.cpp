// The settings groups of the full setup dialog: each group's controls, Init (captions and lists),
// Show (settings to controls) and Apply (controls to settings), and the buttons that act at once
// (colours, configuration files, device rows, database, demo).
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "Viewer/analysis/clsCTGExpert.h"
#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/framework/clsRpt1Attr.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/setup/cltUser.h"
#include "Viewer/setup/forms/SetupRules.h"
#include "Viewer/setup/forms/SetupWidgets.h"
#include "Viewer/setup/forms/UserPage.h"
#include "Viewer/setup/forms/frmSetup.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/clsConfig.h"
#include "common/forms/FormHelpers.h"
#include "common/forms/TextDraw.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"

namespace {

using namespace setupui;
using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

constexpr int kLeft = 120;
constexpr int kRight = 5040;
constexpr int kLeftWidth = 4800;
constexpr int kRightWidth = 4680;
constexpr int kMaxHospital = 30;
constexpr int kMaxPageFoot = 50;

int GroupHeight(int nRows) {
    return RowTop(nRows) + 120;
}

int32_t RGBOf(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QPushButton* Button(QWidget* parent, const char* name, const QRect& r) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* Box(QWidget* parent, const char* name, const QRect& r) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setGeometry(r);
    return t;
}

QTreeWidget* ReportList(QWidget* parent, const char* name, const QRect& r) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    l->setRootIsDecorated(false);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

// The members of the twelve colours of the colour list, in its order.
constexpr int32_t clsGUIAttr::*kColours[] = {
    &clsGUIAttr::nFHR1Col, &clsGUIAttr::nFHR2Col,     &clsGUIAttr::nUACol,       &clsGUIAttr::nAFMCol,
    &clsGUIAttr::nMECGCol, &clsGUIAttr::nSpO2Col,     &clsGUIAttr::nNIBPCol,     &clsGUIAttr::nRRCol,
    &clsGUIAttr::nTempCol, &clsGUIAttr::nThinGridCol, &clsGUIAttr::nBoldGridCol, &clsGUIAttr::nScaleTextCol,
};

// A measured parameter's caption without unit.
QString BioCaption(const char* sKey) {
    if (gBioValueList != nullptr) {
        if (const clsBioValue* v = gBioValueList->Item(sKey)) return v->ShowCaption(false);
    }
    return QString::fromLatin1(sKey);
}

// A caption over a field.
void Caption(QWidget* parent, const QString& sText, const QRect& r) {
    auto* lbl = new QLabel(parent);
    lbl->setText(sText);
    lbl->setGeometry(r);
}

}  // namespace

// --- layout ---

QComboBox* frmSetup::ListRow(QGroupBox* g, const char* name, const QString& sLabel, int nRow) {
    QLabel* lbl = nullptr;
    auto* c = Row<QComboBox>(g, name, lbl, nRow);
    lbl->setText(sLabel);
    c->setEditable(false);
    return c;
}

void frmSetup::BuildMonitor() {
    fraFMOption = Group(fraMain_Monitor, "fraFMOption", kLeft, 120, kLeftWidth, GroupHeight(14));
    cboPaperSpeed = ListRow(fraFMOption, "cboPaperSpeed", LangStr(511), 0);
    cboFHR2Offset = ListRow(fraFMOption, "cboFHR2Offset", LangStr(512), 1);
    cboPaperStyle = ListRow(fraFMOption, "cboPaperStyle", LangStr(513), 2);
    cboTimeScaleStyle = ListRow(fraFMOption, "cboTimeScaleStyle", LangStr(517), 3);
    cboSelectTimeLen = ListRow(fraFMOption, "cboSelectTimeLen", LangStr(520), 4);
    cboSelectPos = ListRow(fraFMOption, "cboSelectPos", LangStr(522), 5);
    cboGridStyle = ListRow(fraFMOption, "cboGridStyle", LangStr(528), 6);
    cboNSTTimer = ListRow(fraFMOption, "cboNSTTimer", LangStr(531), 7);
    cboAutoArchiveTimer = ListRow(fraFMOption, "cboAutoArchiveTimer", LangStr(538), 8);
    chkShowAFM = Check(fraFMOption, "chkShowAFM", 9);
    chkShowMHR = Check(fraFMOption, "chkShowMHR", 10);
    chkShowMSpO2 = Check(fraFMOption, "chkShowMSpO2", 11);
    chkShowFHRSafeRange = Check(fraFMOption, "chkShowFHRSafeRange", 12);
    chkShowName = Check(fraFMOption, "chkShowName", 13);

    fraMOMOption = Group(fraMain_Monitor, "fraMOMOption", kRight, 120, kRightWidth, GroupHeight(4));
    cboNIBPUnit = ListRow(fraMOMOption, "cboNIBPUnit", LangStr(541), 0);
    cboTempUnit = ListRow(fraMOMOption, "cboTempUnit", LangStr(542), 1);
    cboHRSource = ListRow(fraMOMOption, "cboHRSource", LangStr(543), 2);
    chkFillWave = Check(fraMOMOption, "chkFillWave", 3);
}

void frmSetup::BuildGeneral() {
    fraGUI = Group(fraMain_General, "fraGUI", kLeft, 120, kLeftWidth, GroupHeight(4));
    cboColorStyle = ListRow(fraGUI, "cboColorStyle", LangStr(551), 0);
    cboColor = ListRow(fraGUI, "cboColor", LangStr(557), 1);
    PicBorder = new QFrame(fraGUI);
    PicBorder->setObjectName(QStringLiteral("PicBorder"));
    PicBorder->setFrameShape(QFrame::Box);
    PicBorder->setGeometry(TwipsRect(2160, RowTop(2), 2280, 720));
    PicColor = new QLabel(PicBorder);
    PicColor->setObjectName(QStringLiteral("PicColor"));
    PicColor->setGeometry(TwipsRect(60, 60, 2160, 600));
    PicColor->setAutoFillBackground(true);
    PicColor->setCursor(Qt::PointingHandCursor);

    fraAlarmBasic = Group(fraMain_General, "fraAlarmBasic", kLeft, 120 + GroupHeight(4) + 120, kLeftWidth,
                          GroupHeight(1));
    cboAlarmVolume = ListRow(fraAlarmBasic, "cboAlarmVolume", LangStr(591), 0);

    fraPrnOption = Group(fraMain_General, "fraPrnOption", kRight, 120, kRightWidth, GroupHeight(8));
    cboBWThickness = ListRow(fraPrnOption, "cboBWThickness", LangStr(575), 0);
    cboPrnFontSize = ListRow(fraPrnOption, "cboPrnFontSize", LangStr(579), 1);
    cboPrnDiagnose = ListRow(fraPrnOption, "cboPrnDiagnose", LangStr(583), 2);
    QLabel* lbl = nullptr;
    txtHospital = Row<QLineEdit>(fraPrnOption, "txtHospital", lbl, 3);
    lbl->setText(LangStr(328));
    txtPageFoot = Row<QLineEdit>(fraPrnOption, "txtPageFoot", lbl, 4);
    lbl->setText(LangStr(589));
    chkPrnColor = Check(fraPrnOption, "chkPrnColor", 5);
    chkFitTrendForOnePage = Check(fraPrnOption, "chkFitTrendForOnePage", 6);
    chkPrnCTGExpInfo = Check(fraPrnOption, "chkPrnCTGExpInfo", 7);

    m_hospital = std::make_unique<clsVarCtrl>();
    m_pageFoot = std::make_unique<clsVarCtrl>();
    m_guard->Watch(txtHospital, m_hospital.get());
    m_guard->Watch(txtPageFoot, m_pageFoot.get());
    connect(cboColorStyle, &QComboBox::currentIndexChanged, this, [this](int) { cboColorStyle_Click(); });
    connect(cboColor, &QComboBox::currentIndexChanged, this, [this](int) { cboColor_Click(); });
}

void frmSetup::BuildMatInfo() {
    fraPatientItem = Group(fraMain_MatInfo, "fraPatientItem", kLeft, 120, kLeftWidth, GroupHeight(8));
    chkExamInfoAge = Check(fraPatientItem, "chkExamInfoAge", 0);
    chkExamInfoGP = Check(fraPatientItem, "chkExamInfoGP", 1);
    chkExamInfoGesWeek = Check(fraPatientItem, "chkExamInfoGesWeek", 2);
    chkExamInfoID = Check(fraPatientItem, "chkExamInfoID", 3);
    chkExamInfoInHospID = Check(fraPatientItem, "chkExamInfoInHospID", 4);
    chkExamInfoBedNo = Check(fraPatientItem, "chkExamInfoBedNo", 5);
    chkExamInfoClinicID = Check(fraPatientItem, "chkExamInfoClinicID", 6);
    chkExamInfoMemo = Check(fraPatientItem, "chkExamInfoMemo", 7);

    fraDiagnoseItem = Group(fraMain_MatInfo, "fraDiagnoseItem", kRight, 120, kRightWidth, GroupHeight(5));
    chkRpt1Cervix = Check(fraDiagnoseItem, "chkRpt1Cervix", 0);
    chkRpt1STV = Check(fraDiagnoseItem, "chkRpt1STV", 1);
    chkRpt1DecStyle = Check(fraDiagnoseItem, "chkRpt1DecStyle", 2);
    chkRpt1UC = Check(fraDiagnoseItem, "chkRpt1UC", 3);
    chkRpt1AutoFillDiagnose = Check(fraDiagnoseItem, "chkRpt1AutoFillDiagnose", 4);

    fraPatientOption =
        Group(fraMain_MatInfo, "fraPatientOption", kRight, 240 + GroupHeight(5), kRightWidth, GroupHeight(1));
    chkAutoCreateID = Check(fraPatientOption, "chkAutoCreateID", 0);

    fraUserInfo = new UserPage(fraMain_User);
    fraUserInfo->setGeometry(TwipsRect(60, 120, kLeftWidth + kRightWidth + 180, 6000));
}

void frmSetup::BuildSystem() {
    fraTovraLink = Group(fraMain_System, "fraTovraLink", kLeft, 120, kLeftWidth, GroupHeight(1));
    cboTCPPort = ListRow(fraTovraLink, "cboTCPPort", LangStr(628), 0);
    const int nLinkTop = 240 + GroupHeight(1);
    fraMonitorLink = Group(fraMain_System, "fraMonitorLink", kLeft, nLinkTop, kLeftWidth, GroupHeight(3));
    cboCommunication = ListRow(fraMonitorLink, "cboCommunication", LangStr(626), 0);
    cboCommPort = ListRow(fraMonitorLink, "cboCommPort", LangStr(740), 1);
    cboListenPort = ListRow(fraMonitorLink, "cboListenPort", LangStr(630), 2);

    const int nDBTop = nLinkTop + GroupHeight(3) + 120;
    fraDatabase = Group(fraMain_System, "fraDatabase", kLeft, nDBTop, kLeftWidth, 2640);
    Caption(fraDatabase, LangStr(641), TwipsRect(240, 360, 4320, 285));
    txtDBPath = Box(fraDatabase, "txtDBPath", TwipsRect(240, 660, 3840, 315));
    cmdBrowseDBPath = Button(fraDatabase, "cmdBrowseDBPath", TwipsRect(4140, 660, 420, 315));
    QLabel* lbl = nullptr;
    cboDBType = Row<QComboBox>(fraDatabase, "cboDBType", lbl, 2);
    lbl->setText(LangStr(642));
    cboDBType->setEditable(false);
    txtDBSource = Row<QLineEdit>(fraDatabase, "txtDBSource", lblDBSource, 3);
    lblDBSource->setText(LangStr(644));
    cmdReBuildDB = Button(fraDatabase, "cmdReBuildDB", TwipsRect(240, RowTop(4) + 60, 4320, 375));

    fraDeviceList = Group(fraMain_System, "fraDeviceList", kRight, 120, kRightWidth, nDBTop + 2640 - 120);
    Caption(fraDeviceList, LangStr(621), TwipsRect(240, 360, 4200, 285));
    txtDeviceListFile = Box(fraDeviceList, "txtDeviceListFile", TwipsRect(240, 660, 3720, 315));
    cmdBrowseDeviceListFile =
        Button(fraDeviceList, "cmdBrowseDeviceListFile", TwipsRect(4020, 660, 420, 315));
    lsvDevice = ReportList(fraDeviceList, "lsvDevice", TwipsRect(240, 1080, 2760, nDBTop + 2640 - 1440));
    cmdDeviceAdd = Button(fraDeviceList, "cmdDeviceAdd", TwipsRect(3120, 1080, 1320, 375));
    cmdDeviceDel = Button(fraDeviceList, "cmdDeviceDel", TwipsRect(3120, 1560, 1320, 375));

    // The data source goes into the connection strings.
    m_guard->Watch(txtDBSource, [this] {
        if (setupdlg::SourceAccepted(txtDBSource->text())) return true;
        mdlFunLib::MyMsgBox(LangStr(1180), msgbox::kCritical);
        txtDBSource->selectAll();
        txtDBSource->setFocus();
        return false;
    });
    connect(cmdBrowseDeviceListFile, &QPushButton::clicked, this, &frmSetup::cmdBrowseDeviceListFile_Click);
    connect(cmdDeviceAdd, &QPushButton::clicked, this, &frmSetup::cmdDeviceAdd_Click);
    connect(cmdDeviceDel, &QPushButton::clicked, this, &frmSetup::cmdDeviceDel_Click);
    connect(cmdBrowseDBPath, &QPushButton::clicked, this, &frmSetup::cmdBrowseDBPath_Click);
    connect(cmdReBuildDB, &QPushButton::clicked, this, &frmSetup::cmdReBuildDB_Click);
    connect(cboDBType, &QComboBox::activated, this, [this](int) { cboDBType_Click(); });
}

void frmSetup::BuildService() {
    fraOption = Group(fraMain_Service, "fraOption", kLeft, 120, kLeftWidth, GroupHeight(15));
    chkProtectSetup = Check(fraOption, "chkProtectSetup", 0);
    chkProtectArchive = Check(fraOption, "chkProtectArchive", 1);
    chkPartogram = Check(fraOption, "chkPartogram", 2);
    chkChalkboardEn = Check(fraOption, "chkChalkboardEn", 3);
    chkFixCTGTimeLen = Check(fraOption, "chkFixCTGTimeLen", 4);
    chkCloseWinEn = Check(fraOption, "chkCloseWinEn", 5);
    chkMoveBedEn = Check(fraOption, "chkMoveBedEn", 6);
    chkTimeConflictEn = Check(fraOption, "chkTimeConflictEn", 7);
    chkDisableOS = Check(fraOption, "chkDisableOS", 8);
    chkShutDownEnd = Check(fraOption, "chkShutDownEnd", 9);
    chkClassifiedUser = Check(fraOption, "chkClassifiedUser", 10);
    chkTovraAlarmSelf = Check(fraOption, "chkTovraAlarmSelf", 11);
    cboScreenSplit = ListRow(fraOption, "cboScreenSplit", LangStr(658), 12);
    cboRTVStyle = ListRow(fraOption, "cboRTVStyle", LangStr(659), 13);
    cboLanguage = ListRow(fraOption, "cboLanguage", LangStr(664), 14);

    fraConfigMan = Group(fraMain_Service, "fraConfigMan", kRight, 120, kRightWidth, 1860);
    cmdSaveAsUserDefault = Button(fraConfigMan, "cmdSaveAsUserDefault", TwipsRect(240, 360, 4200, 375));
    cmdLoadUserDefault = Button(fraConfigMan, "cmdLoadUserDefault", TwipsRect(240, 840, 4200, 375));
    cmdLoadManufacturerDefault =
        Button(fraConfigMan, "cmdLoadManufacturerDefault", TwipsRect(240, 1320, 4200, 375));

    fraSpecial = Group(fraMain_Service, "fraSpecial", kRight, 2100, kRightWidth, GroupHeight(1));
    chkRemoveSelectEn = Check(fraSpecial, "chkRemoveSelectEn", 0);
    cmdDemo = Button(fraMain_Service, "cmdDemo", TwipsRect(kRight, 2220 + GroupHeight(1), 1335, 375));
    cmdDefault =
        Button(fraMain_Service, "cmdDefault", TwipsRect(kRight + 1455, 2220 + GroupHeight(1), 1335, 375));
    cmdDefault->hide();

    connect(cmdSaveAsUserDefault, &QPushButton::clicked, this, &frmSetup::cmdSaveAsUserDefault_Click);
    connect(cmdLoadUserDefault, &QPushButton::clicked, this, &frmSetup::cmdLoadUserDefault_Click);
    connect(cmdLoadManufacturerDefault, &QPushButton::clicked, this,
            &frmSetup::cmdLoadManufacturerDefault_Click);
    connect(cmdDemo, &QPushButton::clicked, this, &frmSetup::cmdDemo_Click);
    connect(cmdDefault, &QPushButton::clicked, this, &frmSetup::cmdDefault_Click);
}

void frmSetup::ShowAllGroups() {
    ShowFMOption();
    ShowMOMOption();
    ShowGUI();
    ShowPrnOption();
    ShowAlarmBasic();
    ShowMatInfo();
    ShowSystem();
    ShowOption();
}

void frmSetup::ApplyAllGroups() {
    ApplyFMOption();
    ApplyMOMOption();
    ApplyGUI();
    ApplyPrnOption();
    ApplyAlarmBasic();
    ApplyMatInfo();
    ApplySystem();
    ApplyOption();
}

// --- fetal and maternal monitor options ---

void frmSetup::InitFMOption() {
    fraFMOption->setTitle(LangStr(510));
    chkShowAFM->setText(LangStr(534));
    chkShowMHR->setText(LangStr(536));
    chkShowMSpO2->setText(LangStr(537));
    chkShowFHRSafeRange->setText(LangStr(533));
    chkShowName->setText(LangStr(535));
    Fill(cboPaperSpeed, {QStringLiteral("1cm/min"), QStringLiteral("2cm/min"), QStringLiteral("3cm/min")});
    FillData(cboFHR2Offset,
             {{QStringLiteral("-20"), -20}, {QStringLiteral("0"), 0}, {QStringLiteral("+20"), 20}});
    Fill(cboPaperStyle, {LangStr(516), LangStr(514), LangStr(515)});
    Fill(cboTimeScaleStyle, {LangStr(518), LangStr(519)});
    FillData(cboSelectTimeLen, {{QStringLiteral("20min"), 20}, {QStringLiteral("30min"), 30}});
    Fill(cboSelectPos, {LangStr(523), LangStr(524)});
    Fill(cboGridStyle, {LangStr(529), LangStr(530)});
    FillMinutes(cboNSTTimer, QString(), 10, 60);
    FillMinutes(cboAutoArchiveTimer, LangStr(12), 10, 60);
}

void frmSetup::ShowFMOption() {
    if (gCTGAttr != nullptr) {
        SelectPos(cboPaperSpeed, gCTGAttr->nCmPerMin - 1);
        SelectData(cboFHR2Offset, gCTGAttr->nFHR2Offset);
        SelectPos(cboPaperStyle, gCTGAttr->nPaperStyle);
        SelectPos(cboTimeScaleStyle, gCTGAttr->nTimeScaleStyle);
        SelectData(cboSelectTimeLen, gCTGAttr->nSelectTimeLen);
        SelectPos(cboSelectPos, gCTGAttr->nSelectPos);
        SelectPos(cboGridStyle, gCTGAttr->nGridStyle);
        SelectData(cboNSTTimer, gCTGAttr->nNSTTimer);
        chkShowAFM->setChecked(gCTGAttr->nShowAFM != 0);
        chkShowFHRSafeRange->setChecked(gCTGAttr->nShowSafeFHR != 0);
        chkShowName->setChecked(gCTGAttr->nShowName != 0);
    }
    if (gMOMAttr != nullptr) {
        chkShowMHR->setChecked(gMOMAttr->nShowMHR != 0);
        chkShowMSpO2->setChecked(gMOMAttr->nShowMSpO2 != 0);
    }
    if (gDB != nullptr) SelectData(cboAutoArchiveTimer, gDB->nAutoArchiveTimer);
}

void frmSetup::ApplyFMOption() {
    if (gCTGAttr != nullptr) {
        if (const auto n = Pos(cboPaperSpeed)) gCTGAttr->nCmPerMin = *n + 1;
        Take(Data(cboFHR2Offset), gCTGAttr->nFHR2Offset);
        Take(Pos(cboPaperStyle), gCTGAttr->nPaperStyle);
        Take(Pos(cboTimeScaleStyle), gCTGAttr->nTimeScaleStyle);
        Take(Data(cboSelectTimeLen), gCTGAttr->nSelectTimeLen);
        Take(Pos(cboSelectPos), gCTGAttr->nSelectPos);
        Take(Pos(cboGridStyle), gCTGAttr->nGridStyle);
        Take(Data(cboNSTTimer), gCTGAttr->nNSTTimer);
        gCTGAttr->nShowAFM = CheckValue(chkShowAFM);
        gCTGAttr->nShowSafeFHR = CheckValue(chkShowFHRSafeRange);
        gCTGAttr->nShowName = CheckValue(chkShowName);
    }
    if (gMOMAttr != nullptr) {
        gMOMAttr->nShowMHR = CheckValue(chkShowMHR);
        gMOMAttr->nShowMSpO2 = CheckValue(chkShowMSpO2);
    }
    if (gDB != nullptr) Take(Data(cboAutoArchiveTimer), gDB->nAutoArchiveTimer);
}

void frmSetup::InitMOMOption() {
    fraMOMOption->setTitle(LangStr(540));
    chkFillWave->setText(LangStr(544));
    Fill(cboNIBPUnit, {QStringLiteral("mmHg"), QStringLiteral("kPa")});
    Fill(cboTempUnit, {LangStr(545), LangStr(546)});
    Fill(cboHRSource, {LangStr(374), LangStr(375)});
}

void frmSetup::ShowMOMOption() {
    if (gMOMAttr == nullptr) return;
    SelectPos(cboNIBPUnit, gMOMAttr->NIBPUnit());
    SelectPos(cboTempUnit, gMOMAttr->TempUnit());
    SelectPos(cboHRSource, gMOMAttr->nHRSource);
    chkFillWave->setChecked(gMOMAttr->nFillWave != 0);
}

void frmSetup::ApplyMOMOption() {
    if (gMOMAttr == nullptr) return;
    // The units re-scale the value formatters.
    if (const auto n = Pos(cboNIBPUnit)) gMOMAttr->SetNIBPUnit(*n);
    if (const auto n = Pos(cboTempUnit)) gMOMAttr->SetTempUnit(*n);
    Take(Pos(cboHRSource), gMOMAttr->nHRSource);
    gMOMAttr->nFillWave = CheckValue(chkFillWave);
}

// --- display colours ---

void frmSetup::InitGUI() {
    fraGUI->setTitle(LangStr(550));
    Fill(cboColorStyle, {LangStr(552), LangStr(553), LangStr(554), LangStr(555), LangStr(556)});
    Fill(cboColor, {BioCaption("FHR1"), BioCaption("FHR2"), BioCaption("UA"), BioCaption("AFM"), LangStr(374),
                    BioCaption("MSpO2"), BioCaption("NIBP"), BioCaption("RR"), BioCaption("Temp"),
                    LangStr(558), LangStr(559), LangStr(560)});
}

void frmSetup::ShowGUI() {
    if (gGUIAttr == nullptr) return;
    SelectPos(cboColorStyle, gGUIAttr->ColorStyle());
    cboColorStyle_Click();
    // The colours in use, whatever the style: style 4 starts from them.
    for (int i = 0; i < cboColor->count(); ++i) cboColor->setItemData(i, gGUIAttr->*kColours[i]);
    cboColor->setCurrentIndex(0);
    cboColor_Click();
}

void frmSetup::ApplyGUI() {
    if (gGUIAttr == nullptr) return;
    const auto n = Pos(cboColorStyle);
    if (!n) return;
    // Setting the style loads its palette; only the user's own style then takes the listed colours.
    gGUIAttr->SetColorStyle(*n);
    if (*n != 4) return;
    for (int i = 0; i < cboColor->count(); ++i) gGUIAttr->*kColours[i] = cboColor->itemData(i).toInt();
}

void frmSetup::cboColorStyle_Click() {
    cboColor->setEnabled(cboColorStyle->currentIndex() == 4);
}

void frmSetup::cboColor_Click() {
    QPalette pal = PicColor->palette();
    pal.setColor(QPalette::Window, mdlFunLib::ColorOf(cboColor->currentData().toInt()));
    PicColor->setPalette(pal);
}

void frmSetup::PicColor_Click() {
    if (cboColorStyle->currentIndex() != 4 || cboColor->currentIndex() < 0 || !pickColor) return;
    const QColor preset = mdlFunLib::ColorOf(cboColor->currentData().toInt());
    cboColor->setItemData(cboColor->currentIndex(), RGBOf(pickColor(preset)));
    cboColor_Click();
}

// --- alarm volume ---

void frmSetup::InitAlarmBasic() {
    fraAlarmBasic->setTitle(LangStr(502));
    Fill(cboAlarmVolume, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
}

void frmSetup::ShowAlarmBasic() {
    if (gAlarmSound != nullptr) SelectPos(cboAlarmVolume, gAlarmSound->nVolume - 1);
}

void frmSetup::ApplyAlarmBasic() {
    if (gAlarmSound == nullptr) return;
    if (const auto n = Pos(cboAlarmVolume)) gAlarmSound->nVolume = *n + 1;
}

// --- print options ---

void frmSetup::InitPrnOption() {
    fraPrnOption->setTitle(LangStr(65));
    chkPrnColor->setText(LangStr(582));
    chkFitTrendForOnePage->setText(LangStr(585));
    chkPrnCTGExpInfo->setText(LangStr(584));
    Fill(cboBWThickness, {LangStr(576), LangStr(577), LangStr(578)});
    Fill(cboPrnFontSize,
         {QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")});
    Fill(cboPrnDiagnose, {LangStr(12), LangStr(586), LangStr(587), LangStr(588)});
    m_hospital->InitString(LangStr(328), kMaxHospital, true);
    m_pageFoot->InitString(LangStr(589), kMaxPageFoot, true);
    chkPrnCTGExpInfo->setVisible(gCTGExpert != nullptr && gCTGExpert->nEnabled != 0);
}

void frmSetup::ShowPrnOption() {
    if (gPrnAttr != nullptr) {
        SelectPos(cboBWThickness, gPrnAttr->nBWThickness);
        SelectPos(cboPrnFontSize, gPrnAttr->PrnFontSize() - 9);
        SelectPos(cboPrnDiagnose, gPrnAttr->nPrnDiagnose);
        txtPageFoot->setText(gPrnAttr->sPageFoot);
        chkPrnColor->setChecked(gPrnAttr->nPrnColor != 0);
        chkFitTrendForOnePage->setChecked(gPrnAttr->nFitTrendForOnePage != 0);
        chkPrnCTGExpInfo->setChecked(gPrnAttr->nPrnCTGExpInfo != 0);
    }
    if (gAppEx != nullptr) txtHospital->setText(gAppEx->sOrganize);
    txtHospital->setCursorPosition(0);
    txtPageFoot->setCursorPosition(0);
}

void frmSetup::ApplyPrnOption() {
    if (gPrnAttr != nullptr) {
        Take(Pos(cboBWThickness), gPrnAttr->nBWThickness);
        if (const auto n = Pos(cboPrnFontSize)) gPrnAttr->SetPrnFontSize(*n + 9);
        Take(Pos(cboPrnDiagnose), gPrnAttr->nPrnDiagnose);
        gPrnAttr->sPageFoot = mdlFunLib::TrimEx(txtPageFoot->text());
        gPrnAttr->nPrnColor = CheckValue(chkPrnColor);
        gPrnAttr->nFitTrendForOnePage = CheckValue(chkFitTrendForOnePage);
        gPrnAttr->nPrnCTGExpInfo = CheckValue(chkPrnCTGExpInfo);
    }
    if (gAppEx != nullptr) gAppEx->sOrganize = txtHospital->text();
}

// --- exam information ---

void frmSetup::InitMatInfo() {
    fraPatientItem->setTitle(LangStr(62));
    fraDiagnoseItem->setTitle(LangStr(64));
    fraPatientOption->setTitle(LangStr(600));
    chkExamInfoAge->setText(LangStr(316));
    chkExamInfoGP->setText(LangStr(314) + QStringLiteral("/") + LangStr(315));
    chkExamInfoGesWeek->setText(LangStr(312) + QStringLiteral("/") + LangStr(313));
    chkExamInfoID->setText(LangStr(310));
    chkExamInfoInHospID->setText(LangStr(318));
    chkExamInfoBedNo->setText(LangStr(319));
    chkExamInfoClinicID->setText(LangStr(317));
    chkExamInfoMemo->setText(LangStr(324));
    chkRpt1Cervix->setText(LangStr(215));
    chkRpt1STV->setText(LangStr(216));
    chkRpt1DecStyle->setText(LangStr(217));
    chkRpt1UC->setText(LangStr(218));
    chkRpt1AutoFillDiagnose->setText(LangStr(219));
    chkAutoCreateID->setText(LangStr(601));
    fraDiagnoseItem->setVisible(gAppEx != nullptr && gAppEx->nLangID == 2052);
}

namespace {

// The check boxes of the patient-information page and the member each shows.
template <class Visit>
void EachMatInfoBox(frmSetup& f, Visit&& visit) {
    if (gExamInfoAttr != nullptr) {
        clsExamInfoAttr& e = *gExamInfoAttr;
        for (auto [chk, member] : {std::pair{f.chkExamInfoAge, &e.nAge},
                                   {f.chkExamInfoGP, &e.nGP},
                                   {f.chkExamInfoGesWeek, &e.nGesWeek},
                                   {f.chkExamInfoID, &e.nID},
                                   {f.chkExamInfoInHospID, &e.nInHospID},
                                   {f.chkExamInfoBedNo, &e.nBedNo},
                                   {f.chkExamInfoClinicID, &e.nClinicID},
                                   {f.chkExamInfoMemo, &e.nMemo}})
            visit(chk, *member);
    }
    if (gRpt1Attr != nullptr) {
        clsRpt1Attr& r = *gRpt1Attr;
        for (auto [chk, member] : {std::pair{f.chkRpt1Cervix, &r.nCervix},
                                   {f.chkRpt1STV, &r.nSTV},
                                   {f.chkRpt1DecStyle, &r.nDecStyle},
                                   {f.chkRpt1UC, &r.nUC},
                                   {f.chkRpt1AutoFillDiagnose, &r.nAutoFillDiagnose}})
            visit(chk, *member);
    }
    if (gDB != nullptr) visit(f.chkAutoCreateID, gDB->nAutoCreateID);
}

}  // namespace

void frmSetup::ShowMatInfo() {
    EachMatInfoBox(*this, [](QCheckBox* chk, int32_t& n) { chk->setChecked(n != 0); });
}

void frmSetup::ApplyMatInfo() {
    EachMatInfoBox(*this, [](QCheckBox* chk, int32_t& n) { n = CheckValue(chk); });
}

// --- configuration files ---

void frmSetup::InitConfigMan() {
    fraConfigMan->setTitle(LangStr(680));
    cmdSaveAsUserDefault->setText(LangStr(681));
    cmdLoadUserDefault->setText(LangStr(682));
    cmdLoadManufacturerDefault->setText(LangStr(683));
}

namespace {

QString UserDefaultFile() {
    return platform::JoinPath(platform::ProgramFolder(), QStringLiteral("UserDefault.reg"));
}

}  // namespace

void frmSetup::cmdSaveAsUserDefault_Click() {
    QString sFile = UserDefaultFile();
    if (!pickFile || !pickFile(sFile, QStringLiteral("reg"), true)) return;
    // The store first holds what the dialog shows.
    ApplyAllGroups();
    if (host.SaveAllAttr) host.SaveAllAttr();
    if (gConfig != nullptr) (void)gConfig->SaveAsUserDefault(sFile);
}

void frmSetup::cmdLoadUserDefault_Click() {
    QString sFile = UserDefaultFile();
    if (!pickFile || !pickFile(sFile, QStringLiteral("reg"), false)) return;
    if (gConfig == nullptr || !gConfig->LoadUserDefault(sFile)) return;
    mdlFunLib::MyMsgBox(LangStr(684), msgbox::kInformation, QString());
    // The settings objects still hold the old values and would write them back at the next save:
    // the program ends and reads the imported ones at its next start.
    nToBeDone = 1;
    reject();
}

void frmSetup::cmdLoadManufacturerDefault_Click() {
    if (gConfig == nullptr || !gConfig->LoadManufacturerDefault()) return;
    mdlFunLib::MyMsgBox(LangStr(684), msgbox::kInformation, QString());
    nToBeDone = 1;
    reject();
}

// --- users ---

void frmSetup::InitUserInfo() {
    fraUserInfo->InitUserInfo();
    // Here the abbreviation is shown.
    fraUserInfo->lsvUser->setColumnHidden(1, false);
    fraUserInfo->lsvUser->setColumnWidth(1, TwipsToPixels(1500));
}

// --- system: station port, monitor link, device table ---

void frmSetup::InitSystem() {
    fraTovraLink->setTitle(LangStr(634));
    fraMonitorLink->setTitle(LangStr(627));
    fraDeviceList->setTitle(LangStr(620));
    cmdBrowseDeviceListFile->setText(QStringLiteral("..."));
    cmdDeviceAdd->setText(LangStr(8));
    cmdDeviceDel->setText(LangStr(9));
    QStringList ports;
    for (int n = 1300; n <= 9300; n += 1000) ports << QString::number(n);
    Fill(cboTCPPort, ports);
    Fill(cboCommunication, {LangStr(631), LangStr(632)});
    QStringList com{LangStr(629)};
    for (int n = 1; n <= 16; ++n) com << QString::number(n);
    Fill(cboCommPort, com);
    QStringList listen;
    for (int n = 0; n < setupdlg::kListenPortCount; ++n)
        listen << QString::number(setupdlg::kFirstListenPort + n);
    Fill(cboListenPort, listen);
    lsvDevice->clear();
    lsvDevice->setColumnCount(2);
    lsvDevice->setHeaderLabels({LangStr(332), LangStr(126)});
    lsvDevice->setColumnWidth(0, TwipsToPixels(1200));
    lsvDevice->setColumnWidth(1, TwipsToPixels(1200));
    lsvDevice->setSortingEnabled(true);
    lsvDevice->sortByColumn(0, Qt::AscendingOrder);
    m_bDeviceListChanged = false;
}

void frmSetup::ShowSystem() {
    lsvDevice->clear();
    if (gDeviceList != nullptr) {
        for (int i = 1; i <= gDeviceList->Count(); ++i) {
            const clsDevice* d = gDeviceList->Item(i);
            if (d == nullptr || d->nDataType != clsDevice::kLive) continue;
            new QTreeWidgetItem(lsvDevice, {setupdlg::DeviceNoText(d->nDeviceNo), d->sCaption});
        }
        // The file where the table really is, not the stored Windows form.
        txtDeviceListFile->setText(platform::MapWindowsPath(gDeviceList->sDeviceListFile));
    }
    if (lsvDevice->topLevelItemCount() > 0) lsvDevice->setCurrentItem(lsvDevice->topLevelItem(0));
    cmdDeviceDel->setEnabled(lsvDevice->topLevelItemCount() > 0);
    if (gAppAttr == nullptr) return;
    cboTCPPort->setCurrentIndex(cboTCPPort->findText(QString::number(gAppAttr->nTCPPort)));
    SelectPos(cboCommunication, gAppAttr->nCommProtocol);
    SelectPos(cboCommPort, gAppAttr->nCommPort);
    SelectPos(cboListenPort, gAppAttr->nListenPort - setupdlg::kFirstListenPort);
}

QStringList frmSetup::DeviceRowTexts() const {
    QStringList texts;
    for (int i = 0; i < lsvDevice->topLevelItemCount(); ++i) texts << lsvDevice->topLevelItem(i)->text(0);
    return texts;
}

void frmSetup::ShowDeviceSelection(int nRow) {
    const int nCount = lsvDevice->topLevelItemCount();
    if (nCount > 0) lsvDevice->setCurrentItem(lsvDevice->topLevelItem(std::min(nRow, nCount - 1)));
    cmdDeviceDel->setEnabled(nCount > 0);
}

void frmSetup::cmdDeviceAdd_Click() {
    const QStringList rows = DeviceRowTexts();
    if (rows.size() >= conMaxDeviceCount) {
        mdlFunLib::MyMsgBox(LangStr(622), msgbox::kCritical);
        return;
    }
    const auto entered = addDevice ? addDevice(setupdlg::ProposedDeviceNo(rows)) : std::nullopt;
    if (!entered) return;
    const QString sNo = setupdlg::DeviceNoText(entered->first);
    if (rows.contains(sNo)) {
        mdlFunLib::MyMsgBox(QString::number(entered->first) + QStringLiteral("\r\n") + LangStr(624),
                            msgbox::kCritical);
        return;
    }
    auto* item = new QTreeWidgetItem(lsvDevice, {sNo, entered->second});
    lsvDevice->setCurrentItem(item);
    cmdDeviceDel->setEnabled(true);
    m_bDeviceListChanged = true;
}

void frmSetup::cmdDeviceDel_Click() {
    QTreeWidgetItem* item = lsvDevice->currentItem();
    if (item == nullptr) return;
    if (mdlFunLib::MyMsgBox(LangStr(273), msgbox::kYesNoQuestion) != msgbox::kYes) return;
    const int nRow = lsvDevice->indexOfTopLevelItem(item);
    delete item;
    ShowDeviceSelection(nRow);
    m_bDeviceListChanged = true;
}

void frmSetup::cmdBrowseDeviceListFile_Click() {
    QString sFile = mdlFunLib::TrimEx(txtDeviceListFile->text());
    if (pickFile && pickFile(sFile, QStringLiteral("txt"), false)) txtDeviceListFile->setText(sFile);
}

void frmSetup::ApplySystem() {
    if (gDeviceList != nullptr) {
        if (m_bDeviceListChanged) {
            std::vector<int32_t> numbers(static_cast<size_t>(conMaxDeviceCount), 0);
            std::vector<QString> names(static_cast<size_t>(conMaxDeviceCount));
            const int nCount = std::min(lsvDevice->topLevelItemCount(), conMaxDeviceCount);
            for (int i = 0; i < nCount; ++i) {
                const QTreeWidgetItem* item = lsvDevice->topLevelItem(i);
                numbers[static_cast<size_t>(i)] = item->text(0).trimmed().toInt();
                names[static_cast<size_t>(i)] = item->text(1);
            }
            // Written to the file the table was read from, before a new file name is taken.
            gDeviceList->SaveDevTable(numbers, names, nCount);
            nToBeDone = 1;
        }
        const QString sFile = mdlFunLib::TrimEx(txtDeviceListFile->text());
        if (setupdlg::FolderChanged(sFile, gDeviceList->sDeviceListFile)) {
            gDeviceList->sDeviceListFile = sFile;
            nToBeDone = 1;
        }
    }
    if (gAppAttr == nullptr) return;
    // A port list without a selection keeps the stored value.
    std::optional<int32_t> nTCP;
    if (cboTCPPort->currentIndex() >= 0) nTCP = cboTCPPort->currentText().toInt();
    std::optional<int32_t> nListen = Pos(cboListenPort);
    if (nListen) *nListen += setupdlg::kFirstListenPort;
    bool bChanged = TakeChange(nTCP, gAppAttr->nTCPPort);
    bChanged = TakeChange(Pos(cboCommunication), gAppAttr->nCommProtocol) || bChanged;
    bChanged = TakeChange(Pos(cboCommPort), gAppAttr->nCommPort) || bChanged;
    bChanged = TakeChange(nListen, gAppAttr->nListenPort) || bChanged;
    if (bChanged) nToBeDone = 1;
}

// --- options, database, special functions ---

void frmSetup::InitOption() {
    fraDatabase->setTitle(LangStr(640));
    cmdBrowseDBPath->setText(QStringLiteral("..."));
    cmdReBuildDB->setText(LangStr(643));
    cboDBType->clear();
    m_nStoredDBType = gDB != nullptr ? gDB->nDBType : 0;
    if (gDB != nullptr)
        for (int32_t k = 0; k <= 1; ++k) cboDBType->addItem(gDB->DBTypeStr(k));
    cmdReBuildDB->setEnabled(gDB != nullptr && gDB->IsLocalDB(m_nStoredDBType));
    lblDBSource->setVisible(m_nStoredDBType != 0);
    txtDBSource->setVisible(m_nStoredDBType != 0);

    fraOption->setTitle(LangStr(600));
    for (const auto& [chk, sText] : {std::pair{chkProtectSetup, LangStr(650)},
                                     {chkProtectArchive, LangStr(671)},
                                     {chkPartogram, LangStr(75)},
                                     {chkChalkboardEn, LangStr(74)},
                                     {chkFixCTGTimeLen, LangStr(653)},
                                     {chkCloseWinEn, LangStr(651)},
                                     {chkMoveBedEn, LangStr(654)},
                                     {chkTimeConflictEn, LangStr(655)},
                                     {chkDisableOS, LangStr(665)},
                                     {chkShutDownEnd, LangStr(656)},
                                     {chkClassifiedUser, LangStr(657)},
                                     {chkTovraAlarmSelf, LangStr(672)}})
        chk->setText(sText);
    Fill(cboScreenSplit, {LangStr(12), LangStr(666), LangStr(667), LangStr(668)});
    Fill(cboRTVStyle, {LangStr(660), LangStr(661), LangStr(662), LangStr(663)});
    FillLanguages(cboLanguage, LangStr(629));
    fraSpecial->setTitle(LangStr(670));
    chkRemoveSelectEn->setText(LangStr(673));
    fraSpecial->hide();
    cmdDemo->setText(LangStr(11));
}

void frmSetup::ShowOption() {
    if (gDB != nullptr) {
        txtDBPath->setText(gDB->sDBPath);
        txtDBSource->setText(gDB->DBSource());
        SelectPos(cboDBType, gDB->nDBType);
    }
    txtDBPath->setCursorPosition(0);
    if (gAppAttr != nullptr) {
        const clsAppAttr& a = *gAppAttr;
        for (auto [chk, n] : {std::pair{chkProtectSetup, a.nProtectSetup},
                              {chkProtectArchive, a.nProtectArchive},
                              {chkPartogram, a.nPartogramEn},
                              {chkChalkboardEn, a.nChalkboardEn},
                              {chkMoveBedEn, a.nMoveBedEn},
                              {chkTimeConflictEn, a.nTimeConflictEn},
                              {chkDisableOS, a.DisableOS()},
                              {chkClassifiedUser, a.nClassifiedUser},
                              {chkTovraAlarmSelf, a.nTovraAlarmSelf},
                              {chkRemoveSelectEn, a.nRemoveSelectedEn}})
            chk->setChecked(n != 0);
    }
    if (gCTGAttr != nullptr) chkFixCTGTimeLen->setChecked(gCTGAttr->nFixTimeLen != 0);
    if (gGUIAttr != nullptr) {
        chkCloseWinEn->setChecked(gGUIAttr->nCloseWinEn != 0);
        SelectPos(cboRTVStyle, gGUIAttr->nNumAreaAlign);
        SelectPos(cboScreenSplit, gGUIAttr->ScreenSplit());
    }
    if (gAppEx != nullptr) {
        chkShutDownEnd->setChecked(gAppEx->nShutDownEnd != 0);
        SelectData(cboLanguage, gAppEx->Language());
    }
}

void frmSetup::cboDBType_Click() {
    cmdReBuildDB->setEnabled(cboDBType->currentIndex() == m_nStoredDBType);
}

void frmSetup::cmdBrowseDBPath_Click() {
    if (const auto sPath = setupdlg::PickArchiveFolder(txtDBPath->text(), this)) txtDBPath->setText(*sPath);
}

void frmSetup::cmdReBuildDB_Click() {
    // No Apply runs: only the archive folder of this dialog's changes is stored.
    if (!setupdlg::RebuildNow(host, txtDBPath->text(), runRebuild)) return;
    nToBeDone = 1;
    bOK = false;
    reject();
}

void frmSetup::ApplyOption() {
    if (gDB != nullptr) {
        // a. The archive folder; an embedded database is rebuilt in the new folder at once.
        const QString sPath = txtDBPath->text().trimmed();
        if (setupdlg::FolderChanged(sPath, gDB->sDBPath)) {
            (void)gDB->SetDBPath(sPath);
            if (gDB->nDBType == 0) setupdlg::SaveAndRebuild(host, runRebuild);
            nToBeDone = 1;
        }
        // b. The data source (the check on leaving the box refused ";" and "=").
        const QString sSource = txtDBSource->text().trimmed();
        if (txtDBSource->isVisibleTo(fraDatabase) && setupdlg::SourceAccepted(sSource) &&
            sSource.toLower() != gDB->DBSource().toLower() && gDB->SetDBSource(sSource))
            nToBeDone = 1;
        // c. The kind: converted when both kinds are on this computer, else only switched.
        if (const auto nKind = Pos(cboDBType); nKind && *nKind != gDB->nDBType) {
            if (gDB->IsLocalDB(gDB->nDBType) && gDB->IsLocalDB(*nKind)) {
                setupdlg::StopForDatabase(host);
                if (runChangeDBType) runChangeDBType(*nKind);
            } else {
                gDB->nDBType = *nKind;
            }
            nToBeDone = 1;
        }
    }
    // d. The switches, the styles and the language.
    if (gAppEx != nullptr) gAppEx->nShutDownEnd = CheckValue(chkShutDownEnd);
    if (gAppAttr != nullptr) {
        clsAppAttr& a = *gAppAttr;
        a.nProtectSetup = CheckValue(chkProtectSetup);
        a.nProtectArchive = CheckValue(chkProtectArchive);
        a.nChalkboardEn = CheckValue(chkChalkboardEn);
        a.nMoveBedEn = CheckValue(chkMoveBedEn);
        a.nTimeConflictEn = CheckValue(chkTimeConflictEn);
    }
    if (gGUIAttr != nullptr) gGUIAttr->nCloseWinEn = CheckValue(chkCloseWinEn);
    if (gCTGAttr != nullptr) gCTGAttr->nFixTimeLen = CheckValue(chkFixCTGTimeLen);
    if (gAppAttr != nullptr) {
        gAppAttr->nClassifiedUser = CheckValue(chkClassifiedUser);
        if (CheckValue(chkDisableOS) != gAppAttr->DisableOS()) {
            gAppAttr->SetDisableOS(CheckValue(chkDisableOS));
            nToBeDone = 1;
        }
    }
    if (gGUIAttr != nullptr) Take(Pos(cboRTVStyle), gGUIAttr->nNumAreaAlign);
    if (gAppEx != nullptr) {
        if (const auto n = Data(cboLanguage); n && *n != gAppEx->Language()) {
            gAppEx->SetLanguage(*n);
            nToBeDone = 1;
        }
    }
    if (gGUIAttr != nullptr) {
        if (const auto n = Pos(cboScreenSplit)) gGUIAttr->SetScreenSplit(*n);
    }
    if (gAppAttr != nullptr) {
        gAppAttr->nRemoveSelectedEn = CheckValue(chkRemoveSelectEn);
        gAppAttr->nTovraAlarmSelf = CheckValue(chkTovraAlarmSelf);
        gAppAttr->nPartogramEn = CheckValue(chkPartogram);
    }
}

void frmSetup::cmdDemo_Click() {
    setupdlg::DemoOnce(startDemo);
}
