#pragma once
// The station link: the request socket on which viewers of this PC ask for monitor data, one
// client socket per station connecting back to that station's frame server, the once-a-second
// station task, and the sending of every forwarded frame.
//
// Both sockets stay on the loopback address: only a viewer on this PC can register, and a station
// is known by its full address.
#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <cstdint>
#include <map>
#include <memory>

#include "common/vb/Bytes.h"
#include "common/vb/Date.h"

class QTcpSocket;

namespace vido {

class cltTovra;
class clsTovra;

class TovraLink : public QObject {
    Q_OBJECT
public:
    // The socket states as the status lists name them.
    enum SockState {
        sckClosed = 0,
        sckOpen,
        sckListening,
        sckConnectionPending,
        sckResolvingHost,
        sckHostResolved,
        sckConnecting,
        sckConnected,
        sckClosing,
        sckError
    };

    // nTCPPort: the viewers' frame server port; requests arrive on nTCPPort + 2.
    TovraLink(cltTovra& list, int32_t nTCPPort, QObject* parent = nullptr);
    ~TovraLink() override;

    // Binds the request socket; false (logged) when the port is taken.
    bool Tovra_TaskInit();
    void Tovra_TaskOver();
    void Tovra_TaskRun();

    // One outer frame around SourceBuf[0 .. nSourceBufLen-1], sent as device 255.
    void Tovra_SendData(uint8_t nDevNo, const QByteArray& SourceBuf, int32_t nSourceBufLen);
    void sckClient_SendData(uint8_t nDevNo, const QByteArray& Buf, int32_t nLen);
    bool sckClient_Add(int32_t nIndex, const QString& sHostIP);
    void sckUDP_Decode(vb::ByteSpan DevNoBuf, int32_t nLen, const QString& sIP);

    [[nodiscard]] SockState ClientState(int32_t nIndex) const;
    [[nodiscard]] bool UdpBound() const { return m_sckUDP.state() == QAbstractSocket::BoundState; }
    [[nodiscard]] int32_t TCPPort() const { return m_nTCPPort; }

private:
    void sckUDP_DataArrival();
    void sckClient_Connect(int32_t Index);
    void sckClient_Close(int32_t Index);
    void sckClient_Error(int32_t Index, QAbstractSocket::SocketError Number);
    [[nodiscard]] QTcpSocket* Client(int32_t nIndex) const;
    [[nodiscard]] clsTovra* Station(int32_t nIndex) const;

    cltTovra& m_list;
    int32_t m_nTCPPort;
    QUdpSocket m_sckUDP;
    std::map<int32_t, std::unique_ptr<QTcpSocket>> m_sckClient;
    // The wall clock of the last station task, which tells a stand-still of the gateway's own.
    bool m_bPassed = false;
    vb::Date m_tLastPass = vb::kNullDate;
};

}  // namespace vido
