// The link server: the outer-frame parser over split and joined reads and its errors, demo mode,
// and over real loopback sockets the subscription datagram, bind retries, reconnection on the same
// slot, and a recording carried frame by frame from a peer playing the gateway into the live bed.
#include <gtest/gtest.h>

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <chrono>
#include <memory>
#include <thread>

#include "Viewer/bed/DataSeconds.h"
#include "Viewer/link/StreamCutter.h"
#include "Viewer/link/TovraComm.h"
#include "Viewer/link/clsHost.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/Tick.h"
#include "common/platform/Clock.h"
#include "common/platform/StampedStream.h"
#include "tests/Viewer/link/LinkFixture.h"
#include "tests/support/EventWait.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/SyntheticCtg.h"

namespace {

using linktest::kAll;
using linktest::kType;
using testsupport::FMAPPackage;
using testsupport::Inner;
using testsupport::Outer;
using testsupport::V11Payload;

QByteArray Frame(uint8_t us1, uint8_t us2 = 255, uint8_t toco = 20) {
    return linktest::GatewaySecond(us1, us2, toco);
}

class LinkServer : public linktest::LinkWorld {
protected:
    LinkServer() : beds(*bed), comm(beds, hosts, 0) {
        peer = hosts.Add(cltHost::Key(1));
        peer->sHostIP = QStringLiteral("127.0.0.1");
        peer->nSockIndex = 1;
        peer->SetLinked(true);
    }
    bool Feed(const QByteArray& bytes) { return comm.sckServer_Decode(1, vb::AsSpan(bytes)); }
    // Frames handed to the bed: the first identifies, each later one is a good second.
    [[nodiscard]] int Dispatched() const { return bed->bLinked ? bed->GoodRunCount() + 1 : 0; }

