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
#include "Viewer/bed/cltDevice.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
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

// These are twips, not pixels. The left column spans 120 to 4920 and the right one 5040 to 9720,
// so 120 twips stay free between them. Changing a width means moving the other column as well.
constexpr int kLeft = 120;
constexpr int kRight = 5040;
constexpr int kLeftWidth = 4800;
constexpr int kRightWidth = 4680;

// Rows count from 0, so RowTop(nRows) is the line just below the last row, and 120 twips are added
// as the lower margin. The argument is the number of rows, one more than the last row index used
// in the group.
int GroupHeight(int nRows) {
    return RowTop(nRows) + 120;
}

// Packs a colour as an integer with red in the lowest byte and blue in the highest used one, the
// reverse of Qt's own QRgb order. For red 255, green 128, blue 0 the result is 255 + 128 * 256 =
// 33023. The colour settings hold this form.
int32_t RGBOf(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QPushButton* Button(QWidget* parent, const char* name, const QRect& r) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    // Inside a dialog Qt makes push buttons auto-default, so Enter could press a browse or delete
    // button that happens to have the focus. Switching it off prevents that.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* Box(QWidget* parent, const char* name, const QRect& r) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setGeometry(r);
    return t;
}

// Makes a flat table out of a tree widget: no expand marks, no editing in place, one row selected
// at a time. The device handlers rely on the single selection when they use currentItem.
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
    // Falls back to the key itself, for example "FHR1", when there is no value list or the list
    // has no such entry, so the colour list never gets a blank line from here.
    if (gBioValueList != nullptr) {
        if (const clsBioValue* v = gBioValueList->Item(sKey)) return v->ShowCaption(false);
    }
    return QString::fromLatin1(sKey);
}

// A caption over a field.
void Caption(QWidget* parent, const QString& sText, const QRect& r) {
    // The label is kept in no member: the parent widget owns and deletes it, and its text is fixed
    // from then on.
    auto* lbl = new QLabel(parent);
    lbl->setText(sText);
    lbl->setGeometry(r);
}

}  // namespace

// --- layout ---

QComboBox* frmSetup::ListRow(QGroupBox* g, const char* name, int nRow) {
    // Row also hands back the label it made, which is dropped here. Rows that must set their own
    // caption, such as cboColor or cboDBType, call Row directly and keep the label.
    QLabel* lbl = nullptr;
    auto* c = Row<QComboBox>(g, name, lbl, nRow);
    c->setEditable(false);
    return c;
}

// The last argument of each row is its index in the group. A new row needs a free index and a
// larger number in GroupHeight: the first group uses 0 to 13 and therefore asks for 14.
void frmSetup::BuildMonitor() {
    fraFMOption = Group(fraMain_Monitor, "fraFMOption", kLeft, 120, kLeftWidth, GroupHeight(14));
    cboPaperSpeed = ListRow(fraFMOption, "cboPaperSpeed", 0);
    cboFHR2Offset = ListRow(fraFMOption, "cboFHR2Offset", 1);
    cboPaperStyle = ListRow(fraFMOption, "cboPaperStyle", 2);
    cboTimeScaleStyle = ListRow(fraFMOption, "cboTimeScaleStyle", 3);
    cboSelectTimeLen = ListRow(fraFMOption, "cboSelectTimeLen", 4);
    cboSelectPos = ListRow(fraFMOption, "cboSelectPos", 5);
    cboGridStyle = ListRow(fraFMOption, "cboGridStyle", 6);
    cboNSTTimer = ListRow(fraFMOption, "cboNSTTimer", 7);
    cboAutoArchiveTimer = ListRow(fraFMOption, "cboAutoArchiveTimer", 8);
    chkShowAFM = Check(fraFMOption, "chkShowAFM", 9);
    chkShowMHR = Check(fraFMOption, "chkShowMHR", 10);
    chkShowMSpO2 = Check(fraFMOption, "chkShowMSpO2", 11);
    chkShowFHRSafeRange = Check(fraFMOption, "chkShowFHRSafeRange", 12);
    chkShowName = Check(fraFMOption, "chkShowName", 13);

    fraMOMOption = Group(fraMain_Monitor, "fraMOMOption", kRight, 120, kRightWidth, GroupHeight(4));
    cboNIBPUnit = ListRow(fraMOMOption, "cboNIBPUnit", 0);
    cboTempUnit = ListRow(fraMOMOption, "cboTempUnit", 1);
    cboHRSource = ListRow(fraMOMOption, "cboHRSource", 2);
    chkFillWave = Check(fraMOMOption, "chkFillWave", 3);
}

