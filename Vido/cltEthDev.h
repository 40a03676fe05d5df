#pragma once
// The monitors connected over Ethernet: one record per monitor, keyed "Dev" & the last number of
// its address, with the decode passes that cut each monitor's bytes into frames every 500 ms and
// forward them to the stations in one outer frame per pass.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "Vido/clsDevice.h"
#include "common/clsMsg.h"
#include "common/vb/Bytes.h"
#include "common/vb/KeyedCollection.h"

namespace vido {

class clsRS485;
class clsPMProtocol;

class cltEthDev : public vb::KeyedCollection<clsDevice> {
public:
    // Sends the gathered inner frames as one outer frame (the station link's Tovra_SendData).
    using Sender = std::function<void(const QByteArray& buf, int32_t nLen)>;
    // The socket of a slot is connected.
    using Connected = std::function<bool(int32_t nSockIndex)>;

    static constexpr int32_t kPassMs = 500;
    // Each chunk brings the next pass forward to the timer's next tick, and so does a pass that
    // leaves whole frames waiting (a backlog after a stall goes out a frame a tick); otherwise the
    // passes run every kPassMs. A grid of its own (anchored at the first chunk) would hold every
    // second back by the same part of a pass, and a first chunk a little late moved a whole link's
    // seconds past the viewer's task: the viewer, which records once a second, then put every dot
    // of the run a second later. After its arrival a second goes out at once, whatever its phase.

    cltEthDev(clsRS485& rs485, clsPMProtocol& pm, Sender send);
    ~cltEthDev() { Over(); }

    void Init() {}
    void Over() { Clear(); }
    void LoadAttr();
    void DefaultAttr();
    void SaveAttr();

    [[nodiscard]] static QString Key(int32_t n) { return QStringLiteral("Dev%1").arg(n); }
    // A record for a monitor whose address ends in 1..99; false and none otherwise.
    bool AddDevice(const QString& sHostIP, clsDevice** Device);
    // The slot of the monitor whose number is the last number of sIP; -1 when none.
    [[nodiscard]] int32_t GetSockIndex(const QString& sIP) const;
    // The slot of the first connected monitor with that number (255: the first connected one).
    [[nodiscard]] int32_t GetSockIndexByDevNo(int32_t nNewDeviceNo, const Connected& connected) const;

    // Runs the decode passes that are due.
    void Timer();
    bool CacheData(int32_t nDevNo, vb::ByteSpan NewBuf, int32_t nNewCount);
    bool Decode(clsDevice& Device);
    // The monitor's connection closes: the whole seconds it sent before are forwarded now, not
    // left for passes that its unlink stops. Not the last of its bytes (bLast false): the frames
    // of a second not yet whole wait gathered for the rest.
    void DecodeRest(clsDevice& Device, bool bLast = true);
    bool EthDecode_FM485(clsDevice& Device, vb::ByteSpan Buf, int32_t nFrom, int32_t nLen);
    bool EthDecode_PM(clsDevice& Device, vb::ByteSpan Buf, int32_t nFrom, int32_t nLen);
    void AddMsg(const QString& sMsg) { EthMsg.Add(QStringLiteral("cltEthDev"), sMsg); }

    int32_t nListenPort = 5510;
    int32_t nWaitTimeout = 3000;
    clsMsg EthMsg;

private:
    // Adds one inner frame to the monitor's send buffer, first sending what is gathered when the
    // outer frame would grow past what a viewer accepts.
    void Gather(clsDevice& Device, const QByteArray& inner, int32_t nLen);
    void Flush(clsDevice& Device);

    clsRS485& m_rs485;
    clsPMProtocol& m_pm;
    Sender m_send;
};

}  // namespace vido
