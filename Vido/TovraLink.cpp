#include "Vido/TovraLink.h"

#include "common/platform/SocketText.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <algorithm>

#include "Vido/NetUtil.h"
#include "Vido/TovraFrame.h"
#include "Vido/VidoLog.h"
#include "Vido/clsTovra.h"
#include "common/mdlFunLib.h"
#include "common/vb/Convert.h"

namespace vido {

namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");
// A station whose requests stop for longer than this is dropped.
constexpr int64_t kSilenceSeconds = 10;
// Passes further apart than this (they run once a second, a few 100 ms apart while the loop
// catches up) show that the gateway itself stood still.
constexpr double kStandStillSeconds = 2.0;

void LogDebug(const QString& sSource, const QString& sText, const mdlFunLib::ErrInfo& err = {}) {
    if (Debugging()) mdlFunLib::LogError(sSource, sText, 0, err);
}

// A request sent from one of this PC's own addresses comes from a viewer on this PC.
bool IsOwnAddress(const QString& sIP) {
    const QHostAddress sender(sIP);
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.isEqual(sender, QHostAddress::TolerantConversion)) return true;
    return false;
}

QString ErrorText(int nNumber, const QString& sDescription) {
    return platform::SocketErrorText(nNumber, sDescription, QStringLiteral("sckClient"));
}

}  // namespace

TovraLink::TovraLink(cltTovra& list, int32_t nTCPPort, QObject* parent)
    : QObject(parent), m_list(list), m_nTCPPort(nTCPPort) {
    connect(&m_sckUDP, &QUdpSocket::readyRead, this, &TovraLink::sckUDP_DataArrival);
    connect(&m_sckUDP, &QUdpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        LogDebug(QStringLiteral("frmPool.sckUDP_Error"),
                 ErrorText(static_cast<int>(e), m_sckUDP.errorString())
                     .replace(QStringLiteral("sckClient"), QStringLiteral("sckUDP")));
    });
}

TovraLink::~TovraLink() {
    for (auto& [index, sock] : m_sckClient) sock->disconnect(this);
}

bool TovraLink::Tovra_TaskInit() {
    if (m_sckUDP.bind(QHostAddress::LocalHost, static_cast<quint16>(m_nTCPPort + 2))) return true;
    mdlFunLib::LogError(QStringLiteral("frmPool.Tovra_TaskInit"),
                        QStringLiteral("UDP port %1 bind fail!").arg(m_nTCPPort + 2), 0,
                        {static_cast<int32_t>(m_sckUDP.error()), m_sckUDP.errorString()});
    return false;
}

void TovraLink::Tovra_TaskOver() {
    m_sckUDP.close();
    for (int i = 1; i <= m_list.Count(); ++i) {
        clsTovra* t = m_list.Item(i);
        QTcpSocket* sock = Client(t->nSockIndex);
        if (!sock || sock->state() == QAbstractSocket::UnconnectedState) continue;
        sock->disconnect(this);
        sock->abort();
        t->SetLinked(false);
    }
}

void TovraLink::Tovra_TaskRun() {
    // A stand-still of the gateway's own (a paused virtual machine or a hung PC stops its viewers
    // with it) is no silence of a station: its length, less a pass's own second, is given back to
    // each station, so a viewer that stood still with the gateway and goes on asking keeps its
    // link and receives the seconds that waited meanwhile. Dropped at the resume, it lost them.
    const vb::Date tNow = mdlFunLib::Now();
    const double nSincePass = m_bPassed ? (tNow - m_tLastPass) * 86400.0 : 0.0;
    m_tLastPass = tNow;
    m_bPassed = true;
    if (nSincePass > kStandStillSeconds)
        for (int i = 1; i <= m_list.Count(); ++i) {
            clsTovra* t = m_list.Item(i);
            t->tLastReceive = std::min(tNow, t->tLastReceive + (nSincePass - 1.0) / 86400.0);
        }
    for (int i = 1; i <= m_list.Count(); ++i) {
        clsTovra* t = m_list.Item(i);
        if (!t->bReadyForConnectting) continue;
        QTcpSocket* sock = Client(t->nSockIndex);
        if (!sock) {
            LogDebug(QStringLiteral("frmPool.Tovra_TaskRun"), t->sHostIP + QStringLiteral(" connect fail!"));
            return;
        }
        sock->connectToHost(t->sHostIP, static_cast<quint16>(m_nTCPPort));
        t->bReadyForConnectting = false;
    }
    // After a stall of the gateway this pass can run before the viewer's waiting requests are read:
    // they are read first, so a viewer that went on asking is not taken for silent.
    if (m_sckUDP.hasPendingDatagrams()) sckUDP_DataArrival();
    for (int i = 1; i <= m_list.Count(); ++i) {
        clsTovra* t = m_list.Item(i);
        if (!t->bLinked || WholeSecondsSince(t->tLastReceive) <= kSilenceSeconds) continue;
        QTcpSocket* sock = Client(t->nSockIndex);
        if (!sock || sock->state() == QAbstractSocket::UnconnectedState) continue;
        sock->abort();
        if (t->bLinked) t->SetLinked(false);
    }
}

void TovraLink::Tovra_SendData(uint8_t nDevNo, const QByteArray& SourceBuf, int32_t nSourceBufLen) {
    (void)nDevNo;
    if (nSourceBufLen == 0) return;
    QByteArray frame;
    if (nSourceBufLen > 0 && nSourceBufLen <= SourceBuf.size())
        frame = Tovra_Frame(kStyleOuter, vb::AsSpan(SourceBuf).first(static_cast<size_t>(nSourceBufLen)));
    if (frame.isEmpty()) {
        mdlFunLib::LogError(QStringLiteral("frmPool.Tovra_SendData"), QString(), 0,
                            {6, QStringLiteral("Overflow (length %1)").arg(nSourceBufLen)});
        return;
    }
    sckClient_SendData(kLiveDeviceNo, frame, static_cast<int32_t>(frame.size()));
}

