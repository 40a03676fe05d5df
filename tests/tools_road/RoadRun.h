#pragma once
// The whole road in one test: a simulated monitor plays the synthetic recording into vade.vuz (its own
// process, started as the viewer starts it), which forwards it to the viewer's live core running
// headless in the test process; afterwards the live bed's trace file is compared with the
// recording and archived into a real SQLite database and archive folder.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/mdlApp.h"
#include "common/funlib/Settings.h"
#include "tests/Vido/PortPick.h"
#include "tests/support/DotAlign.h"
#include "tests/support/ModelDraws.h"
#include "tests/support/MonitorLinks.h"
#include "tests/support/RealCtg.h"
#include "tests/support/SocatPair.h"
#include "tests/support/SyntheticCtg.h"
#include "tests/support/TestEnv.h"
#include "tests/tools/probe_liverun.h"

namespace road {

enum class Link { Ethernet, Serial, Bus };

// A fault of the road's timing, when the row counted from the first one sent is due: the row sent
// nMs late (the rows after it wait their turn; 1000 ms puts it together with the next), a stall of
// nMs of the gateway (its process stopped, as a busy or swapping machine holds it) or of the viewer
// (its event loop blocked; the monitor goes on sending), or the monitor silent for nMs (its
// connection closed, then made again; it goes on with the row it would have sent next), or the
// gateway stopped for nMs while it works (StallGatewayAtWork: the rows the monitor sends meanwhile
// wait in its socket, and its timers are due when it goes on), or the viewer's loop blocked for
// nMs inside the work of its first timer tick after the row (kViewerAtWork: its tick has marked the
// loop running, and what arrived meanwhile waits in its sockets), or at the start of that tick,
// after it read the time and before any of its work (kViewerAtTickStart), or both programs stopped
// together for nMs (kBoth: a paused virtual machine, a hung PC; the monitor goes on sending). A row's
// time is the moment it was due.
// A silent monitor connects again nLeadMs before its next row; with nStandMs, the viewer's loop
// stands that long from 100 ms after it connects (a loaded machine: the new link's first rows are
// read after the stand).
struct Hold {
    enum Kind { kLate, kGateway, kViewer, kSilent, kGatewayAtWork, kViewerAtWork, kViewerAtTickStart, kBoth };
    int nRow;
    Kind kind;
    int nMs;
    int nLeadMs = 300;
    int nStandMs = 0;
};

// A hold that stops the viewer's loop while the monitor goes on sending.
inline bool StopsTheViewer(Hold::Kind k) {
    return k == Hold::kViewer || k == Hold::kViewerAtWork || k == Hold::kViewerAtTickStart;
}

struct Case {
    const char* name;
    Link link;
    monitorsim::Protocol protocol;
    uint8_t nModules;
    // When the monitor sends its first second, in milliseconds after one of the viewer's tasks, and
    // the length of its seconds on the viewer's clock (not 1000: a monitor clock that drifts, and so
    // meets the viewer's tasks at every phase in turn). The bus master paces its monitor itself.
    int nPhaseMs = 250;
    int nPeriodMs = 1000;
    // The monitor's link damages, cuts and drops seconds on the way (FaultAt).
    bool bFaults = false;
    // Late rows and stalls, in the order of their rows; the check is ExpectOnTime.
    const std::vector<Hold>* holds = nullptr;
    // The rows of the recording played.
    int nRows = 90;
    // The monitor's own jitter: each row sent up to this much before or after its period's time.
    int nSendJitterMs = 0;
    // The relinks of the bed its holds make (a monitor's reconnect, a stop of the viewer past the
    // gateway's patience): the first row recorded after each must stand at or after its sending and
    // within 1.25 s of it, and there must be as many such rows.
    int nRelinks = 0;
    // The viewer's loop held nStandMs on its first tick after the row nStandRow (counted from the
    // first one sent) was sent, as a loaded machine holds it (a save waiting for the disk), while
    // the monitor goes on at its clock; -1: never.
    int nStandRow = -1;
    int nStandMs = 0;
    // Not 0: the rows jitter as the bed model draws its jitter from this seed (a model run replayed
    // on the real programs).
    unsigned nJitterSeed = 0;
};

// The bed model's loaded viewer: its loop standing 500-1500 ms from right after every nEvery-th row
// (none for nEvery 0: an idle viewer).
inline std::vector<Hold> ModelStalls(int nEvery, int nRows) {
    std::vector<Hold> out;
    for (int n = nEvery; nEvery > 0 && n < nRows; n += nEvery)
        out.push_back({n, Hold::kViewer, testsupport::ModelStallMs(n)});
    return out;
}

// A stall this long unlinks the bed (three seconds counted missing from three on).
constexpr int kUnlinkingStallMs = 5000;

// Late rows (350, 850, 1500 ms) and stalls of the gateway and of the viewer (3, 6, 8 s), each
// after the road has settled from the one before, and the rows a case with them plays.
inline const std::vector<Hold> kHolds = {
    {15, Hold::kLate, 350},     {22, Hold::kLate, 850},     {29, Hold::kLate, 1500},
    {36, Hold::kGateway, 3000}, {44, Hold::kViewer, 3000},  {52, Hold::kGateway, 6000},
    {64, Hold::kViewer, 6000},  {74, Hold::kGateway, 8000}, {90, Hold::kViewer, 8000}};
constexpr int kHoldRows = 106;

// Frames held a second and sent with the next at six points, a stop of the viewer of 8 s, a monitor
// silent for 5 s, and a stop of the viewer of 20 s (past the gateway's patience with a silent
// station: it drops the link, and what it forwarded before reaches the viewer as a burst).
inline const std::vector<Hold> kHeldAndLong = {
    {10, Hold::kLate, 1000},    {17, Hold::kLate, 1000},   {24, Hold::kViewer, 8000},
    {38, Hold::kLate, 1000},    {45, Hold::kSilent, 5000}, {58, Hold::kLate, 1000},
    {66, Hold::kViewer, 20000}, {94, Hold::kLate, 1000},   {101, Hold::kLate, 1000}};
constexpr int kHeldAndLongRows = 110;

// No late row and no stall: every dot's time and every repeat checked (ExpectOnTime).
inline const std::vector<Hold> kNoHolds = {};

// The faults a faulty link plays, by the row counted from the first one the monitor sends: a
// garbage frame, a cut frame, drops of one and two seconds, and faults a second apart.
inline monitorsim::LinkFault FaultAt(int nRow) {
    using monitorsim::LinkFault;
    switch (nRow) {
        case 20:
        case 60:
            return LinkFault::kGarbage;
        case 30:
        case 70:
            return LinkFault::kCut;
        case 40:
        case 50:
        case 51:
        case 62:
            return LinkFault::kDrop;
        default:
            return LinkFault::kNone;
    }
}

// A row that may never reach the bed: a faulty one; the one after a cut frame, whose start the
// gateway may take for the cut frame's rest; the one after a drop, which the gateway may take to
// identify the monitor again after two seconds of silence.
inline bool MayBeLost(int nRow) {
    using monitorsim::LinkFault;
    return FaultAt(nRow) != LinkFault::kNone || FaultAt(nRow - 1) == LinkFault::kCut ||
           FaultAt(nRow - 1) == LinkFault::kDrop;
}

// A row after a stall that unlinked the bed may be lost: the first that reaches the bed again
// identifies the monitor, and the recording starts again with the third valid second. So may a row
// sent a second or more late: the gateway's single serial port takes the first frame after two
// seconds of silence to identify the monitor again.
// A stop of the viewer that begins while the monitor is silent.
inline bool StopInASilence(const std::vector<Hold>& holds, const Hold& h) {
    return h.kind == Hold::kViewer && std::any_of(holds.begin(), holds.end(), [&](const Hold& s) {
               return s.kind == Hold::kSilent && h.nRow >= s.nRow && h.nRow < s.nRow + s.nMs / 1000;
           });
}

// The hold that may cost the row, or none.
inline const Hold* HoldLosing(const std::vector<Hold>* holds, int nRow) {
    if (holds == nullptr) return nullptr;
    for (const Hold& h : *holds) {
        if (h.kind == Hold::kLate && h.nMs >= 1000 && nRow == h.nRow) return &h;
        // A stop of the gateway (at work or not, alone or with the viewer) may cost only the bed's
        // own restart (it unlinks after three seconds without data, and the first rows of the burst
        // identify the monitor again): the rows that waited in the gateway's socket are recorded,
        // however many the stop's seconds are.
        if ((h.kind == Hold::kGatewayAtWork || h.kind == Hold::kGateway || h.kind == Hold::kBoth) &&
            nRow >= h.nRow && nRow <= h.nRow + 4)
            return &h;
        // Past a minute the recording starts again by the start rule (its third second with a
        // heart rate), after the gateway has been asked for the station again.
        if ((StopsTheViewer(h.kind) || h.kind == Hold::kSilent) && h.nMs >= kUnlinkingStallMs &&
            nRow >= h.nRow && nRow <= h.nRow + h.nMs / 1000 + (h.nMs > 60000 ? 5 : 3))
            return &h;
        // A stop of the viewer that begins while the monitor is silent: the gateway forwards nothing
        // for the unlinked bed until the viewer runs and asks for the station again, so the rows
        // of the stop go with those of the restart.
        if (StopInASilence(*holds, h) && nRow >= h.nRow && nRow <= h.nRow + (h.nMs + 999) / 1000 + 3)
            return &h;
    }
    return nullptr;
}

inline bool LostToAHold(const std::vector<Hold>* holds, int nRow) {
    return HoldLosing(holds, nRow) != nullptr;
}

inline std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

inline std::string CaseName(const ::testing::TestParamInfo<Case>& i) {
    return i.param.name;
}

constexpr uint8_t kAP = fetalproto::kFMAP, kECG = fetalproto::kECG, kSpO2 = fetalproto::kSpO2,
                  kNIBP = fetalproto::kNIBP;

// The bus monitor's address.
constexpr uint8_t kBusAddress = 3;

// A bed's channels of dots as the alignment reads them.
inline testsupport::RealCtg Dots(const clsDevice& bed) {
    testsupport::RealCtg d;
    const int32_t n = bed.CTG.Count();
    QByteArray f1(n, '\0'), f2(n, '\0'), ua(n, '\0'), afm(n, '\0'), mhr(n, '\0'), spo2(n, '\0');
    const auto p = [](QByteArray& b) { return reinterpret_cast<uint8_t*>(b.data()); };
    if (n > 0) (void)bed.CTG.GetBuf(p(f1), p(f2), p(ua), p(afm), p(mhr), p(spo2), n, 0);
    d.fhr1 = f1;
    d.fhr2 = f2;
    d.ua = ua;
    return d;
}

struct Mark {
    int32_t nID = 0, nDot = 0;
    vb::Date t = vb::kNullDate;
};

inline std::vector<Mark> Marks(const clsDevice& bed) {
    std::vector<Mark> out;
    for (int32_t i = 0; i < bed.EventList.Count(); ++i) {
        Mark m;
        QString text;
        (void)bed.EventList.GetData(i, m.nID, m.t, m.nDot, text);
        out.push_back(m);
    }
    return out;
}

inline bool Alive(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// A monitor on a thread of its own, as a real one is a device of its own: a loaded machine that
// holds the viewer's loop (a save waiting for the disk) holds neither its clock nor its bytes, so
// the gateway keeps hearing it and the seconds wait for the viewer in its socket. Played at due(k)
// milliseconds of its clock for its k-th second, until Halt; the monitor lives and dies on the
// thread, and its reports come from there.
class MonitorOnItsThread final : public QThread {
public:
    using Make = std::function<std::unique_ptr<monitorsim::MonitorLink>()>;
    using Clock = std::chrono::steady_clock;
    MonitorOnItsThread(Make make, std::function<int64_t(int64_t)> due, Clock::time_point origin)
        : m_make(std::move(make)), m_due(std::move(due)), m_origin(origin) {}
    ~MonitorOnItsThread() override { Stop(); }
    MonitorOnItsThread(const MonitorOnItsThread&) = delete;
    MonitorOnItsThread& operator=(const MonitorOnItsThread&) = delete;

    // Opens the monitor's link on the thread and starts its clock; false, with why, when the link
    // could not be opened.
    bool Begin(QString* why) {
        start();
        std::unique_lock<std::mutex> lock(m_guard);
        m_ready.wait(lock, [&] { return m_bReady; });
        if (why != nullptr) *why = m_sWhy;
        return m_bOpened;
    }
    // No second after the one being played; the link stays open.
    void Halt() { m_bPlaying = false; }
    // How long after it was due its latest second left (a machine loaded past what the road plays
    // holds the monitor's thread too).
    [[nodiscard]] int64_t LatestMs() const { return m_nLatestMs; }
    // The link closed and the thread ended.
    void Stop() {
        Halt();
        if (!isRunning()) return;
        quit();
        wait();
    }

protected:
    void run() override {
        std::unique_ptr<monitorsim::MonitorLink> monitor = m_make();
        QString why;
        const bool bOpened = monitor->Start(&why);
        {
            const std::lock_guard<std::mutex> lock(m_guard);
            m_bOpened = bOpened;
            m_sWhy = why;
            m_bReady = true;
        }
        m_ready.notify_all();
        if (!bOpened) return;
        QTimer step;
        step.setTimerType(Qt::PreciseTimer);
        step.setSingleShot(true);
        int64_t k = 0;
        const auto elapsed = [this] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_origin).count();
        };
        const auto next = [&] { step.start(static_cast<int>(std::max<int64_t>(0, m_due(k) - elapsed()))); };
        QObject::connect(&step, &QTimer::timeout, [&] {
            // Its bytes leave at once, not at the thread's next pass.
            for (; m_bPlaying && elapsed() >= m_due(k); ++k) {
                m_nLatestMs = std::max<int64_t>(m_nLatestMs, elapsed() - m_due(k));
                monitor->Step();
                monitor->Flush();
            }
            if (m_bPlaying) next();
        });
        next();
        exec();
    }

private:
    Make m_make;
    std::function<int64_t(int64_t)> m_due;
    Clock::time_point m_origin;
    std::atomic<bool> m_bPlaying{true};
    std::atomic<int64_t> m_nLatestMs{0};
    std::mutex m_guard;
    std::condition_variable m_ready;
    bool m_bReady = false, m_bOpened = false;
    QString m_sWhy;
};

