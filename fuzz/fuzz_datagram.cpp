// Datagrams reaching the link server's area socket over the loopback address: each input is one
// datagram, read and discarded; the socket stays bound for the next one.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QUdpSocket>

#include "Viewer/link/StreamCutter.h"
#include "Viewer/link/TovraComm.h"
#include "Viewer/link/clsHost.h"
#include "fuzz/LinkBed.h"

namespace {

struct Link {
    Link() {
        clsDevice& bed = fuzz::LinkBed();
        beds = std::make_unique<livelink::OneLiveBed>(bed);
        for (int tries = 0; tries < 50 && !comm; ++tries) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0)) continue;
            const int32_t p = probe.serverPort();
            probe.close();
            if (p > 65530) continue;
            auto c = std::make_unique<livelink::TovraComm>(*beds, hosts, p);
            if (c->TovraComm_Init()) {
                comm = std::move(c);
                nPort = p;
            }
        }
        if (!comm) fuzz::Fail("no free ports", __FILE__, __LINE__);
        sender.bind(QHostAddress::LocalHost, 0);
    }
    std::unique_ptr<livelink::OneLiveBed> beds;
    cltHost hosts;
    std::unique_ptr<livelink::TovraComm> comm;
    QUdpSocket sender;
    int32_t nPort = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Link link;
    // A datagram carries at most 65,507 bytes over IPv4.
    const QByteArray datagram = fuzz::Bytes(data, std::min<size_t>(size, 65507));
    link.sender.writeDatagram(datagram, QHostAddress::LocalHost, static_cast<quint16>(link.nPort + 3));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    FUZZ_CHECK(link.comm->AreaBound());
    return 0;
}
