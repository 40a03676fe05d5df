// The full setup dialog on real settings objects, a real user list, a real device list and an
// embedded database: its six pages by class, the two service codes (settings, not built in), the
// user's own colours, the print texts' limits, the font size and diagnosis items by language, the
// device table (order, proposal, limits, file written on OK only), what needs a restart, the
// database buttons, the demo, the .reg files and the data source's refused characters; and a
// picture of every page for the eye.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTreeWidget>
#include <functional>
#include <optional>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsRpt1Attr.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/setup/cltUser.h"
#include "Viewer/setup/forms/SetupRules.h"
#include "Viewer/setup/forms/UserPage.h"
#include "Viewer/setup/forms/frmSetup.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/clsConfig.h"
#include "common/forms/TextDraw.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/RegFile.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "tests/Viewer/setup/forms/SetupObjects.h"
#include "tests/support/ChartSettings.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace {

using setupdlg::ServiceCode;

TEST(FullSetupRules, CodesDeviceNumbersAndSources) {
    for (const auto& [entry, want] : {std::pair{"6925", ServiceCode::kServiceLevel},
                                      {"6817", ServiceCode::kSpecial},
                                      {"", ServiceCode::kNone},
                                      {"69250", ServiceCode::kNone},
                                      {"692", ServiceCode::kNone},
                                      {" 6925", ServiceCode::kNone},
                                      {"8361", ServiceCode::kNone}})
        EXPECT_EQ(setupdlg::ServiceCodeOf(entry), want) << entry;
    // The codes are settings: another const.cfg value replaces the shipped one.
    const QString sSaved = conSpecialPassword;
    conSpecialPassword = "4711";
    EXPECT_EQ(setupdlg::ServiceCodeOf("6817"), ServiceCode::kNone);
    EXPECT_EQ(setupdlg::ServiceCodeOf("4711"), ServiceCode::kSpecial);
    conSpecialPassword = sSaved;

    EXPECT_EQ(setupdlg::DeviceNoText(9), "  9");
    EXPECT_EQ(setupdlg::DeviceNoText(12), " 12");
    EXPECT_EQ(setupdlg::DeviceNoText(255), "255");
    for (const auto& [rows, want] :
         {std::pair{QStringList{}, 1}, {QStringList{" 12"}, 13}, {QStringList{"  9", " 10", "255"}, 256}})
        EXPECT_EQ(setupdlg::ProposedDeviceNo(rows), want) << rows.join('|').toStdString();
    for (const auto& [source, ok] : {std::pair{"records.ward", true},
                                     {"(local)", true},
                                     {"a;Password=x", false},
                                     {"srv=1", false},
                                     {"", true}})
        EXPECT_EQ(setupdlg::SourceAccepted(source), ok) << source;
}

void Pick(QComboBox* cbo, const QString& text) {
    const int n = cbo->findText(text);
    ASSERT_GE(n, 0) << text.toStdString();
    cbo->setCurrentIndex(n);
}