void frmSetup::BuildGeneral() {
    // Only two list rows are used, but the height is for four: the colour swatch placed at
    // RowTop(2) takes the room of the remaining rows.
    fraGUI = Group(fraMain_General, "fraGUI", kLeft, 120, kLeftWidth, GroupHeight(4));
    cboColorStyle = ListRow(fraGUI, "cboColorStyle", 0);
    // The colour list edits twelve settings at once and has no binding of its own.
    QLabel* lblColor = nullptr;
    cboColor = Row<QComboBox>(fraGUI, "cboColor", lblColor, 1);
    lblColor->setText(LangStr(557));
    cboColor->setEditable(false);
    PicBorder = new QFrame(fraGUI);
    PicBorder->setObjectName(QStringLiteral("PicBorder"));
    PicBorder->setFrameShape(QFrame::Box);
    PicBorder->setGeometry(TwipsRect(2160, RowTop(2), 2280, 720));
    // The swatch sits in the frame with 60 twips free on each side: 2160 + 2 * 60 = 2280 wide and
    // 600 + 2 * 60 = 720 high.
    PicColor = new QLabel(PicBorder);
    PicColor->setObjectName(QStringLiteral("PicColor"));
    PicColor->setGeometry(TwipsRect(60, 60, 2160, 600));
    // Without this the label would not paint its palette's Window colour, and cboColor_Click,
    // which changes just that colour, would have no visible effect.
    PicColor->setAutoFillBackground(true);
    PicColor->setCursor(Qt::PointingHandCursor);

    // Placed under fraGUI: its top of 120, its height and a gap of 120. If fraGUI gets more rows,
    // both GroupHeight(4) calls have to change together.
    fraAlarmBasic = Group(fraMain_General, "fraAlarmBasic", kLeft, 120 + GroupHeight(4) + 120, kLeftWidth,
                          GroupHeight(1));
    cboAlarmVolume = ListRow(fraAlarmBasic, "cboAlarmVolume", 0);

    fraPrnOption = Group(fraMain_General, "fraPrnOption", kRight, 120, kRightWidth, GroupHeight(8));
    cboBWThickness = ListRow(fraPrnOption, "cboBWThickness", 0);
    cboPrnFontSize = ListRow(fraPrnOption, "cboPrnFontSize", 1);
    cboPrnDiagnose = ListRow(fraPrnOption, "cboPrnDiagnose", 2);
    // One variable serves both text rows, because the labels themselves are not needed afterwards.
    QLabel* lbl = nullptr;
    txtHospital = Row<QLineEdit>(fraPrnOption, "txtHospital", lbl, 3);
    txtPageFoot = Row<QLineEdit>(fraPrnOption, "txtPageFoot", lbl, 4);
    chkPrnColor = Check(fraPrnOption, "chkPrnColor", 5);
    chkFitTrendForOnePage = Check(fraPrnOption, "chkFitTrendForOnePage", 6);
    chkPrnCTGExpInfo = Check(fraPrnOption, "chkPrnCTGExpInfo", 7);

    CheckBoundTexts(fraPrnOption);
    // currentIndexChanged also fires when code changes the selection, so both handlers can run
    // while the lists are being filled and before the colours are attached to the entries. They
    // must therefore cope with an index of -1 and with missing item data, which toInt turns into
    // 0.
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

    // Top is 240 + GroupHeight(5): the 120 above fraDiagnoseItem, its height for five rows and a
    // gap of 120. It has to follow when the number of diagnosis rows changes.
    fraPatientOption =
        Group(fraMain_MatInfo, "fraPatientOption", kRight, 240 + GroupHeight(5), kRightWidth, GroupHeight(1));
    chkAutoCreateID = Check(fraPatientOption, "chkAutoCreateID", 0);

    fraUserInfo = new UserPage(fraMain_User);
    // Starts at 60 and is 4800 + 4680 + 180 = 9660 wide, so it ends at 9720, level with the right
    // column on the other pages.
    fraUserInfo->setGeometry(TwipsRect(60, 120, kLeftWidth + kRightWidth + 180, 6000));
}

