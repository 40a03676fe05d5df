// Link supervision of a bed: the inner frames of each data second handed to the monitor decoders,
// the per-tick supply check, the link state and its consequences, and the monitor's event bits
// turned into marks.
#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/clsDevice.h"
#include "common/LinkFrame.h"
#include "common/funlib/Text.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/platform/Clock.h"
#include "common/platform/Ports.h"

namespace {

bed::DecodeResult NoDecoders() {
    return {false, QStringLiteral("Monitor decoders not available")};
}

}  // namespace

bool clsDevice::Decode(vb::ByteSpan ReceiveBuf, int32_t nFrom, int32_t nTo) {
    bool bOK = true;
    QString sMsg;

    CountSupplied(platform::clock().Milliseconds());

    // The positions are the caller's; a range outside its buffer is refused before any read.
    if (nFrom < 0 || (nTo >= nFrom && static_cast<uint64_t>(nTo) >= ReceiveBuf.size()))
        sMsg = QStringLiteral("Head package : Rec/Exp=%1/%2").arg(ReceiveBuf.size()).arg(nTo + 1);
    while (sMsg.isEmpty() && nTo - nFrom + 1 >= linkframe::kMinFrameBytes) {
        const linkframe::Cut f = linkframe::ReadFrame(
            ReceiveBuf.subspan(static_cast<size_t>(nFrom), static_cast<size_t>(nTo - nFrom + 1)),
            linkframe::kMaxL, {linkframe::kStyleMaternal, linkframe::kStyleFetal});
        if (f.verdict == linkframe::Verdict::kBadLength) {
            sMsg = QStringLiteral("Head package : Invalid Frame Len (%1)").arg(f.L);
            break;
        }
        // The outer frame's payload is all there is: an inner frame cut short is a fault here.
        if (!f.Placed()) {
            sMsg = QStringLiteral("Head package : Rec/Exp=%1/%2").arg(nTo + 1).arg(nFrom + f.Size());
            break;
        }
        if (f.nDevNo != nDeviceNo) {
            sMsg = QStringLiteral("Head package : Invalid Data Source (%1)!").arg(f.nDevNo);
            break;
        }
        if (f.verdict == linkframe::Verdict::kBadSum) {
            sMsg = QStringLiteral("Head package : Checksum invaild");
            break;
        }
        if (f.verdict == linkframe::Verdict::kBadStyle) {
            sMsg = QStringLiteral("Head package : Invalid frame style(%1)!").arg(f.nStyle);
            break;
        }
        const bed::DecodeResult r = f.nStyle == linkframe::kStyleMaternal
                                        ? Decode_PM(ReceiveBuf, nFrom + linkframe::kFrameHeadLen, f.L - 4)
                                        : Decode_FM485(ReceiveBuf, nFrom + linkframe::kFrameHeadLen, f.L - 4);
        // A decoder's failure ends the second as a bad one: the values it wrote before failing are
        // incomplete and must not count as a good second.
        if (!r.sFailure.isEmpty()) {
            sMsg = r.sFailure;
            break;
        }
        bOK = bOK && r.bOK;
        nFrom += f.Size();
    }

    bOK = bOK && sMsg.isEmpty();
    CheckData(bOK);
    if (sMsg.isEmpty()) return true;
    if (platform::Debugging()) DevMsg.Add(QStringLiteral("Decode"), sMsg);
    return false;
}

bed::DecodeResult clsDevice::Decode_FM485(vb::ByteSpan ReceiveBuf, int32_t nFrom, int32_t nLen) {
    bed::DecoderPort* port = bed::GetDecoderPort();
    if (port == nullptr) return NoDecoders();
    const vb::ByteSpan payload = ReceiveBuf.subspan(static_cast<size_t>(nFrom), static_cast<size_t>(nLen));
    return bLinked ? port->FetalDecode(*this, payload) : port->FetalInit(*this, payload);
}

bed::DecodeResult clsDevice::Decode_PM(vb::ByteSpan ReceiveBuf, int32_t nFrom, int32_t nLen) {
    bed::DecoderPort* port = bed::GetDecoderPort();
    if (port == nullptr) return NoDecoders();
    const vb::ByteSpan payload = ReceiveBuf.subspan(static_cast<size_t>(nFrom), static_cast<size_t>(nLen));
    return bLinked ? port->MaternalDecode(*this, payload) : port->MaternalInit(*this);
}