class FullSetup : public ::testing::Test, protected testsupport::SetupObjects {
protected:
    FullSetup() {
        devices = std::make_unique<cltDevice>();
        gDeviceList = devices.get();
        config = std::make_unique<clsConfig>();
        gConfig = config.get();
    }
    ~FullSetup() override {
        dlg.reset();
        gConfig = nullptr;
        config.reset();
        gDeviceList = nullptr;
        devices.reset();
    }
    frmSetup& Open(int32_t nClass) {
        gUserList->SetClass(nClass);
        frmSetup::Ports ports = frmSetup::RealPorts();
        ports.host.SaveAllAttr = [this] { saveAll(); };
        ports.host.DefaultAllAttr = [this] { steps << "DefaultAllAttr"; };
        ports.host.TaskOver = [this] { steps << "TaskOver"; };
        ports.host.ClosePool = [this] { steps << "ClosePool"; };
        ports.runRebuild = [this](QWidget*) { steps << "Rebuild " + gDB->sDBPath; };
        ports.askServiceCode = [this](TextNo, int, QWidget*) -> std::optional<QString> { return code; };
        ports.startDemo = [this] { ++demos; };
        ports.runChangeDBType = [this](int32_t n, QWidget*) { steps << "Change " + QString::number(n); };
        ports.addDevice = [this](int32_t nProposed, QWidget*) -> std::optional<std::pair<int32_t, QString>> {
            proposed.push_back(nProposed);
            return entry;
        };
        // A case answers the colour and file dialogs with its own functions, set after the opening.
        ports.pickColor = [this](const QColor& preset, QWidget*) {
            return pickColor ? pickColor(preset) : preset;
        };
        ports.pickFile = [this](QString& sFile, const QString& sExt, bool bSave, QWidget*) {
            return pickFile && pickFile(sFile, sExt, bSave);
        };
        dlg = std::make_unique<frmSetup>(nullptr, std::move(ports));
        dlg->Prepare();
        dlg->show();
        return *dlg;
    }
    void Live(int32_t n, const QString& sCaption) {
        clsDevice* d = devices->Add("Dev" + QString::number(n));
        d->Init(n, 0, clsDevice::kLive, true, env.DataDir() + "/dev" + QString::number(n), sCaption);
    }
    QStringList DeviceRows() const {
        QStringList out;
        for (int i = 0; i < dlg->lsvDevice->topLevelItemCount(); ++i)
            out << dlg->lsvDevice->topLevelItem(i)->text(0);
        return out;
    }
    QString TabKey(int n) const { return dlg->tabMain->tabData(n).toString(); }
    // The page shown for tab n, or none.
    QString ShownPage(int n) {
        dlg->tabMain->setCurrentIndex(n);
        for (QFrame* f : dlg->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
            if (f->objectName().startsWith("fraMain_") && f->isVisible()) return f->objectName();
        return QString();
    }

    std::unique_ptr<cltDevice> devices;
    std::unique_ptr<clsConfig> config;
    std::unique_ptr<frmSetup> dlg;
    QStringList steps;
    std::optional<QString> code;
    std::optional<std::pair<int32_t, QString>> entry;
    std::vector<int32_t> proposed;
    std::function<QColor(const QColor& preset)> pickColor;
    std::function<bool(QString& sFile, const QString& sExt, bool bSave)> pickFile;
    int demos = 0;
    // What saving every setting does: noted, unless a test saves for real.
    std::function<void()> saveAll = [this] { steps << "SaveAllAttr"; };
};

TEST_F(FullSetup, PagesByClassAndTheTwoServiceCodes) {
    const QStringList kAll{"fraMain_Monitor", "fraMain_General", "fraMain_MatInfo",
                           "fraMain_User",    "fraMain_System",  "fraMain_Service"};
    struct Case {
        int32_t nClass;
        bool bEnabled;
        bool bSystemShown;
    };
    for (const Case& c : {Case{1, false, false}, Case{2, true, false}, Case{3, true, true}}) {
        for (bool bLogin : {false, true}) {
            gAppAttr->nClassifiedUser = bLogin ? -1 : 0;
            Open(c.nClass);
            const std::string at = "class " + std::to_string(c.nClass) + " login " + std::to_string(bLogin);
            ASSERT_EQ(dlg->tabMain->count(), 6) << at;
            for (int t = 0; t < 6; ++t) {
                EXPECT_EQ(TabKey(t), kAll[t]) << at;
                const bool bClosed = !c.bSystemShown && (t == 4 || t == 5);
                EXPECT_EQ(ShownPage(t), bClosed ? QString() : kAll[t]) << at << " tab " << t;
            }
            EXPECT_EQ(dlg->fraMain_Monitor->isEnabled(), c.bEnabled) << at;
            EXPECT_EQ(dlg->fraMain_Service->isEnabled(), c.bEnabled) << at;
            // The user tab is there either way; its list only with login on.
            dlg->tabMain->setCurrentIndex(3);
            EXPECT_EQ(dlg->fraUserInfo->isVisible(), bLogin) << at;
        }
    }

    // Class 1: wrong codes and a cancel change nothing; the second code shows the special frame,
    // seen once the first code opened the service page.
    gAppAttr->nClassifiedUser = 0;
    Open(1);
    for (const std::optional<QString>& typed : {std::optional<QString>(), std::optional<QString>("1234"),
                                                std::optional<QString>(conArchivePassword)}) {
        code = typed;
        dlg->cmdService_Click();
        EXPECT_EQ(gUserList->Class(), 1);
        EXPECT_FALSE(dlg->fraSpecial->isVisibleTo(dlg->fraMain_Service));
    }
    code = conSpecialPassword;
    dlg->cmdService_Click();
    EXPECT_EQ(gUserList->Class(), 1);
    EXPECT_FALSE(dlg->fraSpecial->isVisible());
    EXPECT_TRUE(dlg->fraSpecial->isVisibleTo(dlg->fraMain_Service));
    dlg->tabMain->setCurrentIndex(5);
    code = conSetupPassword;
    dlg->cmdService_Click();
    EXPECT_EQ(gUserList->Class(), 3);
    EXPECT_TRUE(dlg->fraMain_Service->isVisible());
    EXPECT_TRUE(dlg->fraMain_Service->isEnabled());
    EXPECT_TRUE(dlg->fraSpecial->isVisible());
    EXPECT_TRUE(env.msgBox.shown.empty());

    // The hidden keys need Ctrl and Shift and reach the form from any control.
    Open(2);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_F11, Qt::ControlModifier);
    QCoreApplication::sendEvent(dlg->cboPaperSpeed, &plain);
    EXPECT_EQ(gUserList->Class(), 2);
    code = conSetupPassword;
    QKeyEvent service(QEvent::KeyPress, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(dlg->cboPaperSpeed, &service);
    EXPECT_EQ(gUserList->Class(), 3);
    QKeyEvent special(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(dlg->txtHospital, &special);
    EXPECT_TRUE(dlg->fraSpecial->isVisibleTo(dlg->fraMain_Service));

    // The user list shows the abbreviation here; the Default button stays hidden and, pressed,
    // restores and saves every setting.
    EXPECT_FALSE(dlg->fraUserInfo->lsvUser->isColumnHidden(1));
    EXPECT_FALSE(dlg->cmdDefault->isVisibleTo(dlg->fraMain_Service));
    steps.clear();
    dlg->cmdDefault_Click();
    EXPECT_EQ(steps, (QStringList{"DefaultAllAttr", "SaveAllAttr"}));
    EXPECT_TRUE(dlg->bOK);

    // OK at class 1 saves the unchanged settings; Cancel takes nothing.
    Open(1);
    dlg->cmdOK_Click();
    EXPECT_TRUE(dlg->bOK);
    Open(2);
    steps.clear();
    Pick(dlg->cboPaperSpeed, "1cm/min");
    dlg->cmdCancel_Click();
    EXPECT_FALSE(dlg->bOK);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(gCTGAttr->nCmPerMin, 2);
}

TEST_F(FullSetup, TheUsersOwnColoursAreTakenOnlyWithStyleFour) {
    gGUIAttr->SetColorStyle(1);
    const int32_t nStyle1FHR1 = gGUIAttr->nFHR1Col;
    Open(2);
    ASSERT_EQ(dlg->cboColor->count(), 12);
    EXPECT_EQ(dlg->cboColor->itemText(0), "FHR1");
    EXPECT_EQ(dlg->cboColor->itemText(11), LangStr(560));
    int asked = 0;
    pickColor = [&](const QColor& preset) {
        ++asked;
        EXPECT_EQ(preset, mdlFunLib::ColorOf(nStyle1FHR1));
        return QColor(0x12, 0x34, 0x56);
    };
    // Styles 0 to 3: the list is closed and the sample does nothing.
    EXPECT_FALSE(dlg->cboColor->isEnabled());
    dlg->PicColor_Click();
    EXPECT_EQ(asked, 0);
    // Style 4 starts from the colours in use when the dialog opened.
    dlg->cboColorStyle->setCurrentIndex(4);
    EXPECT_TRUE(dlg->cboColor->isEnabled());
    dlg->PicColor_Click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dlg->PicColor->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    dlg->cmdOK_Click();
    EXPECT_EQ(gGUIAttr->ColorStyle(), 4);
    EXPECT_EQ(gGUIAttr->nFHR1Col, 0x563412);
    EXPECT_NE(gGUIAttr->nFHR2Col, 0);

    // Style 2 stores its own palette; the picked colour is gone.
    Open(2);
    dlg->cboColorStyle->setCurrentIndex(2);
    dlg->cmdOK_Click();
    EXPECT_EQ(gGUIAttr->ColorStyle(), 2);
    clsGUIAttr style2;
    style2.SetColorStyle(2);
    EXPECT_EQ(gGUIAttr->nFHR1Col, style2.nFHR1Col);
}

TEST_F(FullSetup, PrintTextsLimitsAndTheLanguagesFontSize) {
    gAppEx->sOrganize = "Old";
    gPrnAttr->SetPrnFontSize(11);
    gAppEx->nLangID = 1033;
    Open(2);
    // Outside 2052 the font size shows 9 whatever is stored, and the diagnosis items are hidden.
    EXPECT_EQ(dlg->cboPrnFontSize->currentText(), "9");
    EXPECT_FALSE(dlg->fraDiagnoseItem->isVisibleTo(dlg->fraMain_MatInfo));
    struct Case {
        int nHospital, nFoot;
        QString sMessage;  // empty: accepted
    };
    for (const Case& c :
         {Case{31, 10, LangStr(29) + "30"}, Case{30, 51, LangStr(29) + "50"}, Case{30, 50, ""}}) {
        env.msgBox.shown.clear();
        dlg->txtHospital->setText(QString(c.nHospital, u'H'));
        dlg->txtPageFoot->setText(QString(c.nFoot, u'F') + " ");
        dlg->cmdOK_Click();
        EXPECT_EQ(dlg->bOK, c.sMessage.isEmpty()) << c.nHospital << " " << c.nFoot;
        EXPECT_EQ(env.msgBox.shown.empty() ? QString() : env.msgBox.shown.back().sPrompt, c.sMessage);
    }
    EXPECT_EQ(gAppEx->sOrganize, QString(30, u'H'));
    EXPECT_EQ(gPrnAttr->sPageFoot, QString(50, u'F'));

    // (OK above stored the 9 it showed.)
    gPrnAttr->SetPrnFontSize(11);
    gAppEx->nLangID = 2052;
    gRpt1Attr->nSTV = -1;
    Open(2);
    EXPECT_EQ(dlg->cboPrnFontSize->currentText(), "11");
    EXPECT_TRUE(dlg->fraDiagnoseItem->isVisibleTo(dlg->fraMain_MatInfo));
    EXPECT_TRUE(dlg->chkRpt1STV->isChecked());
    Pick(dlg->cboPrnFontSize, "12");
    dlg->chkExamInfoMemo->setChecked(true);
    dlg->chkRpt1STV->setChecked(false);
    Pick(dlg->cboAlarmVolume, "3");
    dlg->cmdOK_Click();
    EXPECT_EQ(gPrnAttr->PrnFontSize(), 12);
    EXPECT_EQ(gExamInfoAttr->nMemo, -1);
    EXPECT_EQ(gRpt1Attr->nSTV, 0);
}

TEST_F(FullSetup, DeviceTableRowsAndTheirFile) {
    const QString sFile = env.Root() + "/devtable.txt";
    gDeviceList->sDeviceListFile = sFile;
    Live(10, "Ten");
    Live(9, "Nine");
    Open(3);
    EXPECT_EQ(DeviceRows(), (QStringList{"  9", " 10", "255"}));
    EXPECT_EQ(dlg->txtDeviceListFile->text(), sFile);

    // The proposal is the last row + 1; a duplicate is refused with its number.
    entry = std::pair{10, QString("Again")};
    dlg->cmdDeviceAdd_Click();
    EXPECT_EQ(proposed, std::vector<int32_t>{256});
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, "10\r\n" + LangStr(624));
    entry = std::pair{12, QString("Twelve")};
    dlg->cmdDeviceAdd_Click();
    EXPECT_EQ(DeviceRows(), (QStringList{"  9", " 10", " 12", "255"}));
    // Cancelled entry: nothing.
    entry.reset();
    dlg->cmdDeviceAdd_Click();
    EXPECT_EQ(DeviceRows().size(), 4);

    // Full table: 622 before the entry dialog opens.
    const int32_t nSavedMax = conMaxDeviceCount;
    conMaxDeviceCount = 4;
    proposed.clear();
    env.msgBox.shown.clear();
    dlg->cmdDeviceAdd_Click();
    conMaxDeviceCount = nSavedMax;
    EXPECT_TRUE(proposed.empty());
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, LangStr(622));

