// The station link on real loopback sockets: a test station listens as the viewer does, asks for
// device numbers by datagram and receives what the gateway forwards. Time is a fake clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <functional>
#include <memory>

#include "Vido/TovraFrame.h"
#include "Vido/TovraLink.h"
#include "Vido/clsTovra.h"
#include "tests/support/EventWait.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEnv.h"

namespace {

using vido::clsTovra;
using vido::cltTovra;
using vido::TovraLink;

using testsupport::Settle;
using testsupport::WaitFor;

class StationLink : public ::testing::Test {
protected:
    void SetUp() override {
        // The station's frame server on a free port P whose request port P + 2 is free as well.
        for (int tries = 0; tries < 50 && !link; ++tries) {
            station = std::make_unique<QTcpServer>();
            ASSERT_TRUE(station->listen(QHostAddress::LocalHost, 0));
            auto candidate = std::make_unique<TovraLink>(list, station->serverPort());
            if (station->serverPort() < 65534 && candidate->Tovra_TaskInit()) link = std::move(candidate);
        }
        ASSERT_TRUE(link) << "no free pair of ports";
    }
    void TearDown() override {
        if (link) link->Tovra_TaskOver();
    }

    void Request(const QByteArray& devices, const QString& from = QStringLiteral("127.0.0.1")) {
        QUdpSocket s;
        ASSERT_TRUE(s.bind(QHostAddress(from), 0)) << from.toStdString();
        ASSERT_EQ(
            s.writeDatagram(devices, QHostAddress::LocalHost, static_cast<quint16>(link->TCPPort() + 2)),
            devices.size());
        Settle(100);
    }

    // Runs the station task and takes the gateway's connection on the station's side.
    QTcpSocket* Connect() {
        link->Tovra_TaskRun();
        if (!WaitFor([&] { return station->hasPendingConnections(); })) return nullptr;
        peer.reset(station->nextPendingConnection());
        if (!WaitFor([&] { return Station() && Station()->bLinked; })) return nullptr;
        return peer.get();
    }

    [[nodiscard]] clsTovra* Station() const { return list.Item(QStringLiteral("Tovra1")); }

    QByteArray Receive(qsizetype n) {
        QByteArray got;
        WaitFor([&] {
            got += peer->readAll();
            return got.size() >= n;
        });
        Settle(50);
        return got + peer->readAll();
    }