void TovraLink::sckClient_SendData(uint8_t nDevNo, const QByteArray& Buf, int32_t nLen) {
    if (nLen <= 0 || nLen > Buf.size()) return;
    for (int i = 1; i <= m_list.Count(); ++i) {
        clsTovra* t = m_list.Item(i);
        QTcpSocket* sock = Client(t->nSockIndex);
        if (!t->GetDevBuf(nDevNo) || !sock || sock->state() != QAbstractSocket::ConnectedState) continue;
        if (sock->write(Buf.constData(), nLen) != nLen) {
            LogDebug(QStringLiteral("frmPool.sckClient_SendData"), QString(),
                     {static_cast<int32_t>(sock->error()), sock->errorString()});
            return;
        }
        t->nOutput += nLen;
        t->nTotalOutput += nLen;
    }
}

bool TovraLink::sckClient_Add(int32_t nIndex, const QString& sHostIP) {
    if (nIndex <= 0 || m_sckClient.count(nIndex) != 0) {
        LogDebug(QStringLiteral("frmPool.sckClient_Add"), sHostIP + QStringLiteral(" add fail!"));
        return false;
    }
    auto sock = std::make_unique<QTcpSocket>();
    QTcpSocket* raw = sock.get();
    connect(raw, &QTcpSocket::connected, this, [this, nIndex] { sckClient_Connect(nIndex); });
    connect(raw, &QTcpSocket::disconnected, this, [this, nIndex] { sckClient_Close(nIndex); });
    connect(raw, &QTcpSocket::errorOccurred, this,
            [this, nIndex](QAbstractSocket::SocketError e) { sckClient_Error(nIndex, e); });
    m_sckClient.emplace(nIndex, std::move(sock));
    return true;
}

void TovraLink::sckUDP_DataArrival() {
    while (m_sckUDP.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_sckUDP.receiveDatagram();
        if (!d.isValid()) {
            mdlFunLib::LogError(QStringLiteral("frmPool.sckUDP_DataArrival"), QString(), 0,
                                {static_cast<int32_t>(m_sckUDP.error()), m_sckUDP.errorString()});
            return;
        }
        const QByteArray data = d.data();
        sckUDP_Decode(vb::AsSpan(data), static_cast<int32_t>(data.size()), AddressText(d.senderAddress()));
    }
}

void TovraLink::sckUDP_Decode(vb::ByteSpan DevNoBuf, int32_t nLen, const QString& sIP) {
    const QString sFrom = (sIP == kLoopback || IsOwnAddress(sIP)) ? kLoopback : sIP;
    const int32_t slot = m_list.GetSockIndex(sFrom);
    clsTovra* t = nullptr;
    if (slot == -1) {
        if (sFrom != kLoopback) return;
        t = m_list.AddTovra(sFrom);
        if (!t) {
            LogDebug(QStringLiteral("frmPool.sckUDP_Decode"), sIP + QStringLiteral(" receive fail!"));
            return;
        }
        (void)sckClient_Add(t->nSockIndex, t->sHostIP);
        t->bReadyForConnectting = true;
    } else {
        t = Station(slot);
        QTcpSocket* sock = Client(slot);
        if (!sock || sock->state() != QAbstractSocket::ConnectedState) {
            if (sock && sock->state() != QAbstractSocket::UnconnectedState) {
                sock->abort();
                if (t->bLinked) t->SetLinked(false);
            }
            t->bReadyForConnectting = true;
        }
    }
    t->SetDevBuf(DevNoBuf, nLen);
}

TovraLink::SockState TovraLink::ClientState(int32_t nIndex) const {
    const QTcpSocket* sock = Client(nIndex);
    if (!sock) return sckClosed;
    switch (sock->state()) {
        case QAbstractSocket::UnconnectedState:
            return sckClosed;
        case QAbstractSocket::HostLookupState:
            return sckResolvingHost;
        case QAbstractSocket::ConnectingState:
            return sckConnecting;
        case QAbstractSocket::ConnectedState:
            return sckConnected;
        case QAbstractSocket::BoundState:
            return sckOpen;
        case QAbstractSocket::ListeningState:
            return sckListening;
        case QAbstractSocket::ClosingState:
            return sckClosing;
    }
    return sckError;
}

void TovraLink::sckClient_Connect(int32_t Index) {
    if (clsTovra* t = Station(Index)) t->SetLinked(true);
}

void TovraLink::sckClient_Close(int32_t Index) {
    if (QTcpSocket* sock = Client(Index); sock && sock->state() != QAbstractSocket::UnconnectedState)
        sock->abort();
    if (clsTovra* t = Station(Index); t && t->bLinked) t->SetLinked(false);
}

void TovraLink::sckClient_Error(int32_t Index, QAbstractSocket::SocketError Number) {
    const QTcpSocket* sock = Client(Index);
    if (sock)
        LogDebug(QStringLiteral("frmPool.sckClient_Error(%1)").arg(Index),
                 ErrorText(static_cast<int>(Number), sock->errorString()) +
                     QStringLiteral("\r\nRemoteHost=") + sock->peerName());
    sckClient_Close(Index);
}

QTcpSocket* TovraLink::Client(int32_t nIndex) const {
    const auto it = m_sckClient.find(nIndex);
    return it == m_sckClient.end() ? nullptr : it->second.get();
}

clsTovra* TovraLink::Station(int32_t nIndex) const {
    return m_list.Item(cltTovra::Key(nIndex));
}

}  // namespace vido
