#pragma once
// Ports for the gateway's links found at run time inside the ranges its settings allow: a station
// frame server on P (kept open) whose request port P + 2 is free, and a free Ethernet listen port.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>
#include <memory>
#include <mutex>
#include <set>

namespace testsupport {

// A listening station frame server on loopback at a port in [lo, hi] whose port + 2 is free for
// the gateway's request socket; null when none was found.
inline std::unique_ptr<QTcpServer> StationServer(int lo = 1000, int hi = 9900) {
    const int span = hi - lo + 1;
    const int start = static_cast<int>(QRandomGenerator::global()->bounded(span));
    for (int k = 0; k < span; ++k) {
        const auto port = static_cast<quint16>(lo + (start + k) % span);
        auto server = std::make_unique<QTcpServer>();
        if (!server->listen(QHostAddress::LocalHost, port)) continue;
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::LocalHost, static_cast<quint16>(port + 2))) continue;
        probe.close();
        return server;
    }
    return nullptr;
}

// Claims a port of the gateway's small fixed range for this process until it ends (a lock file
// per port in the temporary folder, released by the system however the process ends): two test
// runs on one machine, whose ctest locks know nothing of each other, never hand the same port to
// two gateways between one's look and its listen. Ports this process claimed stay its own.
struct ClaimedPorts {
    std::mutex guard;
    std::set<int> ports;
};
inline ClaimedPorts& PortsOfThisProcess() {
    static ClaimedPorts claimed;
    return claimed;
}

inline bool ClaimPortForThisProcess(int port) {
    ClaimedPorts& mine = PortsOfThisProcess();
    const std::lock_guard<std::mutex> lock(mine.guard);
    std::set<int>& claimed = mine.ports;
    if (claimed.count(port) != 0) return true;
    const QString dir = QDir::tempPath() + QStringLiteral("/calvora-test-ports");
    (void)QDir().mkpath(dir);
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/%1.lock").arg(port));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return true;  // no shared folder: only the look below guards the port
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    claimed.insert(port);  // the descriptor stays open, and so the lock held, until the process ends
    return true;
}

// A TCP port P in [lo, hi] for a gateway's Ethernet server that nothing listens on now (on any
// address) and no other test process has claimed, with P + 1 (where the download dialog listens
// beside it) free and claimed as well; 0 when none. Ports this process claimed before are taken
// first, so a program of many cases keeps to few of the range's ports.
inline int FreeListenPort(int lo, int hi) {
    const auto usable = [](int port) {
        QTcpServer probe, beside;
        return probe.listen(QHostAddress::Any, static_cast<quint16>(port)) &&
               beside.listen(QHostAddress::Any, static_cast<quint16>(port + 1));
    };
    std::set<int> mine;
    {
        ClaimedPorts& claimed = PortsOfThisProcess();
        const std::lock_guard<std::mutex> lock(claimed.guard);
        mine = claimed.ports;
    }
    for (const int port : mine)
        if (port >= lo && port <= hi && mine.count(port + 1) != 0 && usable(port)) return port;
    const int span = hi - lo + 1;
    const int start = static_cast<int>(QRandomGenerator::global()->bounded(span));
    for (int k = 0; k < span; ++k) {
        const int port = lo + (start + k) % span;
        if (usable(port) && ClaimPortForThisProcess(port) && ClaimPortForThisProcess(port + 1)) return port;
    }
    return 0;
}

}  // namespace testsupport