    // Delete after Yes; the new last row is selected.
    env.msgBox.answer = msgbox::kYes;
    dlg->lsvDevice->setCurrentItem(dlg->lsvDevice->topLevelItem(3));
    dlg->cmdDeviceDel_Click();
    EXPECT_EQ(DeviceRows(), (QStringList{"  9", " 10", " 12"}));
    EXPECT_EQ(dlg->lsvDevice->currentItem()->text(0), " 12");
    // Nothing is written before OK; then the whole table, in its order, and a restart.
    EXPECT_FALSE(QFile::exists(sFile));
    dlg->cmdOK_Click();
    EXPECT_EQ(dlg->nToBeDone, 1);
    QFile f(sFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto lines = cltDevice::ParseDevTable(f.readAll());
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0].nDeviceNo, 9);
    EXPECT_EQ(lines[2].nDeviceNo, 12);
    EXPECT_EQ(lines[2].sCaption, "Twelve");

    // Cancel drops rows; deleting the only row closes Delete.
    Open(3);
    while (dlg->lsvDevice->topLevelItemCount() > 1) dlg->cmdDeviceDel_Click();
    EXPECT_TRUE(dlg->cmdDeviceDel->isEnabled());
    dlg->cmdDeviceDel_Click();
    EXPECT_FALSE(dlg->cmdDeviceDel->isEnabled());
    dlg->cmdCancel_Click();
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(cltDevice::ParseDevTable(f.readAll()).size(), 3U);
}

