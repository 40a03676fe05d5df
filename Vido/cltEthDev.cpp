#include "Vido/cltEthDev.h"

#include "Vido/TovraFrame.h"
#include "Vido/VidoLog.h"
#include "Vido/clsPMProtocol.h"
#include "Vido/clsRS485.h"
#include "common/LinkFrame.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"
#include "common/vb/Convert.h"

namespace vido {

namespace {

const QString kApp = QStringLiteral("Calvora");
const QString kSection = QStringLiteral("Ethernet");
// A fixed step over a style-17 frame, whatever its length says.
constexpr int32_t kStyle17Step = 242;
constexpr int32_t kStyleEnd = 32;
constexpr int32_t kStyle17 = 17;
constexpr uint8_t kECGPackage = 10;

}  // namespace

cltEthDev::cltEthDev(clsRS485& rs485, clsPMProtocol& pm, Sender send)
    : m_rs485(rs485), m_pm(pm), m_send(std::move(send)) {
    EthMsg.Init(platform::JoinPath(platform::ProgramFolder(), QStringLiteral("ethernet.log")));
    LoadAttr();
    mdlFunLib::MySaveSetting(kApp, kSection, QStringLiteral("nGoDownloadMode"), QStringLiteral("0"));
}

void cltEthDev::LoadAttr() {
    nListenPort = mdlFunLib::GetSettingLong(kSection, QStringLiteral("nListenPort"), 5510, 5510, 5519);
    nWaitTimeout = vb::ValLong(mdlFunLib::MyGetSetting(kApp, kSection, QStringLiteral("nWaitTimeout"), 3000));
}

void cltEthDev::DefaultAttr() {
    nListenPort = 5510;
    nWaitTimeout = 3000;
}

void cltEthDev::SaveAttr() {
    mdlFunLib::MySaveSetting(kApp, kSection, QStringLiteral("nListenPort"), QString::number(nListenPort));
    mdlFunLib::MySaveSetting(kApp, kSection, QStringLiteral("nWaitTimeout"), QString::number(nWaitTimeout));
}

bool cltEthDev::AddDevice(const QString& sHostIP, clsDevice** Device) {
    if (Device) *Device = nullptr;
    const int32_t n = vb::ValLong(mdlFunLib::GetFileExt(sHostIP));
    if (n < 1 || n > 99) return false;
    auto d = std::make_unique<clsDevice>();
    d->Init(clsDevice::kEthernet, static_cast<uint8_t>(n), QString());
    d->sHostIP = sHostIP;
    d->nSockIndex = n;
    clsDevice* added = Add(std::move(d), Key(n));
    if (Device) *Device = added;
    return added != nullptr;
}

int32_t cltEthDev::GetSockIndex(const QString& sIP) const {
    const int32_t n = vb::ValLong(mdlFunLib::GetFileExt(sIP));
    for (int i = 1; i <= Count(); ++i)
        if (Item(i)->nSockIndex == n) return n;
    return -1;
}

int32_t cltEthDev::GetSockIndexByDevNo(int32_t nNewDeviceNo, const Connected& connected) const {
    for (int i = 1; i <= Count(); ++i) {
        const clsDevice* d = Item(i);
        if ((nNewDeviceNo == 255 || d->nDeviceNo == nNewDeviceNo) && connected(d->nSockIndex))
            return d->nSockIndex;
    }
    return -1;
}

void cltEthDev::Timer() {
    const int32_t t = mdlFunLib::TickCount();
    for (int i = 1; i <= Count(); ++i) {
        clsDevice& d = *Item(i);
        if (d.nLastDecodeClk == -1 || mdlFunLib::TickDiff(t, d.nLastDecodeClk) < kPassMs) continue;
        Decode(d);
        // A pass that unlinked the monitor stopped its passes. Whole frames still waiting (what a
        // stall held back) go out at the next ticks, so the newest of them reaches the stations
        // with the rest and right after its arrival: paced out over passes, the newest would arrive
        // seconds after its sending, and the stations date the seconds that come together from it.
        if (d.nLastDecodeClk != -1)
            d.nLastDecodeClk = d.bBacklog ? mdlFunLib::TickAdd(t, -kPassMs)
                                          : mdlFunLib::TickAdd(d.nLastDecodeClk, kPassMs);
    }
}

bool cltEthDev::CacheData(int32_t nDevNo, vb::ByteSpan NewBuf, int32_t nNewCount) {
    clsDevice* d = Item(Key(nDevNo));
    if (!d || nNewCount < 0 || static_cast<size_t>(nNewCount) > NewBuf.size()) {
        mdlFunLib::LogError(
            QStringLiteral("cltEthDev.CacheData"), QString(), 0,
            {9, QStringLiteral("No monitor %1 or a bad count %2").arg(nDevNo).arg(nNewCount)});
        return false;
    }
    // The server reads no more than the buffer takes; a block that does not fit is lost, and said.
    if (!d->AddReceiveBuf(NewBuf, nNewCount)) {
        mdlFunLib::LogError(QStringLiteral("cltEthDev.CacheData"),
                            QStringLiteral("Monitor %1 (%2): %3 bytes dropped, the receive buffer holds %4")
                                .arg(d->nDeviceNo)
                                .arg(d->sHostIP)
                                .arg(nNewCount)
                                .arg(d->nReceiveLen),
                            0);
        return false;
    }
    d->nInput = nNewCount;
    d->nTotalInput += nNewCount;
    d->tLastActive = mdlFunLib::Now();
    // A chunk brings the next pass to the timer's next tick.
    d->nLastDecodeClk = mdlFunLib::TickAdd(mdlFunLib::TickCount(), -kPassMs);
    if (d->nLastReceiveClk == -1) {
        d->nLastReceiveClk = mdlFunLib::TickCount();
    } else if (nNewCount > 4 &&
               (NewBuf[3] == kStyleFetal || (NewBuf[3] == kStyleMaternal && NewBuf[4] == kECGPackage))) {
        // A fetal chunk, or a maternal one that begins with its ECG package, is a sign of life as
        // it arrives: the silence test must not wait for the next pass, which a stalled loop delays.
        d->CheckPerformance();
    }
    return true;
}

bool cltEthDev::Decode(clsDevice& Device) {
    QByteArray work;
    int32_t n = 0;
    Device.GetReceiveBuf(work, n);
    if (n == 0) return false;
    const vb::ByteSpan data = vb::AsSpan(work).first(static_cast<size_t>(n));
    int32_t pos = 0;
    bool bEnd = false;
    QString sError;
    while (n - pos >= linkframe::kMinFrameBytes) {
        const linkframe::Cut f = linkframe::ReadFrame(data.subspan(static_cast<size_t>(pos)), conMaxFrameLen);
        if (f.verdict == linkframe::Verdict::kBadLength) {
            sError = QStringLiteral("Head package : Invalid Frame Len (%1)").arg(f.L);
            break;
        }
        if (!f.Placed()) break;
        // Only a fetal frame's sum is checked: a maternal monitor's bytes 4 and 5 belong to its
        // payload, and the other styles are stepped over unread.
        if (f.nStyle == kStyleFetal) {
            if (f.verdict == linkframe::Verdict::kBadSum) {
                sError = QStringLiteral("Head package : Checksum invaild");
                break;
            }
            bEnd = true;
            EthDecode_FM485(Device, data, pos + linkframe::kFrameHeadLen, f.L - 4);
            pos += f.Size();
            break;
        }
        if (f.nStyle == kStyleMaternal) {
            EthDecode_PM(Device, data, pos + 4, f.L - 2);
            pos += f.Size();
        } else if (f.nStyle == kStyleEnd) {
            bEnd = true;
            pos += f.Size();
            break;
        } else if (f.nStyle == kStyle17) {
            if (pos + kStyle17Step > n) break;  // wait for the whole step
            pos += kStyle17Step;
        } else {
            pos += f.Size();
        }
    }
    if (!sError.isEmpty()) {
        Device.ClearReceiveBuf();
        Device.bBacklog = false;
        Device.ClearSendBuf();
        if (Debugging()) Device.DevMsg.Add(QStringLiteral("cltEthDev.Decode"), sError);
        return false;
    }
    // The frames walked over are used once: the receive buffer keeps only what follows them, and
    // the maternal frames packed so far wait in the send buffer for the end of the second.
    Device.ClearReceiveBuf();
    Device.bBacklog = false;
    if (pos < n) {
        const vb::ByteSpan rest = data.subspan(static_cast<size_t>(pos));
        Device.AddReceiveBuf(rest, n - pos);
        Device.bBacklog = linkframe::ReadFrame(rest, conMaxFrameLen).Placed();
    }
    if (bEnd) Flush(Device);
    return true;
}

bool cltEthDev::EthDecode_FM485(clsDevice& Device, vb::ByteSpan Buf, int32_t nFrom, int32_t nLen) {
    if (nFrom < 0 || nLen <= 0 || static_cast<size_t>(nFrom) + static_cast<size_t>(nLen) > Buf.size()) {
        mdlFunLib::LogError(QStringLiteral("cltEthDev.EthDecode_FM485"), QString(), 0,
                            {9, QStringLiteral("Subscript out of range")});
        return false;
    }
    const vb::ByteSpan payload = Buf.subspan(static_cast<size_t>(nFrom), static_cast<size_t>(nLen));
    bool ok = false;
    if (Device.bLinked) {
        if (nLen != Device.nRequireLen) {
            Device.DevMsg.Add(QStringLiteral("cltEthDev.EthDecode_FM485"),
                              QStringLiteral("Rec/Exp=%1/%2").arg(nLen).arg(Device.nRequireLen));
        } else {
            ok = m_rs485.CheckFrame(Device, payload);
        }
    } else {
        ok = m_rs485.InitDevice(Device, payload);
    }
    if (!ok) {
        if (Device.bLinked) Device.SetLinked(false);
        return false;
    }
    if (!Device.bLinked) Device.SetLinked(true);
    QByteArray frame(reinterpret_cast<const char*>(payload.data()), nLen);
    int32_t len = nLen;
    Tovra_PackData(Device.nDeviceNo, kStyleFetal, frame, len);
    Gather(Device, frame, len);
    return true;
}

bool cltEthDev::EthDecode_PM(clsDevice& Device, vb::ByteSpan Buf, int32_t nFrom, int32_t nLen) {
    if (nFrom < 0 || nLen <= 0 || static_cast<size_t>(nFrom) + static_cast<size_t>(nLen) > Buf.size()) {
        mdlFunLib::LogError(QStringLiteral("cltEthDev.EthDecode_PM"), QString(), 0,
                            {9, QStringLiteral("Subscript out of range")});
        return false;
    }
    if (!Device.bLinked) {
        m_pm.InitDevice(Device);
        Device.SetLinked(true);
    }
    QByteArray frame(reinterpret_cast<const char*>(Buf.data()) + nFrom, nLen);
    int32_t len = nLen;
    Tovra_PackData(Device.nDeviceNo, kStyleMaternal, frame, len);
    Gather(Device, frame, len);
    return true;
}

void cltEthDev::Gather(clsDevice& Device, const QByteArray& inner, int32_t nLen) {
    // The outer frame's L (gathered bytes + 4) must stay within what a viewer accepts.
    const int32_t nMax = conMaxFrameLen - 4;
    if (nLen > nMax) {
        Device.DevMsg.Add(QStringLiteral("cltEthDev.Gather"),
                          QStringLiteral("Frame too long to forward (%1)").arg(nLen));
        return;
    }
    if (Device.nSendLen() + nLen > nMax) Flush(Device);
    Device.AddSendBuf(vb::AsSpan(inner), nLen);
}

void cltEthDev::DecodeRest(clsDevice& Device, bool bLast) {
    // Each pass forwards one second; a pass that takes nothing more from the buffer ends it (what
    // is left is a frame cut short by the close, or one whose rest is still to be read).
    for (int32_t nBefore = Device.nReceiveLen; nBefore > 0; nBefore = Device.nReceiveLen)
        if (!Decode(Device) || Device.nReceiveLen >= nBefore) break;
    if (bLast) Flush(Device);
}

void cltEthDev::Flush(clsDevice& Device) {
    QByteArray buf;
    int32_t n = 0;
    Device.GetSendBuf(buf, n);
    Device.ClearSendBuf();
    if (n > 0 && m_send) m_send(buf, n);
}

}  // namespace vido
