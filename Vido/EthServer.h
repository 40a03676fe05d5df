#pragma once
// The Ethernet monitor server: the listener on Ethernet/nListenPort, one socket per monitor slot,
// the 10 ms supervision timer and the once-a-second listener check and download hand-off.
#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>

#include "Vido/TovraLink.h"

class QTcpSocket;

namespace vido {

class cltEthDev;
class clsDevice;

class EthServer : public QObject {
    Q_OBJECT
public:
    explicit EthServer(cltEthDev& list, QObject* parent = nullptr);
    ~EthServer() override;

    // Listens on every address at the list's nListenPort (0: any free port, for tests).
    bool Eth_TaskInit();
    void Eth_TaskOver();
    void Eth_TaskRun();
    void Eth_GoDownload();
    void tmrEth_Timer();

    [[nodiscard]] TovraLink::SockState SocketState(int32_t nSockIndex) const;
    [[nodiscard]] bool Connected(int32_t nSockIndex) const {
        return SocketState(nSockIndex) == TovraLink::sckConnected;
    }
    [[nodiscard]] quint16 ListenPort() const { return m_listener.serverPort(); }
    [[nodiscard]] bool Listening() const { return m_listener.isListening(); }

private:
    void sckServerEth_ConnectionRequest();
    void sckServerEth_DataArrival(int32_t Index);
    void sckServerEth_Close(int32_t Index);
    void sckServerEth_Error(int32_t Index, QAbstractSocket::SocketError Number);
    void Accept(int32_t nIndex, QTcpSocket* socket);
    // Whether a linked monitor has been silent for the wait time, judged after its socket was read.
    [[nodiscard]] bool Silent(clsDevice& d);
    // Closes a slot's socket without reporting it as the monitor's close.
    void Drop(int32_t nIndex);
    // Reads from a monitor's socket what its receive buffer takes; the bytes read.
    int32_t Take(int32_t Index, QTcpSocket& sock);
    // What a linked monitor sent before its connection went, forwarded before the unlink.
    void ForwardRest(int32_t Index);
    [[nodiscard]] QTcpSocket* Socket(int32_t nIndex) const;

    cltEthDev& m_list;
    QTcpServer m_listener;
    QTimer m_tmrEth;
    std::map<int32_t, std::unique_ptr<QTcpSocket>> m_sckServerEth;
};

}  // namespace vido