void frmSetup::BuildSystem() {
    fraTovraLink = Group(fraMain_System, "fraTovraLink", kLeft, 120, kLeftWidth, GroupHeight(1));
    cboTCPPort = ListRow(fraTovraLink, "cboTCPPort", 0);
    // The tops are summed up from the heights of the groups above, so a new row in an upper group
    // moves the lower ones along. nDBTop continues the same chain.
    const int nLinkTop = 240 + GroupHeight(1);
    fraMonitorLink = Group(fraMain_System, "fraMonitorLink", kLeft, nLinkTop, kLeftWidth, GroupHeight(3));
    cboCommunication = ListRow(fraMonitorLink, "cboCommunication", 0);
    cboCommPort = ListRow(fraMonitorLink, "cboCommPort", 1);
    cboListenPort = ListRow(fraMonitorLink, "cboListenPort", 2);

    const int nDBTop = nLinkTop + GroupHeight(3) + 120;
    // This height is a plain 2640 because the group mixes captions, boxes and rows. The same
    // number appears in the height of fraDeviceList and of its list, so all three must change
    // together.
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

    // The height makes both columns end on one line: 120 + (nDBTop + 2640 - 120) is nDBTop + 2640,
    // the lower edge of fraDatabase.
    fraDeviceList = Group(fraMain_System, "fraDeviceList", kRight, 120, kRightWidth, nDBTop + 2640 - 120);
    Caption(fraDeviceList, LangStr(621), TwipsRect(240, 360, 4200, 285));
    txtDeviceListFile = Box(fraDeviceList, "txtDeviceListFile", TwipsRect(240, 660, 3720, 315));
    cmdBrowseDeviceListFile =
        Button(fraDeviceList, "cmdBrowseDeviceListFile", TwipsRect(4020, 660, 420, 315));
    // Starting at 1080 with this height, the list ends at nDBTop + 2280, which leaves 240 twips to
    // the lower edge of its group.
    lsvDevice = ReportList(fraDeviceList, "lsvDevice", TwipsRect(240, 1080, 2760, nDBTop + 2640 - 1440));
    cmdDeviceAdd = Button(fraDeviceList, "cmdDeviceAdd", TwipsRect(3120, 1080, 1320, 375));
    cmdDeviceDel = Button(fraDeviceList, "cmdDeviceDel", TwipsRect(3120, 1560, 1320, 375));

    // The data source goes into the connection strings.
    m_guard->Watch(txtDBSource, [this] {
        // Returning true lets the user leave the box. On a refusal the text is selected and the
        // focus put back, so that the next key typed replaces the refused entry.
        if (setupdlg::SourceAccepted(txtDBSource->text())) return true;
        mdlFunLib::MyMsgBox(LangStr(1180), msgbox::kCritical);
        txtDBSource->selectAll();
        txtDBSource->setFocus();
        return false;
    });
    connect(cmdBrowseDeviceListFile, &QPushButton::clicked, this, &frmSetup::cmdBrowseDeviceListFile_Click);
    connect(cmdDeviceAdd, &QPushButton::clicked, this, &frmSetup::cmdDeviceAdd_Click);
    connect(cmdDeviceDel, &QPushButton::clicked, this, &frmSetup::cmdDeviceDel_Click);
    // Uses activated, which fires only for a choice made by the user. Selecting the stored kind
    // from ShowOption therefore does not run the handler.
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
    cboScreenSplit = ListRow(fraOption, "cboScreenSplit", 12);
    cboRTVStyle = ListRow(fraOption, "cboRTVStyle", 13);
    cboLanguage = ListRow(fraOption, "cboLanguage", 14);

    fraConfigMan = Group(fraMain_Service, "fraConfigMan", kRight, 120, kRightWidth, 1860);
    cmdSaveAsUserDefault = Button(fraConfigMan, "cmdSaveAsUserDefault", TwipsRect(240, 360, 4200, 375));
    cmdLoadUserDefault = Button(fraConfigMan, "cmdLoadUserDefault", TwipsRect(240, 840, 4200, 375));
    cmdLoadManufacturerDefault =
        Button(fraConfigMan, "cmdLoadManufacturerDefault", TwipsRect(240, 1320, 4200, 375));

    // The top of 2100 is the end of fraConfigMan, 120 + 1860, plus a gap of 120. The two buttons
    // below continue from it with 2220 + GroupHeight(1).
    fraSpecial = Group(fraMain_Service, "fraSpecial", kRight, 2100, kRightWidth, GroupHeight(1));
    chkRemoveSelectEn = Check(fraSpecial, "chkRemoveSelectEn", 0);
    cmdDemo = Button(fraMain_Service, "cmdDemo", TwipsRect(kRight, 2220 + GroupHeight(1), 1335, 375));
    cmdDefault =
        Button(fraMain_Service, "cmdDefault", TwipsRect(kRight + 1455, 2220 + GroupHeight(1), 1335, 375));
    // The button stays connected to its handler but is hidden, so it cannot be clicked until
    // something shows it.
    cmdDefault->hide();

    connect(cmdSaveAsUserDefault, &QPushButton::clicked, this, &frmSetup::cmdSaveAsUserDefault_Click);
    connect(cmdLoadUserDefault, &QPushButton::clicked, this, &frmSetup::cmdLoadUserDefault_Click);
    connect(cmdLoadManufacturerDefault, &QPushButton::clicked, this,
            &frmSetup::cmdLoadManufacturerDefault_Click);
    connect(cmdDefault, &QPushButton::clicked, this, &frmSetup::cmdDefault_Click);
}