// The rows of the device table file are shown as the file holds them, also those this station has
// no bed for (here it has only its gateway bed); adding one keeps every other row in the file.
TEST_F(FullSetup, EveryRowOfTheDeviceTableFileIsKeptThroughAnAdd) {
    const QString sFile = env.Root() + "/devtable.txt";
    gDeviceList->sDeviceListFile = sFile;
    {
        QFile f(sFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(" 5 ,Delivery 1\r\n 120 ,Far away\r\n 7 ,Labour\r\n");
    }
    Open(3);
    EXPECT_EQ(DeviceRows(), (QStringList{"  5", "  7", "120"}));
    entry = std::pair{12, QString("Twelve")};
    dlg->cmdDeviceAdd_Click();
    dlg->cmdOK_Click();
    QFile f(sFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto lines = cltDevice::ParseDevTable(f.readAll());
    std::vector<std::pair<int32_t, QString>> got;
    for (const auto& l : lines) got.emplace_back(l.nDeviceNo, l.sCaption);
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, QString>>{
                       {5, "Delivery 1"}, {7, "Labour"}, {12, "Twelve"}, {120, "Far away"}}));
    // Shown again as the file now holds them.
    Open(3);
    EXPECT_EQ(DeviceRows(), (QStringList{"  5", "  7", " 12", "120"}));
}

