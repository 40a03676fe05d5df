/*
 * Plays a generated recording second by second over a TCP connection, a single serial port or a
 * shared bus. Each Step() sends the bytes of second m_nNext when the link allows it, then calls
 * Played(), which moves the counter on and reports, so seconds pass even while nothing can be
 * sent. A timer started by Start() drives the first two links; on the bus a require order does.
 * Incoming bytes go through an OrderCutter, and download orders are handed to memory, whose
 * download mode holds back the live frames.
 */
#include "tests/support/MonitorLinks.h"

#include <utility>

namespace monitorsim {

namespace {

// The last number of an IPv4 address, which the gateway takes as the monitor's number.
uint8_t LastNumber(const QHostAddress& a) {
    bool ok = false;
    const quint32 v = a.toIPv4Address(&ok);
    // The low byte is the last number: an address ending in .23 gives 23. One without an IPv4 form
    // gives 1.
    return ok ? static_cast<uint8_t>(v & 0xFF) : 1;
}

}  // namespace

bool OpenLine(QSerialPort& port, QString* sError) {
    port.setBaudRate(QSerialPort::Baud57600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    // QSerialPort keeps settings made on a closed port and applies them while opening.
    if (port.open(QIODevice::ReadWrite)) return true;
    if (sError) *sError = port.portName() + QStringLiteral(": ") + port.errorString();
    return false;
}

MonitorLink::MonitorLink(Generator gen) : m_gen(std::move(gen)) {
    QObject::connect(&m_clock, &QTimer::timeout, &m_clock, [this] { Step(); });
}

void MonitorLink::SetInterval(int ms) {
    m_nInterval = ms;
    if (ms <= 0) {
        m_clock.stop();
        return;
    }
    m_clock.setInterval(ms);
    // Only a running clock is restarted. Before Start() the interval is just kept for it, and a
    // clock stopped with 0 stays stopped when a positive interval follows.
    if (m_clock.isActive()) m_clock.start();
}

void MonitorLink::Played(const QString& sState) {
    // The counter moves before the report, so NextSecond() inside onSecond is already n + 1 and a
    // SetNextSecond() made there holds.
    const int n = m_nNext++;
    if (onSecond) onSecond(n, m_gen.Values(n), sState);
}

QByteArray MonitorLink::Outgoing(int n) const {
    QByteArray b = m_gen.LinkFrames(n);
    switch (faultAt ? faultAt(n) : LinkFault::kNone) {
        case LinkFault::kNone:
            break;
        case LinkFault::kDrop:
            // Callers write nothing for an empty result but still count the second as played.
            return {};
        case LinkFault::kGarbage:
            // The head stays (the frame is cut out where it belongs), the rest is garbled.
            for (qsizetype i = 6; i < b.size(); ++i) b[i] = static_cast<char>(b[i] ^ 0x5A);
            break;
        case LinkFault::kCut:
            // Halves round down: 9 bytes leave 4, and the next second's bytes follow straight
            // after them.
            b.truncate(b.size() / 2);
            break;
    }
    return b;
}

// --- Ethernet -------------------------------------------------------------------------------------

EthernetMonitor::EthernetMonitor(Generator gen, QString sHost, quint16 nPort, QHostAddress bindTo)
    : MonitorLink(std::move(gen)), m_sHost(std::move(sHost)), m_nPort(nPort), m_bind(std::move(bindTo)) {
    // The local address is settled only once connected, so the number is taken anew at each
    // connection and replaces the generator's own.
    QObject::connect(&m_sock, &QTcpSocket::connected, &m_sock,
                     [this] { m_gen.nMonitorNo = LastNumber(m_sock.localAddress()); });
    QObject::connect(&m_sock, &QTcpSocket::readyRead, &m_sock, [this] { GatewayOrders(); });
    QObject::connect(&m_down, &QTcpSocket::connected, &m_down, [this] {
        // Memory gets the enter order only now, so live frames go on while this connection is
        // still being made.
        m_down.write(memory.Answer(Order{0xFF, kOrderMode, 2}));
    });
    QObject::connect(&m_down, &QTcpSocket::readyRead, &m_down, [this] { StationOrders(); });
    // A station that drops the connection without the leave order leaves the monitor in download
    // mode, without live frames, as a real one stays: only the leave order ends it.
}

// An enter order counts as ignored when there are no recordings or when the station connection is
// already open or being made, so a repeated one starts no second connection.
void EthernetMonitor::GatewayOrders() {
    for (const Order& o : m_orders.Feed(m_sock.readAll())) {
        // The gateway passes the station's enter order on; the monitor answers on a connection of
        // its own to the station.
        if (o.nAddress == 0xFF && o.nCode == kOrderMode && o.nArg == 2 && !memory.Empty() && !Downloading()) {
            // A fresh cutter, or the unfinished order of an earlier connection would be joined to
            // the first bytes of this one.
            m_downOrders = OrderCutter();
            m_down.connectToHost(m_sHost, static_cast<quint16>(m_nPort + 1));
            continue;
        }
        // This leave order works even after the station's connection has gone; its reply is
        // discarded, not sent to the gateway.
        if (o.nAddress == 0xFF && o.nCode == kOrderMode && o.nArg == 1 && memory.InDownloadMode()) {
            (void)memory.Answer(o);
            continue;
        }
        ++nIgnoredOrders;
    }
}

void EthernetMonitor::StationOrders() {
    for (const Order& o : m_downOrders.Feed(m_down.readAll())) {
        const QByteArray reply = memory.Answer(o);
        if (!reply.isEmpty()) m_down.write(reply);
        // The reply is written before this check, and disconnectFromHost() lets pending bytes out
        // first. Orders left over from the same read are dropped.
        if (!memory.InDownloadMode()) {
            m_down.disconnectFromHost();
            return;
        }
    }
}

EthernetMonitor::~EthernetMonitor() {
    if (m_sock.state() != QAbstractSocket::ConnectedState) return;
    m_sock.flush();
    m_sock.disconnectFromHost();
}

bool EthernetMonitor::Start(QString* sError) {
    // A trial bind, so that an unusable local address is reported here. Success does not mean the
    // gateway was reached: Step() keeps trying.
    if (!m_bind.isNull() && !m_sock.bind(m_bind, 0)) {
        if (sError) *sError = m_bind.toString() + QStringLiteral(": ") + m_sock.errorString();
        return false;
    }
    Connect();
    if (m_nInterval > 0) m_clock.start(m_nInterval);
    return true;
}

void EthernetMonitor::Connect() {
    // After the trial bind the socket is in the bound state, so it is reset here and bound again
    // below, as every new attempt needs.
    if (m_sock.state() != QAbstractSocket::UnconnectedState) m_sock.abort();
    if (!m_bind.isNull()) m_sock.bind(m_bind, 0);
    m_sock.connectToHost(m_sHost, m_nPort);
}

void EthernetMonitor::Step() {
    // The monitor measures whether or not the gateway listens; a lost connection is tried again.
    if (Connected() && !memory.InDownloadMode()) {
        if (const QByteArray b = Outgoing(m_nNext); !b.isEmpty()) m_sock.write(b);
    } else if (m_sock.state() == QAbstractSocket::UnconnectedState) {
        // An attempt still under way is left alone; only an unconnected socket starts another.
        Connect();
    }
    Played(State());
}

QString EthernetMonitor::State() const {
    if (memory.InDownloadMode()) return QStringLiteral("download");
    switch (m_sock.state()) {
        case QAbstractSocket::ConnectedState:
            return QStringLiteral("connected");
        case QAbstractSocket::HostLookupState:
        case QAbstractSocket::ConnectingState:
            return QStringLiteral("connecting");
        default:
            return QStringLiteral("disconnected");
    }
}

// --- single serial port ---------------------------------------------------------------------------

SerialMonitor::SerialMonitor(Generator gen, QString sPort) : MonitorLink(std::move(gen)) {
    m_port.setPortName(sPort);
    QObject::connect(&m_port, &QSerialPort::readyRead, &m_port, [this] { Orders(); });
}

void SerialMonitor::Orders() {
    for (const Order& o : m_orders.Feed(m_port.readAll())) {
        // The gateway sends the leave order whenever it opens its port; the station borrowing the
        // port sends every download order.
        if (!DownloadMemory::IsDownloadOrder(o) || memory.Empty()) {
            // With no recordings even the gateway's leave order is counted here and gets no
            // answer.
            ++nIgnoredOrders;
            continue;
        }
        const QByteArray reply = memory.Answer(o);
        if (!reply.isEmpty()) m_port.write(reply);
    }
}

bool SerialMonitor::Start(QString* sError) {
    if (!OpenLine(m_port, sError)) return false;
    if (m_nInterval > 0) m_clock.start(m_nInterval);
    return true;
}

void SerialMonitor::Step() {
    if (m_port.isOpen() && !memory.InDownloadMode())
        if (const QByteArray b = Outgoing(m_nNext); !b.isEmpty()) m_port.write(b);
    Played(State());
}

QString SerialMonitor::State() const {
    if (!m_port.isOpen()) return QStringLiteral("closed");
    return memory.InDownloadMode() ? QStringLiteral("download") : QStringLiteral("sending");
}

// --- RS485 bus ------------------------------------------------------------------------------------

BusMonitor::BusMonitor(Generator gen, QString sPort, uint8_t nAddress)
    : MonitorLink(std::move(gen)), m_nAddress(nAddress) {
    m_gen.nMonitorNo = nAddress;
    m_port.setPortName(sPort);
    QObject::connect(&m_port, &QSerialPort::readyRead, &m_port, [this] { Orders(); });
    // The bus master's orders set the pace; no clock of its own.
    m_nInterval = 0;
}

bool BusMonitor::Start(QString* sError) {
    return OpenLine(m_port, sError);
}

void BusMonitor::Orders() {
    for (const Order& o : m_orders.Feed(m_port.readAll())) {
        // Orders for other addresses on the shared line are passed over without counting as
        // ignored.
        if (o.nAddress != m_nAddress && o.nAddress != kAnyAddress) continue;
        switch (o.nCode) {
            case kOrderAttach:
                ++nAttachOrders;
                m_bAttached = true;
                m_bStopped = false;
                // The head is that of the second not yet played, and the counter stays, so the
                // next require order answers with the same second.
                m_port.write(m_gen.Head(m_nNext));
                break;
            case kOrderRequire:
                ++nRequireOrders;
                // A stopped monitor counts the order but stays silent and keeps its place until it
                // is attached again.
                if (!m_bStopped) Step();
                break;
            case kOrderStopSend:
                m_bStopped = true;
                break;
            default:
                ++nIgnoredOrders;
                break;
        }
    }
}

void BusMonitor::Step() {
    // The bare payload goes out, without the link frame or faults of Outgoing(). The stop is
    // checked in Orders(), so a direct call plays even when stopped.
    m_port.write(m_gen.Payload(m_nNext));
    Played(State());
}

QString BusMonitor::State() const {
    if (!m_port.isOpen()) return QStringLiteral("closed");
    if (m_bStopped) return QStringLiteral("stopped");
    return m_bAttached ? QStringLiteral("attached") : QStringLiteral("waiting");
}

}  // namespace monitorsim
