// The main window's toolbar: its buttons and when they show, the enabled flags for the active
// view, the user's class, a writable bed and the archive switch, the debounce of Start and
// Download, the split rule of enlarging, and the commands that check the user themselves.
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <vector>

#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/mainwindow/ToolBar.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "tests/Viewer/mainwindow/MdiWorld.h"
#include "tests/support/QStringPrint.h"

namespace {

using toolbar::Shown;
using toolbar::ViewState;

// The keys of the table, in toolbar order.
TEST(ToolBarTable, HoldsTheButtonsInOrderWithTheirPictures) {
    QStringList keys;
    for (const toolbar::ButtonDef& b : toolbar::Buttons()) {
        keys << QString::fromLatin1(b.sKey);
        if (b.Separator()) continue;
        const QIcon icon = toolbar::Picture(QString::fromLatin1(b.sPicture));
        EXPECT_FALSE(icon.isNull()) << b.sKey;
        EXPECT_EQ(icon.pixmap(16, 16).size(), QSize(16, 16)) << b.sKey;
    }
    EXPECT_EQ(
        keys.join(','),
        "Start,Download,OpenFile,Arrange,MainScreen,ViewBed,Chalkboard,Null0,PatientInfo,MoveBed,Diagnose,"
        "Partogram,Print,Archive,Null1,Archives,Setup,Help,Null2,Login,Info,Close");
    // The pictures of the Start button's second state and of the login are there too.
    for (const char* extra : {"Stop", "Login"}) EXPECT_FALSE(toolbar::Picture(extra).isNull()) << extra;
    EXPECT_TRUE(toolbar::Picture("Nothing").isNull());
}

TEST(ToolBarTable, ShowsButtonsByTheSettingsAtStart) {
    struct Case {
        const char* sKey;
        toolbar::ShowSettings s;
        bool bShown;
    };
    const std::vector<Case> cases = {
        {"Start", {-1, 0, 0}, false},   {"Start", {0, 0, 0}, true},
        {"Start", {1, 0, 0}, true},     {"Login", {-1, 0, 0}, false},
        {"Login", {-1, -1, 0}, true},   {"Info", {-1, 0, 0}, false},
        {"Info", {-1, 0, 2}, true},     {"MainScreen", {0, -1, 1}, false},
        {"ViewBed", {0, -1, 1}, false}, {"Chalkboard", {0, -1, 1}, false},
        {"MoveBed", {0, -1, 1}, false}, {"Partogram", {0, -1, 1}, false},
        {"Download", {-1, 0, 0}, true}, {"Archives", {-1, 0, 0}, true},
        {"Null1", {-1, 0, 0}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(toolbar::IsShown(*toolbar::Find(c.sKey), c.s), c.bShown) << c.sKey;
}

// The enabled flags for every kind of button: no view, a view with and without rights, writable,
// live, and the archive switch.
TEST(ToolBarTable, EnablesByActiveViewUserAndBed) {
    const ViewState none{false, true, false, false, false};
    const ViewState guestLive{true, false, true, true, true};
    const ViewState live{true, true, true, true, true};
    const ViewState fileArchiving{true, true, true, true, false};
    const ViewState file{true, true, true, false, false};
    const ViewState readOnlyExam{true, true, false, false, false};
    struct Case {
        const char* sKey;
        ViewState v;
        std::optional<bool> bEnabled;
    };
    const std::vector<Case> cases = {
        {"Arrange", none, false},
        {"Arrange", guestLive, false},
        {"Arrange", readOnlyExam, true},
        {"ViewBed", live, true},
        {"Chalkboard", guestLive, false},
        {"PatientInfo", none, false},
        {"PatientInfo", live, true},
        {"PatientInfo", readOnlyExam, false},
        {"Diagnose", guestLive, false},
        {"Print", readOnlyExam, false},
        {"Partogram", file, true},
        {"MoveBed", live, true},
        {"MoveBed", file, false},
        {"MoveBed", readOnlyExam, false},
        {"Archive", live, true},
        {"Archive", fileArchiving, true},
        {"Archive", file, false},
        {"Archive", readOnlyExam, false},
        {"Archive", guestLive, false},
        {"OpenFile", none, true},
        {"Archives", guestLive, false},
        {"Setup", readOnlyExam, true},
        {"Help", none, true},
        {"Close", guestLive, false},
        {"Start", guestLive, std::nullopt},
        {"Download", none, std::nullopt},
        {"Login", guestLive, std::nullopt},
        {"Info", guestLive, std::nullopt},
        {"Null0", live, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(toolbar::Enabled(c.sKey, c.v), c.bEnabled) << c.sKey;
}

// A press is ignored within the delay of the last accepted one, on the 16-bit tick; 0 is never.
TEST(ToolBarTable, DebouncesWithinTheDelayOnTheTick) {
    struct Case {
        int32_t nLast, nNow, nDelay;
        bool bIgnored;
    };
    const std::vector<Case> cases = {
        {0, 100, 3000, false},     {5000, 7900, 3000, true},   {5000, 8000, 3000, false},
        {64000, 1364, 3000, true}, {64000, 1464, 3000, false}, {5000, 5000, 0, false},
        {5000, 9000, 5000, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolbar::Debounced(c.nLast, c.nNow, c.nDelay), c.bIgnored) << c.nLast << " " << c.nNow;
}

TEST(ViewBedTarget, EnlargesNeverLowersAndStopsAtOneUnderTheSplitRule) {
    struct Case {
        int32_t nViewBed, n;
        bool bSplit;
        std::optional<int32_t> target;
    };
    const std::vector<Case> cases = {
        {0, 2, false, 2},
        {1, 2, false, 2},
        {2, 2, false, std::nullopt},
        {2, 1, false, std::nullopt},
        {0, 2, true, 1},
        {1, 2, true, std::nullopt},
        {0, 1, true, 1},
        {0, 0, false, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(mdiview::ViewBedTarget(c.nViewBed, c.n, c.bSplit), c.target);
}

class ToolBarWindow : public mditest::MainWindow {
protected:
    ToolBarWindow() : savedView(viewcmd::ViewOpeners()) { saved = maincmd::MainOpeners(); }
    ~ToolBarWindow() override {
        maincmd::MainOpeners() = saved;
        viewcmd::ViewOpeners() = savedView;
    }
    // The patient dialog only counts its openings.
    void CountPatientDialogs() {
        viewcmd::ViewOpeners().patient = [this](clsExamInfo&, const QString&, bool, int32_t, int32_t,
                                                QWidget*) {
            ++patients;
            return false;
        };
    }

    [[nodiscard]] QAction* Button(const char* key) const { return mdi->ToolButton(key); }
    // The enabled keys among the shown buttons a refresh decides, in toolbar order (a hidden
    // action reports itself disabled).
    [[nodiscard]] QString EnabledKeys() const {
        QStringList on;
        for (const toolbar::ButtonDef& b : toolbar::Buttons()) {
            const QString key = QString::fromLatin1(b.sKey);
            if (toolbar::Enabled(key, ViewState{}).has_value() && Button(b.sKey)->isVisible() &&
                Button(b.sKey)->isEnabled())
                on << key;
        }
        return on.join(',');
    }
    // A trace file of n seconds.
    QString TraceFile(const QString& name, int n = 60) {
        const QString path = env.DataDir() + u'/' + name;
        clsDevice rec;
        rec.Init(9, 0, clsDevice::kArchive, true, path.chopped(4), QString());
        bedtest::FillRecording(rec, n, vb::MakeDate(2026, 3, 14, 8, 0, 0));
        EXPECT_TRUE(rec.SaveFile());
        return path;
    }
    void Activate(frmView* view) {
        mdi->mdiArea->setActiveSubWindow(mdi->SubWindowOf(view));
        mdi->CMD_RefreshView();
    }
    [[nodiscard]] frmView* FileView() const {
        for (clsDevice* d : *gDeviceList)
            if (d->nDataType == clsDevice::kFile)
                return mdi->MDIs_FindView(QStringLiteral("Fil") + QString::number(d->nDeviceNo));
        return nullptr;
    }

    maincmd::Openers saved;
    viewcmd::Openers savedView;
    int patients = 0;
};

TEST_F(ToolBarWindow, BuildsTheButtonsWithCaptionsPicturesAndVisibility) {
    gAppAttr->nAutoStart = 0;
    gAppAttr->nClassifiedUser = -1;
    Open();
    ASSERT_EQ(mdi->tbrMain->actions().size(), toolbar::kButtonCount);
    EXPECT_TRUE(Button("Start")->isVisible());
    EXPECT_EQ(Button("Start")->text(), LangStr(800));
    EXPECT_EQ(Button("Start")->text(), "Start Monitoring");
    EXPECT_FALSE(Button("Start")->icon().isNull());
    EXPECT_TRUE(Button("Login")->isVisible());
    EXPECT_EQ(Button("Login")->text(), "Login");
    EXPECT_FALSE(Button("Info")->isVisible());
    EXPECT_EQ(Button("Info")->text(), "Info");
    EXPECT_TRUE(Button("Null0")->isSeparator());
    for (const char* hidden : {"MainScreen", "ViewBed", "Chalkboard", "MoveBed", "Partogram"})
        EXPECT_FALSE(Button(hidden)->isVisible()) << hidden;
    EXPECT_TRUE(Button("Start")->toolTip().isEmpty() ||
                Button("Start")->toolTip() == Button("Start")->text());
}

TEST_F(ToolBarWindow, HidesStartUnderAutoStartAndIgnoresClicksOnHiddenOrDisabledButtons) {
    Open();  // the default: monitoring starts by itself
    EXPECT_FALSE(Button("Start")->isVisible());
    EXPECT_FALSE(Button("Login")->isVisible());
    const bool bWas = Live()->bMonitoring;
    mdi->tbrMain_ButtonClick("Start");
    EXPECT_EQ(Live()->bMonitoring, bWas);
    int chalkboards = 0;
    maincmd::MainOpeners().chalkboard = [&](int32_t, QWidget*) {
        ++chalkboards;
        return -1;
    };
    gAppAttr->nChalkboardEn = -1;
    mdi->tbrMain_ButtonClick("Chalkboard");
    EXPECT_EQ(chalkboards, 0);
    mdi->CMD_Chalkboard();  // the command itself is there
    EXPECT_EQ(chalkboards, 1);
}

// The enabled flags for the live view, a trace file's view with the archive switch off and on, a
// read-only exam's view, and a user below class 1.
TEST_F(ToolBarWindow, EnablesForTheActiveViewKindUserAndArchiveSwitch) {
    gAppAttr->nModifyArchive = 0;
    gAppAttr->nOpenFileArchive = 0;
    Open();
    const QString kAll = "OpenFile,Arrange,PatientInfo,Diagnose,Print,Archive,Archives,Setup,Help,Close";
    EXPECT_EQ(EnabledKeys(), kAll);

    ASSERT_TRUE(mdi->CMD_LoadFile(TraceFile("a.trc")));
    frmView* file = FileView();
    ASSERT_NE(file, nullptr);
    Activate(file);
    EXPECT_EQ(EnabledKeys(), "OpenFile,Arrange,PatientInfo,Diagnose,Print,Archives,Setup,Help,Close");
    gAppAttr->nOpenFileArchive = -1;
    mdi->CMD_RefreshView();
    EXPECT_TRUE(Button("Archive")->isEnabled());
    EXPECT_FALSE(Button("MoveBed")->isEnabled());

    // An archive exam the setting keeps read-only.
    clsDevice* exam = gDeviceList->Add("Rec12");
    exam->Init(12, 0, clsDevice::kArchive, false, env.DataDir() + "/a", QString());
    frmView* examView = nullptr;
    {
        auto* v = new frmView();
        QMdiSubWindow* sub = mdi->mdiArea->addSubWindow(v);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        v->Form_Init(exam);
        examView = v;
    }
    Activate(examView);
    EXPECT_EQ(EnabledKeys(), "OpenFile,Arrange,Archives,Setup,Help,Close");

    users->SetClass(0);
    Activate(mdi->MDIs_FindView("Dev255"));
    EXPECT_EQ(EnabledKeys(), "");
    // Buttons the refresh leaves alone stay enabled.
    EXPECT_TRUE(Button("Download")->isEnabled());
}

// Start switches the live bed whichever view is active; a second press 2.9 s later is ignored, one
// 3.0 s later acts. The caption and picture follow.
TEST_F(ToolBarWindow, StartSwitchesTheLiveBedAndIsDebounced) {
    gAppAttr->nAutoStart = 0;
    Open();
    CountPatientDialogs();
    Live()->StopMonitor();
    const QImage startPicture = Button("Start")->icon().pixmap(16, 16).toImage();
    mdi->tbrMain_ButtonClick("Start");
    EXPECT_TRUE(Live()->bMonitoring);
    EXPECT_EQ(Button("Start")->text(), LangStr(805));
    EXPECT_NE(Button("Start")->icon().pixmap(16, 16).toImage(), startPicture);
    EXPECT_EQ(patients, 1);  // the patient data of the new monitoring
    clock.AdvanceMs(2900);
    mdi->tbrMain_ButtonClick("Start");
    EXPECT_TRUE(Live()->bMonitoring);
    clock.AdvanceMs(100);
    mdi->tbrMain_ButtonClick("Start");
    EXPECT_FALSE(Live()->bMonitoring);
    EXPECT_EQ(Button("Start")->text(), LangStr(800));
    EXPECT_EQ(Button("Start")->icon().pixmap(16, 16).toImage(), startPicture);
    EXPECT_EQ(patients, 1);
}

// Download is ignored for the configured delay after its dialog closed, and opens what it wrote.
TEST_F(ToolBarWindow, DownloadIsDebouncedFromTheEndOfItsDialogAndOpensItsFiles) {
    Open();
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nDownloadExecDelay", "5000");
    const QString file = TraceFile("down.trc");
    int dialogs = 0;
    maincmd::MainOpeners().download = [&](QWidget*) {
        ++dialogs;
        clock.AdvanceMs(20000);  // the dialog stays open a while
        return dialogs == 1 ? QStringList{file} : QStringList{};
    };
    mdi->tbrMain_ButtonClick("Download");
    EXPECT_EQ(dialogs, 1);
    EXPECT_NE(FileView(), nullptr);
    clock.AdvanceMs(4900);
    mdi->CMD_Download();
    EXPECT_EQ(dialogs, 1);
    clock.AdvanceMs(100);
    mdi->CMD_Download();
    EXPECT_EQ(dialogs, 2);
}

// After a change of user the buttons follow the new user at once.
TEST_F(ToolBarWindow, LoginRefreshesTheButtonsForTheNewUser) {
    Open();
    EXPECT_TRUE(Button("OpenFile")->isEnabled());
    maincmd::MainOpeners().login = [this](QWidget*) { users->SetClass(0); };
    mdi->CMD_Login();
    EXPECT_FALSE(Button("OpenFile")->isEnabled());
    EXPECT_FALSE(Button("PatientInfo")->isEnabled());
    // The commands that open files, the archive or the setup ask for the class themselves.
    int asked = 0;
    maincmd::MainOpeners().openFiles = [&](QString&, QWidget*) { return ++asked, false; };
    maincmd::MainOpeners().archive = [&](QWidget*) { return ++asked, QStringList{}; };
    maincmd::MainOpeners().setup = [&](QWidget*) { return ++asked, maincmd::SetupResult{}; };
    mdi->CMD_OpenFile();
    mdi->CMD_Archives();
    mdi->CMD_Setup();
    EXPECT_EQ(asked, 0);
}

TEST_F(ToolBarWindow, ArchivesAsksForTheConfiguredPasswordWhenProtected) {
    Open();
    gAppAttr->nProtectArchive = -1;
    int windows = 0;
    maincmd::MainOpeners().archive = [&](QWidget*) { return ++windows, QStringList{}; };
    for (const auto& [entry, bOpens] :
         std::vector<std::pair<std::optional<QString>, bool>>{{std::nullopt, false},
                                                              {QString("8360"), false},
                                                              {QString(""), false},
                                                              {QString(conArchivePassword), true}}) {
        maincmd::MainOpeners().password = [entry = entry](QWidget*) { return entry; };
        const int before = windows;
        mdi->CMD_Archives();
        EXPECT_EQ(windows - before, bOpens ? 1 : 0) << entry.value_or("(cancelled)").toStdString();
    }
    EXPECT_TRUE(env.msgBox.shown.empty());
}

// The setup keeps the user's class; a restart closes the window without the archive question.
TEST_F(ToolBarWindow, SetupKeepsTheClassAndRestartsWhenAsked) {
    Open();
    const int32_t nClass = users->Class();
    maincmd::MainOpeners().setup = [this](QWidget*) {
        users->SetClass(3);
        return maincmd::SetupResult{true, 0};
    };
    mdi->CMD_Setup();
    EXPECT_EQ(users->Class(), nClass);
    EXPECT_EQ(mainOvers, 0);
    maincmd::MainOpeners().setup = [](QWidget*) { return maincmd::SetupResult{true, 1}; };
    mdi->CMD_Setup();
    EXPECT_TRUE(app.bEnsureExit);
    EXPECT_TRUE(app.bReboot);
    EXPECT_EQ(mainOvers, 1);
}

// The full setup's password lifts the class only while its dialog is open.
TEST_F(ToolBarWindow, OldSetupPasswordLiftsTheClassForTheDialogOnly) {
    Open();
    gAppAttr->nProtectSetup = -1;
    users->SetClass(0);
    std::vector<int32_t> during;
    maincmd::MainOpeners().oldSetup = [&](QWidget*) {
        during.push_back(users->Class());
        return maincmd::SetupResult{};
    };
    maincmd::MainOpeners().password = [](QWidget*) { return std::optional<QString>(conSetupPassword); };
    mdi->CMD_OldSetup();
    maincmd::MainOpeners().password = [](QWidget*) { return std::optional<QString>("0000"); };
    mdi->CMD_OldSetup();
    EXPECT_EQ(during, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(users->Class(), 0);
}

TEST_F(ToolBarWindow, ForwardedCommandsReachTheActiveViewOnly) {
    Open();
    CountPatientDialogs();
    mdi->tbrMain_ButtonClick("PatientInfo");
    EXPECT_EQ(patients, 1);
    mdi->MDIs_FindView("Dev255")->hide();
    EXPECT_EQ(mdi->ActiveView(), nullptr);
    mdi->CMD_PatientInfo();
    EXPECT_EQ(patients, 1);
}

}  // namespace