    livelink::OneLiveBed beds;
    cltHost hosts;
    livelink::TovraComm comm;
    clsHost* peer = nullptr;
};

TEST_F(LinkServer, OneBytePerReadYieldsEveryFrameOnce) {
    QByteArray stream;
    for (int i = 0; i < 4; ++i) stream += Frame(static_cast<uint8_t>(130 + i));
    const int nFrame = static_cast<int>(Frame(0).size());
    for (int i = 0; i < stream.size(); ++i) {
        ASSERT_TRUE(Feed(stream.mid(i, 1)));
        EXPECT_EQ(Dispatched(), (i + 1) / nFrame) << i;
        EXPECT_EQ(peer->DecodeCount, (i + 1) % nFrame) << i;
    }
    EXPECT_EQ(bed->RTNum.nUS1, 133);
}

TEST_F(LinkServer, TwoAndAHalfFramesPerRead) {
    const QByteArray f = Frame(140);
    const int half = static_cast<int>(f.size()) / 2;
    ASSERT_TRUE(Feed(f + f + f.left(half)));
    EXPECT_EQ(Dispatched(), 2);
    EXPECT_EQ(peer->DecodeCount, half);
    ASSERT_TRUE(Feed(f.mid(half) + f + f.left(3)));
    EXPECT_EQ(Dispatched(), 4);
    EXPECT_EQ(peer->DecodeCount, 3);
}

QByteArray WithL(QByteArray f, int L) {
    f[0] = static_cast<char>(L & 0xFF);
    f[1] = static_cast<char>(L >> 8);
    return f;
}

TEST_F(LinkServer, InvalidLengthDropsEverythingBufferedAfterTheFramesBeforeIt) {
    env.app.debug = 1;
    for (const int L : {4, 10241}) {
        const QByteArray f = Frame(140);
        const int before = Dispatched();
        EXPECT_FALSE(Feed(f + WithL(f, L) + f + f.left(5)));
        EXPECT_EQ(Dispatched(), before + 1) << L;
        EXPECT_EQ(peer->DecodeCount, 0) << L;
    }
}

TEST_F(LinkServer, LargestFrameIsTaken) {
    // An outer frame of L = 10240 around one inner frame that fills it.
    const QByteArray payload = V11Payload(kType, kAll, {}) + QByteArray(10236 - 6 - 7, '\0');
    const QByteArray f = Outer(Inner(payload));
    ASSERT_EQ(f.size(), 10242);
    ASSERT_TRUE(Feed(f.left(10241)));
    EXPECT_EQ(peer->DecodeCount, 10241);
    ASSERT_TRUE(Feed(f.right(1)));
    EXPECT_TRUE(bed->bLinked);
    EXPECT_EQ(peer->DecodeCount, 0);
}

TEST_F(LinkServer, FrameForADeviceWithoutLiveBedIsSkippedUnchecked) {
    QByteArray other = Outer(Inner(V11Payload(kType, kAll, {})), 7);
    other[4] = static_cast<char>(other[4] + 1);  // its sum is not looked at
    ASSERT_TRUE(Feed(other + Frame(150) + other));
    EXPECT_EQ(Dispatched(), 1);
    EXPECT_EQ(peer->DecodeCount, 0);
}

TEST_F(LinkServer, WrongSumForTheLiveBedDropsTheBufferAfterNamingThePeer) {
    QByteArray bad = Frame(150);
    bad[4] = static_cast<char>(bad[4] + 1);
    peer->sHostIP = QStringLiteral("127.0.0.9");
    EXPECT_FALSE(Feed(bad + Frame(151)));
    EXPECT_EQ(bed->sHostIP, "127.0.0.9");
    EXPECT_EQ(Dispatched(), 0);
    EXPECT_EQ(peer->DecodeCount, 0);
}

TEST_F(LinkServer, DemoModeThrowsArrivingBytesAwayAndKeepsTheTail) {
    clsAppEx app;
    const testsupport::ScopedGlobal setApp(gAppEx, &app);
    ASSERT_TRUE(Feed(Frame(150).left(4)));
    app.nRunMode = 1;
    EXPECT_FALSE(Feed(Frame(150)));
    EXPECT_EQ(peer->DecodeCount, 4);
    EXPECT_EQ(Dispatched(), 0);
}

TEST(HostList, PeersAreKnownByTheirWholeAddress) {
    cltHost hosts;
    for (const char* ip : {"127.0.0.1", "10.0.0.1", "10.0.1.0"}) {
        const int32_t n = hosts.NewSockIndex();
        clsHost* h = hosts.Add(cltHost::Key(n));
        h->sHostIP = QLatin1String(ip);
        h->nSockIndex = n;
    }
    EXPECT_EQ(hosts.GetSockIndex(QStringLiteral("127.0.0.1")), 1);
    EXPECT_EQ(hosts.GetSockIndex(QStringLiteral("10.0.0.1")), 2);
    EXPECT_EQ(hosts.GetSockIndex(QStringLiteral("10.0.1.0")), 3)
        << "an address ending in .0 gets a slot of its own";
    EXPECT_EQ(hosts.GetSockIndex(QStringLiteral("10.0.0.2")), -1);
    EXPECT_EQ(hosts.Item(QStringLiteral("tovra3"))->sHostIP, "10.0.1.0");
}

// The gateway's bytes carry the moment they reached the socket: a loop that stood still before
// reading them dates them by their arrival, not by its read; the peer's close follows its bytes.
TEST(StampedStream, BytesReadLateTellWhenTheyArrived) {
    platform::StampedServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(peer.waitForConnected(5000));
    std::unique_ptr<platform::StampedStream> stream;
    ASSERT_TRUE(testsupport::WaitFor([&] { return (stream = server.NextStream()) != nullptr; }));
    EXPECT_EQ(stream->PeerAddress(), QHostAddress(QHostAddress::LocalHost));
    int nReady = 0, nClosed = 0;
    QObject::connect(stream.get(), &platform::StampedStream::readyRead, [&] { ++nReady; });
    QObject::connect(stream.get(), &platform::StampedStream::disconnected, [&] { ++nClosed; });
    // The kernel turns its receive stamps on a moment after the first socket asks for them: until
    // then a read is dated by its own time, as an unstamped one always is.
    bool bStampsOn = false;
    for (int i = 0; i < 50 && !bStampsOn; ++i) {
        ASSERT_TRUE(peer.write(QByteArray(1, '\0')) == 1 && peer.waitForBytesWritten(1000));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bStampsOn = stream->ReadAll().bStamped;
    }
    ASSERT_TRUE(bStampsOn) << "the kernel gives no receive stamps";
    for (const int nStoodMs : {0, 300, 900}) {
        const QByteArray second = Frame(static_cast<uint8_t>(120 + nStoodMs / 100));
        const uint32_t nSent = platform::clock().Milliseconds();
        ASSERT_EQ(peer.write(second), second.size());
        ASSERT_TRUE(peer.waitForBytesWritten(1000));
        // The reader's loop is busy: the bytes wait in its socket.
        std::this_thread::sleep_for(std::chrono::milliseconds(nStoodMs + 20));
        const platform::StampedStream::Read r = stream->ReadAll();
        EXPECT_EQ(r.bytes, second);
        EXPECT_TRUE(r.bStamped) << nStoodMs;
        const auto nAge = static_cast<int32_t>(r.nArrivalMs - nSent);
        EXPECT_GE(nAge, -5) << nStoodMs;
        EXPECT_LE(nAge, 100) << "stood " << nStoodMs << " ms; dated " << nAge << " ms after the send";
    }
    ASSERT_TRUE(peer.write(Frame(150)) > 0 && peer.waitForBytesWritten(1000));
    peer.disconnectFromHost();
    QByteArray tail;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        if (nReady > 0 && stream->IsOpen()) tail += stream->ReadAll().bytes;
        nReady = 0;
        return nClosed == 1;
    }));
    EXPECT_EQ(tail, Frame(150)) << "the bytes sent before the close are read first";
    EXPECT_TRUE(stream->Closed());
}

