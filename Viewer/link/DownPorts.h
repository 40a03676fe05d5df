#pragma once
// The parts the download dialog talks to, behind small interfaces so that its flow runs on real
// ports in the program and on fakes (with a fake clock) in tests:
// - the serial port borrowed from the gateway (also the control the port search tests and picks);
// - the TCP side, which listens for the one monitor the gateway sends into download mode and then
//   holds that monitor's connection;
// - the dialog's timers.
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/funlib/CommPorts.h"

namespace downlink {

class SerialLink : public mdlFunLib::CommControl {
public:
    // Opens the control's port afresh at 57600 baud, 8N1, with empty buffers; false when it fails
    // (LastErrorText says why).
    virtual bool Open() = 0;
    virtual void Close() = 0;
    [[nodiscard]] virtual bool IsOpen() const = 0;
    // Empties the input buffer. Bytes written are left to go out: an order still on its way (the
    // last acknowledgement before the leave order) is never cut off by the next one.
    virtual void ClearBuffers() = 0;
    virtual bool Write(const QByteArray& bytes) = 0;
    // Waits at most nMs until every byte written has left the port; false when time ran out or
    // the port is closed. Closing a port drops what it still holds.
    virtual bool Drain(int32_t nMs) = 0;
    // Takes every waiting byte.
    virtual QByteArray ReadAll() = 0;

    // Bytes arrived.
    std::function<void()> onReadyRead;
};

class TcpLink {
public:
    virtual ~TcpLink() = default;
    // Listens on every address of the station at nPort; false when the port cannot be taken.
    virtual bool Listen(uint16_t nPort) = 0;
    // Ends the listening and takes the waiting connection as the only one; false when none waits.
    virtual bool Accept() = 0;
    // Closes the connection and the listening.
    virtual void Close() = 0;
    [[nodiscard]] virtual bool Listening() const = 0;
    [[nodiscard]] virtual bool Connected() const = 0;
    virtual bool Write(const QByteArray& bytes) = 0;
    // Waits at most nMs until every byte written has been handed to the network; false when time
    // ran out or no monitor is connected.
    virtual bool Drain(int32_t nMs) = 0;
    virtual QByteArray ReadAll() = 0;

    // A monitor asks to connect (while listening); arrived bytes; the peer closed or failed, with
    // the socket's text.
    std::function<void()> onConnectionRequest;
    std::function<void()> onReadyRead;
    std::function<void(const QString& sError)> onClosed;
};

class Timer {
public:
    virtual ~Timer() = default;
    // Starts (again) with the interval, repeating until stopped.
    virtual void Start(int32_t nMs) = 0;
    virtual void Stop() = 0;
    [[nodiscard]] virtual bool Active() const = 0;

    std::function<void()> onTimeout;
};

struct Ports {
    std::unique_ptr<SerialLink> serial;
    std::unique_ptr<TcpLink> tcp;
    std::function<std::unique_ptr<Timer>()> makeTimer;
};

// The real ones: QSerialPort with the port numbers of mdlFunLib::CommPortDevice, QTcpServer and
// QTcpSocket, QTimer.
[[nodiscard]] Ports RealPorts();

}  // namespace downlink