// Fills the controls from the settings and changes no setting. The lists must already have their
// entries from the Init methods, because a selection can be made only among existing entries.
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

// Writes every group back, in the order in which ShowAllGroups reads them. Some steps do more than
// store values: ApplySystem can write the device table, and ApplyOption can rebuild or convert the
// database. It is also called when saving a configuration file.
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
    InitGroup(fraFMOption);
}

void frmSetup::ShowFMOption() {
    setupbind::Show(fraFMOption);
}

// ApplyGroup reports whether something changed. The result is dropped here because a change in
// these options does not set nToBeDone, unlike in ApplySystem and ApplyOption.
void frmSetup::ApplyFMOption() {
    (void)ApplyGroup(fraFMOption);
}

void frmSetup::InitMOMOption() {
    fraMOMOption->setTitle(LangStr(540));
    InitGroup(fraMOMOption);
}

void frmSetup::ShowMOMOption() {
    setupbind::Show(fraMOMOption);
}

void frmSetup::ApplyMOMOption() {
    (void)ApplyGroup(fraMOMOption);
}

// --- display colours ---

void frmSetup::InitGUI() {
    fraGUI->setTitle(LangStr(550));
    InitGroup(fraGUI);
    // The order must match kColours entry by entry, because ShowGUI and ApplyGUI link the two by
    // index alone. Index 4, LangStr(374), belongs to nMECGCol, and the last three captions belong
    // to the two grid colours and the scale text.
    Fill(cboColor, {BioCaption("FHR1"), BioCaption("FHR2"), BioCaption("UA"), BioCaption("AFM"), LangStr(374),
                    BioCaption("MSpO2"), BioCaption("NIBP"), BioCaption("RR"), BioCaption("Temp"),
                    LangStr(558), LangStr(559), LangStr(560)});
}

// Each entry of the colour list carries its colour as item data. From here on that is the dialog's
// working copy: the swatch shows it, PicColor_Click changes it and ApplyGUI writes it back.
void frmSetup::ShowGUI() {
    if (gGUIAttr == nullptr) return;
    setupbind::Show(fraGUI);
    cboColorStyle_Click();
    // The colours in use, whatever the style: style 4 starts from them.
    for (int i = 0; i < cboColor->count(); ++i) cboColor->setItemData(i, gGUIAttr->*kColours[i]);
    // Selecting entry 0 sends no signal when it is already selected, so the handler is called
    // directly afterwards. Otherwise the swatch could keep the colour from before the item data
    // was set.
    cboColor->setCurrentIndex(0);
    cboColor_Click();
}

