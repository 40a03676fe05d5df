/*
 * Adapts Qt's serial port, TCP server and socket, and timer to the dialog's interfaces, and passes
 * their signals on to the std::function hooks. A hook is tested when its signal fires, so it may
 * be set late or stay empty. Write only queues bytes; Drain blocks until they have gone or time is
 * up, and closing without it can lose them. For TCP the order is Listen, onConnectionRequest,
 * Accept, then traffic on the one accepted socket.
 */
#include "Viewer/link/DownPorts.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <termios.h>
#endif

namespace downlink {

namespace {

// Waits until the device's own buffer is empty or nMs have passed since t started.
bool WaitWritten(QIODevice& d, const QElapsedTimer& t, int32_t nMs) {
    while (d.bytesToWrite() > 0) {
        // Recomputed from the common start on each round, so several partial writes share one
        // limit: with nMs 500 and 180 ms gone, the next wait gets at most 320 ms. Qt would take -1
        // as no limit, hence the test below.
        const qint64 nLeft = nMs - t.elapsed();
        if (nLeft <= 0 || !d.waitForBytesWritten(static_cast<int>(nLeft))) break;
    }
    return d.bytesToWrite() == 0;
}

// The port search and the transfer use the same control, so Open opens the port number last set
// through SetCommPort.
class QtSerialLink final : public SerialLink {
public:
    QtSerialLink() {
        QObject::connect(&m_ctl.Port(), &QSerialPort::readyRead, &m_ctl.Port(), [this] {
            if (onReadyRead) onReadyRead();
        });
    }
    [[nodiscard]] int32_t CommPort() const override { return m_ctl.CommPort(); }
    void SetCommPort(int32_t nPort) override { m_ctl.SetCommPort(nPort); }
    int32_t SetPortOpen(bool bOpen) override { return m_ctl.SetPortOpen(bOpen); }
    [[nodiscard]] QString LastErrorText() const override { return m_ctl.LastErrorText(); }

