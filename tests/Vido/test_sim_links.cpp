// The simulated monitors' links seen from the gateway's side of the wire: the bus slave answers
// only orders for its address (or every monitor's), attach with its head and each require with the
// next second; the Ethernet monitor comes back after the gateway was gone and goes on with the
// seconds it is at.
#include <gtest/gtest.h>

#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>

#include "tests/support/EventWait.h"
#include "tests/support/MonitorLinks.h"
#include "tests/support/SocatPair.h"

namespace {

using monitorsim::Generator;
using monitorsim::Protocol;
using testsupport::WaitFor;

testsupport::RealCtg SmallCtg() {
    testsupport::RealCtg ctg;
    for (int s = 0; s < 40; ++s) {
        ctg.fhr1.append(static_cast<char>(120 + s));
        ctg.fhr2.append(static_cast<char>(s % 7 == 0 ? 255 : 150));
        ctg.ua.append(static_cast<char>(10 + s));
    }
    return ctg;
}

QByteArray Order(uint8_t nAddress, uint8_t nCode, uint8_t nArg = 0) {
    QByteArray o(5, '\0');
    o[0] = static_cast<char>(0xFF);
    o[1] = static_cast<char>(nAddress);
    o[2] = static_cast<char>(nCode);
    o[3] = static_cast<char>(nArg);
    o[4] = static_cast<char>((0xFF + nAddress + nCode + nArg) & 0xFF);
    return o;
}

TEST(SimBus, AnswersItsAddressWithTheHeadThenOneSecondPerRequire) {
    testsupport::SocatPair pair;
    if (!pair.Start() && !pair.Started()) GTEST_SKIP() << "socat is not available";
    ASSERT_EQ(pair.ends.size(), 2) << pair.output.toStdString();
    const Generator gen(Protocol::V11, fetalproto::kFMAP | fetalproto::kECG, SmallCtg());
    monitorsim::BusMonitor monitor(gen, pair.ends[1], 3);
    QString why;
    ASSERT_TRUE(monitor.Start(&why)) << why.toStdString();
    QSerialPort master(pair.ends[0]);
    ASSERT_TRUE(monitorsim::OpenLine(master, &why)) << why.toStdString();

    QByteArray got;
    const auto ask = [&](const QByteArray& order, qsizetype nWant) {
        got.clear();
        master.write(order);
        WaitFor(
            [&] {
                got += master.readAll();
                return got.size() >= nWant && nWant > 0;
            },
            nWant > 0 ? 5000 : 300);
        return got;
    };
    // Another monitor's orders get no answer; a download order neither.
    EXPECT_EQ(ask(Order(4, monitorsim::kOrderAttach), 0), QByteArray());
    EXPECT_EQ(ask(Order(3, 0xF1, 2), 0), QByteArray());
    EXPECT_EQ(monitor.nIgnoredOrders, 1);
    EXPECT_EQ(monitor.State(), "waiting");

    QByteArray expectedHead = gen.Head(0);
    expectedHead[0] = 3;  // its address, in the head's number byte
    expectedHead[4] = 3;
    // An order split over two reads is still one order.
    const QByteArray attach = Order(3, monitorsim::kOrderAttach);
    master.write(attach.left(2));
    testsupport::Settle(50);
    EXPECT_EQ(ask(attach.mid(2), 7), expectedHead);
    EXPECT_EQ(monitor.State(), "attached");
    // Require orders to its address or to every monitor: consecutive seconds.
    for (int s = 0; s < 3; ++s) {
        const QByteArray reply = ask(Order(s == 1 ? 255 : 3, monitorsim::kOrderRequire), 7);
        ASSERT_EQ(reply.size(), gen.Payload(0).size());
        EXPECT_EQ(static_cast<uint8_t>(reply[7 + 1]), 120 + s) << "FHR1 of second " << s;
        EXPECT_EQ(reply, monitor.generator().Payload(s));
    }
    // Told to stop, it is silent until attached again.
    EXPECT_EQ(ask(Order(3, monitorsim::kOrderStopSend) + Order(3, monitorsim::kOrderRequire), 0),
              QByteArray());
    EXPECT_EQ(monitor.State(), "stopped");
    EXPECT_EQ(ask(Order(3, monitorsim::kOrderAttach), 7).size(), 7);
    EXPECT_EQ(ask(Order(3, monitorsim::kOrderRequire), 7), monitor.generator().Payload(3));
}

TEST(SimEthernet, ConnectsAgainWhenTheGatewayComesBackAndGoesOnWithItsSeconds) {
    const Generator gen(Protocol::V11, fetalproto::kFMAP, SmallCtg());
    QTcpServer gateway;
    ASSERT_TRUE(gateway.listen(QHostAddress::LocalHost, 0));
    const quint16 port = gateway.serverPort();
    monitorsim::EthernetMonitor monitor(gen, QStringLiteral("127.0.0.1"), port,
                                        QHostAddress(QStringLiteral("127.0.0.9")));
    monitor.SetInterval(0);
    QString why;
    ASSERT_TRUE(monitor.Start(&why)) << why.toStdString();

    // Steps until the gateway's side holds a connection; returns it.
    const auto accept = [&]() -> QTcpSocket* {
        QTcpSocket* s = nullptr;
        WaitFor(
            [&] {
                if (gateway.hasPendingConnections()) s = gateway.nextPendingConnection();
                if (!s && !monitor.Connected()) monitor.Step();
                return s != nullptr && monitor.Connected();
            },
            10000);
        return s;
    };
    // Plays one second and returns what arrived of it.
    const auto second = [&](QTcpSocket* s) {
        const int n = monitor.NextSecond();
        monitor.Step();
        QByteArray got;
        const QByteArray want = monitor.generator().LinkFrames(n);
        WaitFor(
            [&] {
                got += s->readAll();
                return got.size() >= want.size();
            },
            5000);
        return std::make_pair(got, want);
    };

    QTcpSocket* first = accept();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->peerAddress(), QHostAddress(QStringLiteral("127.0.0.9")));
    EXPECT_EQ(monitor.generator().nMonitorNo, 9) << "named after the last number of its address";
    for (int k = 0; k < 2; ++k) {
        const auto [got, want] = second(first);
        EXPECT_EQ(got, want);
        EXPECT_EQ(static_cast<uint8_t>(got[6]), 9);
    }