// Does not go through ApplyGroup, because the style and the twelve colours depend on each other:
// the style has to be set first, then the colours for style 4. Nothing is done when no style is
// selected.
void frmSetup::ApplyGUI() {
    if (gGUIAttr == nullptr) return;
    const auto n = Pos(cboColorStyle);
    if (!n) return;
    // Setting the style loads its palette, here also for the style in use: the user's own style
    // then takes the listed colours over the ones stored for it.
    gGUIAttr->SetColorStyle(*n);
    // With the other styles the palette just loaded stays as it is, and the colours held in the
    // list are ignored.
    if (*n != 4) return;
    for (int i = 0; i < cboColor->count(); ++i) gGUIAttr->*kColours[i] = cboColor->itemData(i).toInt();
}

// Only style 4 has colours of the user's own, so the list is locked for the others. This compares
// the list position, which ApplyGUI also uses as the style number.
void frmSetup::cboColorStyle_Click() {
    cboColor->setEnabled(cboColorStyle->currentIndex() == 4);
}

// Paints the swatch from the selected entry's item data, not from gGUIAttr, so it also shows a
// colour picked but not yet applied.
void frmSetup::cboColor_Click() {
    QPalette pal = PicColor->palette();
    pal.setColor(QPalette::Window, mdlFunLib::ColorOf(cboColor->currentData().toInt()));
    PicColor->setPalette(pal);
}

// Changes only the item data of the selected entry. gGUIAttr keeps the old colour until ApplyGUI
// runs, so a picked colour is lost if the dialog closes without it. With another style than 4, no
// selected entry or no colour picker, the click does nothing.
void frmSetup::PicColor_Click() {
    if (cboColorStyle->currentIndex() != 4 || cboColor->currentIndex() < 0 || !m_windows.pickColor) return;
    const QColor preset = mdlFunLib::ColorOf(cboColor->currentData().toInt());
    cboColor->setItemData(cboColor->currentIndex(), RGBOf(m_windows.pickColor(preset, this)));
    cboColor_Click();
}

// --- alarm volume ---

void frmSetup::InitAlarmBasic() {
    fraAlarmBasic->setTitle(LangStr(502));
    InitGroup(fraAlarmBasic);
}

void frmSetup::ShowAlarmBasic() {
    setupbind::Show(fraAlarmBasic);
}

void frmSetup::ApplyAlarmBasic() {
    (void)ApplyGroup(fraAlarmBasic);
}

// --- print options ---

void frmSetup::InitPrnOption() {
    fraPrnOption->setTitle(LangStr(65));
    InitGroup(fraPrnOption);
    // The box makes sense only with the CTG expert present and enabled. This is decided once at
    // Init, so a later change of nEnabled is not followed here.
    chkPrnCTGExpInfo->setVisible(gCTGExpert != nullptr && gCTGExpert->nEnabled != 0);
}

void frmSetup::ShowPrnOption() {
    setupbind::Show(fraPrnOption);
}

void frmSetup::ApplyPrnOption() {
    (void)ApplyGroup(fraPrnOption);
}

// --- exam information ---

void frmSetup::InitMatInfo() {
    fraPatientItem->setTitle(LangStr(62));
    fraDiagnoseItem->setTitle(LangStr(64));
    fraPatientOption->setTitle(LangStr(600));
    // Takes the whole page instead of one frame, so its three groups are set up in one call. Show
    // and Apply use the same page, and a new group on it needs no call of its own.
    InitGroup(fraMain_MatInfo);
    fraDiagnoseItem->setVisible(gAppEx != nullptr && gAppEx->nLangID == 2052);
}

void frmSetup::ShowMatInfo() {
    // A hidden diagnosis frame shows and stores its boxes all the same.
    setupbind::Show(fraMain_MatInfo);
}

void frmSetup::ApplyMatInfo() {
    (void)ApplyGroup(fraMain_MatInfo);
}

// --- configuration files ---

void frmSetup::InitConfigMan() {
    fraConfigMan->setTitle(LangStr(680));
    cmdSaveAsUserDefault->setText(LangStr(681));
    cmdLoadUserDefault->setText(LangStr(682));
    cmdLoadManufacturerDefault->setText(LangStr(683));
}

