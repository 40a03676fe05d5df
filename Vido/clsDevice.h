#pragma once
// The gateway's record of one monitor: identity, link state, the buffers in which frames are
// gathered, and the timing statistics shown in its status lists. A class of the gateway alone; the
// viewer's bed record of the same name shares nothing with it.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>

#include "common/clsMsg.h"
#include "common/vb/Bytes.h"
#include "common/vb/Date.h"

namespace vido {

class clsDevice {
public:
    // A buffer holds fewer bytes than this; a block that would reach it is dropped whole.
    static constexpr int32_t kBufLimit = 0x5000;
    // Histogram slots 0..200.
    static constexpr int kSlots = 201;
    using Histogram = std::array<int32_t, kSlots>;

    enum CommFamily : int32_t { kSerial = 0, kRS485 = 1, kEthernet = 2 };

    clsDevice() = default;
    ~clsDevice() { Over(); }
    clsDevice(const clsDevice&) = delete;
    clsDevice& operator=(const clsDevice&) = delete;

    void Init(int32_t nNewCommFamily, uint8_t nNewDeviceNo, const QString& strCaption);
    void Over() {}

    // Section "MonitorType" of dev<n>.cfg in the program folder.
    void LoadAttr();
    void SaveAttr();

    void GetConfig();
    void GetConfigString();
    // "485 V1.1", "PM V1.2"; empty until the monitor is identified.
    [[nodiscard]] QString GetProtocol() const;

    // Unlinking empties both buffers and forgets the receive clocks.
    void SetLinked(bool bNewLinked);

    void RS485_CheckPerformance();
    void CheckPerformance();
    void GetReceiveTimeBuf(Histogram& buf) const { buf = m_ReceiveTimeBuf; }

    // Appends the first nNewCount bytes of NewBuf; dropped whole (false) when it would not fit.
    bool AddReceiveBuf(vb::ByteSpan NewBuf, int32_t nNewCount);
    // The bytes the receive buffer takes now.
    [[nodiscard]] int32_t ReceiveRoom() const { return std::max(0, kBufLimit - 1 - nReceiveLen); }
    // The whole buffer; NewBuf is enlarged when it is shorter.
    void GetReceiveBuf(QByteArray& NewBuf, int32_t& nNewCount) const;
    void ClearReceiveBuf() { nReceiveLen = 0; }
    void AddSendBuf(vb::ByteSpan NewBuf, int32_t nNewCount);
    void GetSendBuf(QByteArray& NewBuf, int32_t& nNewCount) const;
    void ClearSendBuf() { m_nSendLen = 0; }
    [[nodiscard]] int32_t nSendLen() const { return m_nSendLen; }

    [[nodiscard]] QString CfgFile() const { return m_sCfgFile; }
    [[nodiscard]] QString StatFile() const;

    bool bInitDevice = false;
    clsMsg DevMsg;
    int32_t nAutoDetect = -1;
    int32_t nCommFamily = 0;
    uint8_t nDeviceNo = 0;
    QString sCaption;
    uint8_t nMonitorType = 1;
    QString sName;
    int32_t nProtocolName = 1;
    uint8_t nProtocolVer = 0x10;
    uint8_t nConfig = 1;
    QString sConfig;
    bool bHaveFMAP = false, bHaveFMIP = false, bHaveECG = false, bHaveSpO2 = false, bHaveNIBP = false;
    bool bLinked = false;
    vb::Date tChanged = vb::kNullDate;
    int32_t nInput = 0;
    double nTotalInput = 0;
    int32_t nRequireLen = 0;
    int32_t nRequireDelay = 0;
    bool bWaitAttach = false;
    int32_t nGoodRunCount = 0;
    int32_t nTotalRunTime = 0;
    int32_t nRequireSuccess = 0, nRequireFail = 0;
    int32_t nReceiveTime = 0, nAvgReceiveTime = 0, nMaxReceiveTime = 0;
    int32_t nKillTime = 0, nAvgKillTime = 0, nMaxKillTime = 0;
    QString sHostIP;
    QString sHostName;
    int32_t nSockIndex = -1;
    int32_t nReceiveLen = 0;
    vb::Date tLastActive = vb::kNullDate;
    int32_t nAvgReceiveInterval = 0;
    int32_t nLastReceiveClk = -1;
    int32_t nLastDecodeClk = -1;
    // The last Ethernet pass left a whole frame behind: the next pass runs at the timer's next tick.
    bool bBacklog = false;

    // Read by the status lists and tests.
    [[nodiscard]] int32_t nMinReceiveInterval() const { return m_nMinReceiveInterval; }
    [[nodiscard]] int32_t nMaxReceiveInterval() const { return m_nMaxReceiveInterval; }
    [[nodiscard]] const Histogram& KillTimeBuf() const { return m_KillTimeBuf; }
    [[nodiscard]] const Histogram& ReceiveIntervalBuf() const { return m_ReceiveIntervalBuf; }

private:
    void WriteRS485Stat() const;
    void WriteIntervalStat() const;

    QString m_sCfgFile;
    Histogram m_ReceiveTimeBuf{};
    Histogram m_KillTimeBuf{};
    Histogram m_ReceiveIntervalBuf{};
    QByteArray m_ReceiveBuf;
    QByteArray m_SendBuf;
    int32_t m_nSendLen = 0;
    int32_t m_nMinReceiveInterval = 2000;
    int32_t m_nMaxReceiveInterval = 0;
    int32_t m_nStatCount = 0;
    int32_t m_nIntervalCount = 0;
};

}  // namespace vido