    testsupport::TestEnv env;
    testsupport::FakeClock clock;
    cltTovra list;
    std::unique_ptr<QTcpServer> station;
    std::unique_ptr<TovraLink> link;
    std::unique_ptr<QTcpSocket> peer;
};

TEST_F(StationLink, ARequestFor255RegistersConnectsAndReceivesEveryFrame) {
    const QByteArray payload = QByteArray::fromHex("0500FFC8FF00FF");

    // Before any station: the frame is dropped and nothing counts.
    link->Tovra_SendData(3, payload, static_cast<int32_t>(payload.size()));

    Request(QByteArray(1, '\xFF'));
    clsTovra* t = Station();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(t->sHostIP, "127.0.0.1");
    EXPECT_EQ(t->nSockIndex, 1);
    EXPECT_TRUE(t->bReadyForConnectting);
    EXPECT_TRUE(t->GetDevBuf(255));
    EXPECT_FALSE(t->GetDevBuf(1));

    // Registered but not yet connected: still dropped.
    link->Tovra_SendData(3, payload, static_cast<int32_t>(payload.size()));
    EXPECT_EQ(t->nTotalOutput, 0);

    ASSERT_NE(Connect(), nullptr);
    EXPECT_FALSE(t->bReadyForConnectting);
    EXPECT_EQ(link->ClientState(1), TovraLink::sckConnected);

    link->Tovra_SendData(3, payload, static_cast<int32_t>(payload.size()));
    const QByteArray outer = QByteArray::fromHex("0B00FF00CA00") + payload;
    EXPECT_EQ(Receive(outer.size()).toHex(), outer.toHex());
    EXPECT_EQ(t->nOutput, 13);
    EXPECT_EQ(t->nTotalOutput, 13);

    // A request without 255 stops the traffic while the connection stays.
    Request(QByteArray::fromHex("0102"));
    EXPECT_TRUE(t->bLinked);
    EXPECT_FALSE(t->bReadyForConnectting);
    EXPECT_TRUE(t->GetDevBuf(2));
    link->Tovra_SendData(3, payload, static_cast<int32_t>(payload.size()));
    Settle();
    EXPECT_TRUE(peer->readAll().isEmpty());
    EXPECT_EQ(t->nTotalOutput, 13);

    // Asked again: frames flow again on the same connection.
    Request(QByteArray::fromHex("FF"));
    link->Tovra_SendData(3, payload, static_cast<int32_t>(payload.size()));
    EXPECT_EQ(Receive(outer.size()).toHex(), outer.toHex());
    EXPECT_EQ(station->hasPendingConnections(), false);
}

TEST_F(StationLink, OnlyTheViewerOnThisLoopbackAddressRegisters) {
    // A first request from another address is ignored.
    Request(QByteArray(1, '\xFF'), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(list.Count(), 0);

    Request(QByteArray(1, '\xFF'));
    ASSERT_NE(Station(), nullptr);
    ASSERT_NE(Connect(), nullptr);
    clock.AdvanceMs(5000);
    const vb::Date registered = Station()->tLastReceive;

    // An address that merely ends in .1 is another host, not station 1: it refreshes nothing.
    Request(QByteArray::fromHex("01"), QStringLiteral("127.0.1.1"));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(Station()->tLastReceive, registered);
    EXPECT_TRUE(Station()->GetDevBuf(255));
}

TEST_F(StationLink, ASilentStationIsDroppedAfterTenSecondsAndReconnectsOnItsNextRequest) {
    Request(QByteArray(1, '\xFF'));
    ASSERT_NE(Connect(), nullptr);
    clsTovra* t = Station();

    // The station task runs once a second, as the gateway's loop runs it.
    for (int n = 0; n < 10; ++n) {
        clock.AdvanceMs(1000);
        link->Tovra_TaskRun();
    }
    Settle();
    EXPECT_TRUE(t->bLinked) << "10 whole seconds are not yet more than 10";

    clock.AdvanceMs(1000);
    link->Tovra_TaskRun();
    EXPECT_FALSE(t->bLinked);
    EXPECT_EQ(link->ClientState(1), TovraLink::sckClosed);
    EXPECT_TRUE(WaitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));

    // The next request makes it ready; the next station task connects it again.
    Request(QByteArray(1, '\xFF'));
    EXPECT_TRUE(t->bReadyForConnectting);
    ASSERT_NE(Connect(), nullptr);
    EXPECT_TRUE(t->bLinked);
    const QByteArray payload = QByteArray::fromHex("0500FF12070007");
    link->Tovra_SendData(1, payload, static_cast<int32_t>(payload.size()));
    EXPECT_EQ(Receive(13).mid(6), payload);
}

// After a stall of the gateway its task can run before the station's waiting request is read: the
// request is read first, and a station that went on asking is not taken for silent.
TEST_F(StationLink, ARequestThatWaitedThroughAStallIsReadBeforeTheSilenceIsJudged) {
    Request(QByteArray(1, '\xFF'));
    ASSERT_NE(Connect(), nullptr);
    clsTovra* t = Station();
    // The gateway's loop stands for 12 s; the station's request of the last one waits unread.
    clock.AdvanceMs(12000);
    QUdpSocket s;
    ASSERT_TRUE(s.bind(QHostAddress::LocalHost, 0));
    ASSERT_EQ(s.writeDatagram(QByteArray(1, '\xFF'), QHostAddress::LocalHost,
                              static_cast<quint16>(link->TCPPort() + 2)),
              1);
    link->Tovra_TaskRun();
    EXPECT_TRUE(t->bLinked) << "the station was taken for silent with its request unread";
    EXPECT_EQ(link->ClientState(1), TovraLink::sckConnected);
}

// The gateway stopped together with its viewer (a paused virtual machine, a hung PC), for a few
// seconds to minutes: its stand-still is no silence of the station, whose link stays for the seconds
// that waited to be forwarded; a station that stays silent once the gateway runs again is dropped
// as before, counting the silence it had before the stand-still.
TEST_F(StationLink, AStandStillOfTheGatewayIsNoSilenceOfItsStation) {
    Request(QByteArray(1, '\xFF'));
    ASSERT_NE(Connect(), nullptr);
    clsTovra* t = Station();
    for (const int nStillMs : {3000, 12000, 45000, 85000, 600000}) {
        SCOPED_TRACE(nStillMs);
        const int nSilentBefore = 4;
        for (int n = 0; n < nSilentBefore; ++n) {
            clock.AdvanceMs(1000);
            link->Tovra_TaskRun();
        }
        clock.AdvanceMs(nStillMs);
        link->Tovra_TaskRun();
        EXPECT_TRUE(t->bLinked) << "dropped at the gateway's resume";
        EXPECT_EQ(link->ClientState(1), TovraLink::sckConnected);
        // Silent on: 10 whole seconds in all keep it, the next drops it.
        int nPasses = 0;
        while (t->bLinked && nPasses < 20) {
            clock.AdvanceMs(1000);
            link->Tovra_TaskRun();
            ++nPasses;
        }
        EXPECT_EQ(nSilentBefore + 1 + nPasses, 11) << "dropped after " << nPasses << " passes";
        // Asked again, it links again for the next stand-still.
        Request(QByteArray(1, '\xFF'));
        ASSERT_NE(Connect(), nullptr);
    }
}

TEST_F(StationLink, AStationThatClosesIsUnlinkedAndAskedBackByItsNextRequest) {
    Request(QByteArray(1, '\xFF'));
    ASSERT_NE(Connect(), nullptr);
    peer->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return !Station()->bLinked; }));
    EXPECT_FALSE(Station()->bReadyForConnectting);

    Request(QByteArray(1, '\xFF'));
    EXPECT_TRUE(Station()->bReadyForConnectting);
    ASSERT_NE(Connect(), nullptr);
}

TEST_F(StationLink, AStationWhoseServerIsGoneStaysUnlinked) {
    station->close();
    Request(QByteArray(1, '\xFF'));
    link->Tovra_TaskRun();
    Settle(300);
    EXPECT_FALSE(Station()->bLinked);
    EXPECT_EQ(link->ClientState(1), TovraLink::sckClosed);
}

TEST_F(StationLink, ShutDownUnlinksEveryStationAndFreesTheRequestPort) {
    Request(QByteArray(1, '\xFF'));
    ASSERT_NE(Connect(), nullptr);
    link->Tovra_TaskOver();
    EXPECT_FALSE(Station()->bLinked);
    EXPECT_FALSE(link->UdpBound());
    QUdpSocket again;
    EXPECT_TRUE(again.bind(QHostAddress::LocalHost, static_cast<quint16>(link->TCPPort() + 2)));
}

}  // namespace
