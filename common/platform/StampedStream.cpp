/*
 * Reads a non-blocking TCP socket with recvmsg, so that the kernel's receive stamp comes along
 * with the bytes. The notifier leads to OnReadable, which emits readyRead; the receiver is
 * expected to call ReadAll, which drains the socket and records a close or an error, and
 * OnReadable then signals that end. Without a ReadAll the end goes unnoticed. The server wraps
 * each accepted descriptor in a stream and queues it until NextStream hands it over.
 */
#include "common/platform/StampedStream.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "common/platform/Clock.h"

namespace platform {

namespace {

int64_t RealtimeNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

QHostAddress PeerOf(int fd) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return {};
    QHostAddress a;
    a.setAddress(reinterpret_cast<const sockaddr*>(&ss));
    return a;
}

}  // namespace

StampedStream::StampedStream(qintptr fd, QObject* parent) : QObject(parent), m_fd(static_cast<int>(fd)) {
    const int flags = fcntl(m_fd, F_GETFL);
    if (flags >= 0) (void)fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    (void)fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    // Without stamps (an option the kernel refuses) each read is dated by its own time.
    const int on = 1;
    (void)setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    // Kept now, since the socket cannot be asked once it is closed.
    m_peer = PeerOf(m_fd);
    m_nLastReadMs = clock().Milliseconds();
    m_notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(m_fd), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &StampedStream::OnReadable);
}

StampedStream::~StampedStream() {
    Abort();
}

// A second call finds nothing left to do, so the destructor may follow an explicit Abort.
void StampedStream::Abort() {
    if (m_notifier) m_notifier->setEnabled(false);
    m_notifier.reset();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

qint64 StampedStream::BytesAvailable() const {
    int n = 0;
    if (m_fd < 0 || ioctl(m_fd, FIONREAD, &n) != 0) return 0;
    return n;
}

QString StampedStream::ErrorText() const {
    return m_nError == 0 ? QString() : QString::fromLocal8Bit(std::strerror(m_nError));
}

StampedStream::Read StampedStream::ReadAll() {
    Read r;
    int64_t nStampNs = -1;
    while (m_fd >= 0 && !m_bClosed && m_nError == 0) {
        char data[16384];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec)) * 2];
        iovec iov{data, sizeof data};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(m_fd, &msg, MSG_DONTWAIT);
        if (n > 0) {
            r.bytes.append(data, static_cast<qsizetype>(n));
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
                if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
                timespec ts{};
                std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
                // A later pass overwrites the stamp, so the one left is the last received.
                nStampNs = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
            }
            continue;
        }
        // The buffer is never empty, so zero bytes mean that the peer has finished sending.
        if (n == 0) {
            m_bClosed = true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            m_nError = errno;
        }
        break;
    }
    const uint32_t nNow = clock().Milliseconds();
    r.nArrivalMs = nNow;
    if (nStampNs >= 0 && !r.bytes.isEmpty()) {
        // The stamp is on the wall clock; only its distance from now is used, and no byte read now
        // can have waited longer than since the read before.
        const int64_t nAgeMs = (RealtimeNs() - nStampNs) / 1000000;
        // Unsigned subtraction holds across the counter's wrap: from 0xFFFFFF00 to 0x00000100 is
        // 512 ms.
        const int64_t nMaxAge = static_cast<int32_t>(nNow - m_nLastReadMs);
        // With the last read at 1000 and now 5000, an age of 1500 gives 3500; an age of 9000 is
        // cut to 4000 and gives 1000, a negative one gives 5000.
        r.nArrivalMs =
            nNow - static_cast<uint32_t>(std::clamp<int64_t>(nAgeMs, 0, std::max<int64_t>(0, nMaxAge)));
        r.bStamped = true;
    }
    m_nLastReadMs = nNow;
    return r;
}

void StampedStream::OnReadable() {
    emit readyRead();
    // The reader may have closed or dropped the stream meanwhile.
    if (m_fd < 0) return;
    // An ended socket stays readable, so a notifier left on would fire again and again.
    if (m_bClosed || m_nError != 0) {
        m_notifier->setEnabled(false);
        if (m_nError != 0)
            emit errorOccurred(m_nError);
        else
            emit disconnected();
    }
}

StampedServer::~StampedServer() = default;

std::unique_ptr<StampedStream> StampedServer::NextStream() {
    if (m_pending.empty()) return nullptr;
    std::unique_ptr<StampedStream> s = std::move(m_pending.front());
    m_pending.pop_front();
    return s;
}

void StampedServer::incomingConnection(qintptr fd) {
    // The stream gets no parent, so the queue's pointer is its only owner; it is queued before the
    // signal so that a receiver can take it at once.
    m_pending.push_back(std::make_unique<StampedStream>(fd));
    emit newStream();
}

}  // namespace platform