namespace {

// The name offered first in both file dialogs, for saving and for loading, so that a file saved
// without changing the name is proposed again when loading.
QString UserDefaultFile() {
    return platform::JoinPath(platform::ProgramFolder(), QStringLiteral("UserDefault.reg"));
}

}  // namespace

// The file is chosen first, so a cancelled choice changes nothing. After that the order matters:
// controls to settings objects, those to the store, and the store to the file. Without the first
// two steps the file would hold the values from before the dialog was opened.
void frmSetup::cmdSaveAsUserDefault_Click() {
    QString sFile = UserDefaultFile();
    if (!m_windows.pickFile || !m_windows.pickFile(sFile, QStringLiteral("reg"), true, this)) return;
    // The store first holds what the dialog shows.
    ApplyAllGroups();
    if (m_ports.host.SaveAllAttr) m_ports.host.SaveAllAttr();
    if (gConfig != nullptr) (void)gConfig->SaveAsUserDefault(sFile);
}

// The file is only imported into the store. No control or settings object is refreshed, which is
// why the dialog ends instead of showing the new values. A cancelled choice or a failed import
// returns with the dialog still open and nToBeDone unchanged.
void frmSetup::cmdLoadUserDefault_Click() {
    QString sFile = UserDefaultFile();
    if (!m_windows.pickFile || !m_windows.pickFile(sFile, QStringLiteral("reg"), false, this)) return;
    if (gConfig == nullptr || !gConfig->LoadUserDefault(sFile)) return;
    mdlFunLib::MyMsgBox(LangStr(684), msgbox::kInformation, QString());
    // The settings objects still hold the old values and would write them back at the next save:
    // the program ends and reads the imported ones at its next start.
    nToBeDone = 1;
    reject();
}

// Works like cmdLoadUserDefault_Click but asks for no file. If the load fails, the dialog stays
// open without a message from here.
void frmSetup::cmdLoadManufacturerDefault_Click() {
    if (gConfig == nullptr || !gConfig->LoadManufacturerDefault()) return;
    mdlFunLib::MyMsgBox(LangStr(684), msgbox::kInformation, QString());
    nToBeDone = 1;
    // Leaves by reject and not by accept, so that the controls, which still show the old values,
    // are not treated as confirmed input.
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
    InitGroup(fraTovraLink);
    InitGroup(fraMonitorLink);
    lsvDevice->clear();
    lsvDevice->setColumnCount(2);
    lsvDevice->setHeaderLabels({LangStr(332), LangStr(126)});
    lsvDevice->setColumnWidth(0, TwipsToPixels(1200));
    lsvDevice->setColumnWidth(1, TwipsToPixels(1200));
    // Rows are kept sorted by the text of the number column, also when one is added later. A row's
    // position can therefore change with an insertion, and code should go by the item or look its
    // index up afresh.
    lsvDevice->setSortingEnabled(true);
    lsvDevice->sortByColumn(0, Qt::AscendingOrder);
    // Starts each setup as unchanged. Only a completed add or delete sets the flag, and
    // ApplySystem writes the table only if it is set.
    m_bDeviceListChanged = false;
}

// Fills the device list, its file name and the two link groups. Clearing the list first keeps rows
// from doubling when it is shown again.
void frmSetup::ShowSystem() {
    lsvDevice->clear();
    if (gDeviceList != nullptr) {
        // The rows the file holds, each one, whether or not this station has a bed for it (OK
        // writes the table from this list); the live beds only when there is no file yet.
        if (const auto lines = cltDevice::ReadDevTable(gDeviceList->sDeviceListFile)) {
            for (const cltDevice::DevTableLine& line : *lines)
                new QTreeWidgetItem(lsvDevice, {setupdlg::DeviceNoText(line.nDeviceNo), line.sCaption});
        } else {
            // The device list counts from 1, so the loop runs up to and including Count(). Empty
            // places and devices of another data type than kLive are left out.
            for (int i = 1; i <= gDeviceList->Count(); ++i) {
                const clsDevice* d = gDeviceList->Item(i);
                if (d == nullptr || d->nDataType != clsDevice::kLive) continue;
                new QTreeWidgetItem(lsvDevice, {setupdlg::DeviceNoText(d->nDeviceNo), d->sCaption});
            }
        }
        // The file where the table really is, not the stored Windows form.
        txtDeviceListFile->setText(platform::MapWindowsPath(gDeviceList->sDeviceListFile));
    }
    if (lsvDevice->topLevelItemCount() > 0) lsvDevice->setCurrentItem(lsvDevice->topLevelItem(0));
    // Deleting needs a row. The add and delete handlers keep this state up to date afterwards.
    cmdDeviceDel->setEnabled(lsvDevice->topLevelItemCount() > 0);
    setupbind::Show(fraTovraLink);
    setupbind::Show(fraMonitorLink);
}