// A device table stored in the Windows form is shown where it really is; OK without a change keeps
// the stored text as it is.
TEST_F(FullSetup, AWindowsFormDeviceTableIsShownWhereItIs) {
    const QString sStored = QStringLiteral("d:\\fmfiles\\devtablenew.txt");
    gDeviceList->sDeviceListFile = sStored;
    Open(3);
    EXPECT_EQ(dlg->txtDeviceListFile->text(), platform::MapWindowsPath(sStored));
    EXPECT_FALSE(dlg->txtDeviceListFile->text().contains(u'\\'));
    dlg->cmdOK_Click();
    EXPECT_EQ(dlg->nToBeDone, 0);
    EXPECT_EQ(gDeviceList->sDeviceListFile, sStored);
}

// What Apply does with one change of the system page, and whether the program must restart.
struct SystemCase {
    const char* what;
    std::function<void(frmSetup&, const QString& sRoot)> change;
    int32_t nToBeDone;
};

class FullSetupSystem : public FullSetup, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(FullSetupSystem, OkTellsWhatNeedsARestart) {
    gAppAttr->nTCPPort = 3300;
    gDeviceList->sDeviceListFile = env.Root() + "/Devtable.txt";
    (void)gDB->SetDBPath(env.Root() + "/Archive");
    Open(3);
    GetParam().change(*dlg, env.Root());
    dlg->cmdOK_Click();
    EXPECT_TRUE(dlg->bOK);
    EXPECT_EQ(dlg->nToBeDone, GetParam().nToBeDone);
}