class RoadTest : public ::testing::TestWithParam<Case> {
protected:
    RoadTest() : env(true) {
        m_step.setTimerType(Qt::PreciseTimer);
        m_step.setSingleShot(true);
        QObject::connect(&m_step, &QTimer::timeout, [this] { StepMonitor(); });
    }
    ~RoadTest() override {
        m_step.stop();
        if (m_atWork.joinable()) m_atWork.join();
        if (Alive(nVidoPid)) ::kill(static_cast<pid_t>(nVidoPid), SIGCONT);
        ownThread.reset();
        monitor.reset();
        viewer.reset();
        // Only ever the gateway this test started, by its own id.
        if (Alive(nVidoPid)) ::kill(static_cast<pid_t>(nVidoPid), SIGKILL);
    }

    // The gateway's program file, its links' settings and the viewer's ports; false (with a
    // skip or a failure recorded) when the road cannot be built here.
    bool Prepare() {
        recording = monitorsim::SyntheticCtg();
        const QString dst = env.ProgramDir() + "/" + mdlApp::kPoolFile;
        if (!QFile::copy(testsupport::BuiltProgramDir() + "/" + mdlApp::kPoolFile, dst)) {
            ADD_FAILURE() << "no gateway program in " << testsupport::BuiltProgramDir().toStdString();
            return false;
        }
        QFile::setPermissions(dst, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The viewer's frame server on P, its request socket on P + 1, the gateway's on P + 2.
        {
            const std::unique_ptr<QTcpServer> station = testsupport::StationServer();
            if (!station) {
                ADD_FAILURE() << "no free station port";
                return false;
            }
            Set("AppAttr", "nTCPPort", QString::number(station->serverPort()));
        }
        Set("AppAttr", "nAutoStart", "1");
        Set("AppAttr", "nCommPort", "1");
        const Case c = GetParam();
        if (c.link == Link::Ethernet) {
            Set("CommPorts", "COM1", env.ProgramDir() + "/no-such-port");
        } else {
            if (!pair.Start() && !pair.Started()) {
                sSkip = "socat is not available";
                return false;
            }
            if (pair.ends.size() != 2) {
                ADD_FAILURE() << pair.output.toStdString();
                return false;
            }
            Set("CommPorts", "COM1", pair.ends[0]);
            Set("AppAttr", "nCommProtocol", c.link == Link::Bus ? "1" : "0");
        }
        TakeFreeListenPort();
        // Every port of the range taken by roads run side by side: a monitor sent to none would
        // reach another road's gateway, whose bed then records what this road's check reads.
        if (c.link == Link::Ethernet && nListenPort == 0) {
            ADD_FAILURE() << "no free port in the gateway's range 5510-5519";
            return false;
        }
        return true;
    }

    static void Set(const char* section, const char* key, const QString& value) {
        mdlFunLib::MySaveSetting("Calvora", section, key, value);
    }

    // The viewer's core with the gateway started, then the monitor on its link, playing a second
    // per second on a clock of its own (on the bus the gateway's orders pace it), until the bed links.
    void StartRoad() {
        // The Ethernet listen port must lie in the ten the gateway allows, where other tests' gateways
        // may take it between our look and the gateway's listen: a road whose bed does not link
        // starts again on another free port.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) {
                ownThread.reset();
                monitor.reset();
                viewer.reset();
                nFirstRowSent = nLastRowSent = -1;
                TakeFreeListenPort();
                if (GetParam().link == Link::Ethernet && nListenPort == 0)
                    FAIL() << "no free port in the gateway's range 5510-5519";
            }
            viewer = std::make_unique<liverun::HeadlessViewer>(true);
            viewer->EachTick([this] { WatchDots(); });
            viewer->AtTickStart([this] {
                if (m_nStallAtTickStartMs <= 0) return;
                const int ms = m_nStallAtTickStartMs;
                m_nStallAtTickStartMs = 0;
                StallViewer(ms);
            });
            ASSERT_TRUE(WaitVidoPid(60000)) << "the gateway did not start";
            StartMonitor(0);
            if (HasFatalFailure()) return;
            viewer->Run(30000, [&] { return viewer->LiveBed().bLinked; });
            if (viewer->LiveBed().bLinked) return;
        }
        FAIL() << "the live bed never linked";
    }

    // Notes when each dot of the live bed took the values it holds; a stop of the viewer asked for
    // at its tick happens here, inside the tick's work.
    void WatchDots() {
        if (const Case& c = GetParam(); c.nStandRow >= 0 && !m_bStood && nFirstRowSent >= 0 &&
                                        nLastRowSent >= nFirstRowSent + c.nStandRow) {
            m_bStood = true;
            QThread::msleep(static_cast<unsigned long>(c.nStandMs));
        }
        if (m_nStallAtTickMs > 0) {
            const int ms = m_nStallAtTickMs;
            m_nStallAtTickMs = 0;
            StallViewer(ms);
        }
        const testsupport::RealCtg now = Dots(viewer->LiveBed());
        const auto n = static_cast<size_t>(now.fhr1.size());
        if (dotChanged.size() > n) dotChanged.clear();  // a cleared bed
        const QDateTime t = QDateTime::currentDateTime();
        for (size_t i = 0; i < n; ++i) {
            const auto k = static_cast<qsizetype>(i);
            const bool bSame = i < dotChanged.size() && dotSeen.fhr1[k] == now.fhr1[k] &&
                               dotSeen.fhr2[k] == now.fhr2[k] && dotSeen.ua[k] == now.ua[k];
            if (i >= dotChanged.size())
                dotChanged.push_back(t);
            else if (!bSame)
                dotChanged[i] = t;
        }
        dotSeen = now;
    }

    // A free port for the gateway's Ethernet server, in its settings.
    // An Ethernet road waits up to five minutes for one: the roads run side by side (two chains of
    // Ethernet roads, and serial ones claim a pair too, for their gateway's server) may hold all
    // five pairs for a while.
    void TakeFreeListenPort() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        nListenPort = testsupport::FreeListenPort(5510, 5519);
        while (nListenPort == 0 && GetParam().link == Link::Ethernet &&
               std::chrono::steady_clock::now() < until) {
            QThread::msleep(500);
            nListenPort = testsupport::FreeListenPort(5510, 5519);
        }
        Set("Ethernet", "nListenPort", QString::number(nListenPort));
    }

    void StartMonitor(int nFirstRow) {
        if (OnItsThread()) {
            StartMonitorOnItsThread(nFirstRow);
            return;
        }
        ConnectMonitor(nFirstRow);
        if (HasFatalFailure() || GetParam().link == Link::Bus) return;
        // The monitor's clock, on a timer of its own (not the viewer's ticks), which the holds steer.
        StartClock();
        ScheduleStep();
    }
    // The monitor's clock at the case's phase after the viewer's next task and with its period.
    void StartClock() {
        m_nStepOrigin = (viewer->Elapsed() / 1000 + 1) * 1000 + GetParam().nPhaseMs;
        m_nStepsDone = 0;
    }

    // A serial monitor plays on a thread of its own unless holds steer it from the viewer's loop
    // (a stop of the viewer plays the rows due meanwhile itself).
    [[nodiscard]] bool OnItsThread() const {
        return GetParam().link == Link::Serial && GetParam().holds == nullptr;
    }

    // Each second as it left the monitor, told on the viewer's loop.
    void NoteSent(int nSecond, const QDateTime& t) {
        nLastRowSent = nSecond;
        if (nFirstRowSent < 0) nFirstRowSent = nSecond;
        sentAt[nSecond] = t;
    }

    void StartMonitorOnItsThread(int nFirstRow) {
        const Case c = GetParam();
        monitorsim::Generator gen(c.protocol, c.nModules, recording);
        ASSERT_TRUE(gen.Valid());
        const QString sPort = pair.ends[1];
        QTimer* told = &m_step;  // lives on the viewer's loop as long as the test
        StartClock();
        ownThread = std::make_unique<MonitorOnItsThread>(
            [gen, sPort, nFirstRow, bFaults = c.bFaults, told, this] {
                auto m = std::make_unique<monitorsim::SerialMonitor>(gen, sPort);
                m->SetNextSecond(nFirstRow);
                m->SetInterval(0);
                m->onSecond = [told, this](int nSecond, const monitorsim::Second&, const QString&) {
                    const QDateTime t = QDateTime::currentDateTime();
                    QMetaObject::invokeMethod(
                        told, [this, nSecond, t] { NoteSent(nSecond, t); }, Qt::QueuedConnection);
                };
                if (bFaults) m->faultAt = [nFirstRow](int nSecond) { return FaultAt(nSecond - nFirstRow); };
                return m;
            },
            [c, nOrigin = m_nStepOrigin](int64_t k) { return StepDue(c, nOrigin, k); },
            MonitorOnItsThread::Clock::now() - std::chrono::milliseconds(viewer->Elapsed()));
        QString why;
        ASSERT_TRUE(ownThread->Begin(&why)) << why.toStdString();
    }

    // The monitor on its link, sending from nFirstRow on when its clock says.
    void ConnectMonitor(int nFirstRow) {
        const Case c = GetParam();
        monitorsim::Generator gen(c.protocol, c.nModules, recording);
        ASSERT_TRUE(gen.Valid());
        switch (c.link) {
            case Link::Ethernet:
                monitor = std::make_unique<monitorsim::EthernetMonitor>(
                    gen, QStringLiteral("127.0.0.1"), static_cast<quint16>(nListenPort),
                    QHostAddress(QStringLiteral("127.0.0.7")));
                break;
            case Link::Serial:
                monitor = std::make_unique<monitorsim::SerialMonitor>(gen, pair.ends[1]);
                break;
            case Link::Bus:
                monitor = std::make_unique<monitorsim::BusMonitor>(gen, pair.ends[1], kBusAddress);
                break;
        }
        monitor->SetNextSecond(nFirstRow);
        monitor->onSecond = [this](int nSecond, const monitorsim::Second&, const QString&) {
            nLastRowSent = nSecond;
            if (nFirstRowSent < 0) nFirstRowSent = nSecond;
            sentAt[nSecond] = QDateTime::currentDateTime();
        };
        if (c.bFaults) monitor->faultAt = [nFirstRow](int nSecond) { return FaultAt(nSecond - nFirstRow); };
        if (c.link != Link::Bus) monitor->SetInterval(0);
        QString why;
        ASSERT_TRUE(monitor->Start(&why)) << why.toStdString();
    }

    [[nodiscard]] int64_t StepDue(int64_t k) const { return StepDue(GetParam(), m_nStepOrigin, k); }
    // When the monitor's k-th second is due on the viewer's clock, from its first one's origin.
    static int64_t StepDue(const Case& c, int64_t nOrigin, int64_t k) {
        return nOrigin + c.nPeriodMs * k +
               (c.nJitterSeed != 0 ? testsupport::ModelJitter(c.nJitterSeed, k, c.nSendJitterMs)
                                   : testsupport::RoadJitter(k, c.nSendJitterMs));
    }
    void ScheduleStep() {
        m_step.start(static_cast<int>(std::max<int64_t>(0, StepDue(m_nStepsDone) - viewer->Elapsed())));
    }
    void StepMonitor() {
        if (!viewer || !bPlaying) return;
        while (viewer->Elapsed() >= StepDue(m_nStepsDone)) {
            if (m_nSilentUntil >= 0) {
                // Silent: the steps pass without a row until it connects again. A stop of the
                // viewer then lasts across the monitor's return (it links again meanwhile).
                if (viewer->Elapsed() < m_nSilentUntil || !monitor) {
                    const Hold* h = HoldAt(static_cast<int>(m_nStepsDone));
                    ++m_nStepsDone;
                    if (h != nullptr && h->kind == Hold::kViewer) StallViewer(h->nMs);
                    continue;
                }
                m_nSilentUntil = -1;
            }
            if (!monitor) return;
            const Hold* h = HoldAt(static_cast<int>(m_nStepsDone));
            if (h != nullptr && h->kind == Hold::kSilent && m_nSilenced < m_nStepsDone) {
                m_nSilenced = m_nStepsDone;
                m_nSilentUntil = StepDue(m_nStepsDone) + h->nMs;
                monitor.reset();
                // It connects again shortly before its next row, which goes out on time; the rows
                // due while it was silent were never sent.
                m_nStandAfterReconnectMs = h->nStandMs;
                m_nReconnectLeadMs = h->nLeadMs;
                QTimer::singleShot(std::max(0, h->nMs - h->nLeadMs), Qt::PreciseTimer, &m_step,
                                   [this] { Reconnect(); });
                continue;
            }
            if (h != nullptr && h->kind == Hold::kLate &&
                viewer->Elapsed() < StepDue(m_nStepsDone) + h->nMs) {
                m_step.start(static_cast<int>(StepDue(m_nStepsDone) + h->nMs - viewer->Elapsed()));
                return;
            }
            if (h != nullptr && h->kind == Hold::kGateway && m_nStalled < m_nStepsDone) {
                m_nStalled = m_nStepsDone;
                // Only ever the gateway this test started, by its own id.
                if (::kill(static_cast<pid_t>(nVidoPid), SIGSTOP) == 0)
                    QTimer::singleShot(h->nMs, Qt::PreciseTimer,
                                       [pid = nVidoPid] { ::kill(static_cast<pid_t>(pid), SIGCONT); });
            }
            if (h != nullptr && h->kind == Hold::kGatewayAtWork && m_nStalled < m_nStepsDone) {
                m_nStalled = m_nStepsDone;
                StallGatewayAtWork(h->nMs);
            }
            PlayRow();
            if (h != nullptr && h->kind == Hold::kViewer) {
                monitor->Flush();  // the row before the stall leaves on time
                StallViewer(h->nMs);
            }
            if (h != nullptr && h->kind == Hold::kViewerAtWork) {
                monitor->Flush();
                m_nStallAtTickMs = h->nMs;
            }
            if (h != nullptr && h->kind == Hold::kBoth) {
                monitor->Flush();
                // Only ever the gateway this test started, by its own id.
                const bool bStopped = ::kill(static_cast<pid_t>(nVidoPid), SIGSTOP) == 0;
                StallViewer(h->nMs);
                if (bStopped) ::kill(static_cast<pid_t>(nVidoPid), SIGCONT);
            }
            if (h != nullptr && h->kind == Hold::kViewerAtTickStart) {
                monitor->Flush();
                m_nStallAtTickStartMs = h->nMs;
            }
        }
        ScheduleStep();
    }
    // The gateway stopped for ms while it works, as a loaded machine catches it: it shares one core
    // with a busy loop, so between a wake-up and the end of what it does then it waits its turn in
    // the running state, where the stop takes it. It goes on once the stop is over. Off the viewer's
    // loop; the core and the busy loop are given back at the stop.
    void StallGatewayAtWork(int ms) {
        if (m_atWork.joinable()) m_atWork.join();
        m_atWork = std::thread([pid = static_cast<pid_t>(nVidoPid), ms] {
            cpu_set_t mine, one, its;
            CPU_ZERO(&one);
            if (::sched_getaffinity(0, sizeof mine, &mine) != 0 ||
                ::sched_getaffinity(pid, sizeof its, &its) != 0)
                return;
            int nCpu = -1;
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &mine)) nCpu = c;
            CPU_SET(nCpu, &one);
            std::atomic<bool> bBusy{true};
            std::thread busy([&] {
                (void)::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
                while (bBusy.load(std::memory_order_relaxed)) {
                }
            });
            (void)::sched_setaffinity(pid, sizeof one, &one);
            // Running its own code: on the processor or waiting for it outside any system call.
            const QString sSyscall = QStringLiteral("/proc/%1/syscall").arg(pid);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (std::chrono::steady_clock::now() < until) {
                QFile f(sSyscall);
                if (!f.open(QIODevice::ReadOnly)) break;
                const QByteArray line = f.read(16);
                if (line.startsWith("running") || line.startsWith("-1 ")) break;
            }
            // Only ever the gateway this test started, by its own id.
            const bool bStopped = ::kill(pid, SIGSTOP) == 0;
            bBusy = false;
            busy.join();
            (void)::sched_setaffinity(pid, sizeof its, &its);
            if (!bStopped) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ::kill(pid, SIGCONT);
        });
    }
    // The monitor's next row now, timed at the moment it was due.
    void PlayRow() {
        const int nRow = monitor->NextSecond();
        const int64_t nLate = viewer->Elapsed() - StepDue(m_nStepsDone);
        monitor->Step();
        sentAt[nRow] = QDateTime::currentDateTime().addMSecs(-nLate);
        ++m_nStepsDone;
    }
    // A silent monitor connects again before its next row (the first step due after its silence),
    // which goes out on time.
    void Reconnect() {
        if (!bPlaying || monitor) return;
        int64_t k = m_nStepsDone;
        while (StepDue(k) < m_nSilentUntil) ++k;
        m_nFirstRowAfterSilence = nFirstRowSent + static_cast<int>(k);
        ConnectMonitor(m_nFirstRowAfterSilence);
        if (m_nStandAfterReconnectMs > 0) {
            QTimer::singleShot(100, Qt::PreciseTimer, &m_step,
                               [this, ms = m_nStandAfterReconnectMs] { StallViewer(ms); });
            m_nStandAfterReconnectMs = 0;
        }
    }
    // The viewer's loop blocked for ms: nothing of it runs, the monitor sends on time (a silent one
    // connects again on time, and its rows due meanwhile are never sent).
    void StallViewer(int ms) {
        const int64_t nUntil = viewer->Elapsed() + ms;
        for (int64_t now = viewer->Elapsed(); now < nUntil; now = viewer->Elapsed()) {
            const int64_t nBack =
                m_nSilentUntil >= 0 && !monitor ? m_nSilentUntil - m_nReconnectLeadMs : INT64_MAX;
            if (now >= nBack) {
                Reconnect();
                if (!monitor) return;
                continue;
            }
            if (now >= StepDue(m_nStepsDone)) {
                if (m_nSilentUntil >= 0 && (now < m_nSilentUntil || !monitor)) {
                    ++m_nStepsDone;
                    continue;
                }
                m_nSilentUntil = -1;
                PlayRow();
                monitor->Flush();
                continue;
            }
            QThread::msleep(
                static_cast<unsigned long>(std::min<int64_t>({StepDue(m_nStepsDone), nUntil, nBack}) - now));
        }
    }
    [[nodiscard]] const Hold* HoldAt(int nStep) const {
        const std::vector<Hold>* holds = GetParam().holds;
        if (holds == nullptr) return nullptr;
        for (const Hold& h : *holds)
            if (h.nRow == nStep) return &h;
        return nullptr;
    }

    bool WaitVidoPid(int ms) {
        viewer->Run(ms,
                    [&] { return vb::Val(mdlFunLib::MyGetSetting("Calvora", "Vido", "hWnd", "0")) != 0; });
        nVidoPid = static_cast<qint64>(vb::Val(mdlFunLib::MyGetSetting("Calvora", "Vido", "hWnd", "0")));
        return Alive(nVidoPid);
    }

    // Until the viewer has started a gateway other than nOld and it runs; its id in nVidoPid.
    bool WaitNewVidoPid(qint64 nOld, int ms) {
        const auto stored = [] {
            return static_cast<qint64>(vb::Val(mdlFunLib::MyGetSetting("Calvora", "Vido", "hWnd", "0")));
        };
        viewer->Run(ms, [&] { return stored() != 0 && stored() != nOld && Alive(stored()); });
        nVidoPid = stored();
        return nVidoPid != nOld && Alive(nVidoPid);
    }

    // Plays until the monitor has sent the row nLastRow.
    bool PlayUntilRow(int nLastRow, int64_t msLimit) {
        viewer->Run(msLimit, [&] { return nLastRowSent >= nLastRow; });
        return nLastRowSent >= nLastRow;
    }

    // The monitor goes silent; the viewer runs on until a task has recorded every second that
    // reached the bed, and no further: the bed holds back its dots for two tasks once no second
    // waits, then records its last values again as a second without data.
    // A monitor on Ethernet closes its connection right after its last row, as one switched off
    // does: the gateway forwards what it holds for its next pass.
    void StopMonitorAndSettle() {
        bPlaying = false;
        m_step.stop();
        if (ownThread) {
            ownThread->Halt();
            std::printf("the monitor's seconds left at most %lld ms after they were due\n",
                        static_cast<long long>(ownThread->LatestMs()));
        }
        if (GetParam().link != Link::Serial) monitor.reset();
        viewer->Run(1200);
        const int32_t nTasks = viewer->SecondsRun();
        viewer->Run(3000, [&] {
            return viewer->SecondsRun() > nTasks && viewer->LiveBed().WaitingSeconds().Waiting() == 0;
        });
        ownThread.reset();
        monitor.reset();
    }

    // The live bed's trace file as the viewer saved it, read back as a trace file.
    std::unique_ptr<clsDevice> SavedTrace() const {
        clsDevice& live = viewer->LiveBed();
        EXPECT_TRUE(live.SaveFile());
        auto bed = std::make_unique<clsDevice>();
        bed->Init(live.nDeviceNo, 0, clsDevice::kFile, false, live.sFileName, QString());
        return bed;
    }

    // Seconds recorded twice or lost that a check allows: none. The bed keeps the seconds that
    // reached it until its tasks record them, so neither the monitor's phase nor a second held back
    // by a loaded machine makes one.
    static constexpr int kStraySeconds = 0;

    // The recorded dots [nFrom, nFrom + nCount) are one run of the recording from the row after the
    // identification second and the start rule's two seconds on, each second once.
    testsupport::DotAlignment ExpectRun(const testsupport::RealCtg& dots, int nFrom, int nCount,
                                        int nFirstRowSent) const {
        // The first frame only identifies the monitor; recording starts with the third second in a
        // row with a heart rate.
        const int nEarliest = nFirstRowSent + 3;
        const testsupport::DotAlignment a =
            testsupport::AlignDots(recording, nEarliest, nLastRowSent, dots, nFrom, nCount);
        EXPECT_TRUE(a.bMatched) << a.sWhy.toStdString();
        // A monitor clock slower than the viewer's sends fewer seconds than the viewer's tasks: the
        // dot of each second it falls behind holds no second of its own (what the dot before holds),
        // or the dots after it would stand before their seconds.
        // One faster than the viewer's sends more: one dot a second drops the extra one, one for
        // each second it gains (at idle the first may fall just past the run's end; a loaded viewer
        // reads a little later and drops it inside).
        const int nPeriod = GetParam().nPeriodMs;
        const int nBehind = nPeriod > 1000 ? (GetParam().nRows * (nPeriod - 1000) + 999) / 1000 : 0;
        const int nAhead = nPeriod < 1000 ? (GetParam().nRows * (1000 - nPeriod) + 999) / 1000 : 0;
        EXPECT_LE(a.nSkips, kStraySeconds + nAhead) << a.nSkips << " seconds lost";
        EXPECT_LE(a.nRepeats, kStraySeconds + nBehind) << a.nRepeats << " seconds recorded twice";
        ExpectLastRow(a);
        std::printf("dots %d..%d hold rows %d..%d; rows %d..%d sent\n", nFrom, nFrom + nCount - 1,
                    a.FirstRow(), a.LastRow(), nFirstRowSent, nLastRowSent);
        return a;
    }

    // The last row sent reached the bed: on Ethernet also the one the gateway held for its next
    // pass when the monitor closed; on the bus the gateway may not have asked for it yet.
    void ExpectLastRow(const testsupport::DotAlignment& a) const {
        if (GetParam().link == Link::Bus)
            EXPECT_GE(a.LastRow(), nLastRowSent - 1);
        else
            EXPECT_EQ(a.LastRow(), nLastRowSent) << "the last row sent is not recorded";
    }

    // The dots of a recording whose link lost seconds on the way: every row that reached the bed
    // once and in order, only rows that may be lost left out (their held-back dots hold what the
    // bed held, the row before), and every row's dot within a second of the moment the monitor
    // sent it. The dot's time is its whole second, taken when the main timer's tick (every 100 ms)
    // runs that second: up to a tick's length later than the second's start.
    void ExpectOnTime(const clsDevice& saved, const testsupport::RealCtg& all) const {
        // Dots of a second without data once the bed's values timed out hold no value: they are
        // left out of the alignment, each right after a lost row.
        testsupport::RealCtg dots;
        std::vector<int> index;  // the saved dot of each dot aligned
        for (int i = 0; i < static_cast<int>(all.fhr1.size()); ++i) {
            const auto v = [&](const QByteArray& c) { return static_cast<uint8_t>(c[i]); };
            if (v(all.fhr1) == 255 && v(all.fhr2) == 255 && v(all.ua) == 255) continue;
            dots.fhr1.append(all.fhr1[i]);
            dots.fhr2.append(all.fhr2[i]);
            dots.ua.append(all.ua[i]);
            index.push_back(i);
        }
        const int nCount = static_cast<int>(dots.fhr1.size());
        // A stall that unlinks the bed leaves the seconds of its restart without a value; one of the
        // viewer past the gateway's patience (it drops the station) those it forwarded nothing for,
        // or, past a minute, the minute of empty dots before the recording's new start.
        int nWithout = 8;
        if (const std::vector<Hold>* holds = GetParam().holds)
            for (const Hold& h : *holds) {
                if (h.kind == Hold::kGatewayAtWork || h.kind == Hold::kBoth ||
                    (h.kind != Hold::kLate && h.nMs >= kUnlinkingStallMs))
                    nWithout += 4;
                if (StopInASilence(*holds, h)) nWithout += (h.nMs + 999) / 1000;
                if (StopsTheViewer(h.kind) && h.nMs > kDroppedAfterMs) nWithout += std::min(h.nMs / 1000, 60);
            }
        EXPECT_GE(nCount + nWithout, static_cast<int>(all.fhr1.size())) << "dots without a value";
        // Each run of dots between two restarts of the recording after a long stop (ten empty dots
        // or more: the rows the gateway never forwarded lie between them) is aligned on its own,
        // after the rows of the run before: one alignment across such a gap could trade the rows
        // left out in it for rows left out inside a run.
        testsupport::DotAlignment a;
        a.bMatched = nCount > 0;
        a.sWhy = QStringLiteral("no dot holds a value");
        for (int nFrom = 0; nFrom < nCount && a.bMatched;) {
            int nTo = nFrom + 1;
            while (nTo < nCount &&
                   index[static_cast<size_t>(nTo)] - index[static_cast<size_t>(nTo) - 1] <= 10)
                ++nTo;
            const testsupport::DotAlignment run = testsupport::AlignDots(
                recording, a.rows.empty() ? nFirstRowSent + 3 : a.LastRow() + 1, nLastRowSent, dots, nFrom,
                nTo - nFrom, GetParam().holds != nullptr ? 12 : 3);
            a.bMatched = run.bMatched;
            a.sWhy = run.sWhy;
            a.rows.insert(a.rows.end(), run.rows.begin(), run.rows.end());
            a.nRepeats += run.nRepeats;
            a.nSkips += run.nSkips;
            nFrom = nTo;
        }
        ASSERT_TRUE(a.bMatched) << a.sWhy.toStdString();
        ExpectLastRow(a);
        int64_t nMin = 1 << 30, nMax = -(1 << 30);
        // Late rows and stalls: never before the row's moment, at most 1.25 s after it. Damaged,
        // cut and dropped rows alone: within a second of it (plus the main timer's tick).
        const bool bHolds = GetParam().holds != nullptr;
        // A monitor that jitters past ±125 ms sends two rows into one second now and then, with no
        // dot within both their bounds: the later one stands up to a second and twice the jitter
        // after its sending, never before it, and the slot it left holds the row before once more.
        // A monitor clock that runs slow leaves a slot without a row for each second it loses.
        const bool bWideJitter = GetParam().nSendJitterMs > 125;
        const int nSlow = std::max(0, GetParam().nPeriodMs - 1000);
        int nSlotsWithout = bWideJitter ? nCount / 4 : nSlow * nCount / 1000 + (nSlow > 0 ? 1 : 0);
        // A fast clock that jitters: its extra second is told from a jittered one only once it
        // stands later than the monitor's spread puts a second, which its arrivals show only
        // roughly while few have come (the bed model allows as much).
        const bool bFastJitter = GetParam().nPeriodMs < 1000 && GetParam().nSendJitterMs > 50;
        const int64_t nEarliest = bHolds ? -kGridMs : -1000,
                      nLatest = bFastJitter ? 1000 + 2 * GetParam().nSendJitterMs + kFastJitterMarginMs
                                : bWideJitter ? std::min<int64_t>(1000 + 2 * GetParam().nSendJitterMs,
                                                                  kWideJitterLatestMs)
                                : bHolds      ? kLatestMs
                                              : 1000 + kTickMs;
        // A monitor clock that runs fast sends more rows than the viewer's clock has seconds: one
        // dot a second drops the extra ones, at most one for each second it gains.
        const int nPeriod = GetParam().nPeriodMs;
        int nExtra = nPeriod < 1000 ? (1000 - nPeriod) * (nLastRowSent - nFirstRowSent + 1) / 1000 + 1 : 0;
        // The last row each hold cost: the row recorded after it is the first after the bed's relink.
        std::map<const Hold*, int> lastLost;
        for (int i = 0; i < nCount; ++i) {
            const int r = a.rows[static_cast<size_t>(i)];
            if (i > 0) {
                const int prev = a.rows[static_cast<size_t>(i) - 1];
                for (int lost = prev + 1; lost < r; ++lost) {
                    const Hold* h = HoldLosing(GetParam().holds, lost - nFirstRowSent);
                    if (h != nullptr) lastLost[h] = lost;
                    EXPECT_TRUE((GetParam().bFaults && MayBeLost(lost - nFirstRowSent)) || h != nullptr ||
                                nExtra-- > 0)
                        << "row " << lost << " was lost";
                }
                if (r == prev) {
                    // A dot without data holds what the dot before holds: only for a row that never
                    // came (the next row recorded is not the one after), and only as long as the bed
                    // holds a value, counted from the row's own second. The last row sent may have
                    // been read just past its task with no row after it to show so (one that does
                    // moves it back), and the slot it left holds the row before.
                    int next = r;
                    for (int k = i + 1; k < nCount && next == r; ++k) next = a.rows[static_cast<size_t>(k)];
                    EXPECT_TRUE(next > r + 1 || next == r || next == nLastRowSent || nSlotsWithout-- > 0)
                        << "row " << r << " recorded twice (dot " << i << ")";
                    if (const auto sent = sentAt.find(r); sent != sentAt.end()) {
                        const int64_t nHeld = sent->second.msecsTo(
                            vb::ToQDateTime(saved.DotTime(index[static_cast<size_t>(i)])));
                        EXPECT_LE(nHeld, kLatestMs + kHeldMs) << "row " << r << " held in dot " << i << ", "
                                                              << nHeld << " ms after its sending";
                    }
                    continue;
                }
            }
            const auto sent = sentAt.find(r);
            if (sent == sentAt.end()) continue;
            const auto offOf = [&](int nDot) {
                return sent->second.msecsTo(vb::ToQDateTime(saved.DotTime(index[static_cast<size_t>(nDot)])));
            };
            const int64_t nOff = offOf(i);
            // A row whose values are the row before's, with the dot after holding it too: the dot
            // may as well hold the row before once more (a slot its row left), and the trace shows
            // nothing sent after the dot's time; the row's own first dot is then the next one.
            const bool bAsBefore = i > 0 && i + 1 < nCount && a.rows[static_cast<size_t>(i) - 1] == r - 1 &&
                                   a.rows[static_cast<size_t>(i) + 1] == r &&
                                   testsupport::SameValues(recording, r - 1, recording, r);
            const int64_t nOffEarliest = bAsBefore ? offOf(i + 1) : nOff;
            nMin = std::min(nMin, nOffEarliest);
            nMax = std::max(nMax, nOff);
            EXPECT_GE(nOffEarliest, nEarliest)
                << "dot " << i << " of row " << r << " stands before its second";
            EXPECT_LE(nOff, nLatest) << "dot " << i << " of row " << r << " stands after its second";
        }
        std::printf(
            "%d dots hold rows %d..%d with %d repeats and %d rows left out; dot time minus send "
            "time %lld..%lld ms\n",
            nCount, a.FirstRow(), a.LastRow(), a.nRepeats, a.nSkips, static_cast<long long>(nMin),
            static_cast<long long>(nMax));
        ExpectRelinksOnTime(saved, a, index, lastLost);
        // After the monitor's silence, the first rows recorded reach the chart within 3 s of their
        // sending (a midwife watching the bed sees it going on), or after a stand of the viewer's
        // loop on its return within 3 s of the stand's end.
        if (m_nFirstRowAfterSilence < 0) return;
        int nStandMs = 0;
        for (const Hold& h : *GetParam().holds) nStandMs = std::max(nStandMs, h.nStandMs);
        int nChecked = 0;
        for (int i = 0; i < nCount; ++i) {
            const int r = a.rows[static_cast<size_t>(i)];
            const auto sent = sentAt.find(r);
            const auto k = static_cast<size_t>(index[static_cast<size_t>(i)]);
            if (r < m_nFirstRowAfterSilence || sent == sentAt.end() || k >= dotChanged.size()) continue;
            const int64_t nMs = sent->second.msecsTo(dotChanged[k]);
            std::printf("row %d after the silence on the chart %lld ms after its sending\n", r,
                        static_cast<long long>(nMs));
            EXPECT_LE(nMs, kChartMs + nStandMs) << "row " << r << " after the monitor's silence";
            if (++nChecked == 5) break;
        }
        EXPECT_EQ(nChecked, 5) << "rows recorded after the monitor's silence";
    }
    // The first row recorded after each relink a hold made (the rows lost to it end there): its dot
    // at or after the row's sending (but for the grid's few milliseconds) and within kLatestMs.
    void ExpectRelinksOnTime(const clsDevice& saved, const testsupport::DotAlignment& a,
                             const std::vector<int>& index,
                             const std::map<const Hold*, int>& lastLost) const {
        int nSeen = 0, nLastFirst = -1;
        for (const auto& [h, nLost] : lastLost) {
            if (h->kind == Hold::kLate) continue;
            const auto first = std::upper_bound(a.rows.begin(), a.rows.end(), nLost);
            // Two holds of one relink (a stop within a silence) end at the same row.
            if (first == a.rows.end() || *first == nLastFirst) continue;
            nLastFirst = *first;
            const auto sent = sentAt.find(*first);
            if (sent == sentAt.end()) continue;
            const auto i = static_cast<size_t>(first - a.rows.begin());
            const int64_t nOff = sent->second.msecsTo(vb::ToQDateTime(saved.DotTime(index[i])));
            std::printf(
                "first row after the relink of the hold at row %d: row %d, dot time minus send time "
                "%lld ms\n",
                h->nRow, *first, static_cast<long long>(nOff));
            ++nSeen;
            if (GetParam().nRelinks == 0) continue;
            EXPECT_GE(nOff, -kGridMs)
                << "row " << *first << ", the first after a relink, stands before its sending";
            EXPECT_LE(nOff, kLatestMs) << "row " << *first << ", the first after a relink, stands late";
        }
        if (GetParam().nRelinks > 0) EXPECT_EQ(nSeen, GetParam().nRelinks) << "relinks seen";
    }
    // A dot stands at most a second after the moment its row was sent, plus the gateway's pass
    // (every 500 ms, a quarter second after the monitor's chunk); never before it, but for the
    // few milliseconds by which the main loop's grid may miss the wall clock's second.
    static constexpr int kLatestMs = 1250;
    static constexpr int kWideJitterLatestMs = 1600;
    static constexpr int kFastJitterMarginMs = 180;
    // The bed lets a value go three seconds after it came.
    static constexpr int kHeldMs = 3000;
    // The gateway drops a station silent for longer than ten seconds.
    static constexpr int kDroppedAfterMs = 10000;
    static constexpr int kChartMs = 3000;
    static constexpr int kGridMs = 20;
    static constexpr int kTickMs = 100;

    // Archives the live bed into the embedded database and its archive folder and checks the row
    // and the files against the recording.
    void ArchiveAndCheck() {
        clsDevice& bed = viewer->LiveBed();
        ASSERT_NE(gDB, nullptr);
        ASSERT_TRUE(gDB->bInitOK);
        const testsupport::RealCtg dots = Dots(bed);
        const vb::Date tStart = bed.ExamInfo.tStart;
        ASSERT_TRUE(bed.LockDevice(0));
        const bool bArchived = bed.SaveArchive();
        bed.Clear(true, true);
        EXPECT_TRUE(bed.UnlockDevice());
        ASSERT_TRUE(bArchived);
        clsDB& gdb = *gDB;

        int32_t nRows = 0, nPatients = 0, nTime = 0;
        (void)gdb.Exam_GetInfo(nRows, nPatients, nTime);
        ASSERT_EQ(nRows, 1);
        clsExamInfo row;
        ASSERT_TRUE(gdb.Exam_GetOne(1, row));
        EXPECT_EQ(row.nTimeLen, dots.fhr1.size());
        EXPECT_EQ(row.nDevNo, liverun::kLiveBedNo);
        EXPECT_EQ(row.tStart, tStart);
        const QString stem = gdb.sDBPath + u'/' + row.sFilePath;
        EXPECT_TRUE(QFileInfo::exists(stem + QStringLiteral(".trc"))) << stem.toStdString();

        clsDevice archived;
        archived.Init(liverun::kLiveBedNo, 0, clsDevice::kArchive, false, stem, QString());
        const testsupport::RealCtg kept = Dots(archived);
        EXPECT_EQ(kept.fhr1, dots.fhr1);
        EXPECT_EQ(kept.fhr2, dots.fhr2);
        EXPECT_EQ(kept.ua, dots.ua);
        // The live bed starts empty, its files gone into the archive.
        EXPECT_EQ(bed.CTG.Count(), 0);
        EXPECT_FALSE(QFileInfo::exists(bed.sFileName + QStringLiteral(".trc")));
    }

    // Ninety seconds of the recording played through: the bed stays linked to the monitor's
    // protocol version, its trace holds one dot per second from the start rule's third second on,
    // each the second of the recording it stands for, under one start mark and no gap mark, and the
    // recording is archived.
    void PlayThrough() {
        if (!Prepare()) {
            if (!sSkip.empty()) GTEST_SKIP() << sSkip;
            return;
        }
        StartRoad();
        if (HasFatalFailure()) return;
        const int nRows = GetParam().nRows;
        ASSERT_TRUE(PlayUntilRow(nFirstRowSent + nRows - 1, (nRows + 60) * 1000))
            << "the monitor played up to row " << nLastRowSent;
        StopMonitorAndSettle();
        EXPECT_TRUE(viewer->LiveBed().bLinked);
        const monitorsim::Protocol p = GetParam().protocol;
        EXPECT_EQ(viewer->LiveBed().nProtocolVer, p == monitorsim::Protocol::V10   ? 0x10
                                                  : p == monitorsim::Protocol::V11 ? 0x11
                                                                                   : 0x12);

        const std::unique_ptr<clsDevice> saved = SavedTrace();
        const testsupport::RealCtg dots = Dots(*saved);
        // The rows a stop of the viewer past the gateway's patience never got are not recorded.
        int nNeverForwarded = 0;
        if (const std::vector<Hold>* holds = GetParam().holds)
            for (const Hold& h : *holds)
                if (StopsTheViewer(h.kind)) nNeverForwarded += std::max(0, (h.nMs - kDroppedAfterMs) / 1000);
        // A monitor clock that runs fast has its extra rows dropped, one for each second it gains.
        const int nGained = std::max(0, 1000 - GetParam().nPeriodMs) * nRows / 1000;
        ASSERT_GE(dots.fhr1.size(), nRows - 10 - nNeverForwarded - nGained);
        if (GetParam().bFaults || GetParam().holds != nullptr)
            ExpectOnTime(*saved, dots);
        else
            (void)ExpectRun(dots, 0, static_cast<int>(dots.fhr1.size()), nFirstRowSent);
        const std::vector<Mark> marks = Marks(*saved);
        ASSERT_FALSE(marks.empty());
        EXPECT_EQ(marks.front().nID, 10);
        EXPECT_EQ(marks.front().nDot, 0);
        // A gap mark only after a stop of the viewer that left a minute or more without a dot (the
        // gateway forwards its first ten seconds), with the new start a minute of empty dots later.
        int nGaps = 0;
        if (const std::vector<Hold>* holds = GetParam().holds)
            for (const Hold& h : *holds)
                if (StopsTheViewer(h.kind) && h.nMs - kDroppedAfterMs >= 60000 - 2000) ++nGaps;
        for (size_t i = 0; i < marks.size(); ++i) {
            if (marks[i].nID != 9) continue;
            EXPECT_GT(nGaps--, 0) << "a gap mark at dot " << marks[i].nDot;
            const auto start = std::find_if(marks.begin() + static_cast<std::ptrdiff_t>(i), marks.end(),
                                            [](const Mark& m) { return m.nID == 10; });
            ASSERT_NE(start, marks.end()) << "no start mark after the gap mark at dot " << marks[i].nDot;
            EXPECT_EQ(start->nDot, marks[i].nDot + 60);
        }

        ArchiveAndCheck();
    }

    testsupport::TestEnv env;
    testsupport::SocatPair pair;
    testsupport::RealCtg recording;
    std::string sSkip;  // why the road cannot be built here, when Prepare says so
    int nListenPort = 0;
    qint64 nVidoPid = 0;
    int nFirstRowSent = -1, nLastRowSent = -1;
    std::map<int, QDateTime> sentAt;  // when the monitor sent each row
    bool bPlaying = true;             // the monitor's clock runs
    QTimer m_step;                    // the monitor's clock
    int64_t m_nStepOrigin = 0, m_nStepsDone = 0;
    int64_t m_nStalled = -1;        // the last step at which the gateway was stopped
    int m_nStallAtTickMs = 0;       // the viewer stops for as long at its next tick
    int m_nStallAtTickStartMs = 0;  // and at the start of its next tick
    std::thread m_atWork;           // stops the gateway while it works (StallGatewayAtWork)
    int64_t m_nSilenced = -1;       // the last step at which the monitor went silent
    int64_t m_nSilentUntil = -1;    // the monitor connects again then
    int m_nFirstRowAfterSilence = -1;
    int m_nReconnectLeadMs = 300;      // before its next row
    int m_nStandAfterReconnectMs = 0;  // the viewer's loop stands that long once it is back
    // When each dot of the live bed last changed (a dot recorded without data takes its second's
    // values when its second comes late): when its final value reached the chart.
    std::vector<QDateTime> dotChanged;
    testsupport::RealCtg dotSeen;
    std::unique_ptr<liverun::HeadlessViewer> viewer;
    std::unique_ptr<monitorsim::MonitorLink> monitor;
    std::unique_ptr<MonitorOnItsThread> ownThread;  // or the monitor plays on a thread of its own
    bool m_bStood = false;                          // the stand of nStandRow is over
};

}  // namespace road