// The number column as shown, in list order. cmdDeviceAdd_Click uses it for the limit, for the
// proposed number and to find duplicates.
QStringList frmSetup::DeviceRowTexts() const {
    QStringList texts;
    for (int i = 0; i < lsvDevice->topLevelItemCount(); ++i) texts << lsvDevice->topLevelItem(i)->text(0);
    return texts;
}

void frmSetup::ShowDeviceSelection(int nRow) {
    const int nCount = lsvDevice->topLevelItemCount();
    // Selects the row that moved into the deleted one's place, or the last row if the end was
    // deleted. With five rows, deleting index 4 leaves four and min(4, 3) selects index 3, while
    // deleting index 1 selects index 1 again.
    if (nCount > 0) lsvDevice->setCurrentItem(lsvDevice->topLevelItem(std::min(nRow, nCount - 1)));
    cmdDeviceDel->setEnabled(nCount > 0);
}

void frmSetup::cmdDeviceAdd_Click() {
    const QStringList rows = DeviceRowTexts();
    // Checked before the user is asked for anything. ApplySystem saves at most conMaxDeviceCount
    // rows, so a row above the limit would not reach the file.
    if (rows.size() >= conMaxDeviceCount) {
        mdlFunLib::MyMsgBox(LangStr(622), msgbox::kCritical);
        return;
    }
    // Without an addDevice window the result is empty and is handled like a cancelled entry.
    const auto entered =
        m_windows.addDevice ? m_windows.addDevice(setupdlg::ProposedDeviceNo(rows), this) : std::nullopt;
    if (!entered) return;
    // The number is compared in the same text form the rows were made with, since contains looks
    // for equal texts and a differently written number would not be found.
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
    // The index has to be read before the delete, because deleting the item also takes it out of
    // the tree. ShowDeviceSelection needs it to choose the next row.
    const int nRow = lsvDevice->indexOfTopLevelItem(item);
    delete item;
    ShowDeviceSelection(nRow);
    m_bDeviceListChanged = true;
}

// Only puts the chosen name into the box. The device list takes it over in ApplySystem, and the
// rows shown are not read again from the new file.
void frmSetup::cmdBrowseDeviceListFile_Click() {
    QString sFile = mdlFunLib::TrimEx(txtDeviceListFile->text());
    if (m_windows.pickFile && m_windows.pickFile(sFile, QStringLiteral("txt"), false, this))
        txtDeviceListFile->setText(sFile);
}