const SystemCase kSystemCases[] = {
    {"nothing", [](frmSetup&, const QString&) {}, 0},
    {"station port 4300", [](frmSetup& d, const QString&) { Pick(d.cboTCPPort, "4300"); }, 1},
    {"listen port", [](frmSetup& d, const QString&) { Pick(d.cboListenPort, "5513"); }, 1},
    {"serial port", [](frmSetup& d, const QString&) { Pick(d.cboCommPort, "3"); }, 1},
    {"protocol", [](frmSetup& d, const QString&) { d.cboCommunication->setCurrentIndex(1); }, 1},
    {"device file other case",
     [](frmSetup& d, const QString& root) { d.txtDeviceListFile->setText(root + "/devtable.txt"); }, 1},
    {"device file same",
     [](frmSetup& d, const QString& root) { d.txtDeviceListFile->setText(root + "/Devtable.txt "); }, 0},
    {"archive same", [](frmSetup& d, const QString& root) { d.txtDBPath->setText(" " + root + "/Archive"); },
     0},
    {"language", [](frmSetup& d, const QString&) { Pick(d.cboLanguage, "English(US)"); }, 1},
    {"operating-system keys", [](frmSetup& d, const QString&) { d.chkDisableOS->setChecked(true); }, 1},
    {"switches only",
     [](frmSetup& d, const QString&) {
         d.chkProtectSetup->setChecked(true);
         d.chkShutDownEnd->setChecked(true);
         d.chkRemoveSelectEn->setChecked(true);
         Pick(d.cboNSTTimer, "60min");
     },
     0},
};

INSTANTIATE_TEST_SUITE_P(Changes, FullSetupSystem, ::testing::ValuesIn(kSystemCases),
                         [](const ::testing::TestParamInfo<SystemCase>& p) {
                             QString name = QString::fromLatin1(p.param.what);
                             name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return name.toStdString();
                         });

TEST_F(FullSetup, StationPortOutsideTheListAndTheSwitchesStored) {
    gAppAttr->nTCPPort = 3300;
    Open(3);
    Pick(dlg->cboTCPPort, "4300");
    dlg->cmdOK_Click();
    EXPECT_EQ(gAppAttr->nTCPPort, 4300);
    // A stored port the list lacks shows no selection and is kept.
    gAppAttr->nTCPPort = 3301;
    Open(3);
    EXPECT_EQ(dlg->cboTCPPort->currentIndex(), -1);
    dlg->chkProtectSetup->setChecked(true);
    dlg->chkShutDownEnd->setChecked(true);
    dlg->chkRemoveSelectEn->setChecked(true);
    Pick(dlg->cboNSTTimer, "60min");
    dlg->cmdOK_Click();
    EXPECT_EQ(gAppAttr->nTCPPort, 3301);
    EXPECT_EQ(gAppAttr->nProtectSetup, -1);
    EXPECT_EQ(gAppEx->nShutDownEnd, -1);
    EXPECT_EQ(gAppAttr->nRemoveSelectedEn, -1);
    EXPECT_EQ(gCTGAttr->nNSTTimer, 60);
}

