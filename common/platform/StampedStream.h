#pragma once
// A connected TCP stream that tells, with the bytes it reads, when the newest of them reached this
// PC's socket (the kernel's receive stamp), not when the program got round to reading them: a
// program whose loop stood still for a moment still knows when each second of a monitor came.
// The server hands out such streams in place of QTcpSocket.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <QTcpServer>
#include <cstdint>
#include <deque>
#include <memory>

namespace platform {

class StampedStream : public QObject {
    Q_OBJECT
public:
    // Takes the connected descriptor over; it is closed with the stream.
    explicit StampedStream(qintptr fd, QObject* parent = nullptr);
    ~StampedStream() override;
    StampedStream(const StampedStream&) = delete;
    StampedStream& operator=(const StampedStream&) = delete;

    struct Read {
        QByteArray bytes;
        // platform::clock() time at which the newest byte read reached the socket: never after the
        // read, never before the stream's read before (a step of the wall clock cannot move it
        // further); the read's own time when the kernel gave no stamp.
        uint32_t nArrivalMs = 0;
        bool bStamped = false;
    };
    // All that waits in the socket now. After it, Closed() or Error() may tell that the peer went.
    [[nodiscard]] Read ReadAll();
    [[nodiscard]] bool IsOpen() const { return m_fd >= 0 && !m_bClosed && m_nError == 0; }
    [[nodiscard]] bool Closed() const { return m_bClosed; }
    // The errno that ended the stream, 0 while none did.
    [[nodiscard]] int Error() const { return m_nError; }
    [[nodiscard]] QString ErrorText() const;
    [[nodiscard]] QHostAddress PeerAddress() const { return m_peer; }
    // Bytes waiting in the socket.
    [[nodiscard]] qint64 BytesAvailable() const;
    // Closes the connection at once; no signal follows.
    void Abort();

signals:
    // Bytes wait: read them with ReadAll.
    void readyRead();
    // The peer closed the connection (after the bytes it sent before were read).
    void disconnected();
    // The connection failed (Error() tells how).
    void errorOccurred(int nErrno);

private:
    void OnReadable();

    int m_fd = -1;
    bool m_bClosed = false;
    int m_nError = 0;
    uint32_t m_nLastReadMs = 0;
    QHostAddress m_peer;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// A listening server whose connections are StampedStreams.
class StampedServer : public QTcpServer {
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;
    ~StampedServer() override;
    // The oldest connection not yet taken, or nullptr; the caller owns it.
    [[nodiscard]] std::unique_ptr<StampedStream> NextStream();

signals:
    void newStream();

protected:
    void incomingConnection(qintptr fd) override;

private:
    std::deque<std::unique_ptr<StampedStream>> m_pending;
};

}  // namespace platform
