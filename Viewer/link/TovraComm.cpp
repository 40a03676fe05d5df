/*
 * Runs the sockets of the link: it accepts peers, gathers each peer's bytes, has CutFrames hand
 * whole frames to the beds and sends out the list of live device numbers. A peer has a slot number
 * that ties its stream in m_sckClient to its clsHost in m_hosts, which also keeps the unfinished
 * tail of its byte stream between reads. Socket events come in as signals carrying the slot
 * number, and CloseSlot is where a slot gives up its stream. The constructor only connects
 * signals; TovraComm_Init binds the ports and builds the device list.
 */
#include "Viewer/link/TovraComm.h"

#include <QHostAddress>
#include <QNetworkDatagram>

#include "Viewer/bed/DataSeconds.h"
#include "Viewer/link/StreamCutter.h"
#include "Viewer/link/clsHost.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/ErrorLog.h"
#include "common/platform/Ports.h"
#include "common/platform/SocketText.h"

namespace livelink {

namespace {

void LogDebug(const QString& sSource, const QString& sText) {
    if (platform::Debugging()) mdlFunLib::LogError(sSource, sText, 0);
}

// In this mode sckServer_Decode turns new bytes away before they are added to the peer's buffer.
bool DemoMode() {
    return gAppEx != nullptr && gAppEx->nRunMode == 1;
}

QString Indexed(const char* sProc, int32_t Index) {
    return QStringLiteral("frmMDI.%1(%2)").arg(QLatin1String(sProc)).arg(Index);
}

}  // namespace

TovraComm::TovraComm(const LiveBeds& beds, cltHost& hosts, int32_t nTCPPort, QObject* parent)
    : QObject(parent), m_beds(beds), m_hosts(hosts), m_nTCPPort(nTCPPort) {
    connect(&m_sckServer, &platform::StampedServer::newStream, this, &TovraComm::sckServer_ConnectionRequest);
    connect(&m_sckArea, &QUdpSocket::readyRead, this, &TovraComm::sckArea_DataArrival);
    connect(&m_sckUDP, &QUdpSocket::errorOccurred, this,
            [this] { UdpError(m_sckUDP, QStringLiteral("frmMDI.sckUDP_Error")); });
    connect(&m_sckArea, &QUdpSocket::errorOccurred, this,
            [this] { UdpError(m_sckArea, QStringLiteral("frmMDI.sckArea_Error")); });
}

TovraComm::~TovraComm() {
    // The streams are members and are destroyed before the QObject base would cut its connections.
    // Cutting them here keeps a dying stream from calling into a partly destroyed object.
    for (auto& [n, sock] : m_sckClient) sock->disconnect(this);
}

bool TovraComm::TovraComm_Init() {
    sckUDP_InitDevList();
    // Each socket on its own: a port taken at start leaves the others working, and the periodic
    // task binds what is missing.
    const bool bServer = Listen();
    const bool bUDP = BindUDP();
    const bool bArea = BindArea();
    return bServer && bUDP && bArea;
}

// The list is a snapshot of the beds at this moment; a later change of the live beds reaches the
// datagram only through another call.
void TovraComm::sckUDP_InitDevList() {
    m_DevList.clear();
    for (const int32_t n : m_beds.LiveDeviceNos()) {
        // Each device takes one byte of the datagram. Number 200 fits, while 256 would be cut to 0
        // and name another device, so it is logged and left out.
        if (n < 0 || n > 255) {
            LogDebug(QStringLiteral("frmMDI.TovraComm_Init"),
                     QStringLiteral("Device number %1 is no byte").arg(n));
            continue;
        }
        m_DevList.append(static_cast<char>(n));
    }
}

bool TovraComm::Listen() {
    // A server that listens already counts as success, so the periodic task can call this again
    // and again.
    if (m_sckServer.isListening()) return true;
    if (m_sckServer.listen(QHostAddress::LocalHost, static_cast<quint16>(m_nTCPPort))) return true;
    LogDebug(QStringLiteral("frmMDI.TovraComm_Init"),
             QStringLiteral("Port %1: %2").arg(m_nTCPPort).arg(m_sckServer.errorString()));
    return false;
}

bool TovraComm::BindUDP() {
    return Bind(m_sckUDP, m_nTCPPort + 1);
}

bool TovraComm::BindArea() {
    return Bind(m_sckArea, m_nTCPPort + 3);
}

bool TovraComm::Bind(QUdpSocket& sock, int32_t nPort) {
    if (sock.state() == QAbstractSocket::BoundState) return true;
    // A bind needs an unconnected socket, so one stuck in a state in between is reset first.
    if (sock.state() != QAbstractSocket::UnconnectedState) sock.abort();
    if (sock.bind(QHostAddress::LocalHost, static_cast<quint16>(nPort))) return true;
    LogDebug(QStringLiteral("frmMDI.TovraComm_Init"),
             QStringLiteral("Port %1: %2").arg(nPort).arg(sock.errorString()));
    return false;
}

bool TovraComm::UdpBound() const {
    return m_sckUDP.state() == QAbstractSocket::BoundState;
}

bool TovraComm::AreaBound() const {
    return m_sckArea.state() == QAbstractSocket::BoundState;
}

void TovraComm::TovraComm_TaskRun() {
    // The first two calls only count; the third sets the counter back to 0 and does the work, so
    // calls 3, 6 and 9 bind and send.
    if (++m_nTaskCounter < 3) return;
    m_nTaskCounter = 0;
    (void)Listen();
    (void)BindArea();
    // The datagram leaves through m_sckUDP, so nothing is sent while its port cannot be bound.
    if (BindUDP()) sckUDP_Broadcast();
}

void TovraComm::sckUDP_Broadcast() {
    if (m_DevList.isEmpty()) return;
    if (m_sckUDP.writeDatagram(m_DevList, QHostAddress::LocalHost, static_cast<quint16>(m_nTCPPort + 2)) < 0)
        LogDebug(QStringLiteral("frmMDI.sckUDP_Broadcast"), m_sckUDP.errorString());
}

void TovraComm::TovraComm_Over() {
    m_sckUDP.close();
    m_sckArea.close();
    m_sckServer.close();
    for (clsHost* h : m_hosts) {
        // Hosts stay in the collection after their connection is gone; only those with a stream
        // need closing.
        if (m_sckClient.count(h->nSockIndex) == 0) continue;
        CloseSlot(h->nSockIndex);
        // CloseSlot cuts the stream's signals, so sckServer_Close does not run and the host is
        // marked here.
        h->SetLinked(false);
    }
}

platform::StampedStream* TovraComm::Client(int32_t nIndex) const {
    const auto it = m_sckClient.find(nIndex);
    return it == m_sckClient.end() ? nullptr : it->second.get();
}

void TovraComm::CloseSlot(int32_t Index) {
    const auto it = m_sckClient.find(Index);
    if (it == m_sckClient.end()) return;
    // The stream leaves the map before it is aborted, so Client finds no entry for this slot from
    // here on. Its signals are cut before Abort, which could otherwise come back through
    // sckServer_Close.
    std::unique_ptr<platform::StampedStream> sock = std::move(it->second);
    m_sckClient.erase(it);
    sock->disconnect(this);
    sock->Abort();
    // Its own signal may be running: released once the event loop is back.
    sock.release()->deleteLater();
}

void TovraComm::sckServer_ConnectionRequest() {
    // One signal may stand for several waiting connections, so they are taken until none is left.
    while (std::unique_ptr<platform::StampedStream> owned = m_sckServer.NextStream()) {
        platform::StampedStream* sock = owned.get();
        const QString sIP = platform::AddressText(sock->PeerAddress());
        // A peer whose address is known gets its old slot number; -1 means that it needs a new
        // one.
        int32_t n = m_hosts.GetSockIndex(sIP);
        clsHost* host = n != -1 ? m_hosts.Item(cltHost::Key(n)) : nullptr;
        if (host == nullptr) {
            n = m_hosts.NewSockIndex();
            host = m_hosts.Add(cltHost::Key(n));
            if (host == nullptr || n > 65535) {
                mdlFunLib::LogError(QStringLiteral("frmMDI.sckServer_ConnectionRequest"),
                                    sIP + QStringLiteral(" accept fail!"), 0);
                // The stream is still held by owned, so leaving this round destroys it.
                continue;
            }
            host->sHostIP = sIP;
            host->nSockIndex = n;
        }
        // A peer that connects again gets its slot back; the old connection is closed first.
        CloseSlot(n);
        m_sckClient[n] = std::move(owned);
        // The handlers hold the slot number and not the stream. This works because CloseSlot has
        // cut the signals of the former stream, whose late events could otherwise act on the new
        // one.
        connect(sock, &platform::StampedStream::readyRead, this, [this, n] { sckServer_DataArrival(n); });
        connect(sock, &platform::StampedStream::disconnected, this, [this, n] { sckServer_Close(n); });
        connect(sock, &platform::StampedStream::errorOccurred, this,
                [this, n](int nErrno) { sckServer_Error(n, nErrno); });
        host->SetLinked(true);
        // Bytes that came with the connection are read now.
        if (sock->BytesAvailable() > 0) sckServer_DataArrival(n);
    }
}

void TovraComm::sckServer_DataArrival(int32_t Index) {
    platform::StampedStream* sock = Client(Index);
    if (sock == nullptr || !sock->IsOpen()) return;
    const platform::StampedStream::Read read = sock->ReadAll();
    if (read.bytes.isEmpty()) return;
    (void)sckServer_Decode(Index, vb::AsSpan(read.bytes),
                           read.bStamped ? std::optional<uint32_t>(read.nArrivalMs) : std::nullopt);
}

bool TovraComm::sckServer_Decode(int32_t Index, vb::ByteSpan NewBytes, std::optional<uint32_t> nArrivalMs) {
    if (DemoMode()) return false;
    // The seconds decoded now are dated by when they reached the socket, not by this read.
    const bed::ArrivalScope arrival(nArrivalMs);
    clsHost* peer = m_hosts.Item(cltHost::Key(Index));
    if (peer == nullptr) return false;
    QByteArray buf;
    // Room for the kept tail and the new bytes at once, so the append needs no second allocation.
    buf.reserve(peer->DecodeCount + static_cast<qsizetype>(NewBytes.size()));
    peer->GetBuf(buf);
    buf.append(reinterpret_cast<const char*>(NewBytes.data()), static_cast<qsizetype>(NewBytes.size()));
    const vb::ByteSpan all = vb::AsSpan(buf);
    // A frame may be spread over several reads. With 30 bytes kept and 100 new ones the pass
    // covers 130, and what SetBuf stores below is the tail that starts the next pass.
    const CutResult r = CutFrames(all, m_beds, peer->sHostIP);
    if (r.sMsg.isEmpty()) {
        peer->SetBuf(all, r.nKeepFrom, static_cast<int64_t>(all.size()) - r.nKeepFrom);
        return true;
    }
    // After a frame error the start of the next frame is unknown, so the rest of the buffer is
    // dropped, including bytes behind the bad frame. Frames before it have been decoded already.
    peer->ClearBuf();
    if (platform::AppPort* app = platform::GetAppPort(); app != nullptr && app->DebugLevel() != 0)
        app->LogEvent(QStringLiteral("Error"),
                      Indexed("sckServer_Decode", Index) + QStringLiteral("->") + peer->sHostIP, r.sMsg);
    return false;
}

void TovraComm::sckServer_Close(int32_t Index) {
    // An error and a disconnect may both arrive for one stream; the second finds the slot empty
    // and does nothing.
    if (Client(Index) == nullptr) return;
    CloseSlot(Index);
    if (clsHost* h = m_hosts.Item(cltHost::Key(Index))) h->SetLinked(false);
}

void TovraComm::sckServer_Error(int32_t Index, int nNumber) {
    platform::StampedStream* sock = Client(Index);
    if (sock == nullptr) return;
    // The error text and address are read from the stream before sckServer_Close gives it up.
    LogDebug(Indexed("sckServer_Error", Index),
             platform::SocketErrorText(nNumber, sock->ErrorText(), QStringLiteral("sckServer")) +
                 QStringLiteral("\r\nRemoteHost=") + platform::AddressText(sock->PeerAddress()));
    sckServer_Close(Index);
}

void TovraComm::UdpError(const QUdpSocket& sock, const QString& sSource) {
    // The socket's name is cut out of sSource: "frmMDI.sckUDP_Error" gives "sckUDP_Error" after
    // the dot and "sckUDP" before the underscore.
    LogDebug(sSource, platform::SocketErrorText(static_cast<int>(sock.error()), sock.errorString(),
                                                sSource.mid(sSource.indexOf(u'.') + 1).section(u'_', 0, 0)));
}

void TovraComm::sckArea_DataArrival() {
    // QUdpSocket does not signal again while a datagram is left unread, so the queue is emptied
    // even though the contents are not used.
    while (m_sckArea.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_sckArea.receiveDatagram();
        const QByteArray bytes = d.data();
        sckArea_Decode(vb::AsSpan(bytes), static_cast<int32_t>(bytes.size()),
                       platform::AddressText(d.senderAddress()));
    }
}

void TovraComm::sckArea_Decode(vb::ByteSpan, int32_t, const QString&) {
    // Datagrams on the area socket carry nothing the viewer uses: each is read and discarded.
}

}  // namespace livelink
