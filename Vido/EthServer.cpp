#include "Vido/EthServer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include "Vido/NetUtil.h"
#include "Vido/VidoLog.h"
#include "Vido/cltEthDev.h"
#include "common/mdlDown.h"
#include "common/mdlFunLib.h"
#include "common/vb/Convert.h"

namespace vido {

namespace {

// An unlinked connection idle for longer than this is closed.
constexpr int64_t kIdleSeconds = 10;
constexpr int kEthTickMs = 10;

}  // namespace

EthServer::EthServer(cltEthDev& list, QObject* parent) : QObject(parent), m_list(list) {
    connect(&m_listener, &QTcpServer::newConnection, this, &EthServer::sckServerEth_ConnectionRequest);
    connect(&m_tmrEth, &QTimer::timeout, this, &EthServer::tmrEth_Timer);
}

EthServer::~EthServer() {
    for (auto& [index, sock] : m_sckServerEth) sock->disconnect(this);
}

bool EthServer::Eth_TaskInit() {
    const bool ok = m_listener.listen(QHostAddress::Any, static_cast<quint16>(m_list.nListenPort));
    if (!ok)
        mdlFunLib::LogError(QStringLiteral("frmPool.Eth_TaskInit"),
                            QStringLiteral("TCP port %1 listen fail!").arg(m_list.nListenPort), 0,
                            {static_cast<int32_t>(m_listener.serverError()), m_listener.errorString()});
    m_tmrEth.start(kEthTickMs);
    return ok;
}

void EthServer::Eth_TaskOver() {
    m_tmrEth.stop();
    m_listener.close();
    for (int i = 1; i <= m_list.Count(); ++i) {
        clsDevice* d = m_list.Item(i);
        if (SocketState(d->nSockIndex) == TovraLink::sckClosed) continue;
        Drop(d->nSockIndex);
        d->SetLinked(false);
    }
}

void EthServer::Eth_TaskRun() {
    if (!m_listener.isListening()) {
        m_listener.close();
        if (!m_listener.listen(QHostAddress::Any, static_cast<quint16>(m_list.nListenPort)) && Debugging())
            mdlFunLib::LogError(QStringLiteral("frmPool.Eth_TaskRun"), QString(), 0,
                                {static_cast<int32_t>(m_listener.serverError()), m_listener.errorString()});
    }
    Eth_GoDownload();
}

void EthServer::Eth_GoDownload() {
    const int32_t n =
        mdlFunLib::GetSettingLong(QStringLiteral("Ethernet"), QStringLiteral("nGoDownloadMode"), 0, 0, 255);
    if (n == 0) return;
    mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("Ethernet"),
                             QStringLiteral("nGoDownloadMode"), QStringLiteral("0"));
    const int32_t slot = m_list.GetSockIndexByDevNo(n, [this](int32_t s) { return Connected(s); });
    if (slot == -1) return;
    mdlDown::Order order{};
    mdlDown::GetGoDownloadModeOrder(order);
    Socket(slot)->write(mdlDown::ToBytes(order));
}

void EthServer::tmrEth_Timer() {
    // With no monitor known the timer rests until one connects: a gateway waiting for its first
    // monitor would otherwise wake a hundred times a second for nothing.
    if (m_list.Count() == 0) {
        m_tmrEth.stop();
        return;
    }
    for (int i = 1; i <= m_list.Count(); ++i) {
        clsDevice* d = m_list.Item(i);
        if (d->bLinked) {
            if (Silent(*d)) {
                d->DevMsg.Add(QStringLiteral("frmPool.tmrEth_Timer"), QStringLiteral("Wait Timeout"));
                d->SetLinked(false);
                Drop(d->nSockIndex);
            }
        } else if (SocketState(d->nSockIndex) != TovraLink::sckClosed &&
                   WholeSecondsSince(d->tLastActive) > kIdleSeconds) {
            Drop(d->nSockIndex);
        }
    }
    // What a full buffer left in a socket is taken as the passes make room: a frame a tick.
    for (const auto& [index, sock] : m_sckServerEth)
        if (sock->bytesAvailable() > 0) Take(index, *sock);
    m_list.Timer();
}

bool EthServer::Silent(clsDevice& d) {
    const auto waited = [&] {
        return mdlFunLib::TickDiff(mdlFunLib::TickCount(), d.nLastReceiveClk) >= m_list.nWaitTimeout;
    };
    if (!waited()) return false;
    // After a stall of the gateway this timer can run before the socket holding the monitor's rows
    // is read: those are read first, and bytes that waited through the stall are no silence. A close
    // met on the way has unlinked the monitor already.
    // Bytes left in the socket for want of room in the buffer are no silence either.
    QTcpSocket* sock = Socket(d.nSockIndex);
    const double nBefore = d.nTotalInput;
    if (sock != nullptr) (void)ReadWaitingNow(*sock);
    if (sock != nullptr && sock->bytesAvailable() > 0) return false;
    return d.bLinked && d.nTotalInput == nBefore && waited();
}

