#pragma once
// The viewer's end of the gateway link: a TCP server that the gateway connects to and whose byte
// streams are cut into frames for the live beds, the subscription datagram that asks the gateway
// for the live beds' data every third second, and the area socket whose datagrams are discarded.
// Headless: the main window owns one and calls Init at start-up, TaskRun once a second and Over
// when it unloads.
//
// Every socket listens on the loopback address only (the gateway runs on this PC) and a peer is
// known by its full address. Each socket is bound on its own; one that could not be bound is bound
// again by the periodic task.
#include <QByteArray>
#include <QObject>
#include <QUdpSocket>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "common/platform/StampedStream.h"
#include "common/vb/Bytes.h"

class cltHost;

namespace livelink {

class LiveBeds;

class TovraComm : public QObject {
    Q_OBJECT
public:
    // nTCPPort: the frame server's port (AppAttr/nTCPPort); the datagram goes from nTCPPort + 1 to
    // nTCPPort + 2, the area socket takes nTCPPort + 3.
    TovraComm(const LiveBeds& beds, cltHost& hosts, int32_t nTCPPort, QObject* parent = nullptr);
    ~TovraComm() override;

    // True when all three sockets were bound.
    bool TovraComm_Init();
    void TovraComm_TaskRun();
    void TovraComm_Over();
    void sckUDP_InitDevList();
    void sckUDP_Broadcast();
    // The outer-frame parser of one peer's new bytes; true when every byte was consumed or kept.
    // nArrivalMs: when the newest of them reached the socket (a live bed's seconds are dated by it).
    bool sckServer_Decode(int32_t Index, vb::ByteSpan NewBytes, std::optional<uint32_t> nArrivalMs = {});

    [[nodiscard]] bool Listening() const { return m_sckServer.isListening(); }
    [[nodiscard]] bool UdpBound() const;
    [[nodiscard]] bool AreaBound() const;
    [[nodiscard]] const QByteArray& DevList() const { return m_DevList; }
    // The connected socket of a peer's slot, or nullptr.
    [[nodiscard]] platform::StampedStream* Client(int32_t nIndex) const;

private:
    bool Listen();
    bool BindUDP();
    bool BindArea();
    bool Bind(QUdpSocket& sock, int32_t nPort);
    void sckServer_ConnectionRequest();
    void sckServer_DataArrival(int32_t Index);
    void sckServer_Close(int32_t Index);
    void sckServer_Error(int32_t Index, int nNumber);
    void sckArea_DataArrival();
    // One datagram of the area socket with its length and sender.
    void sckArea_Decode(vb::ByteSpan Buffer, int32_t nLength, const QString& sRemoteHost);
    void UdpError(const QUdpSocket& sock, const QString& sSource);
    void CloseSlot(int32_t Index);

    const LiveBeds& m_beds;
    cltHost& m_hosts;
    int32_t m_nTCPPort;
    platform::StampedServer m_sckServer;
    QUdpSocket m_sckUDP;
    QUdpSocket m_sckArea;
    std::map<int32_t, std::unique_ptr<platform::StampedStream>> m_sckClient;
    QByteArray m_DevList;
    int32_t m_nTaskCounter = 0;
};

}  // namespace livelink
