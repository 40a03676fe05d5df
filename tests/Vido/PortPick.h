#pragma once
// Ports for the gateway's links found at run time inside the ranges its settings allow: a station
// frame server on P (kept open) whose request port P + 2 is free, and a free Ethernet listen port.
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>
#include <memory>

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

// A TCP port in [lo, hi] that nothing listens on now (on any address); 0 when none.
inline int FreeListenPort(int lo, int hi) {
    const int span = hi - lo + 1;
    const int start = static_cast<int>(QRandomGenerator::global()->bounded(span));
    for (int k = 0; k < span; ++k) {
        const int port = lo + (start + k) % span;
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, static_cast<quint16>(port))) return port;
    }
    return 0;
}

}  // namespace testsupport
