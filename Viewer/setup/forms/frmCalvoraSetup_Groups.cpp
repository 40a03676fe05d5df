// The settings groups of the setup dialog: each group's controls, Init (captions and lists), Show
// (settings to controls) and Apply (controls to settings). Which setting a control edits and how is
// its binding (SetupBindings.h): a group walks the bindings of the controls it holds. A list whose
// stored value has no entry shows no selection, and Apply then keeps the stored value.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Viewer/setup/forms/SetupWidgets.h"
#include "Viewer/setup/forms/UserPage.h"
#include "Viewer/setup/forms/frmCalvoraSetup.h"
#include "common/mdlDefine.h"

namespace {

using mdlFunLib::TwipsRect;

// Twips, two columns of half-width groups: the left one ends at 120 + 4560 = 4680, the right one
// starts 240 further on and ends at 4920 + 4560 = 9480, the same edge a full-width group reaches
// (120 + 9360).
constexpr int kLeft = 120;
constexpr int kRight = 4920;
constexpr int kHalf = 4560;
constexpr int kFull = 9360;

using namespace setupui;

}  // namespace

// Has to run before any Init, Show or Apply, which use the group pointers set here. The parent
// given to each control matters beyond layout: it decides which group's walk reaches the control.
// The last argument of Row and Check is the row inside the group, so a new control needs a free
// row and a taller group.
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

    // The height has room for three rows, as in fraMonitorLink; the fourth row, the date format,
    // is hidden and takes none.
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

    // Placed under fraGUI in the same column: 120 + 1740 = 1860, plus a gap of 120, gives 1980. A
    // taller fraGUI means moving this group down.
    fraArchive = Group(fraMain_General, "fraArchive", kLeft, 1980, kHalf, 900);
    cboAutoArchiveTimer = Row<QComboBox>(fraArchive, "cboAutoArchiveTimer", lbls[12], 0);

    // The user page is a widget of its own, not a bound group: neither ShowAllGroups nor
    // ApplyAllGroups touches it.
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
    // Made by hand, not with Row, because the caption stands above the path box. It spans 240 to
    // 9120, which is also where the browse button ends (8640 + 480).
    lbls[7] = new QLabel(fraDatabase);
    lbls[7]->setGeometry(TwipsRect(240, 360, 8880, 285));
    txtDBPath = new QLineEdit(fraDatabase);
    txtDBPath->setObjectName(QStringLiteral("txtDBPath"));
    txtDBPath->setGeometry(TwipsRect(240, 720, 8280, 315));
    mdlFunLib::SetReadOnlyBox(txtDBPath);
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

    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press one
    // of these, the database rebuild included.
    for (QPushButton* b : {cmdBrowseDBPath, cmdReBuildDB, cmdDemo}) b->setAutoDefault(false);
    // findChildren searches recursively, so this reaches every combo box of the dialog that exists
    // by now, not only those of one group.
    for (QComboBox* c : findChildren<QComboBox*>()) c->setEditable(false);

    // Comes after the rows of fraPrnOption, the group with the typed texts txtHospital and
    // txtPageFoot.
    CheckBoundTexts(fraPrnOption);
}

// fraDatabase has no call of its own: ShowOption fills it together with fraOption.
void frmCalvoraSetup::ShowAllGroups() {
    ShowFMOption();
    ShowMOMOption();
    ShowPrnOption();
    ShowGUI();
    ShowArchive();
    ShowOption();
    ShowMonitorLink();
}

// The steps only ever raise bRestart and none clears it, so a later group without changes cannot
// cancel the restart an earlier one asked for.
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
    InitGroup(fraFMOption);
}

void frmCalvoraSetup::ShowFMOption() {
    setupbind::Show(fraFMOption);
}

// The result of ApplyGroup is dropped on purpose: unlike in ApplyGUI, a change here asks for no
// restart.
void frmCalvoraSetup::ApplyFMOption() {
    (void)ApplyGroup(fraFMOption);
}

// --- maternal-monitor options ---

