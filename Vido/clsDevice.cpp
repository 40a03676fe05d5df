#include "Vido/clsDevice.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstring>

#include "Vido/VidoLog.h"
#include "Vido/mdlApp.h"
#include "common/LinkFrame.h"
#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"
#include "common/platform/Ports.h"
#include "common/vb/CodePage.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

namespace vido {

namespace {

const QString kSection = QStringLiteral("MonitorType");

// A configured byte: the nearest whole number of the text, kept inside a byte.
uint8_t IniByte(const QString& sFile, const QString& sKey, const QString& sDefault) {
    return static_cast<uint8_t>(
        mdlFunLib::LimitVar(vb::ValLong(mdlFunLib::ReadIni(sFile, kSection, sKey, sDefault)), 0, 255));
}

void Count(clsDevice::Histogram& buf, int32_t value) {
    ++buf[static_cast<size_t>(mdlFunLib::LimitVar(value, 0, clsDevice::kSlots - 1))];
}

// Appends a block unless the buffer would reach the limit (false); the buffer keeps its capacity.
bool Append(QByteArray& buf, int32_t& nLen, vb::ByteSpan block, int32_t nCount) {
    if (nCount <= 0 || static_cast<size_t>(nCount) > block.size()) return nCount == 0;
    if (static_cast<int64_t>(nLen) + nCount >= clsDevice::kBufLimit) return false;
    if (buf.size() < nLen + nCount) buf.resize(nLen + nCount);
    std::memcpy(buf.data() + nLen, block.data(), static_cast<size_t>(nCount));
    nLen += nCount;
    return true;
}

void Copy(const QByteArray& buf, int32_t nLen, QByteArray& out, int32_t& nCount) {
    nCount = std::clamp<int32_t>(nLen, 0, static_cast<int32_t>(buf.size()));
    if (out.size() < nCount) out.resize(nCount);
    if (nCount > 0) std::memcpy(out.data(), buf.constData(), static_cast<size_t>(nCount));
}

}  // namespace

void clsDevice::Init(int32_t nNewCommFamily, uint8_t nNewDeviceNo, const QString& strCaption) {
    nCommFamily = nNewCommFamily;
    nDeviceNo = nNewDeviceNo;
    sCaption = strCaption;
    nMonitorType = 1;
    nProtocolName = 1;
    nProtocolVer = 0x10;
    nConfig = 1;
    bLinked = false;
    tChanged = mdlFunLib::Now();
    DevMsg.Init(
        platform::JoinPath(platform::ProgramFolder(), QStringLiteral("pool-dev%1.log").arg(nDeviceNo)));

    sName.clear();
    sConfig.clear();
    bHaveFMAP = bHaveFMIP = bHaveECG = bHaveSpO2 = bHaveNIBP = false;
    nInput = 0;
    nTotalInput = 0;
    nRequireLen = nRequireDelay = 0;
    bWaitAttach = false;
    nGoodRunCount = nTotalRunTime = nRequireSuccess = nRequireFail = 0;
    nReceiveTime = nAvgReceiveTime = nMaxReceiveTime = 0;
    nKillTime = nAvgKillTime = nMaxKillTime = 0;
    sHostIP.clear();
    sHostName.clear();
    nSockIndex = -1;
    nReceiveLen = 0;
    m_nSendLen = 0;
    tLastActive = mdlFunLib::Now();
    nAvgReceiveInterval = 0;
    nLastReceiveClk = -1;
    nLastDecodeClk = -1;
    m_ReceiveTimeBuf = {};
    m_KillTimeBuf = {};
    m_ReceiveIntervalBuf = {};
    m_nStatCount = m_nIntervalCount = 0;
    m_sCfgFile = platform::JoinPath(platform::ProgramFolder(), QStringLiteral("dev%1.cfg").arg(nDeviceNo));
    m_nMinReceiveInterval = 2000;
    m_nMaxReceiveInterval = 0;
    nAutoDetect = -1;

    if (nCommFamily == kRS485) LoadAttr();
}

QString clsDevice::StatFile() const {
    return platform::JoinPath(platform::ProgramFolder(), QStringLiteral("pool-dev%1.inf").arg(nDeviceNo));
}

void clsDevice::LoadAttr() {
    if (!QFileInfo::exists(m_sCfgFile)) return;
    nAutoDetect = vb::ValLong(
        mdlFunLib::ReadIni(m_sCfgFile, kSection, QStringLiteral("nAutoDetect"), QStringLiteral("-1")));
    if (nAutoDetect == -1) return;
    nMonitorType = IniByte(m_sCfgFile, QStringLiteral("nMonitorType"), QStringLiteral("1"));
    nProtocolVer = IniByte(m_sCfgFile, QStringLiteral("nProtocolVer"), QStringLiteral("16"));
    nConfig = IniByte(m_sCfgFile, QStringLiteral("nConfig"), QStringLiteral("1"));
}

void clsDevice::SaveAttr() {
    // An auto-detecting device that never had a file gets none.
    if (!QFileInfo::exists(m_sCfgFile) && nAutoDetect != 0) return;
    mdlFunLib::WriteIni(m_sCfgFile, kSection, QStringLiteral("nAutoDetect"), QString::number(nAutoDetect));
    mdlFunLib::WriteIni(m_sCfgFile, kSection, QStringLiteral("nMonitorType"), QString::number(nMonitorType));
    mdlFunLib::WriteIni(m_sCfgFile, kSection, QStringLiteral("nProtocolVer"), QString::number(nProtocolVer));
    mdlFunLib::WriteIni(m_sCfgFile, kSection, QStringLiteral("nConfig"), QString::number(nConfig));
}

void clsDevice::GetConfig() {
    fetalproto::SetModules(*this);
}

void clsDevice::GetConfigString() {
    sConfig = fetalproto::ModulesText(*this);
}

QString clsDevice::GetProtocol() const {
    if (!bInitDevice) return QString();
    const QString family = nProtocolName == 2 ? QStringLiteral("PM") : QStringLiteral("485");
    return QStringLiteral("%1 V%2.%3").arg(family).arg(nProtocolVer >> 4).arg(nProtocolVer & 0x0F);
}

void clsDevice::SetLinked(bool bNewLinked) {
    bLinked = bNewLinked;
    tChanged = mdlFunLib::Now();
    if (!bNewLinked) {
        nReceiveLen = 0;
        m_nSendLen = 0;
        nLastReceiveClk = -1;
        nLastDecodeClk = -1;
    }
    if (Debugging())
        DevMsg.Add(QStringLiteral("clsDevice.SetLinked"),
                   QStringLiteral("Link=") + (bNewLinked ? QStringLiteral("True") : QStringLiteral("False")));
}

void clsDevice::RS485_CheckPerformance() {
    ++nTotalRunTime;
    nMaxReceiveTime = mdlFunLib::MaxVar(nMaxReceiveTime, nReceiveTime);
    Count(m_ReceiveTimeBuf, nReceiveTime);
    nMaxKillTime = mdlFunLib::MaxVar(nMaxKillTime, nKillTime);
    Count(m_KillTimeBuf, nKillTime);
    if (++m_nStatCount < 60) return;
    m_nStatCount = 0;
    nAvgReceiveTime = mdlApp::MaxIndex(m_ReceiveTimeBuf);
    nAvgKillTime = mdlApp::MaxIndex(m_KillTimeBuf);
    if (Debugging()) WriteRS485Stat();
}

void clsDevice::CheckPerformance() {
    const int32_t t = mdlFunLib::TickCount();
    const auto interval =
        static_cast<int32_t>(vb::RoundHalfEven(mdlFunLib::TickDiff(t, nLastReceiveClk) / 10.0));
    m_nMinReceiveInterval = mdlFunLib::MinVar(m_nMinReceiveInterval, interval);
    m_nMaxReceiveInterval = mdlFunLib::MaxVar(m_nMaxReceiveInterval, interval);
    nLastReceiveClk = t;
    Count(m_ReceiveIntervalBuf, interval);
    if (++m_nIntervalCount < 60) return;
    m_nIntervalCount = 0;
    nAvgReceiveInterval = mdlApp::MaxIndex(m_ReceiveIntervalBuf);
    if (Debugging()) WriteIntervalStat();
}

bool clsDevice::AddReceiveBuf(vb::ByteSpan NewBuf, int32_t nNewCount) {
    return Append(m_ReceiveBuf, nReceiveLen, NewBuf, nNewCount);
}

void clsDevice::GetReceiveBuf(QByteArray& NewBuf, int32_t& nNewCount) const {
    Copy(m_ReceiveBuf, nReceiveLen, NewBuf, nNewCount);
}

void clsDevice::AddSendBuf(vb::ByteSpan NewBuf, int32_t nNewCount) {
    (void)Append(m_SendBuf, m_nSendLen, NewBuf, nNewCount);
}

void clsDevice::GetSendBuf(QByteArray& NewBuf, int32_t& nNewCount) const {
    Copy(m_SendBuf, m_nSendLen, NewBuf, nNewCount);
}

void clsDevice::WriteRS485Stat() const {
    const int32_t total = nRequireFail + nRequireSuccess;
    const double share = total > 0 ? 100.0 * nRequireFail / total : 0.0;
    QStringList lines{
        QStringLiteral("Save time      = ") + mdlFunLib::DateTimeToStr(mdlFunLib::Now()),
        QStringLiteral("Run time       = %1 s(%2)")
            .arg(nTotalRunTime)
            .arg(mdlFunLib::SecToHMS(nTotalRunTime)),
        QStringLiteral("Require hit    = %1:%2 (%3%)")
            .arg(nRequireSuccess)
            .arg(nRequireFail)
            .arg(vb::FormatNumber(share, QStringLiteral("0.00"))),
        QStringLiteral("AvgReceiveTime = ") + StatNum(nAvgReceiveTime),
        QStringLiteral("MaxReceiveTime = ") + StatNum(nMaxReceiveTime),
        QStringLiteral("AvgKillTime    = ") + StatNum(nAvgKillTime),
        QStringLiteral("MaxKillTime    = ") + StatNum(nMaxKillTime),
        QString(),
    };
    for (int32_t i = 0; i <= mdlFunLib::MinVar(kSlots - 1, nMaxReceiveTime); ++i)
        if (const int32_t n = m_ReceiveTimeBuf[static_cast<size_t>(i)]; n > 0)
            lines << QStringLiteral("ReceiveTime(%1) = ").arg(i) + StatNum(n);
    WriteStatLines(StatFile(), lines);
}

void clsDevice::WriteIntervalStat() const {
    QStringList lines{
        QStringLiteral("Save time      = ") + mdlFunLib::DateTimeToStr(mdlFunLib::Now()),
        QStringLiteral("nMinReceiveInterval    = ") + StatNum(int64_t{m_nMinReceiveInterval} * 10),
        QStringLiteral("nMaxReceiveInterval    = ") + StatNum(int64_t{m_nMaxReceiveInterval} * 10),
        QStringLiteral("nAvgReceiveInterval    = ") + StatNum(int64_t{nAvgReceiveInterval} * 10),
        QString(),
    };
    for (int32_t i = 0; i <= mdlFunLib::MinVar(kSlots - 1, m_nMaxReceiveInterval); ++i)
        if (const int32_t n = m_ReceiveIntervalBuf[static_cast<size_t>(i)]; n > 0)
            lines << QStringLiteral("ReceiveIntervalBuf(%1) = ").arg(i * 10) + StatNum(n);
    WriteStatLines(StatFile(), lines);
}

}  // namespace vido
