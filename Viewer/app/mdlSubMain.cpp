#include "Viewer/app/mdlSubMain.h"

#include <QDateTime>
#include <exception>
#include <memory>

#include "Viewer/analysis/clsCTGExpert.h"
#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/DemoRandom.h"
#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/database/BedDatabase.h"
#include "Viewer/framework/AlarmSettings.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/framework/clsRpt1Attr.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/framework/mdlDemo.h"
#include "Viewer/link/LinkDecoders.h"
#include "Viewer/link/clsHost.h"
#include "Viewer/link/clsPMProtocol.h"
#include "Viewer/link/clsRS485.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/printing/clsPrnCTG.h"
#include "Viewer/printing/clsPrnLists.h"
#include "Viewer/printing/clsPrnPTG.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/printing/clsPrnRpt0.h"
#include "Viewer/printing/clsPrnRpt1.h"
#include "Viewer/setup/cltUser.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/clsConfig.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "common/platform/Instance.h"
#include "common/platform/Paths.h"
#include "common/platform/Services.h"
#include "common/vb/Convert.h"

namespace mdlSubMain {

namespace {

std::function<void(const QString&)>& Trace() {
    static std::function<void(const QString&)> trace;
    return trace;
}

void Note(const char* sStep) {
    if (Trace()) Trace()(QString::fromLatin1(sStep));
}

// The beds reach the exam database through this while gDB exists.
std::unique_ptr<db::BedDatabase>& BedDb() {
    static std::unique_ptr<db::BedDatabase> port;
    return port;
}

template <class T, class... Args>
void Create(const char* sName, T*& global, Args&&... args) {
    Note(sName);
    global = new T(std::forward<Args>(args)...);
}

}  // namespace

int32_t StartupDBType() {
    const double n = vb::Val(mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("Database"),
                                                     QStringLiteral("nDBType"), "0"));
    return n >= 1 ? 1 : 0;
}

void HeadlessPort::StartPool() {
    if (m_bWithPool) (void)mdlApp::StartPool();
}

void HeadlessPort::ClosePool() {
    if (m_bWithPool) mdlApp::ClosePool();
}

void SetStepTrace(std::function<void(const QString&)> trace) {
    Trace() = std::move(trace);
}

bool CreateGlobals(StartupPort& port) {
    port.RegisterWindowServices();
    // A ward PC restarting while its archive share is away must still record from the first
    // second: what the start has to tell waits for the event loop instead of holding the start.
    mdlFunLib::BoxesAfterStep boxesAfterStart;
    mdlDefine::LoadConst();
    Note("AlarmSettings");
    mdlDefine::LoadAlarmSetting();
    Create("gConfig", gConfig);
    Create("gAppEx", gAppEx);
    if (!gAppEx->Init(false, true)) return false;
    // Without its runtime folder the viewer cannot ask the gateway's or Tessaro's window to close
    // nor spool an export: told once, for whoever can mend the folder.
    if (const QString sWhy = platform::RuntimeFolderRefusal(); !sWhy.isEmpty())
        mdlFunLib::LogError(QStringLiteral("mdlSubMain.CreateGlobals"), sWhy, 1);
    Create("gGUIAttr", gGUIAttr);
    // The SQL Server kind needs its service before the database object connects.
    if (StartupDBType() == 1) platform::StartSystemService(QStringLiteral("MSSQLSERVER"));
    Create("gAppAttr", gAppAttr);
    gAppEx->LoadOEMInfo();
    Note("Splash");
    port.ShowSplash(conSplashDelay);
    if (port.EndRequested()) return false;
    mdlDemo::LoadDemoData();
    bed::SeedDemoRandom(static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch()));
    Create("gUserList", gUserList);
    Create("gCTGAttr", gCTGAttr);
    Create("gExamInfoAttr", gExamInfoAttr);
    Create("gRpt1Attr", gRpt1Attr);
    Create("gPrnGUIAttr", gPrnGUIAttr);
    Create("gPrnAttr", gPrnAttr);
    Create("gPrnRpt", gPrnRpt);
    Create("gPrnCTG", gPrnCTG);
    Create("gPrnMVSList", gPrnMVSList);
    Create("gPrnNIBPList", gPrnNIBPList);
    Create("gPrnRpt0", gPrnRpt0);
    Create("gPrnRpt1", gPrnRpt1);
    Create("gPrnPTG", gPrnPTG);
    Create("gBioValueList", gBioValueList);
    Create("gMOMAttr", gMOMAttr);
    Create("gCTGExpert", gCTGExpert);
    Note("gAlarmSound");
    gAlarmSound = new clsAlarmSound(port.MakeSoundPlayer());
    gAlarmSound->Start(platform::ProgramFolder());
    Note("gRS485");
    Note("gPMProtocol");
    livelink::InitDecoders();
    Create("gDB", gDB, port.SplashLine());
    BedDb() = std::make_unique<db::BedDatabase>(*gDB);
    bed::SetDatabasePort(BedDb().get());
    Create("gHostList", gHostList);
    Note("UnloadSplash");
    port.UnloadSplash();
    return true;
}