// Over real loopback sockets: the server on a free port P with P + 1 .. P + 3 free as well.
class LinkSockets : public linktest::LinkWorld {
protected:
    void SetUp() override {
        for (int tries = 0; tries < 50 && !comm; ++tries) {
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            const int32_t p = probe.serverPort();
            probe.close();
            if (p > 65530) continue;
            vido = std::make_unique<QUdpSocket>();
            if (!vido->bind(QHostAddress::LocalHost, static_cast<quint16>(p + 2))) continue;
            auto c = std::make_unique<livelink::TovraComm>(beds, hosts, p);
            if (c->TovraComm_Init()) {
                comm = std::move(c);
                nPort = p;
            }
        }
        ASSERT_TRUE(comm) << "no four free ports";
    }
    void TearDown() override {
        if (comm) comm->TovraComm_Over();
    }
    // The datagrams that reached the gateway's request port.
    QList<QByteArray> Datagrams() {
        testsupport::Settle(100);
        QList<QByteArray> out;
        while (vido->hasPendingDatagrams()) out.append(vido->receiveDatagram().data());
        return out;
    }
    std::unique_ptr<QTcpSocket> Connect() {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(nPort));
        if (!s->waitForConnected(5000)) return nullptr;
        return s;
    }

    livelink::OneLiveBed beds{*bed};
    cltHost hosts;
    std::unique_ptr<livelink::TovraComm> comm;
    std::unique_ptr<QUdpSocket> vido;
    int32_t nPort = 0;
};

TEST_F(LinkSockets, DatagramGoesEveryThirdSecondWithTheLiveBed) {
    EXPECT_EQ(comm->DevList(), QByteArray("\xFF", 1));
    for (int call = 1; call <= 6; ++call) {
        comm->TovraComm_TaskRun();
        const QList<QByteArray> got = Datagrams();
        if (call % 3 == 0) {
            ASSERT_EQ(got.size(), 1) << call;
            EXPECT_EQ(got[0], QByteArray("\xFF", 1));
        } else {
            EXPECT_TRUE(got.isEmpty()) << call;
        }
    }
}

TEST_F(LinkSockets, PortsBusyAtStartAreBoundByThePeriodicTask) {
    comm->TovraComm_Over();
    comm.reset();
    auto busy = std::make_unique<QUdpSocket>();
    ASSERT_TRUE(busy->bind(QHostAddress::LocalHost, static_cast<quint16>(nPort + 1)));
    auto busyTcp = std::make_unique<QTcpServer>();
    ASSERT_TRUE(busyTcp->listen(QHostAddress::LocalHost, static_cast<quint16>(nPort)));
    comm = std::make_unique<livelink::TovraComm>(beds, hosts, nPort);
    EXPECT_FALSE(comm->TovraComm_Init());
    EXPECT_FALSE(comm->UdpBound());
    EXPECT_FALSE(comm->Listening());
    EXPECT_TRUE(comm->AreaBound());
    busy.reset();
    busyTcp.reset();
    for (int i = 0; i < 3; ++i) comm->TovraComm_TaskRun();
    EXPECT_TRUE(comm->UdpBound());
    EXPECT_TRUE(comm->Listening());
    EXPECT_EQ(Datagrams().size(), 1);
}

TEST_F(LinkSockets, ListensOnTheLoopbackAddressOnly) {
    // 127.0.0.2 reaches this PC as well, but not a server bound to 127.0.0.1.
    QTcpSocket elsewhere;
    elsewhere.connectToHost(QHostAddress(QStringLiteral("127.0.0.2")), static_cast<quint16>(nPort));
    EXPECT_FALSE(elsewhere.waitForConnected(2000));
    auto here = Connect();
    EXPECT_TRUE(here);
}