void EthServer::sckServerEth_ConnectionRequest() {
    while (QTcpSocket* pending = m_listener.nextPendingConnection()) {
        const QString sIP = AddressText(pending->peerAddress());
        const int32_t slot = m_list.GetSockIndex(sIP);
        if (slot == -1) {
            clsDevice* d = nullptr;
            if (!m_list.AddDevice(sIP, &d)) {
                // An address ending in 0 or in 100 and more has no slot: the request stays unanswered.
                pending->abort();
                pending->deleteLater();
                continue;
            }
            Accept(d->nSockIndex, pending);
            d->tLastActive = mdlFunLib::Now();
            continue;
        }
        clsDevice* d = m_list.Item(cltEthDev::Key(slot));
        if (d->sHostIP != sIP && d->bLinked) {
            // Another host whose address ends in the same number must not take over a live monitor.
            mdlFunLib::LogError(QStringLiteral("frmPool.sckServerEth_ConnectionRequest"),
                                sIP + QStringLiteral(" refused: slot %1 belongs to ").arg(slot) + d->sHostIP,
                                0);
            pending->abort();
            pending->deleteLater();
            continue;
        }
        // The known record keeps its address, link state and buffers; only the connection is new.
        Drop(slot);
        Accept(slot, pending);
        d->tLastActive = mdlFunLib::Now();
    }
}

void EthServer::Accept(int32_t nIndex, QTcpSocket* socket) {
    socket->setParent(nullptr);
    connect(socket, &QTcpSocket::readyRead, this, [this, nIndex] { sckServerEth_DataArrival(nIndex); });
    connect(socket, &QTcpSocket::disconnected, this, [this, nIndex] { sckServerEth_Close(nIndex); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, nIndex](QAbstractSocket::SocketError e) { sckServerEth_Error(nIndex, e); });
    m_sckServerEth[nIndex].reset(socket);
    if (!m_tmrEth.isActive() && m_listener.isListening()) m_tmrEth.start(kEthTickMs);
}

void EthServer::Drop(int32_t nIndex) {
    const auto it = m_sckServerEth.find(nIndex);
    if (it == m_sckServerEth.end()) return;
    QTcpSocket* sock = it->second.release();
    m_sckServerEth.erase(it);
    sock->disconnect(this);
    sock->abort();
    sock->deleteLater();
}

void EthServer::sckServerEth_DataArrival(int32_t Index) {
    QTcpSocket* sock = Socket(Index);
    if (!sock || sock->state() != QAbstractSocket::ConnectedState) return;
    Take(Index, *sock);
}

int32_t EthServer::Take(int32_t Index, QTcpSocket& sock) {
    // Only what the monitor's buffer takes: the rest waits in the socket for the passes that empty
    // the buffer. A gateway that stood still finds every second the monitor sent meanwhile there,
    // and none is lost for the buffer's size.
    const clsDevice* d = m_list.Item(cltEthDev::Key(Index));
    const qint64 nRoom = d != nullptr ? d->ReceiveRoom() : 0;
    if (nRoom <= 0) return 0;
    const QByteArray data = sock.read(nRoom);
    if (data.isEmpty()) return 0;
    (void)m_list.CacheData(Index, vb::AsSpan(data), static_cast<int32_t>(data.size()));
    return static_cast<int32_t>(data.size());
}

void EthServer::sckServerEth_Close(int32_t Index) {
    ForwardRest(Index);
    Drop(Index);
    if (clsDevice* d = m_list.Item(cltEthDev::Key(Index))) {
        d->SetLinked(false);
        d->DevMsg.Add(QStringLiteral("frmPool.sckServerEth_Close"), QStringLiteral("Monitor disconnect!"));
    }
}

void EthServer::sckServerEth_Error(int32_t Index, QAbstractSocket::SocketError Number) {
    QTcpSocket* sock = Socket(Index);
    if (!sock) return;
    // A peer's close is also reported as its disconnect, which handles it.
    if (Number == QAbstractSocket::RemoteHostClosedError) return;
    if (Debugging())
        mdlFunLib::LogError(
            QStringLiteral("frmPool.sckServerEth_Error(%1)").arg(Index),
            QStringLiteral(
                "Number=%1\r\nDescription=%2\r\nScode=%1(0x%3)\r\nSource=sckServerEth\r\nRemoteHost=%4")
                .arg(static_cast<int>(Number))
                .arg(sock->errorString(), vb::Hex(static_cast<int>(Number)),
                     AddressText(sock->peerAddress())),
            0);
    ForwardRest(Index);
    Drop(Index);
    if (clsDevice* d = m_list.Item(cltEthDev::Key(Index))) d->SetLinked(false);
}

void EthServer::ForwardRest(int32_t Index) {
    clsDevice* d = m_list.Item(cltEthDev::Key(Index));
    if (!d || !d->bLinked) return;
    // Bytes that came with the close are still in the socket; the unlink empties the buffers. They
    // are taken as the buffer makes room, each buffer's seconds forwarded before the next is read.
    QTcpSocket* sock = Socket(Index);
    for (;;) {
        const int32_t nTaken = sock != nullptr ? Take(Index, *sock) : 0;
        const int32_t nBefore = d->nReceiveLen;
        m_list.DecodeRest(*d, false);
        if (!d->bLinked || sock == nullptr || sock->bytesAvailable() == 0) break;
        if (nTaken == 0 && d->nReceiveLen >= nBefore) break;
    }
    m_list.DecodeRest(*d);
}

TovraLink::SockState EthServer::SocketState(int32_t nSockIndex) const {
    const QTcpSocket* sock = Socket(nSockIndex);
    if (!sock) return TovraLink::sckClosed;
    switch (sock->state()) {
        case QAbstractSocket::UnconnectedState:
            return TovraLink::sckClosed;
        case QAbstractSocket::ConnectedState:
            return TovraLink::sckConnected;
        case QAbstractSocket::ClosingState:
            return TovraLink::sckClosing;
        default:
            return TovraLink::sckConnecting;
    }
}

QTcpSocket* EthServer::Socket(int32_t nIndex) const {
    const auto it = m_sckServerEth.find(nIndex);
    return it == m_sckServerEth.end() ? nullptr : it->second.get();
}

}  // namespace vido