void clsDevice::CountSupplied(uint32_t nNowMs) {
    if (mdlFunLib::MsSince(nNowMs, nReceiveData) < 1000) {
        DevMsg.Add(QStringLiteral("Decode"),
                   QStringLiteral("OverHead : Clk=%1,tLast=%2").arg(nNowMs).arg(nReceiveData));
        return;
    }
    // Two seconds or more behind: seconds went missing on the way that the supply check has not
    // counted (it counts from three on). Left behind, a few such losses would add up until the
    // check took a monitor that is still sending for gone; the chunk that arrived shows it is not.
    for (int i = 0; i < 64 && mdlFunLib::MsSince(nNowMs, nReceiveData) >= 2000; ++i) nReceiveData += 1000;
    nReceiveData += 1000;
}

void clsDevice::CheckSupply(uint32_t nNowMs) {
    // The main timer's tick: the loop runs, so a second read later than a tick away came during a
    // stall of it. A stall of the viewer's own is no silence of the monitor: the supply clock
    // counts from this tick on. nNowMs is the time the tick read at its start.
    if (m_Seconds.Running(nNowMs) && bLinked) nReceiveData = nNowMs - 1000;
    if (mdlFunLib::MsSince(nNowMs, nReceiveData) < 3000) return;
    nReceiveData += 1000;
    CheckData(false);
}

void clsDevice::CheckData(bool bOK) {
    if (bLinked) {
        if (bOK) {
            nOutlineCtr = 0;
            ++nGoodRunCount;
        } else {
            nGoodRunCount = 0;
            ++nOutlineCtr;
            if (nOutlineCtr > 2) SetLinked(false);
        }
    } else if (bOK) {
        SetLinked(true);
    }
    if (bOK && bMonitoring) {
        RTNum.CheckData();
        // The monitor's event bits go with their second: its marks belong to its dot, which the
        // per-second task places.
        bed::DataSecond second = HeldSecond();
        second.nEvent = nEvent;
        ClearEvent();
        ECGWave.AddBuf(true);
        RespWave.AddBuf(true);
        PlethWave.AddBuf(true);
        // The second waits for its dot; one that waited past the queue's depth is gone for good.
        if (!m_Seconds.Push(second, platform::clock().Milliseconds(), bed::ArrivalScope::Current())) {
            DevMsg.Add(QStringLiteral("CheckData"),
                       QStringLiteral("Second dropped : waiting=%1").arg(m_Seconds.Waiting()));
            NoteDroppedSeconds(1);
        }
    }
}

void clsDevice::SetLinked(bool bNewLinked) {
    bLinked = bNewLinked;
    tChanged = mdlFunLib::Now();
    DevMsg.Add(QStringLiteral("clsDevice.SetLinked"),
               QStringLiteral("Link=") + (bLinked ? QStringLiteral("True") : QStringLiteral("False")));
    LED.bLinked = bLinked;
    AlarmReset();
    nOnlineCtr = 0;
    m_Seconds.Clear();
    TellDroppedSeconds();
    if (bLinked) return;
    RTNum.Reset();
    ClearEvent();
    ResetStatus();
    if (platform::Debugging()) DevInfo.Clear();
}

void clsDevice::AddMarks(uint8_t nBits, vb::Date tTime, int32_t nDot) {
    if (nBits == 0) return;
    struct Bit {
        uint8_t nMask;
        int32_t nID;
        QString sText;
    };
    const Bit kBits[] = {{1, clsEventList::kMarkMonitor, LangStr(342)},
                         {2, clsEventList::kMarkText, LangStr(341)},
                         {4, clsEventList::kMarkFetalMovement, LangStr(322)},
                         {8, clsEventList::kMarkEvent, LangStr(340)}};
    for (const Bit& b : kBits)
        if ((nBits & b.nMask) != 0) AddEvent(b.nID, tTime, b.sText, nDot);
}

void clsDevice::MoveMarks(int32_t nFrom, int32_t nTo, vb::Date tTime) {
    for (int32_t i = 0; i < EventList.Count(); ++i) {
        int32_t nID = 0, nDot = 0;
        vb::Date t = vb::kNullDate;
        QString sText;
        if (EventList.GetData(i, nID, t, nDot, sText) == 0 || nDot != nFrom) continue;
        if (nID == clsEventList::kMarkMonitor || nID == clsEventList::kMarkText ||
            nID == clsEventList::kMarkFetalMovement || nID == clsEventList::kMarkEvent)
            EventList.SetEvent(i, nID, tTime, nTo, sText);
    }
}

void clsDevice::AddEvent(int32_t nID, vb::Date tTime, const QString& sText, int32_t nDot) {
    if (bRecord) EventList.AddData(nID, tTime, nDot >= 0 ? nDot : CTG.Count(), sText);
}
