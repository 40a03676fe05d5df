/*
 * Runs the serial link from a timer. Each tick moves waiting bytes into m_Pending, CutFrames takes
 * whole frames off its front, Decode checks them, and CalvoraDecode either identifies the monitor
 * or repacks the payload for SendData. While the record is unlinked a good frame serves only to
 * identify; the ones after it are forwarded. Init must supply the port and timer before a tick can
 * work, and Over lets go of both, so a later tick returns at once.
 */
#include "Vido/cltCalvoraDev.h"

#include <memory>

#include "Vido/TovraFrame.h"
#include "Vido/VidoLog.h"
#include "Vido/clsRS485.h"
#include "common/LinkFrame.h"
#include "common/mdlDefine.h"
#include "common/mdlDown.h"
#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"
#include "common/vb/Convert.h"

namespace vido {

namespace {

const QString kApp = QStringLiteral("Calvora");
const QString kSection = QStringLiteral("Calvora");
// The shortest reply that can identify a monitor.
constexpr int32_t kMinIdentLen = 7;

// A stored switch as the settings hold it: "-1"/"0", or "True"/"False".
bool SettingBool(const QString& s) {
    const QString t = s.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    return vb::Val(t) != 0;
}

void LogPortError(const QString& sProc, const SerialPort* comm) {
    mdlFunLib::LogError(QStringLiteral("cltCalvoraDev.") + sProc, QString(), 0,
                        {mdlFunLib::kCommErrOther, comm ? comm->LastErrorText() : QString()});
}

}  // namespace

cltCalvoraDev::cltCalvoraDev(clsRS485& rs485, const SerialLinkAttr& attr) : m_rs485(rs485), m_attr(attr) {
    LoadAttr();
    // A "0" left in the store by an earlier run would otherwise make ReadEnabledSetting give the
    // port up.
    mdlFunLib::MySaveSetting(kApp, kSection, QStringLiteral("nEnabled"), QStringLiteral("-1"));
    SetEnabled(true);
    clsDevice* d = Add(QStringLiteral("Dev255"));
    d->Init(clsDevice::kSerial, kLiveDeviceNo, QString());
    nReceiveLen = 0;
    m_LinkMsg.Init(platform::JoinPath(platform::ProgramFolder(), QStringLiteral("calvoranet.log")));
}

cltCalvoraDev::~cltCalvoraDev() {
    Over();
}

clsDevice* cltCalvoraDev::Add(const QString& sKey) {
    return m_list.Add(std::make_unique<clsDevice>(), sKey);
}

void cltCalvoraDev::LoadAttr() {
    nWaitTimeout =
        vb::ValLong(mdlFunLib::MyGetSetting(kApp, kSection, QStringLiteral("nWaitTimeout"), "2000"));
}

void cltCalvoraDev::SaveAttr() const {
    mdlFunLib::MySaveSetting(kApp, kSection, QStringLiteral("nWaitTimeout"), QString::number(nWaitTimeout));
}

// Enabling opens nothing itself; the next part of Timer does that. When disabling, the port is
// closed before nRunning is stored as "0", because the viewer's download takes that value as the
// sign that the port is free.
void cltCalvoraDev::SetEnabled(bool bEnabled) {
    m_bEnabled = bEnabled;
    if (!bEnabled) {
        CloseComm();
        if (m_tmr) m_tmr->SetInterval(kIdleMs);
        if (clsDevice* d = Dev255()) {
            d->SetLinked(false);
            // With -1, the next frame starts the receive clock afresh in MarkAlive instead of
            // being measured against the time before the pause.
            d->nLastReceiveClk = -1;
        }
    }
    mdlFunLib::MySaveSetting(kApp, kSection, QStringLiteral("nRunning"),
                             bEnabled ? QStringLiteral("-1") : QStringLiteral("0"));
}

void cltCalvoraDev::Init(SerialPort& commNewCalvora, LinkTimer& tmrNewCalvora) {
    m_comm = &commNewCalvora;
    m_tmr = &tmrNewCalvora;
    m_bPortOpen = false;
    StartSearchAtPortUsing(*m_comm, m_attr.nCommPort);
    const bool bOpened = mdlFunLib::SelectCommPort(*m_comm, m_attr.nCommPort, true) && OpenComm();
    if (bOpened) ExitDownloadMode();
    // A port that could not be opened is tried again once a second, as after a close: a tick every
    // 10 ms for a missing port would keep the gateway busy for nothing.
    m_tmr->SetInterval(bOpened ? kTickMs : kIdleMs);
    m_tmr->SetEnabled(true);
}

// Also called by the destructor, so it may run twice; the null pointers make the second run skip
// the port. The port object must still exist at the first run.
void cltCalvoraDev::Over() {
    CloseComm();
    while (Count() > 0) Remove(1);
    if (m_comm && m_comm->PortOpen()) m_comm->SetPortOpen(false);
    m_comm = nullptr;
    m_tmr = nullptr;
}

bool cltCalvoraDev::OpenComm(bool bLog) {
    if (!m_comm) return false;
    // Bytes from an earlier opening must not be joined to the first ones of this one.
    m_Pending.clear();
    if (OpenLinkPort(*m_comm) != 0) {
        m_bPortOpen = false;
        if (bLog) LogPortError(QStringLiteral("OpenComm"), m_comm);
        return false;
    }
    m_bPortOpen = true;
    return true;
}

void cltCalvoraDev::CloseComm() {
    // Cleared before the early return below, so the link counts as closed even when the port
    // object already is.
    m_bPortOpen = false;
    // A frame begun on the port is lost with it.
    m_Pending.clear();
    if (!m_comm || !m_comm->PortOpen()) return;
    m_comm->ClearBuffers();
    if (m_comm->SetPortOpen(false) != 0) LogPortError(QStringLiteral("CloseComm"), m_comm);
}

void cltCalvoraDev::GetReceive() {
    nReceiveLen = 0;
    if (!m_bPortOpen || !m_comm) return;
    const QByteArray bytes = m_comm->Input();
    if (clsDevice* d = Dev255()) ReceiveBytes(*d, bytes);
}

void cltCalvoraDev::ExitDownloadMode() {
    if (!m_bPortOpen || !m_comm) return;
    // Input that arrived before the order is discarded, so it is not cut as frames afterwards.
    m_comm->ClearBuffers();
    m_comm->SetRThreshold(0);
    mdlDown::Order order{};
    mdlDown::GetExitDownloadModeOrder(order);
    if (!m_comm->Output(mdlDown::ToBytes(order))) LogPortError(QStringLiteral("ExitDownloadMode"), m_comm);
}

// Acts only on the change to disabled. The change back is left to Timer, whose interval is then a
// second.
void cltCalvoraDev::ReadEnabledSetting() {
    m_bEnabledSetting =
        SettingBool(mdlFunLib::MyGetSetting(kApp, kSection, QStringLiteral("nEnabled"), "-1"));
    // The download waits for the port: given up now, not at the next tick a second later.
    if (!m_bEnabledSetting && m_bEnabled && m_tmr) SetEnabled(false);
}

bool cltCalvoraDev::Timer() {
    if (!m_tmr) return false;
    // Off while the tick works; the paths that finish a tick switch it on again. Only a missing
    // record leaves it off.
    m_tmr->SetEnabled(false);
    clsDevice* d = Dev255();
    if (!d) return false;
    const int32_t now = mdlFunLib::TickCount();
    if (!m_bEnabledSetting) {
        if (m_bEnabled) SetEnabled(false);
        m_tmr->SetEnabled(true);
        return true;
    }
    // The port is still closed at this point, so the same tick goes on to the reopening branch
    // below.
    if (!m_bEnabled) SetEnabled(true);
    if (m_bPortOpen && m_comm) {
        if (m_comm->InBufferCount() > 0) {
            GetReceive();
            m_tmr->SetInterval(kTickMs);
        } else if (!m_Pending.isEmpty()) {
            // Counted from the last bytes, not from the start of the frame: with bytes last seen
            // at 1000, a tick at 1299 still waits and one at 1300 drops them.
            if (mdlFunLib::TickDiff(now, m_nLastBytesClk) >= kStaleMs) DropStaleFrame(*d);
        } else if (m_attr.nCommPort == 0 && !CheckCommHealth()) {
            // Reached only with no fixed port number and nothing waiting or half received. Closing
            // sends the following ticks, now a second apart, to ChooseCommPort.
            m_tmr->SetInterval(kIdleMs);
            CloseComm();
        }
    } else if (m_comm && mdlFunLib::ChooseCommPort(*m_comm, m_attr.nCommPort) && OpenComm(false)) {
        // The link's own open is the port's test: a test open first would take the system's port
        // lock (a file flushed to disk) twice at every try.
        ExitDownloadMode();
        m_tmr->SetInterval(kTickMs);
    }
    // Silence is judged after the port was read, and any bytes seen are a sign of life, whole
    // frames or not: a damaged frame costs only itself, and bytes that waited through a stalled
    // loop are no time-out.
    if (d->bLinked && mdlFunLib::TickDiff(mdlFunLib::TickCount(), m_nLastBytesClk) >= nWaitTimeout) {
        d->DevMsg.Add(QStringLiteral("cltCalvoraDev.Timer"), QStringLiteral("Wait Timeout"));
        // The port stays open. Unlinking makes the next good frame identify the monitor again.
        d->SetLinked(false);
        d->nLastReceiveClk = -1;
    }
    m_tmr->SetEnabled(true);
    return true;
}

bool cltCalvoraDev::CheckCommHealth() {
    bool bAnyLinked = false;
    for (int i = 1; i <= Count(); ++i) bAnyLinked = bAnyLinked || Item(i)->bLinked;
    return PortHealthy(m_nHealthClk, bAnyLinked, m_attr.nCOMHealthTimeout);
}

// An empty read sets nInput to 0 but leaves m_nLastBytesClk alone, so the silence and stale-frame
// tests keep counting. nReceiveLen is non-zero only while the bytes are being cut.
void cltCalvoraDev::ReceiveBytes(clsDevice& Device, const QByteArray& bytes) {
    nReceiveLen = static_cast<int32_t>(bytes.size());
    Device.nInput = nReceiveLen;
    Device.nTotalInput += nReceiveLen;
    if (nReceiveLen > 0) {
        m_Pending += bytes;
        m_nLastBytesClk = mdlFunLib::TickCount();
        CutFrames(Device);
    }
    nReceiveLen = 0;
}

void cltCalvoraDev::CutFrames(clsDevice& Device) {
    // Two bytes hold the length field, without which no frame can be measured.
    while (m_Pending.size() >= 2) {
        const linkframe::Cut f = linkframe::ReadFrame(vb::AsSpan(m_Pending), conMaxFrameLen);
        if (f.verdict == linkframe::Verdict::kBadLength) {
            // Nothing after a bad length can be placed: the kept bytes are dropped, the next read
            // starts afresh.
            Reject(Device, QStringLiteral("cltCalvoraDev.Decode"),
                   QStringLiteral("Head package : Invalid Frame Len (%1)").arg(f.L));
            m_Pending.clear();
            return;
        }
        // The frame is still incomplete: its bytes stay for the next read, or until DropStaleFrame
        // removes them.
        if (!f.Placed()) return;
        // Copied out before the removal, because a span into m_Pending would not survive the
        // change.
        const QByteArray frame = m_Pending.left(f.Size());
        m_Pending.remove(0, f.Size());
        // Comes before Decode, so a frame with a wrong sum or style still counts as a sign of
        // life.
        MarkAlive(Device);
        // Reset here because Decode can return on a short frame before it sets the flag.
        m_bHeadBad = false;
        Decode(Device, vb::AsSpan(frame));
        if (m_bHeadBad) {
            m_Pending.clear();
            return;
        }
    }
}

// Logs what was received against what the length field promised: 12 bytes kept with a length field
// of 20 give "Rec/Exp=12/22", as the field does not count its own two bytes.
void cltCalvoraDev::DropStaleFrame(clsDevice& Device) {
    const auto n = static_cast<int32_t>(m_Pending.size());
    if (n < linkframe::kMinFrameBytes)
        Reject(Device, QStringLiteral("cltCalvoraDev.Decode"), QStringLiteral("Receive Len=%1<7").arg(n));
    else
        Reject(Device, QStringLiteral("cltCalvoraDev.Decode"),
               QStringLiteral("Head package : Rec/Exp=%1/%2")
                   .arg(n)
                   .arg(linkframe::ReadL(vb::AsSpan(m_Pending), 0) + 2));
    m_Pending.clear();
}

// The first frame after a reset only starts the clock; statistics begin with the second, so the
// silence before the first is not measured.
void cltCalvoraDev::MarkAlive(clsDevice& Device) const {
    if (Device.nLastReceiveClk == -1)
        Device.nLastReceiveClk = mdlFunLib::TickCount();
    else
        Device.CheckPerformance();
}

bool cltCalvoraDev::Reject(clsDevice& Device, const QString& sSource, const QString& sText) {
    if (Debugging()) Device.DevMsg.Add(sSource, sText);
    return false;
}

// True means the frame was well formed, not that it was forwarded: the result of CalvoraDecode is
// not passed on.
bool cltCalvoraDev::Decode(clsDevice& Device, vb::ByteSpan frame) {
    const QString sSource = QStringLiteral("cltCalvoraDev.Decode");
    const auto n = static_cast<int32_t>(frame.size());
    if (n < linkframe::kMinFrameBytes)
        return Reject(Device, sSource, QStringLiteral("Receive Len=%1<7").arg(n));
    const linkframe::Cut f = linkframe::ReadFrame(frame, conMaxFrameLen, {kStyleFetal});
    // Assumed bad until length and sum have passed, so the early returns below need not set it.
    // CutFrames then drops the bytes that follow.
    m_bHeadBad = true;
    if (f.verdict == linkframe::Verdict::kBadLength)
        return Reject(Device, sSource, QStringLiteral("Head package : Invalid Frame Len (%1)").arg(f.L));
    if (n != f.Size())
        return Reject(Device, sSource, QStringLiteral("Head package : Rec/Exp=%1/%2").arg(n).arg(f.Size()));
    if (f.verdict == linkframe::Verdict::kBadSum)
        return Reject(Device, sSource, QStringLiteral("Head package : Checksum invaild"));
    // From here the frame's limits are proven, so a wrong style costs this frame alone and the
    // ones behind it are still cut.
    m_bHeadBad = false;
    if (f.verdict == linkframe::Verdict::kBadStyle)
        return Reject(Device, sSource,
                      QStringLiteral("Head package : Invalid Package style(%1)").arg(f.nStyle));
    CalvoraDecode(Device, f.payload);
    return true;
}

// A linked monitor must send exactly nRequireLen bytes under its own number. Anything else unlinks
// it, and that frame is lost; the next one goes through identification, which can take up a
// changed set of modules.
bool cltCalvoraDev::CalvoraDecode(clsDevice& Device, vb::ByteSpan payload) {
    const QString sSource = QStringLiteral("cltCalvoraDev.CalvoraDecode");
    const auto nLen = static_cast<int32_t>(payload.size());
    if (Device.bLinked) {
        bool bOK = false;
        if (nLen != Device.nRequireLen)
            Device.DevMsg.Add(sSource, QStringLiteral("Rec/Exp=%1/%2").arg(nLen).arg(Device.nRequireLen));
        else
            bOK = m_rs485.CheckFrame(Device, payload);
        if (!bOK) {
            Device.SetLinked(false);
            return false;
        }
        QByteArray buf(reinterpret_cast<const char*>(payload.data()), nLen);
        // The buffer is made larger than the payload before packing, so from here nSend, not
        // buf.size(), tells how much to send.
        buf.resize(mdlFunLib::MaxVar(nLen, conMaxFrameLen + 1));
        int32_t nSend = nLen;
        Tovra_PackData(Device.nDeviceNo, kStyleFetal, buf, nSend);
        // Calling an empty std::function would throw; with no receiver set, the frame is dropped
        // and still counts as good.
        if (SendData) SendData(Device.nDeviceNo, buf, nSend);
        return true;
    }
    if (nLen < kMinIdentLen) {
        Device.DevMsg.Add(sSource, QStringLiteral("Rec/Exp=%1/>=7").arg(nLen));
        return false;
    }
    if (!m_rs485.InitDevice(Device, payload)) return false;
    // The identifying frame itself is not forwarded, unlike on the Ethernet link, which sends it
    // on at once.
    Device.SetLinked(true);
    return true;
}

void cltCalvoraDev::AddMsg(const QString& sMsg) {
    m_LinkMsg.Add(QStringLiteral("cltCalvoraDev"), sMsg);
}

// The handlers are set before Init, which starts the timer. They hold the list by reference, so
// Calvora_TaskOver must run before the list is destroyed.
void Calvora_TaskInit(cltCalvoraDev& list, SerialPort& commCalvora, LinkTimer& tmrCalvora) {
    commCalvora.OnComm = [&list](int32_t nEvent) { commCalvora_OnComm(list, nEvent); };
    tmrCalvora.OnTimer = [&list] { tmrCalvora_Timer(list); };
    list.Init(commCalvora, tmrCalvora);
}

void Calvora_TaskOver(SerialPort& commCalvora, LinkTimer& tmrCalvora) {
    ReleaseControls(commCalvora, tmrCalvora);
}

void commCalvora_OnComm(cltCalvoraDev& list, int32_t nCommEvent) {
    // Lower event codes are ignored here, since Timer collects received bytes by polling the port.
    if (nCommEvent > 1000) list.AddMsg(mdlFunLib::CommEventText(nCommEvent));
}

void tmrCalvora_Timer(cltCalvoraDev& list) {
    list.Timer();
}

}  // namespace vido