void frmCalvoraSetup::InitMOMOption() {
    fraMOMOption->setTitle(LangStr(540));
    InitGroup(fraMOMOption);
}

void frmCalvoraSetup::ShowMOMOption() {
    setupbind::Show(fraMOMOption);
}

void frmCalvoraSetup::ApplyMOMOption() {
    (void)ApplyGroup(fraMOMOption);
}

// --- print options ---

void frmCalvoraSetup::InitPrnOption() {
    fraPrnOption->setTitle(LangStr(65));
    InitGroup(fraPrnOption);
}

void frmCalvoraSetup::ShowPrnOption() {
    setupbind::Show(fraPrnOption);
}

void frmCalvoraSetup::ApplyPrnOption() {
    (void)ApplyGroup(fraPrnOption);
}

// --- display options ---

void frmCalvoraSetup::InitGUI() {
    // InitGroup fills the lists, so the trimming with KeepEntries has to follow it.
    fraGUI->setTitle(LangStr(550));
    InitGroup(fraGUI);
    // This dialog offers the first two colour styles and numeric-area arrangements.
    setupbind::KeepEntries(cboColorStyle, 2);
    // A stored arrangement beyond the first two loses its entry here; it then shows as no
    // selection, and OK leaves it unchanged.
    setupbind::KeepEntries(cboRTVStyle, 2);
}

void frmCalvoraSetup::ShowGUI() {
    setupbind::Show(fraGUI);
}

// ApplyGroup answers for the whole group, so a change to any setting bound in it asks for the
// restart, not just the language.
void frmCalvoraSetup::ApplyGUI() {
    if (ApplyGroup(fraGUI)) bRestart = true;
}

// --- archive option ---

void frmCalvoraSetup::InitArchive() {
    fraArchive->setTitle(LangStr(66));
    InitGroup(fraArchive);
}

void frmCalvoraSetup::ShowArchive() {
    setupbind::Show(fraArchive);
}

void frmCalvoraSetup::ApplyArchive() {
    (void)ApplyGroup(fraArchive);
}

// --- options and database ---

void frmCalvoraSetup::InitOption() {
    // Serves two groups. InitGroup runs for fraOption only; the caption and buttons of fraDatabase
    // get their texts one by one below.
    fraOption->setTitle(LangStr(600));
    InitGroup(fraOption);
    fraDatabase->setTitle(LangStr(640));
    lbls[7]->setText(LangStr(641));
    cmdBrowseDBPath->setText(QStringLiteral("..."));
    cmdReBuildDB->setText(LangStr(643));
}

void frmCalvoraSetup::ShowOption() {
    setupbind::Show(fraOption);
    setupbind::Show(fraDatabase);
}

// fraOption is applied first and its result ignored. The early return then leaves nToBeDone and
// bRestart as they were when the database group reports no change, so only the folder sets them
// here.
void frmCalvoraSetup::ApplyOption() {
    (void)ApplyGroup(fraOption);
    // The next start opens the archive in the new folder.
    if (!ApplyGroup(fraDatabase)) return;
    nToBeDone = 1;
    bRestart = true;
}

// --- monitor link ---

void frmCalvoraSetup::InitMonitorLink() {
    fraMonitorLink->setTitle(LangStr(627));
    InitGroup(fraMonitorLink);
    // The demo button sits on the page, outside fraMonitorLink, so InitGroup does not reach it.
    // BuildGroups leaves it hidden.
    cmdDemo->setText(LangStr(11));
    // Disabling the group box disables the lists inside it as well: they still show the stored
    // link settings, but the user cannot change them while the group is off.
    fraMonitorLink->setEnabled(false);
}

void frmCalvoraSetup::ShowMonitorLink() {
    setupbind::Show(fraMonitorLink);
}

void frmCalvoraSetup::ApplyMonitorLink() {
    // The gateway reads these when it starts: each change waits for the next start.
    if (ApplyGroup(fraMonitorLink)) bRestart = true;
}
