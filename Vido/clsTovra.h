#pragma once
// The stations: viewers on this PC that asked the gateway for monitor data. A station announces
// itself with a request datagram listing the device numbers it wants; the gateway connects back to
// its frame server and streams frames to it.
#include <QString>
#include <array>
#include <cstdint>

#include "common/clsMsg.h"
#include "common/vb/Bytes.h"
#include "common/vb/Date.h"
#include "common/vb/KeyedCollection.h"

namespace vido {

class clsTovra {
public:
    clsTovra();

    // Names the station's log after its slot.
    void Init();
    // Stores a request: the wanted table holds exactly the listed device numbers.
    void SetDevBuf(vb::ByteSpan DevNoBuf, int32_t nLen);
    [[nodiscard]] bool GetDevBuf(uint8_t nDevNo) const { return m_DevBuf[nDevNo] == 1; }
    void SetLinked(bool bNewLinked);

    QString sHostIP;
    QString sHostName;
    int16_t nSockIndex = -1;
    bool bLinked = false;
    vb::Date tChanged = vb::kNullDate;
    int32_t nOutput = 0;
    double nTotalOutput = 0;
    bool bReadyForConnectting = false;
    vb::Date tLastReceive = vb::kNullDate;
    clsMsg TovraMsg;

private:
    std::array<uint8_t, 256> m_DevBuf{};
};

class cltTovra : public vb::KeyedCollection<clsTovra> {
public:
    [[nodiscard]] static QString Key(int32_t nSockIndex) { return QStringLiteral("Tovra%1").arg(nSockIndex); }
    // A new station for the address: its slot is the address's last number.
    clsTovra* AddTovra(const QString& sHostIP);
    // The slot of the station registered under exactly this address; -1 when none.
    [[nodiscard]] int32_t GetSockIndex(const QString& sIP) const;
};

}  // namespace vido
