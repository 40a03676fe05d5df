#pragma once
// The viewer's live core without windows, brought up and shut down by the program's own start-up
// and shut-down steps: every process-wide object, the gateway started as the viewer starts it (when
// asked), the bed collection with the live bed 255, the gateway link feeding it, and the main timer's
// schedule ticking every 100 ms from a wall-clock second. Used by `probe live` and by the checks that
// run the whole road from a simulated monitor to the trace file.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTimer>
#include <csignal>
#include <functional>
#include <memory>
#include <stdexcept>

#include "Viewer/app/mdlSubMain.h"
#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/link/LiveCore.h"
#include "Viewer/link/clsHost.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/platform/Clock.h"
#include "common/platform/Ports.h"
#include "common/platform/Power.h"
#include "common/vb/Convert.h"
#include "tests/support/EventWait.h"

namespace liverun {

constexpr int32_t kLiveBedNo = 255;

// A tool reports what it found when the core ends: the end of the program and a power-off that the
// settings may ask for at the end are not carried out.
class StayOn final : public platform::PowerPort {
public:
    StayOn() : m_previous(platform::InstalledPowerPort()) { platform::SetPowerPort(this); }
    ~StayOn() override { platform::SetPowerPort(m_previous); }
    StayOn(const StayOn&) = delete;
    StayOn& operator=(const StayOn&) = delete;
    bool ShutDown(bool) override { return false; }
    void EndProgram(int) override {}

private:
    platform::PowerPort* m_previous;
};

// Headless start-up whose alarms are reported by their level and not played.
class QuietPort final : public mdlSubMain::HeadlessPort {
public:
    using HeadlessPort::HeadlessPort;
    [[nodiscard]] std::unique_ptr<AlarmSoundPlayer> MakeSoundPlayer() override {
        struct Silent final : AlarmSoundPlayer {
            void Play(const QString&, int32_t) override {}
        };
        return std::make_unique<Silent>();
    }
};

class HeadlessViewer {
public:
    // Brings the core up as the program's start-up does, without windows or sound: every process-wide object,
    // the login gate (passed headless), the gateway started when asked, the bed collection, the link
    // server, and the schedule started on the next wall-clock second.
    explicit HeadlessViewer(bool bStartVido)
        : m_port(bStartVido), m_pPrevAppEx(gAppEx), m_pPrevAppPort(platform::GetAppPort()) {
        if (!mdlSubMain::CreateGlobals(m_port) || !mdlSubMain::LoginGate(m_port))
            throw std::runtime_error("the viewer's objects could not be created");
        m_port.StartPool();
        mdlSubMain::CreateDeviceList();
        m_core = std::make_unique<livelink::LiveCore>(*gDeviceList, *gHostList, gAppAttr->nTCPPort);
        (void)m_core->TovraComm_Init();
        m_core->TaskStart();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(100);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_beforeTick) m_beforeTick();
            const uint32_t nNowMs = platform::clock().Milliseconds();
            if (m_atTickStart) m_atTickStart();
            if (m_core->Tick(nNowMs)) ++m_nSeconds;
            if (m_eachTick) m_eachTick();
        });
        m_timer.start();
        m_run.start();
    }
    // The shut-down as the program's: the timer stops, the link closes, the gateway is asked to
    // close, the beds save their traces and every object is released.
    ~HeadlessViewer() {
        m_timer.stop();
        m_core->TovraComm_Over();
        m_core.reset();
        const qint64 nVido = VidoPid();
        {
            const StayOn stay;
            mdlSubMain::MainOver(m_port);
        }
        // The gateway asked to close ends within about a second; the tool's own settings copy (the
        // gateway's store too) goes only after it.
        QElapsedTimer t;
        t.start();
        while (Alive(nVido) && t.elapsed() < 20000) testsupport::ServeEvents(50);
        // The application object the start-up made, which the program leaves to its end.
        if (gAppEx != m_pPrevAppEx) {
            platform::SetAppPort(m_pPrevAppPort);
            delete gAppEx;
            gAppEx = m_pPrevAppEx;
        }
    }
    HeadlessViewer(const HeadlessViewer&) = delete;
    HeadlessViewer& operator=(const HeadlessViewer&) = delete;

    // Serves events and the timer for ms milliseconds of real time, or until done() says so,
    // sleeping while nothing comes.
    void Run(int64_t ms, const std::function<bool()>& done = {}) {
        QElapsedTimer t;
        t.start();
        for (int64_t nLeft = ms; nLeft > 0 && !(done && done()); nLeft = ms - t.elapsed())
            testsupport::ServeEvents(static_cast<int>(std::min<int64_t>(nLeft, testsupport::kLookEveryMs)));
    }
    // Called after every timer tick.
    void EachTick(std::function<void()> fn) { m_eachTick = std::move(fn); }
    // Called before every timer tick.
    void BeforeEachTick(std::function<void()> fn) { m_beforeTick = std::move(fn); }
    // Called in every timer tick right after it read the time, before any of its work.
    void AtTickStart(std::function<void()> fn) { m_atTickStart = std::move(fn); }

    [[nodiscard]] clsDevice& LiveBed() const { return *gDeviceList->Item(QStringLiteral("Dev255")); }
    [[nodiscard]] livelink::TovraComm& Link() const { return m_core->Link(); }
    // The gateway's process id as it stored it, 0 while none runs.
    [[nodiscard]] static qint64 VidoPid() {
        return static_cast<qint64>(vb::Val(mdlFunLib::MyGetSetting(
            QStringLiteral("Calvora"), QStringLiteral("Vido"), QStringLiteral("hWnd"), QStringLiteral("0"))));
    }
    [[nodiscard]] static bool Alive(qint64 pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }
    // Milliseconds since the schedule's first second began.
    [[nodiscard]] int64_t Elapsed() const { return m_run.elapsed(); }
    [[nodiscard]] int32_t SecondsRun() const { return m_nSeconds; }

    // The live bed saved, and its state.
    [[nodiscard]] QJsonObject SaveAndReport() const {
        clsDevice& bed = LiveBed();
        const bool bSaved = bed.SaveFile();
        const clsRTNum& r = bed.RTNum;
        const QJsonObject values{{QStringLiteral("FHR1"), r.nFHR1}, {QStringLiteral("FHR2"), r.nFHR2},
                                 {QStringLiteral("UA"), r.nUA},     {QStringLiteral("AFM"), r.nAFM},
                                 {QStringLiteral("HR"), r.nHR},     {QStringLiteral("SpO2"), r.nSpO2},
                                 {QStringLiteral("RR"), r.nRR},     {QStringLiteral("SYS"), r.nSYS},
                                 {QStringLiteral("DIA"), r.nDIA},   {QStringLiteral("MAP"), r.nMAP}};
        return QJsonObject{{QStringLiteral("seconds"), m_nSeconds},
                           {QStringLiteral("vidoPid"), VidoPid()},
                           {QStringLiteral("linked"), bed.bLinked},
                           {QStringLiteral("monitoring"), bed.bMonitoring},
                           {QStringLiteral("recording"), bed.bRecord},
                           {QStringLiteral("dotCount"), bed.CTG.Count()},
                           {QStringLiteral("markCount"), bed.EventList.Count()},
                           {QStringLiteral("trendCount"), bed.MVSTrend.Count()},
                           {QStringLiteral("nibpCount"), bed.NIBPList.Count()},
                           {QStringLiteral("loadFault"), bed.LoadFault()},
                           {QStringLiteral("traceFile"), bed.MyTrc.sFileName},
                           {QStringLiteral("saved"), bSaved},
                           {QStringLiteral("alarmTopLevel"), bed.AlarmList.nTopLevel},
                           {QStringLiteral("protocolVersion"), bed.nProtocolVer},
                           {QStringLiteral("values"), values}};
    }

private:
    QuietPort m_port;
    clsAppEx* m_pPrevAppEx;
    platform::AppPort* m_pPrevAppPort;
    std::unique_ptr<livelink::LiveCore> m_core;
    QTimer m_timer;
    QElapsedTimer m_run;
    int32_t m_nSeconds = 0;
    std::function<void()> m_eachTick;
    std::function<void()> m_beforeTick;
    std::function<void()> m_atTickStart;
};

}  // namespace liverun
