#pragma once
// The download flow's world for tests: fake serial and TCP links and fake timers on one timeline,
// a simulated monitor's memory answering on either link, the settings store of a test, and the live
// bed "Dev255" in a bed collection. Run(ms) moves the timeline (and the fake clock) and fires what
// falls due in order: bytes a link delivers 1 ms after the order that asked for them, and timers.
#include <QDateTime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/link/clsDownFlow.h"
#include "common/funlib/Settings.h"
#include "tests/Viewer/link/LinkFixture.h"
#include "tests/support/DownloadMemory.h"
#include "tests/support/ScopedLang.h"

namespace downtest {

class Timeline {
public:
    explicit Timeline(testsupport::FakeClock& clock) : m_clock(clock) {}
    [[nodiscard]] int64_t Now() const { return m_now; }
    // Schedules fn at Now() + ms; returns its id.
    int At(int64_t ms, std::function<void()> fn) {
        const int id = ++m_nextId;
        m_events[id] = {m_now + ms, std::move(fn)};
        return id;
    }
    void Cancel(int id) { m_events.erase(id); }
    void Run(int64_t ms) {
        const int64_t end = m_now + ms;
        for (;;) {
            auto next = m_events.end();
            for (auto it = m_events.begin(); it != m_events.end(); ++it)
                if (it->second.due <= end && (next == m_events.end() || it->second.due < next->second.due))
                    next = it;
            if (next == m_events.end()) break;
            Advance(next->second.due);
            auto fn = std::move(next->second.fn);
            m_events.erase(next);
            fn();
        }
        Advance(end);
    }

private:
    struct Event {
        int64_t due;
        std::function<void()> fn;
    };
    void Advance(int64_t to) {
        if (to > m_now) m_clock.AdvanceMs(static_cast<uint32_t>(to - m_now));
        m_now = std::max(m_now, to);
    }
    testsupport::FakeClock& m_clock;
    int64_t m_now = 0;
    int m_nextId = 0;
    std::map<int, Event> m_events;
};

class FakeTimer final : public downlink::Timer {
public:
    explicit FakeTimer(Timeline& t) : m_t(t) {}
    ~FakeTimer() override { Stop(); }
    void Start(int32_t nMs) override {
        Stop();
        m_nMs = nMs;
        Arm();
    }
    void Stop() override {
        if (m_id != 0) m_t.Cancel(m_id);
        m_id = 0;
    }
    [[nodiscard]] bool Active() const override { return m_id != 0; }

private:
    void Arm() {
        m_id = m_t.At(m_nMs, [this] {
            m_id = 0;
            Arm();  // repeats until stopped
            if (onTimeout) onTimeout();
        });
    }
    Timeline& m_t;
    int32_t m_nMs = 0;
    int m_id = 0;
};

// What went out on a link, and when.
struct Sent {
    int64_t at;
    QByteArray bytes;
};

// The monitor's end of a fake link: what the flow sent, and the monitor's answers arriving 1 ms
// later while the link is up. A write stays in the link's buffer until the event loop runs on (the
// timeline moves) or the flow drains the link; a link closed before then drops it, as real ports do.
class MonitorEnd {
public:
    MonitorEnd(Timeline& t, std::function<bool()> up, std::function<void()> arrived)
        : m_t(t), m_up(std::move(up)), m_arrived(std::move(arrived)) {}
    ~MonitorEnd() {
        if (m_nFlush != 0) m_t.Cancel(m_nFlush);
    }
    MonitorEnd(const MonitorEnd&) = delete;
    MonitorEnd& operator=(const MonitorEnd&) = delete;
    // A write of the flow, on its way.
    void Queue(const QByteArray& bytes) {
        m_pending.push_back(bytes);
        if (m_nFlush == 0)
            m_nFlush = m_t.At(0, [this] {
                m_nFlush = 0;
                Flush();
            });
    }
    // What is on its way goes out now.
    void Flush() {
        std::vector<QByteArray> out;
        out.swap(m_pending);
        for (const QByteArray& b : out) FromFlow(b);
    }
    // The link closed: what was on its way is lost.
    void Drop() { m_pending.clear(); }
    // The flow's bytes: recorded, and answered by the memory when there is one.
    void FromFlow(const QByteArray& bytes) {
        sent.push_back({m_t.Now(), bytes});
        if (memory == nullptr || !m_up()) return;
        monitorsim::OrderCutter cut;
        for (const monitorsim::Order& o : cut.Feed(bytes)) Deliver(memory->Answer(o));
    }
    void Deliver(const QByteArray& bytes) {
        if (bytes.isEmpty()) return;
        m_t.At(1, [this, bytes] {
            if (!m_up()) return;
            in += bytes;
            m_arrived();
        });
    }
    monitorsim::DownloadMemory* memory = nullptr;
    std::vector<downtest::Sent> sent;
    QByteArray in;

private:
    Timeline& m_t;
    std::function<bool()> m_up;
    std::function<void()> m_arrived;
    std::vector<QByteArray> m_pending;
    int m_nFlush = 0;
};

class FakeSerial final : public downlink::SerialLink {
public:
    explicit FakeSerial(Timeline& t)
        : end(
              t, [this] { return m_bOpen; },
              [this] {
                  if (onReadyRead) onReadyRead();
              }) {}
    [[nodiscard]] int32_t CommPort() const override { return m_nPort; }
    void SetCommPort(int32_t nPort) override { m_nPort = nPort; }
    int32_t SetPortOpen(bool) override { return 0; }
    [[nodiscard]] QString LastErrorText() const override { return {}; }
    bool Open() override {
        ++nOpened;
        m_bOpen = true;
        return true;
    }
    void Close() override {
        end.Drop();
        m_bOpen = false;
    }
    [[nodiscard]] bool IsOpen() const override { return m_bOpen; }
    void ClearBuffers() override { end.in.clear(); }
    bool Write(const QByteArray& bytes) override {
        if (!m_bOpen) return false;
        end.Queue(bytes);
        return true;
    }
    bool Drain(int32_t) override {
        end.Flush();
        return m_bOpen;
    }
    QByteArray ReadAll() override { return std::exchange(end.in, QByteArray()); }
    MonitorEnd end;
    int nOpened = 0;

private:
    int32_t m_nPort = 1;
    bool m_bOpen = false;
};

class FakeTcp final : public downlink::TcpLink {
public:
    explicit FakeTcp(Timeline& t)
        : end(
              t, [this] { return m_bConnected; },
              [this] {
                  if (onReadyRead) onReadyRead();
              }),
          m_t(t) {}
    bool Listen(uint16_t nPort) override {
        nListenPort = nPort;
        m_bListening = true;
        return true;
    }
    bool Accept() override {
        if (!m_bListening) return false;
        m_bListening = false;
        m_bConnected = true;
        ++nAccepted;
        return true;
    }
    void Close() override {
        end.Drop();
        m_bListening = false;
        m_bConnected = false;
    }
    [[nodiscard]] bool Listening() const override { return m_bListening; }
    [[nodiscard]] bool Connected() const override { return m_bConnected; }
    bool Write(const QByteArray& bytes) override {
        if (!m_bConnected) return false;
        end.Queue(bytes);
        return true;
    }
    bool Drain(int32_t) override {
        end.Flush();
        return m_bConnected;
    }
    QByteArray ReadAll() override { return std::exchange(end.in, QByteArray()); }
    // A monitor connects (as the gateway sent it into download mode) and sends its init reply.
    void MonitorConnects() {
        m_t.At(1, [this] {
            if (onConnectionRequest) onConnectionRequest();
            if (m_bConnected && end.memory != nullptr)
                end.Deliver(end.memory->Answer({0xFF, monitorsim::kOrderMode, 2}));
        });
    }
    MonitorEnd end;
    int nAccepted = 0;
    uint16_t nListenPort = 0;

private:
    Timeline& m_t;
    bool m_bListening = false, m_bConnected = false;
};

// Records what the flow shows.
class RecordingView final : public DownView {
public:
    void ShowFileList() override { ++nShown; }
    void ShowProgress(int32_t nRow, float f) override { progress.push_back({nRow, f}); }
    void SetControlsEnabled(bool b) override {
        bControls = b;
        bCancel = true;
    }
    void SetFetching() override {
        bControls = false;
        bCancel = false;
    }
    void SetBusy(bool) override {}
    void CloseDialog() override { ++nCloseAsked; }
    int nShown = 0, nCloseAsked = 0;
    bool bControls = false, bCancel = true;
    std::vector<std::pair<int32_t, float>> progress;
};

// The serial ports present on the machine, as the port search sees them.
class PresentPorts final : public mdlFunLib::CommPortSource {
public:
    PresentPorts() { mdlFunLib::SetCommPortSource(this); }
    ~PresentPorts() override { mdlFunLib::SetCommPortSource(nullptr); }
    PresentPorts(const PresentPorts&) = delete;
    PresentPorts& operator=(const PresentPorts&) = delete;
    QStringList PresentDevices(const mdlFunLib::CommDeviceTable& /*table*/) override {
        return {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
    }
};

class DownWorld : public linktest::LinkWorld {
protected:
    DownWorld() : timeline(clock) {
        // The hand-over and closing waits read the clock over and over.
        clock.SetStep(1);
        attr = std::make_unique<clsAppAttr>();
        attr->nCommPort = 1;
        attr->sDownloadPath = env.DataDir() + QStringLiteral("/down");
        gAppAttr = attr.get();
        beds = std::make_unique<cltDevice>();
        live = beds->Item(QStringLiteral("Dev255"));
        if (live == nullptr) {
            live = beds->Add(QStringLiteral("Dev255"));
            live->Init(255, 0, clsDevice::kLive, true, env.DataDir() + QStringLiteral("/dev255"), QString());
        }
        live->SetLinked(true);
        gDeviceList = beds.get();
    }
    ~DownWorld() override {
        flow.reset();
        gDeviceList = nullptr;
        beds.reset();
        gAppAttr = nullptr;
    }
    // The flow over fake links; the monitor answers on the links given its memory.
    void Make(bool bSerialMonitor, bool bTcpMonitor) {
        auto s = std::make_unique<FakeSerial>(timeline);
        auto t = std::make_unique<FakeTcp>(timeline);
        serial = s.get();
        tcp = t.get();
        if (bSerialMonitor) serial->end.memory = &memory;
        if (bTcpMonitor) tcp->end.memory = &memory;
        downlink::Ports p;
        p.serial = std::move(s);
        p.tcp = std::move(t);
        p.makeTimer = [this] { return std::make_unique<FakeTimer>(timeline); };
        flow = std::make_unique<clsDownFlow>(std::move(p), view);
    }
    static QString Setting(const char* section, const char* key) {
        return mdlFunLib::MyGetSetting("Calvora", section, key, "");
    }
    // Files of these sizes, the first nNew of them new.
    void Offer(const std::vector<int>& sizes, int nNew) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            monitorsim::StoredFile f;
            f.sID = QStringLiteral("ID%1").arg(i + 1);
            f.tStart = QDateTime(QDate(2024, 3, 1), QTime(8, 0));
            f.bytes.resize(sizes[i]);
            for (int k = 0; k < sizes[i]; ++k)
                f.bytes[k] = static_cast<char>((k * 7 + static_cast<int>(i)) & 0xFF);
            f.bNew = static_cast<int>(i) < nNew;
            memory.Add(f);
        }
    }
    // Opens the flow and lets a monitor answer over TCP until the list is shown.
    void ListOverTcp() {
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nCommProtocol", "1");
        attr->nCommProtocol = 1;
        Make(false, true);
        flow->Load();
        timeline.Run(20);
        tcp->MonitorConnects();
        timeline.Run(200);
    }
    [[nodiscard]] int Shown(const char* sPrompt) const {
        int n = 0;
        for (const auto& s : env.msgBox.shown) n += s.sPrompt.startsWith(QString::fromUtf8(sPrompt)) ? 1 : 0;
        return n;
    }

    testsupport::ScopedLang shipped{testsupport::ScopedLang::Shipped{}};
    PresentPorts ports;
    Timeline timeline;
    std::unique_ptr<clsAppAttr> attr;
    std::unique_ptr<cltDevice> beds;
    clsDevice* live = nullptr;
    monitorsim::DownloadMemory memory;
    RecordingView view;
    FakeSerial* serial = nullptr;
    FakeTcp* tcp = nullptr;
    std::unique_ptr<clsDownFlow> flow;
};

}  // namespace downtest
