// The viewer's start-up and shut-down with its real objects in a temporary program folder and a
// port that records the windows and the gateway: the orders of creation and release, the login
// gate, the database kind read before the database exists, and a shut-down that goes on past a
// failing step.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "Viewer/app/AllAttr.h"
#include "Viewer/app/mdlSubMain.h"
#include "Viewer/bed/Globals.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/database/DBLink.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/link/clsHost.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/setup/cltUser.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/platform/Services.h"
#include "tests/Viewer/bed/AlarmFixture.h"
#include "tests/common/AppTestEnv.h"
#include "tests/support/FakeClock.h"
#include "tests/support/QStringPrint.h"

namespace {

using Steps = std::vector<QString>;

// Records the outside steps; the login answers as set.
struct FakePort final : mdlSubMain::StartupPort {
    void RegisterWindowServices() override {}
    void ShowSplash(int32_t nDelay) override { splashDelay = nDelay; }
    [[nodiscard]] db::Progress SplashLine() override { return {}; }
    void UnloadSplash() override {}
    bool Login() override { return bLoginOK; }
    [[nodiscard]] std::unique_ptr<AlarmSoundPlayer> MakeSoundPlayer() override {
        return std::make_unique<bedtest::FakePlayer>();
    }
    void StartPool() override { ++pools; }
    void ClosePool() override {
        ++closes;
        if (bFailClose) throw std::runtime_error("gateway gone");
    }
    void ShowMainWindow() override { bMainShown = gDeviceList != nullptr && gDeviceList->Count() == 1; }
    [[nodiscard]] bool EndRequested() const override { return bEndRequested; }
    bool bEndRequested = false;
    bool bLoginOK = true;
    bool bFailClose = false;
    bool bMainShown = false;
    int32_t splashDelay = -1;
    int pools = 0;
    int closes = 0;
};

// The SQL Server kind's connection, answering as a server that holds the current database.
class ServerLink final : public db::DBLink {
public:
    bool Open(const QString&, int) override { return m_open = true; }
    bool OpenFile(const QString&, int) override { return m_open = true; }
    [[nodiscard]] bool IsOpen() const override { return m_open; }
    void Close() override { m_open = false; }
    bool Exec(const QString& sql, const QVariantList&, db::Rows* rows, int) override {
        if (rows == nullptr) return true;
        rows->clear();
        const QString v = sql.contains("sVersion")       ? "1.2"
                          : sql.contains("sysdatabases") ? "Exam"
                                                         : QString();
        if (v.isEmpty()) return true;
        QSqlRecord r;
        r.append(QSqlField("v", QMetaType(QMetaType::QString)));
        r.setValue(0, v);
        rows->push_back(r);
        return true;
    }
    [[nodiscard]] QStringList Tables() const override { return {}; }
    [[nodiscard]] QString LastError() const override { return {}; }

private:
    bool m_open = false;
};

const Steps kCreated = {"AlarmSettings", "gConfig",    "gAppEx",      "gGUIAttr",      "gAppAttr",
                        "Splash",        "gUserList",  "gCTGAttr",    "gExamInfoAttr", "gRpt1Attr",
                        "gPrnGUIAttr",   "gPrnAttr",   "gPrnRpt",     "gPrnCTG",       "gPrnMVSList",
                        "gPrnNIBPList",  "gPrnRpt0",   "gPrnRpt1",    "gPrnPTG",       "gBioValueList",
                        "gMOMAttr",      "gCTGExpert", "gAlarmSound", "gRS485",        "gPMProtocol",
                        "gDB",           "gHostList",  "UnloadSplash"};
const Steps kReleased = {"ClosePool",     "gDeviceList",   "gHostList",  "gDB",          "gRS485",
                         "gPMProtocol",   "gAlarmSound",   "gCTGExpert", "gMOMAttr",     "gBioValueList",
                         "gPrnPTG",       "gPrnRpt1",      "gPrnRpt0",   "gPrnNIBPList", "gPrnMVSList",
                         "gPrnCTG",       "gPrnRpt",       "gPrnAttr",   "gPrnGUIAttr",  "gGUIAttr",
                         "gRpt1Attr",     "gExamInfoAttr", "gCTGAttr",   "gUserList",    "gConfig",
                         "AlarmSettings", "gAppAttr",      "Over"};

Steps Join(std::initializer_list<Steps> parts) {
    Steps all;
    for (const Steps& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class Startup : public ::testing::Test {
protected:
    Startup() {
        platform::SetServiceStarter([this](const QString& s) { services.push_back(s); });
        mdlSubMain::SetStepTrace([this](const QString& s) {
            steps.push_back(s);
            if (s == sEndAt) port.bEndRequested = true;
            if (s == sFailAt) throw std::runtime_error("release failed");
        });
    }
    ~Startup() override {
        mdlSubMain::SetStepTrace({});
        platform::SetServiceStarter({});
        delete gAppEx;
        gAppEx = nullptr;
    }
    void SetLogin(bool bOn) {
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nClassifiedUser", bOn ? "1" : "0");
    }
    [[nodiscard]] static bool NoneLeft() {
        return gDeviceList == nullptr && gHostList == nullptr && gDB == nullptr && gAlarmSound == nullptr &&
               gUserList == nullptr && gConfig == nullptr && gAppAttr == nullptr && gGUIAttr == nullptr &&
               gPrnGUIAttr == nullptr && gCTGAttr == nullptr && gBioValueList == nullptr &&
               gPrnAttr == nullptr && gPrnRpt == nullptr && gPrnCTG == nullptr && gPrnMVSList == nullptr &&
               gPrnNIBPList == nullptr && gPrnRpt0 == nullptr && gPrnRpt1 == nullptr && gPrnPTG == nullptr;
    }
    [[nodiscard]] static QString ErrorLogText() {
        QFile f(mdlFunLib::ErrorLogFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    apptest::AppTestEnv t;
    FakePort port;
    Steps steps;
    Steps services;
    QString sFailAt;
    QString sEndAt;
};

// Without the login the whole start-up runs: the objects in their order, the gateway, the bed
// collection with the live bed, the main window; the user is the default one. The shut-down closes
// the gateway and releases everything in its own order, ending with the application object's exit.
TEST_F(Startup, CreatesAndReleasesInTheirOrders) {
    SetLogin(false);
    mdlSubMain::Main(port);
    EXPECT_EQ(steps, Join({kCreated, {"StartPool", "gDeviceList", "MainWindow"}}));
    EXPECT_EQ(port.pools, 1);
    EXPECT_TRUE(port.bMainShown);
    EXPECT_EQ(port.splashDelay, 8000);
    ASSERT_NE(gUserList, nullptr);
    EXPECT_EQ(gUserList->Class(), 2);
    EXPECT_TRUE(gUserList->Over(1));
    EXPECT_TRUE(gAppEx->bEnsureExit == false);
    EXPECT_TRUE(services.empty());

    steps.clear();
    mdlSubMain::MainOver(port);
    EXPECT_EQ(steps, kReleased);
    EXPECT_TRUE(NoneLeft());
    EXPECT_EQ(t.power.exitCodes, std::vector<int>{0});
}

// A refused login ends the start-up there: no gateway, no beds, no main window; the shut-down runs
// over what exists. A confirmed login goes on.
TEST_F(Startup, LoginGate) {
    SetLogin(true);
    port.bLoginOK = false;
    mdlSubMain::Main(port);
    Steps released = kReleased;
    released.erase(std::find(released.begin(), released.end(), "gDeviceList"));
    EXPECT_EQ(steps, Join({kCreated, {"Login"}, released}));
    EXPECT_EQ(port.pools, 0);
    EXPECT_FALSE(port.bMainShown);
    EXPECT_TRUE(NoneLeft());
    EXPECT_EQ(t.power.exitCodes, std::vector<int>{0});
}

TEST_F(Startup, ConfirmedLoginGoesOn) {
    SetLogin(true);
    mdlSubMain::Main(port);
    EXPECT_EQ(steps, Join({kCreated, {"Login", "StartPool", "gDeviceList", "MainWindow"}}));
    mdlSubMain::MainOver(port);
    EXPECT_TRUE(NoneLeft());
}

// A failing step of the shut-down is logged and the rest still runs, up to the final exit.
TEST_F(Startup, ShutDownGoesOnPastAFailingStep) {
    SetLogin(false);
    mdlSubMain::Main(port);
    port.bFailClose = true;
    sFailAt = "gDB";
    steps.clear();
    clsDB* db = gDB;
    mdlSubMain::MainOver(port);
    EXPECT_EQ(steps, kReleased);
    EXPECT_EQ(gDB, db);  // its release failed before it went
    EXPECT_EQ(t.power.exitCodes, std::vector<int>{0});
    const QString sLog = ErrorLogText();
    EXPECT_EQ(sLog.count("mdlSubMain.MainOver"), 2);
    EXPECT_TRUE(sLog.contains("gateway gone"));
    EXPECT_TRUE(sLog.contains("release failed"));
    delete gDB;
    gDB = nullptr;
}

// The system's end request at any step of the start (the machine shutting down while the viewer
// starts) ends the start there the orderly way: the shut-down runs over what exists, the gateway
// the start had started is closed, no main window comes, and the program ends normally.
TEST_F(Startup, AnEndRequestAtAnyStepOfTheStartEndsItTheOrderlyWay) {
    SetLogin(true);
    for (const QString& sAt : Join({kCreated, {"Login", "StartPool", "gDeviceList"}})) {
        SCOPED_TRACE(sAt.toStdString());
        steps.clear();
        t.power.exitCodes.clear();
        port = FakePort();
        sEndAt = sAt;
        mdlSubMain::Main(port);
        const auto started = std::find(steps.begin(), steps.end(), "StartPool");
        const auto ended = std::find(steps.begin(), steps.end(), "EndRequested");
        ASSERT_NE(ended, steps.end());
        EXPECT_EQ(port.pools, started < ended ? 1 : 0);
        EXPECT_EQ(port.closes, 1);
        EXPECT_EQ(std::find(ended, steps.end(), "ClosePool") - ended, 1)
            << "the shut-down follows the request";
        EXPECT_FALSE(port.bMainShown);
        EXPECT_EQ(steps.back(), "Over");
        EXPECT_TRUE(NoneLeft());
        EXPECT_EQ(t.power.exitCodes, std::vector<int>{0});
        delete gAppEx;
        gAppEx = nullptr;
    }
}

// With the archive folder out of reach at start (a ward PC restarting while its archive share is
// away) no box holds the start: the gateway and the beds start, and the database's message is
// shown once the start has handed over to the event loop. The database is tried again when the
// first operation a minute after the last try asks, from the event loop after that operation, and
// is ready once the folder is back.
TEST_F(Startup, AnArchiveFolderAwayAtStartNeitherHoldsTheStartNorKeepsTheDatabaseAway) {
    testsupport::FakeClock clock;
    clock.SetStep(1);
    SetLogin(false);
    const QString sArchive = t.env.DataDir() + QStringLiteral("/share/fmfiles");
    QDir().mkpath(t.env.DataDir() + QStringLiteral("/share"));
    {
        // What stands there while the share is away is no folder.
        QFile away(sArchive);
        ASSERT_TRUE(away.open(QIODevice::WriteOnly));
    }
    mdlFunLib::MySaveSetting("Calvora", "Database", "sDBPath", sArchive);
    mdlSubMain::Main(port);
    EXPECT_EQ(port.pools, 1);
    EXPECT_TRUE(port.bMainShown);
    EXPECT_TRUE(t.env.msgBox.shown.empty()) << "a box was opened inside the start";
    QCoreApplication::processEvents();
    ASSERT_FALSE(t.env.msgBox.shown.empty()) << "the start's message was never shown";
    EXPECT_TRUE(t.env.msgBox.shown.front().sPrompt.contains("clsDB.InitDB_Access"));
    ASSERT_NE(gDB, nullptr);
    EXPECT_FALSE(gDB->bInitOK);

    // While the share stays away each minute's retry fails, and the log tells why once.
    const auto retryEntries = [] {
        QFile log(mdlFunLib::ErrorLogFile());
        return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()).count(u"clsDB.PrepareAgain")
                                             : -1;
    };
    // A minute is sixty seconds on the clock, whatever the code calls it.
    constexpr uint32_t kMinuteMs = 60000;
    for (int i = 0; i < 3; ++i) {
        clock.AdvanceMs(kMinuteMs);
        EXPECT_FALSE(gDB->PrepareAgain());
        QCoreApplication::processEvents();
        EXPECT_FALSE(gDB->bInitOK);
    }
    EXPECT_EQ(retryEntries(), 1);

    // The share comes back: not tried before the minute is over, tried once it is.
    ASSERT_TRUE(QFile::remove(sArchive));
    ASSERT_TRUE(QDir().mkpath(sArchive));
    const size_t nShown = t.env.msgBox.shown.size();
    clock.AdvanceMs(kMinuteMs - 5000);
    EXPECT_FALSE(gDB->PrepareAgain());
    QCoreApplication::processEvents();
    EXPECT_FALSE(gDB->bInitOK) << "tried again before a minute had passed";
    clock.AdvanceMs(5000);
    // The caller may be a bed's second: the preparation runs from the event loop after it.
    EXPECT_FALSE(gDB->PrepareAgain());
    EXPECT_FALSE(gDB->bInitOK) << "prepared inside the caller";
    QCoreApplication::processEvents();
    EXPECT_TRUE(gDB->bInitOK) << "not tried again a minute after the last try";
    EXPECT_TRUE(gDB->PrepareAgain());
    EXPECT_TRUE(QFileInfo::exists(sArchive + QStringLiteral("/exam.sqlite")));
    EXPECT_TRUE(QFileInfo(sArchive + QStringLiteral("/Signature")).isDir());
    EXPECT_EQ(t.env.msgBox.shown.size(), nShown) << "a retry shows no box";
    mdlSubMain::MainOver(port);
}

// The database kind is the leading number of the stored text, and anything from 1 up is kind 1.
TEST_F(Startup, DatabaseKindBeforeTheDatabaseExists) {
    const std::pair<const char*, int32_t> cases[] = {{"0", 0}, {"1", 1},   {"2", 1}, {"7x", 1},
                                                     {"", 0},  {"abc", 0}, {"-1", 0}};
    for (const auto& [sStored, nKind] : cases) {
        mdlFunLib::MySaveSetting("Calvora", "Database", "nDBType", sStored);
        EXPECT_EQ(mdlSubMain::StartupDBType(), nKind) << sStored;
    }
}

// The SQL Server kind (2 counts as 1) has its service started before the database object connects.
TEST_F(Startup, ServerKindStartsItsServiceFirst) {
    SetLogin(false);
    mdlFunLib::MySaveSetting("Calvora", "Database", "nDBType", "2");
    db::SetLinkFactory([](int) { return std::make_unique<ServerLink>(); });
    mdlSubMain::Main(port);
    EXPECT_EQ(services, Steps{"MSSQLSERVER"});
    EXPECT_EQ(steps, Join({kCreated, {"StartPool", "gDeviceList", "MainWindow"}}));
    ASSERT_NE(gDB, nullptr);
    EXPECT_EQ(gDB->nDBType, 1);
    mdlSubMain::MainOver(port);
    db::SetLinkFactory({});
}

// Every settings object is saved and restored in one walk, skipping those that do not exist.
TEST_F(Startup, SavesAndRestoresEverySettingsObject) {
    SetLogin(false);
    mdlSubMain::Main(port);
    gAppAttr->nTCPPort = 4321;
    gDeviceList->sDeviceListFile = QStringLiteral("/x/t.txt");
    gPrnAttr->nCTGWidthPerSect = 50;
    mdlApp::SaveAllAttr();
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "AppAttr", "nTCPPort", ""), "4321");
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "PrnAttr", "nCTGWidthPerSect", ""), "50");
    mdlApp::DefaultAllAttr();
    EXPECT_EQ(gPrnAttr->nCTGWidthPerSect, 20);
    EXPECT_EQ(gDeviceList->sDeviceListFile, "d:\\fmfiles\\devtablenew.txt");
    EXPECT_EQ(gAppAttr->nTCPPort, 3300);
    mdlSubMain::MainOver(port);
    mdlApp::SaveAllAttr();  // nothing left to save
}

}  // namespace
