// Link supervision of a bed: the data seconds it is given, the per-tick supply check, the link
// state and its consequences, and the monitor's event bits turned into marks.
#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/clsDevice.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/platform/Ports.h"

bool clsDevice::Decode(const uint8_t* ReceiveBuf, int32_t nFrom, int32_t nTo) {
    bed::DecoderPort* port = bed::GetDecoderPort();
    return port != nullptr && port->Decode(*this, ReceiveBuf, nFrom, nTo);
}

void clsDevice::CheckSupply(int32_t nNow) {
    if (mdlFunLib::TickDiff(nNow, nReceiveData) < 3000) return;
    nReceiveData = mdlFunLib::TickAdd(nReceiveData, 1000);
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
        CheckEvent();
        ECGWave.AddBuf(true);
        RespWave.AddBuf(true);
        PlethWave.AddBuf(true);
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
    if (bLinked) return;
    RTNum.Reset();
    ClearEvent();
    ResetStatus();
    const platform::AppPort* app = platform::GetAppPort();
    if (app != nullptr && app->DebugLevel() != 0) DevInfo.Clear();
}

void clsDevice::CheckEvent() {
    const vb::Date t = mdlFunLib::Now();
    struct Bit {
        uint8_t nMask;
        int32_t nID;
        QString sText;
    };
    const Bit kBits[] = {
        {1, 4, LangStr(342)}, {2, 3, LangStr(341)}, {4, 2, LangStr(322)}, {8, 1, LangStr(340)}};
    for (const Bit& b : kBits)
        if ((nEvent & b.nMask) != 0) AddEvent(b.nID, t, b.sText);
    ClearEvent();
}

void clsDevice::AddEvent(int32_t nID, vb::Date tTime, const QString& sText) {
    if (bRecord) EventList.AddData(nID, tTime, CTG.Count(), sText);
}
