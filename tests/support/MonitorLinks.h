#pragma once
// The links a simulated monitor plays its seconds over, each as the gateway serves it:
// - EthernetMonitor: a TCP client of the gateway's Ethernet server, sending one second's frames
//   every interval and connecting again when the connection is lost;
// - SerialMonitor: the monitor on the gateway's single serial port, sending one frame every interval;
// - BusMonitor: a slave on the RS485 bus at an address, answering the gateway's attach order with
//   its reply head and each require order with the next second's reply.
// The interval is one second by default; a test may shorten it, or set 0 and call Step() itself.
// A monitor that keeps recordings (memory) answers the station's download: over Ethernet it is sent
// into download mode by the gateway and connects to the station on the gateway's port + 1; on the
// single serial port the station borrows the gateway's port and talks to it directly. In download
// mode it sends no live frames, until the leave order comes (a dropped connection is no leave).
#include <QHostAddress>
#include <QSerialPort>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

#include "tests/support/DownloadMemory.h"
#include "tests/support/MonitorOrders.h"
#include "tests/support/MonitorSim.h"

namespace monitorsim {

// What happens on the way to one second's bytes: nothing, lost whole (a short drop), damaged
// (their bytes garbled after each frame's head, so every check refuses them) or cut off halfway.
enum class LinkFault { kNone, kDrop, kGarbage, kCut };

class MonitorLink {
public:
    // Called for every second the monitor plays, with the link's state at that moment.
    using Report = std::function<void(int nSecond, const Second& values, const QString& sState)>;

    explicit MonitorLink(Generator gen);
    virtual ~MonitorLink() = default;
    MonitorLink(const MonitorLink&) = delete;
    MonitorLink& operator=(const MonitorLink&) = delete;

    // Opens the link and starts the clock; false with a reason when the link cannot be opened.
    virtual bool Start(QString* sError) = 0;
    // Plays the next second now.
    virtual void Step() = 0;
    [[nodiscard]] virtual QString State() const = 0;
    // Hands what was written to the system now, for a caller whose event loop does not run.
    virtual void Flush() {}

    // Milliseconds per second played; 0 stops the clock (Step() then plays).
    void SetInterval(int ms);
    [[nodiscard]] int NextSecond() const { return m_nNext; }
    // The second to play next (the recording's row, counted from 0).
    void SetNextSecond(int n) { m_nNext = n; }
    [[nodiscard]] const Generator& generator() const { return m_gen; }
    Report onSecond;
    // The fault of each second played (none when unset); the bus monitor's replies take none.
    std::function<LinkFault(int nSecond)> faultAt;
    // Orders the gateway sent that this link does not act on, for the record.
    int nIgnoredOrders = 0;
    // The recordings the monitor keeps, offered to a download.
    DownloadMemory memory;

protected:
    void Played(const QString& sState);
    // The bytes of second n as they leave the monitor, with its fault.
    [[nodiscard]] QByteArray Outgoing(int n) const;

    Generator m_gen;
    int m_nNext = 0;
    QTimer m_clock;
    int m_nInterval = 1000;
};

class EthernetMonitor : public MonitorLink {
public:
    // bindTo: the local address to connect from (the gateway names a monitor by the last number of
    // its address); null for the system's choice.
    EthernetMonitor(Generator gen, QString sHost, quint16 nPort, QHostAddress bindTo = {});
    // A monitor that stops closes its connection: what it wrote leaves before the close, as a
    // real one's does (a socket dropped with bytes still in its buffer would lose the last row).
    ~EthernetMonitor() override;
    bool Start(QString* sError) override;
    void Step() override;
    [[nodiscard]] QString State() const override;
    void Flush() override { m_sock.flush(); }
    [[nodiscard]] bool Connected() const { return m_sock.state() == QAbstractSocket::ConnectedState; }

    [[nodiscard]] bool Downloading() const { return m_down.state() != QAbstractSocket::UnconnectedState; }

private:
    void Connect();
    void GatewayOrders();
    void StationOrders();

    QString m_sHost;
    quint16 m_nPort;
    QHostAddress m_bind;
    QTcpSocket m_sock;
    OrderCutter m_orders;
    // The connection to the station's download, on the gateway's port + 1.
    QTcpSocket m_down;
    OrderCutter m_downOrders;
};

class SerialMonitor : public MonitorLink {
public:
    SerialMonitor(Generator gen, QString sPort);
    bool Start(QString* sError) override;
    void Step() override;
    [[nodiscard]] QString State() const override;
    void Flush() override { m_port.flush(); }

private:
    void Orders();

    QSerialPort m_port;
    OrderCutter m_orders;
};

class BusMonitor : public MonitorLink {
public:
    BusMonitor(Generator gen, QString sPort, uint8_t nAddress);
    bool Start(QString* sError) override;
    // Plays the next second as if a require order had come.
    void Step() override;
    [[nodiscard]] QString State() const override;
    int nAttachOrders = 0, nRequireOrders = 0;

private:
    void Orders();

    QSerialPort m_port;
    OrderCutter m_orders;
    uint8_t m_nAddress;
    bool m_bAttached = false, m_bStopped = false;
};

// Opens a serial port as the monitors' lines run: 57600 baud, 8 data bits, no parity, 1 stop bit.
bool OpenLine(QSerialPort& port, QString* sError);

}  // namespace monitorsim
