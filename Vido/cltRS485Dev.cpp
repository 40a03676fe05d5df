/*
 * Runs the bus as a chain of short steps rather than one blocking loop. MainLoop_RequireStart
 * opens a second; the RequireNext and AttachNext steps then send one order, arm the bus timer and
 * return. The receive event or the timer enters MainLoop_CallDone, which reads the port, passes
 * the reply to RequireDone or AttachDone and moves to the next record. m_nPhase, m_nCallState and
 * the two indexes carry the position between these entries, and MainLoop_Over closes the second
 * with statistics and port recovery. RS485_TaskInit has to wire the events before any of this can
 * advance.
 */
#include "Vido/cltRS485Dev.h"

#include <QStringList>
#include <memory>

#include "Vido/TovraFrame.h"
#include "Vido/VidoLog.h"
#include "Vido/clsRS485.h"
#include "Vido/mdlApp.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/platform/Clock.h"
#include "common/platform/Paths.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

namespace vido {

namespace {

const QString kApp = QStringLiteral("Calvora");
const QString kSection = QStringLiteral("RS485");

// The MECG package of a protocol 1.0 reply that carries FM(AP) before it ends here, with the status
// byte whose bit 4 the viewer reads as the ECG lead status.
constexpr int kEcgStatusByte = 329;
constexpr int kMonitorTypeByte = 4;

// The QByteArray constructor copies the bytes, so the order can be a local of the caller.
QByteArray OrderBytes(const clsRS485::BusOrder& order) {
    return QByteArray(reinterpret_cast<const char*>(order.data()), static_cast<qsizetype>(order.size()));
}

void LogPortError(const QString& sProc, const SerialPort* comm) {
    mdlFunLib::LogError(QStringLiteral("cltRS485Dev.") + sProc, QString(), 0,
                        {mdlFunLib::kCommErrOther, comm ? comm->LastErrorText() : QString()});
}

int32_t Now() {
    return mdlFunLib::TickCount();
}

}  // namespace

// The histogram index is clamped to 0..N-1 while nMax keeps the true value: with N = 1001, a value
// of 1350 counts in bucket 1000 but sets nMax to 1350.
template <int N>
void cltRS485Dev::Measure<N>::Add(int32_t v) {
    nValue = v;
    nMax = mdlFunLib::MaxVar(nMax, v);
    ++buf[static_cast<size_t>(mdlFunLib::LimitVar(v, 0, N - 1))];
}

// nAvg is the index of the fullest bucket, not an arithmetic mean, so a few very slow seconds do
// not shift it.
template <int N>
void cltRS485Dev::Measure<N>::Recompute() {
    nAvg = mdlApp::MaxIndex(buf);
}

// The settings are loaded first because the attach delay is computed from them: with the defaults,
// 0.2 * 7 + 30 = 31.4, rounded to 31 ms. It is computed once here, so a later change of fmsPerByte
// or nBaseDelay does not reach it.
cltRS485Dev::cltRS485Dev(clsRS485& rs485, const SerialLinkAttr& attr) : m_rs485(rs485), m_attr(attr) {
    LoadAttr();
    clsDevice* d = Add(QStringLiteral("Dev255"));
    d->Init(clsDevice::kRS485, kLiveDeviceNo, QString());
    m_BusMsg.Init(platform::JoinPath(platform::ProgramFolder(), QStringLiteral("rs485net.log")));
    m_nAttachDelay = vb::CLng(static_cast<double>(fmsPerByte) * kAttachReplyLen + nBaseDelay);
}

cltRS485Dev::~cltRS485Dev() {
    Over();
}

clsDevice* cltRS485Dev::Add(const QString& sKey) {
    return m_list.Add(std::make_unique<clsDevice>(), sKey);
}

// The fallback texts repeat the values in DefaultAttr and the header's initialisers; a changed
// default has to be changed in all three places.
void cltRS485Dev::LoadAttr() {
    auto get = [](const char* key, const char* def) {
        return mdlFunLib::MyGetSetting(kApp, kSection, QString::fromLatin1(key), def);
    };
    nBaseDelay = vb::ValLong(get("nBaseDelay", "30"));
    fmsPerByte = static_cast<float>(vb::Val(get("fmsPerByte", "0.2")));
    nRequireInterval = vb::ValLong(get("nRequireInterval", "10"));
    nTavolinBWaitForCloseRTS = vb::ValLong(get("nTavolinBWaitForCloseRTS", "80"));
    nTavolinBAddBaseDelay = vb::ValLong(get("nTavolinBAddBaseDelay", "120"));
    nMaxDeviceNo = vb::ValLong(get("nMaxDeviceNo", "32"));
}

void cltRS485Dev::DefaultAttr() {
    nBaseDelay = 30;
    fmsPerByte = 0.2F;
    nRequireInterval = 10;
    nTavolinBWaitForCloseRTS = 80;
    nTavolinBAddBaseDelay = 120;
    nMaxDeviceNo = 32;
}

void cltRS485Dev::SaveAttr() const {
    auto put = [](const char* key, const QString& v) {
        mdlFunLib::MySaveSetting(kApp, kSection, QString::fromLatin1(key), v);
    };
    put("nBaseDelay", QString::number(nBaseDelay));
    put("fmsPerByte", mdlFunLib::SingleToStr(fmsPerByte));
    put("nRequireInterval", QString::number(nRequireInterval));
    put("nTavolinBWaitForCloseRTS", QString::number(nTavolinBWaitForCloseRTS));
    put("nTavolinBAddBaseDelay", QString::number(nTavolinBAddBaseDelay));
    put("nMaxDeviceNo", QString::number(nMaxDeviceNo));
}

// The port search is set up before a port is selected, and a port that cannot be selected here
// leaves m_bPortOpen false, so MainLoop_Over tries again at the end of each bus second.
void cltRS485Dev::Init(SerialPort& commNewRS485, LinkTimer& tmrNewRS485) {
    m_comm = &commNewRS485;
    m_tmr = &tmrNewRS485;
    m_bPortOpen = false;
    StartSearchAtPortUsing(*m_comm, m_attr.nCommPort);
    if (mdlFunLib::SelectCommPort(*m_comm, m_attr.nCommPort, true)) OpenComm();
}

// Can run twice, as the destructor calls it too: by then the list is empty and both pointers are
// null. Records are removed at index 1 because the collection counts from 1 and closes up after
// each removal.
void cltRS485Dev::Over() {
    CloseComm();
    while (Count() > 0) Remove(1);
    // CloseComm may have failed to close the port, so one more attempt is made before the pointer
    // is dropped.
    if (m_comm && m_comm->PortOpen()) m_comm->SetPortOpen(false);
    m_comm = nullptr;
    m_tmr = nullptr;
}

bool cltRS485Dev::OpenComm() {
    if (!m_comm) return false;
    if (OpenLinkPort(*m_comm) != 0) {
        m_bPortOpen = false;
        LogPortError(QStringLiteral("OpenComm"), m_comm);
        return false;
    }
    m_bPortOpen = true;
    return true;
}

// The flag is cleared before anything can fail, so no further order goes out even when the control
// refuses to close.
void cltRS485Dev::CloseComm() {
    m_bPortOpen = false;
    if (!m_comm || !m_comm->PortOpen()) return;
    m_comm->ClearBuffers();
    if (m_comm->SetPortOpen(false) != 0) LogPortError(QStringLiteral("CloseComm"), m_comm);
}

// Without an open port the result is an empty buffer and length 0, which the Done methods treat as
// a monitor that did not answer.
void cltRS485Dev::GetReceive() {
    nReceiveLen = 0;
    m_ReceiveBuf.clear();
    if (!m_bPortOpen || !m_comm) return;
    // The flag says open but the control says closed, so the port was lost in between; CloseComm
    // brings the flag back in line and lets MainLoop_Over reopen it.
    if (!m_comm->PortOpen()) {
        LogPortError(QStringLiteral("GetReceive"), m_comm);
        CloseComm();
        return;
    }
    m_ReceiveBuf = m_comm->Input();
    nReceiveLen = static_cast<int32_t>(m_ReceiveBuf.size());
}

void cltRS485Dev::AddMsg(const QString& msg) {
    m_BusMsg.Add(QStringLiteral("cltRS485Dev.%1:Device%2").arg(m_sLastCmd).arg(m_nLastDevNo), msg);
}

// With the port closed this returns true without sending. The caller still starts its wait, the
// timer ends it with length 0, and so the bus second runs on at its normal pace.
bool cltRS485Dev::SendOrder(clsDevice& Device, const clsRS485::BusOrder& order, const QString& sCmd,
                            int32_t nThreshold, const QString& sLoopTag) {
    m_nLastDevNo = Device.nDeviceNo;
    m_sLastCmd = sCmd;
    if (!m_bPortOpen || !m_comm) return true;
    // Late bytes of an earlier reply are dropped before the order goes out; left in the buffer
    // they would count toward this reply's length. The threshold is the full reply length, so the
    // receive event comes when the whole reply is in.
    m_comm->ClearBuffers();
    m_comm->SetRThreshold(nThreshold);
    if (!m_comm->Output(OrderBytes(order))) {
        LogPortError(QStringLiteral("Dev_") + sCmd + (sCmd == QLatin1String("StopSend") ? "" : "Start"),
                     m_comm);
        CloseComm();
        return false;
    }
    if (!sLoopTag.isEmpty() && m_attr.nShow485Loop != 0)
        sRS485LoopMsg += vb::GeneralDate(mdlFunLib::Now()) + QStringLiteral(", Clock=%1, %2=%3\r\n")
                                                                 .arg(platform::clock().Milliseconds())
                                                                 .arg(sLoopTag)
                                                                 .arg(m_nLastDevNo);
    return true;
}

// The clock is read before sending, so nReceiveTime and nKillTime include the time taken to send
// the order.
void cltRS485Dev::Dev_RequireStart(clsDevice& Device) {
    clsRS485::BusOrder order{};
    clsRS485::GetRequireOrder(Device.nDeviceNo, order);
    m_nCallStartClk = Now();
    SendOrder(Device, order, QStringLiteral("Require"), Device.nRequireLen, QStringLiteral("Require"));
}

void cltRS485Dev::Dev_AttachStart(clsDevice& Device) {
    clsRS485::BusOrder order{};
    clsRS485::GetAttachOrder(Device.nDeviceNo, order);
    SendOrder(Device, order, QStringLiteral("Attach"), kAttachReplyLen, QStringLiteral("Attach"));
}

// No reply is expected: the threshold is 0 and no wait is started, so the main loop's state stays
// as it is.
void cltRS485Dev::Dev_StopSend(clsDevice& Device) {
    clsRS485::BusOrder order{};
    clsRS485::GetStopSendOrder(Device.nDeviceNo, order);
    SendOrder(Device, order, QStringLiteral("StopSend"), 0, QString());
}

// The timer bounds the wait for a monitor that stays silent or answers short. The state is set
// first because MainLoop_CallDone uses it to choose who handles the reply.
void cltRS485Dev::StartWait(int32_t nState, int32_t nDelay) {
    m_nCallState = nState;
    if (!m_tmr) return;
    m_tmr->SetInterval(nDelay);
    m_tmr->SetEnabled(true);
}

// A second still running when the next one is due is ended here. Its order is disarmed first, then
// MainLoop_Over takes its times, which has to happen before m_nLoopStartClk is overwritten below.
void cltRS485Dev::MainLoop_RequireStart() {
    if (m_nPhase != kIdle) {
        if (m_comm) m_comm->SetRThreshold(0);
        if (m_tmr) m_tmr->SetEnabled(false);
        // Kept for the message, since MainLoop_Over sets the phase back to idle.
        const int32_t nOldPhase = m_nPhase;
        const int nIndex = nOldPhase == kRequire ? m_nRequireIndex : m_nAttachIndex;
        MainLoop_Over();
        m_BusMsg.Add(QStringLiteral("MainLoop_RequireStart"),
                     QStringLiteral("Dev%1 %2 unfinish, kill last main loop!")
                         .arg(nIndex)
                         .arg(nOldPhase == kRequire ? QStringLiteral("require") : QStringLiteral("attach")));
    }
    ++m_nSecondGen;
    m_nPhase = kRequire;
    const int32_t now = Now();
    // The first second has no predecessor to measure from, so it is entered as the nominal 1000
    // ms.
    m_CallInterval.nValue = m_nLoopStartClk == -1 ? 1000 : mdlFunLib::TickDiff(now, m_nLoopStartClk);
    m_nLoopStartClk = now;
    // This start moves by exactly 1000 ms and is not read from the clock. The attach window is
    // measured from it, so a second that begins 150 ms late has 750 ms left for attaching, not
    // 900.
    nSysMainLoopStart = mdlFunLib::TickAdd(nSysMainLoopStart, 1000);
    MainLoop_RequireNext(1);
}

// Sends to the first linked record at or after nFrom and returns; MainLoop_CallDone resumes at the
// following index. When no linked record is left, the require phase is timed and the attach phase
// begins.
void cltRS485Dev::MainLoop_RequireNext(int nFrom) {
    m_nCallState = kIdle;
    for (int i = nFrom; i <= Count(); ++i) {
        clsDevice* d = Item(i);
        // Decided before the require is sent. A monitor that loses its link through this second's
        // reply is therefore not marked, and gets its attach order in the next second at the
        // earliest.
        d->bWaitAttach = !d->bLinked;
        if (!d->bLinked) continue;
        Dev_RequireStart(*d);
        m_nRequireIndex = i;
        StartWait(kRequire, d->nRequireDelay);
        return;
    }
    m_nRequirePhaseTime = mdlFunLib::TickDiff(Now(), m_nLoopStartClk);
    m_RequirePhaseTime.nValue = m_nRequirePhaseTime;
    mdlFunLib::MySaveSetting(kApp, kSection, QStringLiteral("nKillTime"),
                             QString::number(m_nRequirePhaseTime));
    m_nPhase = kAttach;
    MainLoop_AttachStart();
}

// Reached from both the receive event and the timer. Both are switched off first so that the other
// one cannot end the same order a second time.
void cltRS485Dev::MainLoop_CallDone() {
    if (m_comm) m_comm->SetRThreshold(0);
    if (m_tmr) m_tmr->SetEnabled(false);
    GetReceive();
    // Taken before the reply is handled, to notice whether the second changed meanwhile. Attach
    // replies need no such test because MainLoop_AttachDone does not wait.
    const uint32_t gen = m_nSecondGen;
    if (m_nCallState == kRequire) {
        if (clsDevice* d = Item(m_nRequireIndex)) MainLoop_RequireDone(*d);
        // The waits after a require let the next second begin; that second has taken the bus.
        if (gen != m_nSecondGen) return;
        MainLoop_RequireNext(m_nRequireIndex + 1);
    } else if (m_nCallState == kAttach) {
        if (clsDevice* d = Item(m_nAttachIndex)) MainLoop_AttachDone(*d);
        MainLoop_AttachNext(m_nAttachIndex + 1);
    }
}

// Bit 3 of the status byte blocks the change: 0x41 becomes 0x51, while 0x48 stays 0x48. Both size
// tests guard the index, so the status byte is touched when the reply has at least 330 bytes.
void cltRS485Dev::AdjustVersion10(const clsDevice& Device, QByteArray& reply) const {
    if (Device.nProtocolVer != 0x10 || Device.nMonitorType > 12) return;
    if (reply.size() > kMonitorTypeByte) reply[kMonitorTypeByte] = static_cast<char>(Device.nMonitorType);
    // The status byte is at 329 only when FM(AP) comes before MECG; other layouts are left alone.
    if (!Device.bHaveECG || !Device.bHaveFMAP || reply.size() <= kEcgStatusByte) return;
    const auto status = static_cast<uint8_t>(reply[kEcgStatusByte]);
    if ((status & 0x08) == 0) reply[kEcgStatusByte] = static_cast<char>(status | 0x10);
}

// A reply passes when its length is exactly nRequireLen and CheckFrame accepts it. One failure is
// enough to reset the good run and unlink the monitor.
bool cltRS485Dev::MainLoop_RequireDone(clsDevice& Device) {
    Device.nReceiveTime = mdlFunLib::TickDiff(Now(), m_nCallStartClk);
    bool bPass = false;
    if (nReceiveLen != Device.nRequireLen) {
        Device.DevMsg.Add(QStringLiteral("cltRS485Dev.MainLoop_RequireDone"),
                          QStringLiteral("Rec/Exp=%1/%2").arg(nReceiveLen).arg(Device.nRequireLen));
    } else {
        bPass = m_rs485.CheckFrame(Device, vb::AsSpan(m_ReceiveBuf));
    }
    if (bPass) {
        // The changes are made on a copy, after the check has seen the bytes as received.
        QByteArray reply = m_ReceiveBuf;
        AdjustVersion10(Device, reply);
        if (Device.nAutoDetect != -1)
            m_rs485.FixDeviceConfig(Device, std::span<uint8_t>(reinterpret_cast<uint8_t*>(reply.data()),
                                                               static_cast<size_t>(reply.size())));
        int32_t nLen = nReceiveLen;
        // The buffer is enlarged to leave room for packing, so from here its size no longer tells
        // the data length; nLen does.
        reply.resize(mdlFunLib::MaxVar(nLen, conMaxFrameLen + 1));
        Tovra_PackData(Device.nDeviceNo, kStyleFetal, reply, nLen);
        if (SendData) SendData(Device.nDeviceNo, reply, nLen);
        ++Device.nRequireSuccess;
        ++Device.nGoodRunCount;
    } else {
        ++Device.nRequireFail;
        Device.nGoodRunCount = 0;
        Device.SetLinked(false);
    }
    Device.nInput = nReceiveLen;
    Device.nTotalInput += nReceiveLen;
    // Taken before the waits below, so it covers the reply and its handling but not the pauses on
    // the bus.
    Device.nKillTime = mdlFunLib::TickDiff(Now(), m_nCallStartClk);
    Device.RS485_CheckPerformance();
    // These two types get an extra pause before the next order: with the defaults 80 + 10 = 90 ms,
    // against 10 ms for the others.
    if (nTavolinBWaitForCloseRTS > 0 && (Device.nMonitorType == 45 || Device.nMonitorType == 46))
        mdlFunLib::Delay(nTavolinBWaitForCloseRTS, true);
    if (nRequireInterval > 0) mdlFunLib::Delay(nRequireInterval, true);
    return bPass;
}

// Tries each record once, starting after the last one attached, so that every unlinked monitor
// gets its turn even when the window is too short for all. With 5 records and nFrom = 4 the order
// is 4, 5, 1, 2, 3. When the window is over or no record waits, the second ends.
void cltRS485Dev::MainLoop_AttachNext(int nFrom) {
    m_nCallState = kIdle;
    if (mdlFunLib::TickDiff(Now(), nSysMainLoopStart) <= kAttachWindowMs) {
        for (int i = 0; i < Count(); ++i) {
            const int nIndex = GetWrapIndex(nFrom + i);
            clsDevice* d = Item(nIndex);
            if (!d || !d->bWaitAttach) continue;
            Dev_AttachStart(*d);
            // Cleared at once, so a monitor is asked at most once per second.
            d->bWaitAttach = false;
            m_nAttachIndex = nIndex;
            StartWait(kAttach, m_nAttachDelay);
            return;
        }
    }
    MainLoop_Over();
}

// Corrects by one round, which is enough for AttachNext: a start of at most Count + 1 plus Count -
// 1 steps gives at most 2 * Count.
int cltRS485Dev::GetWrapIndex(int n) const {
    if (n > Count()) return n - Count();
    if (n <= 0) return n + Count();
    return n;
}

bool cltRS485Dev::MainLoop_AttachDone(clsDevice& Device) {
    // Length 0 is the ordinary result for a monitor that is absent, so it is not logged; a partial
    // reply is.
    if (nReceiveLen != kAttachReplyLen && nReceiveLen != 0)
        Device.DevMsg.Add(QStringLiteral("cltRS485Dev.MainLoop_AttachDone"),
                          QStringLiteral("Rec/Exp=%1/%2").arg(nReceiveLen).arg(kAttachReplyLen));
    bool bAccept = false;
    if (nReceiveLen == kAttachReplyLen) {
        const vb::ByteSpan head = vb::AsSpan(m_ReceiveBuf);
        // With nAutoDetect other than 0, the 7 bytes of the reply configure the record through
        // InitDevice. With 0 they are merely checked, and the configuration comes from the
        // settings made by hand.
        if (Device.nAutoDetect != 0 && !Device.bLinked) {
            bAccept = m_rs485.InitDevice(Device, head);
            SetRequireDelay(Device);
        } else {
            bAccept = m_rs485.CheckFrame(Device, head);
            // A monitor configured by hand takes its reply length from its configured type, version
            // and modules; without them every require would wait for nothing.
            if (bAccept && Device.nAutoDetect == 0) {
                m_rs485.InitDeviceManual(Device);
                SetRequireDelay(Device);
                if (Device.nRequireLen <= 0) {
                    Device.DevMsg.Add(QStringLiteral("cltRS485Dev.MainLoop_AttachDone"),
                                      QStringLiteral("Manual config : Protocol version invaild(%1H)")
                                          .arg(vb::Hex(Device.nProtocolVer)));
                    bAccept = false;
                }
            }
        }
    }
    if (bAccept) Device.SetLinked(true);
    Device.nInput = nReceiveLen;
    Device.nTotalInput += nReceiveLen;
    return bAccept;
}

// Gives the timer limit in ms for a require. A length of 600 gives 0.2 * 600 + 30 = 150 with the
// defaults; types 31..39 and 45..47 add 120 for 270, and the first group gets 240 whatever its
// length. It depends on nRequireLen, so it must run after the length is set.
void cltRS485Dev::SetRequireDelay(clsDevice& Device) const {
    Device.nRequireDelay = vb::CLng(static_cast<double>(fmsPerByte) * Device.nRequireLen + nBaseDelay);
    const int t = Device.nMonitorType;
    if ((t >= 1 && t <= 12) || (t >= 41 && t <= 44) || t == 61)
        Device.nRequireDelay = 240;
    else if ((t >= 31 && t <= 39) || (t >= 45 && t <= 47))
        Device.nRequireDelay += nTavolinBAddBaseDelay;
}

// Ends a second, whether it ran out normally or was cut off by the next one.
void cltRS485Dev::MainLoop_Over() {
    const int32_t now = Now();
    m_MainLoopTime.nValue = mdlFunLib::TickDiff(now, m_nLoopStartClk);
    m_ExitLoopClk.nValue = mdlFunLib::TickDiff(now, nSysMainLoopStart);
    m_nPhase = kIdle;
    UpdateStatistics();
    if (SetCaption)
        SetCaption((gAppEx ? gAppEx->PrjName : QString()) + QStringLiteral(", ") +
                   vb::GeneralDate(mdlFunLib::Now()) +
                   QStringLiteral(", nRequirePhaseTime = %1").arg(m_nRequirePhaseTime));
    // The health test applies when the port setting is 0; a port chosen by number stays open
    // however long the bus is silent. It comes before the reopening so that a port given up here
    // can be replaced in the same call.
    if (m_attr.nCommPort == 0 && !CheckCommHealth()) CloseComm();
    if (!m_bPortOpen && m_comm && mdlFunLib::SelectCommPort(*m_comm, m_attr.nCommPort, false)) OpenComm();
}

// One linked monitor is enough to report the bus as alive.
bool cltRS485Dev::CheckCommHealth() {
    bool bAnyLinked = false;
    for (int i = 1; i <= Count(); ++i) bAnyLinked = bAnyLinked || Item(i)->bLinked;
    return PortHealthy(m_nLastLinkedClk, bAnyLinked, m_attr.nCOMHealthTimeout);
}

// Called once per bus second, so m_nRunTime counts seconds. The averages stay 0 until the first 60
// calls are done and are then renewed every 60; the maxima follow at once.
void cltRS485Dev::UpdateStatistics() {
    ++m_nRunTime;
    m_CallInterval.Add(m_CallInterval.nValue);
    // This value is set when a require phase completes. A second cut off during that phase enters
    // the previous figure again.
    m_RequirePhaseTime.Add(m_RequirePhaseTime.nValue);
    m_MainLoopTime.Add(m_MainLoopTime.nValue);
    m_ExitLoopClk.Add(m_ExitLoopClk.nValue);
    if (++m_nStatCount < 60) return;
    m_nStatCount = 0;
    m_CallInterval.Recompute();
    m_RequirePhaseTime.Recompute();
    m_MainLoopTime.Recompute();
    m_ExitLoopClk.Recompute();
    if (Debugging()) SaveStatistics();
}

void cltRS485Dev::SaveStatistics() const {
    QStringList lines{
        QStringLiteral("Save time           = ") + mdlFunLib::DateTimeToStr(mdlFunLib::Now()),
        QStringLiteral("Run time            = %1 s(%2)").arg(m_nRunTime).arg(mdlFunLib::SecToHMS(m_nRunTime)),
        QStringLiteral("AvgCallInterval     = ") + StatNum(m_CallInterval.nAvg),
        QStringLiteral("MaxCallInterval     = ") + StatNum(m_CallInterval.nMax),
        QStringLiteral("AvgRequirePhaseTime = ") + StatNum(m_RequirePhaseTime.nAvg),
        QStringLiteral("MaxRequirePhaseTime = ") + StatNum(m_RequirePhaseTime.nMax),
        QStringLiteral("AvgMainLoopTime     = ") + StatNum(m_MainLoopTime.nAvg),
        QStringLiteral("MaxMainLoopTime     = ") + StatNum(m_MainLoopTime.nMax),
        QStringLiteral("AvgExitLoopClk      = ") + StatNum(m_ExitLoopClk.nAvg),
        QStringLiteral("MaxExitLoopClk      = ") + StatNum(m_ExitLoopClk.nMax),
        QString(),
    };
    // Bucket 1000 is the last one and gathers everything from 1000 ms up, so the loop stops there
    // even when nMax is larger.
    for (int32_t i = 0; i <= mdlFunLib::MinVar(1000, m_ExitLoopClk.nMax); ++i)
        if (const int32_t n = m_ExitLoopClk.buf[static_cast<size_t>(i)]; n > 0)
            lines << QStringLiteral("ExitLoopClkBuf(%1) = ").arg(i) + StatNum(n);
    WriteStatLines(platform::JoinPath(platform::ProgramFolder(), QStringLiteral("rs485net.inf")), lines);
}

// The timer is stopped and both handlers are set before Init opens the port, so no event arrives
// without a receiver. The handlers hold the list by reference and must not outlive it.
void RS485_TaskInit(cltRS485Dev& list, SerialPort& commRS485, LinkTimer& tmrRS485) {
    tmrRS485.SetEnabled(false);
    commRS485.OnComm = [&list](int32_t nEvent) { commRS485_OnComm(list, nEvent); };
    tmrRS485.OnTimer = [&list] { tmrRS485_Timer(list); };
    list.Init(commRS485, tmrRS485);
}

void RS485_TaskOver(SerialPort& commRS485, LinkTimer& tmrRS485) {
    ReleaseControls(commRS485, tmrRS485);
}

// Codes above 1000 are logged with the last command and device but do not end the wait; the timer
// still does that. Other events are ignored.
void commRS485_OnComm(cltRS485Dev& list, int32_t nCommEvent) {
    if (nCommEvent == SerialPort::comEvReceive)
        list.MainLoop_CallDone();
    else if (nCommEvent > 1000)
        list.AddMsg(mdlFunLib::CommEventText(nCommEvent));
}

// Uses the same path as a full reply. Whatever has arrived by now is read, and a short reply then
// fails the length test.
void tmrRS485_Timer(cltRS485Dev& list) {
    list.Timer();
}

}  // namespace vido