void frmSetup::ApplySystem() {
    if (gDeviceList != nullptr) {
        if (m_bDeviceListChanged) {
            // Both arrays have the full size of conMaxDeviceCount, with 0 and empty names behind
            // the used rows. nCount tells how many entries count, and number and name at one index
            // belong together.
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
        // The box shows the path after MapWindowsPath, which can differ in its text from the
        // stored one. FolderChanged therefore decides whether it is a new file, and an unchanged
        // one does not set nToBeDone.
        const QString sFile = mdlFunLib::TrimEx(txtDeviceListFile->text());
        if (setupdlg::FolderChanged(sFile, gDeviceList->sDeviceListFile)) {
            gDeviceList->sDeviceListFile = sFile;
            nToBeDone = 1;
        }
    }
    // The gateway and the station read these when they start.
    const bool bStation = ApplyGroup(fraTovraLink);
    // ApplyGroup must run for both groups, whatever the first one reports. That is why the first
    // result is kept in a variable and the second call stands left of ||: the other way round, a
    // change in the first group would skip storing the second.
    if (ApplyGroup(fraMonitorLink) || bStation) nToBeDone = 1;
}

// --- options, database, special functions ---

void frmSetup::InitOption() {
    fraDatabase->setTitle(LangStr(640));
    cmdBrowseDBPath->setText(QStringLiteral("..."));
    cmdReBuildDB->setText(LangStr(643));
    cboDBType->clear();
    // Remembers the kind in use when the dialog is set up. cboDBType_Click compares the list with
    // this value and not with gDB.
    m_nStoredDBType = gDB != nullptr ? gDB->nDBType : 0;
    if (gDB != nullptr)
        for (int32_t k = 0; k <= 1; ++k) cboDBType->addItem(gDB->DBTypeStr(k));
    // The rebuild button is offered only for a kind of database that is on this computer.
    cmdReBuildDB->setEnabled(gDB != nullptr && gDB->IsLocalDB(m_nStoredDBType));
    // Kind 0 needs no data source, so the box and its label are hidden. ApplyOption looks at this
    // visibility before it takes over the text.
    lblDBSource->setVisible(m_nStoredDBType != 0);
    txtDBSource->setVisible(m_nStoredDBType != 0);

    fraOption->setTitle(LangStr(600));
    InitGroup(fraOption);
    fraSpecial->setTitle(LangStr(670));
    InitGroup(fraSpecial);
    // Set up although hidden: ShowOption and ApplyOption still handle its box, so the stored value
    // passes through the dialog.
    fraSpecial->hide();
    cmdDemo->setText(LangStr(11));
}

void frmSetup::ShowOption() {
    setupbind::Show(fraDatabase);
    if (gDB != nullptr) {
        txtDBSource->setText(gDB->DBSource());
        // The kinds were added in the order 0 and 1, so a position in the list is at the same time
        // the kind's number.
        SelectPos(cboDBType, gDB->nDBType);
    }
    setupbind::Show(fraOption);
    setupbind::Show(fraSpecial);
}

// Rebuilding concerns the database in use, not one merely selected in the list. With kind 0
// stored, choosing 1 disables the button and going back to 0 enables it again.
void frmSetup::cboDBType_Click() {
    cmdReBuildDB->setEnabled(cboDBType->currentIndex() == m_nStoredDBType);
}

void frmSetup::ApplyOption() {
    if (gDB != nullptr) {
        // a. The archive folder; an embedded database is rebuilt in the new folder at once.
        if (ApplyGroup(fraDatabase)) {
            // Kind 0 is the embedded database, whose files lie in the archive folder. This must
            // come before step c, while nDBType still names the kind in use.
            if (gDB->nDBType == 0) setupdlg::SaveAndRebuild(m_ports.host, Rebuild());
            nToBeDone = 1;
        }
        // b. The data source (the check on leaving the box refused ";" and "=").
        const QString sSource = txtDBSource->text().trimmed();
        // isVisibleTo asks only whether the box itself is hidden within its group. isVisible would
        // also be false while another page of the dialog is in front, and an edited source would
        // then be ignored. A change in upper or lower case alone does not count, and SetDBSource
        // is called only after all other conditions hold.
        if (txtDBSource->isVisibleTo(fraDatabase) && setupdlg::SourceAccepted(sSource) &&
            sSource.toLower() != gDB->DBSource().toLower() && gDB->SetDBSource(sSource))
            nToBeDone = 1;
        // c. The kind: converted when both kinds are on this computer, else only switched.
        if (const auto nKind = Pos(cboDBType); nKind && *nKind != gDB->nDBType) {
            if (gDB->IsLocalDB(gDB->nDBType) && gDB->IsLocalDB(*nKind)) {
                // The database has to be stopped before the conversion window works on it. In the
                // other branch no data is moved, only the number of the kind is changed.
                setupdlg::StopForDatabase(m_ports.host);
                if (m_windows.runChangeDBType) m_windows.runChangeDBType(*nKind, this);
            } else {
                gDB->nDBType = *nKind;
            }
            nToBeDone = 1;
        }
    }
    // d. The switches, the styles and the language; the lock of the operating system and the
    // language wait for the next start.
    const bool bOption = ApplyGroup(fraOption);
    // As in ApplySystem, both groups are stored before their results are combined, so a change in
    // the first cannot keep the second from being written.
    if (ApplyGroup(fraSpecial) || bOption) nToBeDone = 1;
}