TEST_F(FullSetup, DatabaseButtonsAndDemo) {
    const QString sArchive = env.Root() + "/Archive";
    ASSERT_TRUE(QDir().mkpath(sArchive));
    (void)gDB->SetDBPath(sArchive);
    Open(3);
    // The rebuild button follows the chosen kind.
    EXPECT_TRUE(dlg->cmdReBuildDB->isEnabled());
    EXPECT_FALSE(dlg->txtDBSource->isVisibleTo(dlg->fraDatabase));
    dlg->cboDBType->setCurrentIndex(1);
    dlg->cboDBType_Click();
    EXPECT_FALSE(dlg->cmdReBuildDB->isEnabled());
    dlg->cboDBType->setCurrentIndex(0);
    dlg->cboDBType_Click();
    EXPECT_TRUE(dlg->cmdReBuildDB->isEnabled());

    // Demo twice: once.
    dlg->cmdDemo_Click();
    dlg->cmdDemo_Click();
    EXPECT_EQ(demos, 1);
    EXPECT_EQ(gAppEx->nRunMode, 1);

    // A new folder of the embedded database is rebuilt there at once, then the program restarts.
    const QString sNew = env.Root() + "/archive";
    ASSERT_TRUE(QDir().mkpath(sNew));
    dlg->txtDBPath->setText(sNew);
    dlg->cmdOK_Click();
    EXPECT_EQ(steps, (QStringList{"TaskOver", "ClosePool", "SaveAllAttr", "Rebuild " + sNew, "SaveAllAttr"}));
    EXPECT_EQ(dlg->nToBeDone, 1);

    // A server on another computer: no rebuild; the data source refuses ";" and "=".
    env.WriteProgramFile("db.cfg",
                         "[SQLServer]\r\nBasicInit=Provider=QODBC;Data Source=records.ward\r\n"
                         "Init=Provider=QODBC;Data Source=records.ward;Database=Exam\r\n");
    gDB->nDBType = 1;
    ASSERT_FALSE(gDB->IsLocalDB(1));
    steps.clear();
    Open(3);
    EXPECT_TRUE(dlg->txtDBSource->isVisibleTo(dlg->fraDatabase));
    EXPECT_EQ(dlg->txtDBSource->text(), gDB->DBSource());
    EXPECT_FALSE(dlg->cmdReBuildDB->isEnabled());
    dlg->cmdReBuildDB_Click();
    EXPECT_TRUE(steps.isEmpty());
    env.msgBox.shown.clear();
    dlg->txtDBSource->setText("records.ward;Trusted_Connection=yes");
    dlg->cmdOK_Click();
    EXPECT_FALSE(dlg->bOK);
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, "The data source may not contain \";\" or \"=\".");
    // A new source goes into the connection strings; switching to the embedded kind from a server
    // is a switch only.
    dlg->txtDBSource->setText(" Records2.Ward ");
    dlg->cboDBType->setCurrentIndex(0);
    dlg->cmdOK_Click();
    EXPECT_TRUE(dlg->bOK);
    EXPECT_EQ(gDB->GetDBSource(1), "records2.ward");
    EXPECT_EQ(gDB->nDBType, 0);
    EXPECT_EQ(dlg->nToBeDone, 1);
    EXPECT_EQ(steps, QStringList{"SaveAllAttr"});

    // Both kinds on this computer: the database is converted, after the main second and the
    // gateway stopped.
    env.WriteProgramFile("db.cfg",
                         "[SQLServer]\r\nBasicInit=Provider=QODBC;Data Source=localhost\r\n"
                         "Init=Provider=QODBC;Data Source=localhost;Database=Exam\r\n");
    ASSERT_TRUE(gDB->IsLocalDB(1));
    steps.clear();
    Open(3);
    dlg->cboDBType->setCurrentIndex(1);
    dlg->cmdOK_Click();
    EXPECT_EQ(steps, (QStringList{"TaskOver", "ClosePool", "Change 1", "SaveAllAttr"}));
    EXPECT_EQ(dlg->nToBeDone, 1);
}