    bool Open() override {
        QSerialPort& p = m_ctl.Port();
        if (p.isOpen()) p.close();
        p.setBaudRate(QSerialPort::Baud57600);
        p.setDataBits(QSerialPort::Data8);
        p.setParity(QSerialPort::NoParity);
        p.setStopBits(QSerialPort::OneStop);
        p.setFlowControl(QSerialPort::NoFlowControl);
        // In Qt 0 means an unlimited buffer, so a late reader loses nothing to a size limit.
        p.setReadBufferSize(0);
        if (m_ctl.SetPortOpen(true) != 0) return false;
        p.clear();
        return true;
    }
    void Close() override {
        QSerialPort& p = m_ctl.Port();
        if (!p.isOpen()) return;
        // Only the input: clearing the output would cut off an order still going out.
        p.clear(QSerialPort::Input);
        p.close();
    }
    [[nodiscard]] bool IsOpen() const override { return m_ctl.IsOpen(); }
    void ClearBuffers() override {
        QSerialPort& p = m_ctl.Port();
        if (!p.isOpen()) return;
        p.clear(QSerialPort::Input);
        (void)p.readAll();
    }
    bool Drain(int32_t nMs) override {
        QSerialPort& p = m_ctl.Port();
        if (!p.isOpen()) return false;
        QElapsedTimer t;
        t.start();
        // Both stages run on the one clock t: first Qt's buffer, then on Unix the driver's queue.
        if (!WaitWritten(p, t, nMs)) return false;
#ifdef Q_OS_UNIX
        // Then out of the driver's queue onto the line (a few bytes take a millisecond or two).
        for (int nQueued = 0; ioctl(p.handle(), TIOCOUTQ, &nQueued) == 0 && nQueued > 0;) {
            if (t.elapsed() >= nMs) return false;
            QThread::msleep(1);
        }
#endif
        return true;
    }
    bool Write(const QByteArray& bytes) override {
        QSerialPort& p = m_ctl.Port();
        // True means the bytes were accepted for sending, not that they have left; only Drain
        // tells that.
        return p.isOpen() && p.write(bytes) == bytes.size();
    }
    QByteArray ReadAll() override {
        return m_ctl.Port().readAll();
    }

private:
    mdlFunLib::SerialCommControl m_ctl;
};

class QtTcpLink final : public TcpLink {
public:
    QtTcpLink() {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            if (onConnectionRequest) onConnectionRequest();
        });
    }
    bool Listen(uint16_t nPort) override {
        Close();
        return m_server.listen(QHostAddress::Any, nPort);
    }
    bool Accept() override {
        QTcpSocket* s = m_server.nextPendingConnection();
        if (s == nullptr) return false;
        m_server.close();
        // Connections that came together with this one are not served.
        while (QTcpSocket* other = m_server.nextPendingConnection()) other->deleteLater();
        Drop();
        m_sock.reset(s);
        // The server is the parent of its sockets and would delete this one too; m_sock must be
        // the only owner.
        m_sock->setParent(nullptr);
        QObject::connect(m_sock.get(), &QTcpSocket::readyRead, m_sock.get(), [this] {
            if (onReadyRead) onReadyRead();
        });
        // When the peer closes, Qt reports an error first and the disconnection after it, so
        // onClosed can come twice: with the socket's text, then with an empty one. A handler must
        // bear the repeat, unless it calls Close, which cuts the signals.
        QObject::connect(m_sock.get(), &QTcpSocket::disconnected, m_sock.get(), [this] {
            if (onClosed) onClosed(QString());
        });
        QObject::connect(m_sock.get(), &QTcpSocket::errorOccurred, m_sock.get(), [this] {
            if (onClosed && m_sock) onClosed(m_sock->errorString());
        });
        return true;
    }
    void Close() override {
        m_server.close();
        Drop();
    }
    [[nodiscard]] bool Listening() const override { return m_server.isListening(); }
    [[nodiscard]] bool Connected() const override {
        return m_sock && m_sock->state() == QAbstractSocket::ConnectedState;
    }
    bool Write(const QByteArray& bytes) override {
        return Connected() && m_sock->write(bytes) == bytes.size();
    }
    bool Drain(int32_t nMs) override {
        if (!Connected()) return false;
        QElapsedTimer t;
        t.start();
        return WaitWritten(*m_sock, t, nMs);
    }
    QByteArray ReadAll() override { return m_sock ? m_sock->readAll() : QByteArray(); }

private:
    void Drop() {
        if (!m_sock) return;
        QTcpSocket* s = m_sock.release();
        // Cut before the close below, which would otherwise report our own disconnection through
        // onClosed as if the peer had gone.
        QObject::disconnect(s, nullptr, nullptr, nullptr);
        // An orderly close, so that what was handed to the network still reaches the monitor.
        s->disconnectFromHost();
        // Still closing means that unsent bytes may remain; abort discards them instead of
        // waiting, so call Drain first when they matter.
        if (s->state() != QAbstractSocket::UnconnectedState) s->abort();
        // Left to the event loop because Drop can run inside a signal of this very socket, for
        // example when onClosed calls Close.
        s->deleteLater();
    }

    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_sock;
};

class QtTimer final : public Timer {
public:
    QtTimer() {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (onTimeout) onTimeout();
        });
    }
    void Start(int32_t nMs) override { m_timer.start(nMs); }
    void Stop() override { m_timer.stop(); }
    [[nodiscard]] bool Active() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

}  // namespace

// Nothing is opened or listening yet, and each makeTimer call gives a separate, stopped timer that
// the caller owns.
Ports RealPorts() {
    Ports p;
    p.serial = std::make_unique<QtSerialLink>();
    p.tcp = std::make_unique<QtTcpLink>();
    p.makeTimer = [] { return std::make_unique<QtTimer>(); };
    return p;
}

}  // namespace downlink