TEST_F(LinkSockets, SecondConnectionFromTheSamePeerTakesItsSlot) {
    auto first = Connect();
    ASSERT_TRUE(first);
    ASSERT_TRUE(testsupport::WaitFor([&] { return comm->Client(1) != nullptr; }));
    ASSERT_TRUE(first->write(Frame(150).left(5)) == 5 && first->flush());
    ASSERT_TRUE(testsupport::WaitFor([&] { return hosts.Item(1)->DecodeCount == 5; }));
    auto second = Connect();
    ASSERT_TRUE(second);
    ASSERT_TRUE(testsupport::WaitFor([&] { return first->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(hosts.Count(), 1);
    EXPECT_EQ(hosts.Item(1)->nSockIndex, 1);
    EXPECT_TRUE(hosts.Item(1)->bLinked);
    EXPECT_EQ(hosts.Item(1)->DecodeCount, 0) << "the old connection's tail is dropped";
    second->write(Frame(150));
    ASSERT_TRUE(testsupport::WaitFor([&] { return bed->bLinked; }));
    second->disconnectFromHost();
    ASSERT_TRUE(testsupport::WaitFor([&] { return !hosts.Item(1)->bLinked; }));
}

// A peer playing the gateway sends a recording second by second; the live bed records the same
// dots as a bed given the same values directly.
TEST_F(LinkSockets, ARecordingArrivesAsTheSameDots) {
    const testsupport::RealCtg ctg = monitorsim::SyntheticCtg();
    const int n = static_cast<int>(std::min<qsizetype>(ctg.fhr1.size(), 300));
    clsDevice direct;
    direct.Init(255, 0, clsDevice::kLive, true, env.ProgramDir() + QStringLiteral("/direct"), QString());
    direct.nConfig = kAll;
    direct.GetConfig();
    direct.AlarmInit();
    direct.StartMonitor();

    auto gateway = Connect();
    ASSERT_TRUE(gateway);
    // Second 0 identifies the monitor (its values are not taken); seconds 1..n carry the rows.
    gateway->write(Outer(Inner(V11Payload(kType, kAll, {}))));
    ASSERT_TRUE(testsupport::WaitFor([&] { return bed->bLinked; }));
    direct.CheckData(true);
    for (int s = 0; s <= n; ++s) {
        if (s > 0) {
            const auto at = [&](const QByteArray& ch) { return static_cast<uint8_t>(ch[s - 1]); };
            gateway->write(Frame(at(ctg.fhr1), at(ctg.fhr2), at(ctg.ua)));
            ASSERT_TRUE(testsupport::WaitFor([&] { return bed->GoodRunCount() == s; })) << s;
            clsRTNum& r = direct.RTNum;
            r.nUS1 = at(ctg.fhr1);
            r.nUS2 = at(ctg.fhr2);
            r.nTOCO = at(ctg.ua);
            r.nAFM = 0;
            r.nUS1Quality = r.nUS2Quality = 0;
            r.nUS1Cable = r.nUS2Cable = r.nTOCOCable = 1;
            // Dated as the link dates its bytes: by their arrival in the socket, just now.
            const bed::ArrivalScope arrival(platform::clock().Milliseconds());
            direct.CheckData(true);
        }
        bed->TaskRun(mdlFunLib::TickCount());
        direct.TaskRun(mdlFunLib::TickCount());
        clock.AdvanceMs(1000);
    }
    ASSERT_GT(bed->CTG.Count(), n - 5);
    ASSERT_EQ(bed->CTG.Count(), direct.CTG.Count());
    const auto dots = [](const clsDevice& d) {
        const int32_t c = d.CTG.Count();
        std::array<std::vector<uint8_t>, 6> ch;
        for (auto& v : ch) v.resize(static_cast<size_t>(c));
        d.CTG.GetBuf(ch[0].data(), ch[1].data(), ch[2].data(), ch[3].data(), ch[4].data(), ch[5].data(), c,
                     0);
        return ch;
    };
    EXPECT_EQ(dots(*bed), dots(direct));
    // And they are the recording's own values: dot i is row i + (the rows before recording began),
    // the newest row perhaps still waiting for its slot.
    const std::vector<uint8_t> fhr1 = dots(*bed)[clsCTG::FHR1];
    int same = 0;
    for (int lag = n - static_cast<int>(fhr1.size()) - 1; lag <= n - static_cast<int>(fhr1.size()); ++lag) {
        int here = 0;
        for (size_t i = 0; i < fhr1.size(); ++i)
            here += fhr1[i] == static_cast<uint8_t>(ctg.fhr1[lag + static_cast<int>(i)]);
        same = std::max(same, here);
    }
    EXPECT_GT(same, static_cast<int>(fhr1.size()) * 9 / 10);
}

}  // namespace