TEST_F(FullSetup, ConfigurationFilesTouchOnlyTheProgramsSettings) {
    const QString sFile = env.Root() + "/ward.reg";
    QString chosen;
    int nAsked = 0;
    Open(3);
    pickFile = [&](QString& sPath, const QString& sExt, bool) {
        ++nAsked;
        EXPECT_EQ(sExt, "reg");
        EXPECT_TRUE(sPath.endsWith("/UserDefault.reg")) << sPath.toStdString();
        if (chosen.isEmpty()) return false;
        sPath = chosen;
        return true;
    };
    // Saving applies the page first: the new speed is in the store and the file.
    Pick(dlg->cboPaperSpeed, "3cm/min");
    dlg->cmdSaveAsUserDefault_Click();
    EXPECT_FALSE(QFile::exists(sFile));
    chosen = sFile;
    saveAll = [] { gCTGAttr->SaveAttr(); };
    dlg->cmdSaveAsUserDefault_Click();
    EXPECT_EQ(gCTGAttr->nCmPerMin, 3);
    QFile saved(sFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString sText =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(saved.readAll().constData() + 2));
    EXPECT_TRUE(sText.contains("\"nCmPerMin\"=\"3\"")) << sText.left(400).toStdString();
    EXPECT_TRUE(dlg->isVisible());

    // A file with another program's key: only the program's own section is imported.
    const QString sOther = env.Root() + "/other.reg";
    QFile o(sOther);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write("REGEDIT4\r\n\r\n[" + mdlFunLib::RegKeyOfApp("Calvora").toLatin1() +
            "\\CTGAttr]\r\n\"nCmPerMin\"=\"1\"\r\n\r\n[" + mdlFunLib::RegKeyOfApp("Vido").toLatin1() +
            "\\Net]\r\n\"nPort\"=\"1\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"x\"=\"1\"\r\n");
    o.close();
    chosen = sOther;
    env.msgBox.shown.clear();
    dlg->cmdLoadUserDefault_Click();
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "CTGAttr", "nCmPerMin", ""), "1");
    EXPECT_EQ(mdlFunLib::MyGetSetting("Vido", "Net", "nPort", "none"), "none");
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, LangStr(684));
    // The dialog closed without applying; the program restarts to read what was imported.
    EXPECT_FALSE(dlg->bOK);
    EXPECT_EQ(dlg->nToBeDone, 1);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(nAsked, 3);
}

TEST_F(FullSetup, EveryPageLooksRight) {
    gAppEx->sOrganize = "St. Mary's Hospital";
    gPrnAttr->sPageFoot = "Ward 3, delivery suite";
    Live(3, "Room 3");
    Live(12, "Room 12");
    for (const char* name : {"Anna Berg", "Carla Dietz"}) {
        clsUser u;
        u.sUserName = name;
        u.sAbbr = u.sUserName.left(2);
        u.sPassword = "x";
        u.nClass = 1;
        u.nProfession = 2;
        ASSERT_EQ(gUserList->AddEx(u), 1);
    }
    gAppAttr->nClassifiedUser = -1;
    gAppEx->nLangID = 2052;
    Open(3);
    dlg->fraSpecial->show();
    dlg->cboColorStyle->setCurrentIndex(4);
    const QString out = qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath());
    for (int t = 0; t < dlg->tabMain->count(); ++t) {
        dlg->tabMain->setCurrentIndex(t);
        const QString file = out + "/frmSetup_" + TabKey(t).mid(8) + ".png";
        EXPECT_TRUE(dlg->grab().save(file)) << file.toStdString();
    }
}

}  // namespace