    // The gateway goes away; the monitor's seconds go on; it comes back on the same port.
    const int before = monitor.NextSecond();
    first->abort();
    gateway.close();
    EXPECT_TRUE(WaitFor(
        [&] {
            monitor.Step();
            return !monitor.Connected();
        },
        5000));
    for (int k = 0; k < 3; ++k) monitor.Step();
    EXPECT_TRUE(WaitFor([&] { return monitor.State() == "disconnected"; }, 5000));
    ASSERT_TRUE(gateway.listen(QHostAddress::LocalHost, port));
    QTcpSocket* again = accept();
    ASSERT_NE(again, nullptr);
    EXPECT_GT(monitor.NextSecond(), before + 3);
    const auto [got, want] = second(again);
    EXPECT_EQ(got, want);
    EXPECT_EQ(monitor.State(), "connected");
}

// A monitor that stops closes its connection the way a real one does: the second it wrote last,
// in the same pass of the loop, reaches the gateway before the close.
TEST(SimEthernet, AMonitorThatStopsRightAfterASecondDeliversItBeforeTheClose) {
    const Generator gen(Protocol::V11, fetalproto::kFMAP, SmallCtg());
    QTcpServer gateway;
    ASSERT_TRUE(gateway.listen(QHostAddress::LocalHost, 0));
    auto monitor = std::make_unique<monitorsim::EthernetMonitor>(gen, QStringLiteral("127.0.0.1"),
                                                                 gateway.serverPort());
    monitor->SetInterval(0);
    QString why;
    ASSERT_TRUE(monitor->Start(&why)) << why.toStdString();
    QTcpSocket* s = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!s && gateway.hasPendingConnections()) s = gateway.nextPendingConnection();
            return s != nullptr && monitor->Connected();
        },
        10000));
    const QByteArray want = monitor->generator().LinkFrames(monitor->NextSecond());
    monitor->Step();
    monitor.reset();
    QByteArray got;
    EXPECT_TRUE(WaitFor(
        [&] {
            got += s->readAll();
            return s->state() == QAbstractSocket::UnconnectedState;
        },
        5000))
        << "the connection was not closed";
    got += s->readAll();
    EXPECT_EQ(got, want);
}

}  // namespace