bool LoginGate(StartupPort& port) {
    if (gAppAttr->nClassifiedUser == 0) return true;
    Note("Login");
    if (port.Login()) return true;
    MainOver(port);
    return false;
}

void CreateDeviceList() {
    Create("gDeviceList", gDeviceList);
}

namespace {

// Checked between the steps of the start: the request is taken from the first step on, and the
// shut-down then runs over what exists (a gateway already started is closed), so neither program
// is left running and nothing waits for the main window.
bool EndedOnRequest(StartupPort& port) {
    if (!port.EndRequested()) return false;
    Note("EndRequested");
    MainOver(port);
    return true;
}

}  // namespace

void Main(StartupPort& port) {
    // What the start has to tell is kept until the main timer runs: the main window's wait for the
    // wall clock's second runs the event loop, and a box shown there would hold the start (no
    // timer, no bed's second, no link to the gateway) until someone clicks it. Shown afterwards, its
    // own loop drives the ticks. A login dialog, which waits for a person anyway, shows them before
    // it, since its own questions and messages must not be kept.
    auto boxesAfterStart = std::make_unique<mdlFunLib::BoxesAfterStep>();
    const bool bCreated = CreateGlobals(port);
    if (EndedOnRequest(port) || !bCreated) return;
    if (gAppAttr->nClassifiedUser != 0) boxesAfterStart.reset();
    if (!LoginGate(port) || EndedOnRequest(port)) return;
    Note("StartPool");
    port.StartPool();
    if (EndedOnRequest(port)) return;
    CreateDeviceList();
    if (EndedOnRequest(port)) return;
    Note("MainWindow");
    port.ShowMainWindow();
}

namespace {

// One step of the shut-down: a failure is logged and the next step still runs.
template <class F>
void Guarded(F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        mdlFunLib::LogError(QStringLiteral("mdlSubMain.MainOver"), QString(), 0,
                            {0, QString::fromLocal8Bit(e.what())});
    } catch (...) {
        mdlFunLib::LogError(QStringLiteral("mdlSubMain.MainOver"), QString(), 0,
                            {0, QStringLiteral("unknown failure")});
    }
}

template <class T>
void Release(const char* sName, T*& global) {
    if (global == nullptr) return;
    Guarded([&] {
        Note(sName);
        T* p = global;
        global = nullptr;
        delete p;
    });
}

}  // namespace

void MainOver(StartupPort& port) {
    Guarded([&] {
        Note("ClosePool");
        port.ClosePool();
    });
    Release("gDeviceList", gDeviceList);
    Release("gHostList", gHostList);
    if (gDB != nullptr) {
        bed::SetDatabasePort(nullptr);
        BedDb().reset();
    }
    Release("gDB", gDB);
    if (gRS485 != nullptr || gPMProtocol != nullptr)
        Guarded([] {
            Note("gRS485");
            Note("gPMProtocol");
            livelink::OverDecoders();
        });
    Release("gAlarmSound", gAlarmSound);
    Release("gCTGExpert", gCTGExpert);
    Release("gMOMAttr", gMOMAttr);
    Release("gBioValueList", gBioValueList);
    Release("gPrnPTG", gPrnPTG);
    Release("gPrnRpt1", gPrnRpt1);
    Release("gPrnRpt0", gPrnRpt0);
    Release("gPrnNIBPList", gPrnNIBPList);
    Release("gPrnMVSList", gPrnMVSList);
    Release("gPrnCTG", gPrnCTG);
    Release("gPrnRpt", gPrnRpt);
    Release("gPrnAttr", gPrnAttr);
    Release("gPrnGUIAttr", gPrnGUIAttr);
    Release("gGUIAttr", gGUIAttr);
    Release("gRpt1Attr", gRpt1Attr);
    Release("gExamInfoAttr", gExamInfoAttr);
    Release("gCTGAttr", gCTGAttr);
    Release("gUserList", gUserList);
    Release("gConfig", gConfig);
    Guarded([] {
        Note("AlarmSettings");
        mdlDefine::FreeAlarmSetting();
    });
    Release("gAppAttr", gAppAttr);
    if (gAppEx == nullptr) return;
    Guarded([] {
        Note("Over");
        gAppEx->Over();
    });
}

}  // namespace mdlSubMain
