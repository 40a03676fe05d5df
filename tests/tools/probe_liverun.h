#pragma once
// The viewer's live core without windows, as the program brings it up: the objects the live bed
// reads, the gateway started as the viewer starts it (when asked), the bed collection with the live
// bed 255, the gateway link feeding it, and the main timer's schedule (bed::MainLoopClock, the one
// class the main window uses) ticking every 100 ms from a wall-clock second. Used by `probe live`
// and by the checks that run the whole road from a simulated monitor to the trace file.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/MainLoopClock.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/framework/AlarmSettings.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/link/LinkDecoders.h"
#include "Viewer/link/StreamCutter.h"
#include "Viewer/link/TovraComm.h"
#include "Viewer/link/clsHost.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/vb/Date.h"

namespace liverun {

constexpr int32_t kLiveBedNo = 255;

// The collection's live beds as the link server looks them up: "Dev" & device number.
class CollectionBeds final : public livelink::LiveBeds {
public:
    explicit CollectionBeds(const cltDevice& devices) : m_devices(devices) {}
    [[nodiscard]] std::vector<int32_t> LiveDeviceNos() const override {
        std::vector<int32_t> v;
        for (const clsDevice* d : m_devices)
            if (d->nDataType == clsDevice::kLive) v.push_back(d->nDeviceNo);
        return v;
    }
    [[nodiscard]] clsDevice* LiveBed(int32_t nDeviceNo) const override {
        clsDevice* d = m_devices.Item(QStringLiteral("Dev") + QString::number(nDeviceNo));
        return d != nullptr && d->nDataType == clsDevice::kLive ? d : nullptr;
    }

private:
    const cltDevice& m_devices;
};

// Headless, a sound is reported by the alarm level and not played.
struct SilentPlayer final : AlarmSoundPlayer {
    void Play(const QString&, int32_t) override {}
};

class HeadlessViewer final : public bed::SecondSteps {
public:
    // The program's environment (program folder, constants, application object, language table)
    // exists already.
    explicit HeadlessViewer(bool bStartVido) : m_bVido(bStartVido) {
        mdlDefine::LoadAlarmSetting();
        gAppAttr = new clsAppAttr();
        gCTGAttr = new clsCTGAttr();
        gBioValueList = new cltBioValue();
        gMOMAttr = new clsMOMAttr();
        gAlarmSound = new clsAlarmSound(std::make_unique<SilentPlayer>());
        livelink::InitDecoders();
        gHostList = new cltHost();
        if (m_bVido) m_bVidoStarted = mdlApp::StartPool();
        gDeviceList = new cltDevice();
        m_beds = std::make_unique<CollectionBeds>(*gDeviceList);
        m_link = std::make_unique<livelink::TovraComm>(*m_beds, *gHostList, gAppAttr->nTCPPort);
        (void)m_link->TovraComm_Init();
        // The schedule starts on a wall-clock second, serving the link meanwhile.
        m_clock.Start(*gDeviceList, bed::MainLoopClock::TaskStart(), mdlFunLib::Now());
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(100);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_clock.Tick(*gDeviceList, mdlFunLib::TickCount(), this)) ++m_nSeconds;
            if (m_eachTick) m_eachTick();
        });
        m_timer.start();
        m_run.start();
    }
    ~HeadlessViewer() override {
        m_timer.stop();
        m_link->TovraComm_Over();
        if (m_bVido) mdlApp::ClosePool();
        m_link.reset();
        // The beds save their unsaved traces as they go.
        delete gDeviceList;
        gDeviceList = nullptr;
        m_beds.reset();
        delete gHostList;
        gHostList = nullptr;
        livelink::OverDecoders();
        delete gAlarmSound;
        gAlarmSound = nullptr;
        delete gMOMAttr;
        gMOMAttr = nullptr;
        delete gBioValueList;
        gBioValueList = nullptr;
        delete gCTGAttr;
        gCTGAttr = nullptr;
        delete gAppAttr;
        gAppAttr = nullptr;
        mdlDefine::FreeAlarmSetting();
    }
    HeadlessViewer(const HeadlessViewer&) = delete;
    HeadlessViewer& operator=(const HeadlessViewer&) = delete;

    // Serves events and the timer for ms milliseconds of real time, or until done() says so.
    void Run(int64_t ms, const std::function<bool()>& done = {}) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && !(done && done()))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            static_cast<int>(std::min<int64_t>(50, ms - t.elapsed() + 1)));
    }
    // Called after every timer tick.
    void EachTick(std::function<void()> fn) { m_eachTick = std::move(fn); }

    [[nodiscard]] clsDevice& LiveBed() const { return *gDeviceList->Item(QStringLiteral("Dev255")); }
    [[nodiscard]] livelink::TovraComm& Link() const { return *m_link; }
    [[nodiscard]] bool VidoStarted() const { return m_bVidoStarted; }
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
                           {QStringLiteral("vidoStarted"), m_bVidoStarted},
                           {QStringLiteral("linked"), bed.bLinked},
                           {QStringLiteral("monitoring"), bed.bMonitoring},
                           {QStringLiteral("recording"), bed.bRecord},
                           {QStringLiteral("dotCount"), bed.CTG.Count()},
                           {QStringLiteral("markCount"), bed.EventList.Count()},
                           {QStringLiteral("traceFile"), bed.MyTrc.sFileName},
                           {QStringLiteral("saved"), bSaved},
                           {QStringLiteral("alarmTopLevel"), bed.AlarmList.nTopLevel},
                           {QStringLiteral("protocolVersion"), bed.nProtocolVer},
                           {QStringLiteral("values"), values}};
    }

    // The window's steps of each second: only the link's task exists without a window.
    void StatusBar_Refresh() override {}
    void TovraComm_TaskRun() override { m_link->TovraComm_TaskRun(); }
    void Area_Notify() override {}

private:
    bool m_bVido;
    bool m_bVidoStarted = false;
    std::unique_ptr<CollectionBeds> m_beds;
    std::unique_ptr<livelink::TovraComm> m_link;
    bed::MainLoopClock m_clock;
    QTimer m_timer;
    QElapsedTimer m_run;
    int32_t m_nSeconds = 0;
    std::function<void()> m_eachTick;
};

}  // namespace liverun
