// The Ethernet monitor server on real loopback sockets: which connections it takes, silence and
// idle rules with a fake clock, and the download order.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <vector>

#include "Vido/EthServer.h"
#include "Vido/clsPMProtocol.h"
#include "Vido/clsRS485.h"
#include "Vido/cltEthDev.h"
#include "common/mdlFunLib.h"
#include "tests/support/EventWait.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MonitorSim.h"
#include "tests/support/SyntheticCtg.h"
#include "tests/support/TestEnv.h"

namespace {

using vido::clsDevice;
using vido::cltEthDev;
using vido::EthServer;
using vido::TovraLink;

using testsupport::Settle;
using testsupport::WaitFor;

const QByteArray kFetal = QByteArray::fromHex("1100FFC8") + QByteArray(1, '\0') + QByteArray(1, '\0') +
                          QByteArray::fromHex("05110201000000") + QByteArray::fromHex("8C8C1E000000");

QByteArray WithSum(QByteArray f) {
    f[4] = static_cast<char>(mdlFunLib::ByteSum(vb::AsSpan(f), 6, f.size() - 1));
    return f;
}

class EthLink : public ::testing::Test {
protected:
    EthLink() : list(rs, pm, [this](const QByteArray& b, int32_t n) { sent.push_back(b.left(n)); }) {
        list.nListenPort = 0;  // a free port, found at run time
        EXPECT_TRUE(server.Eth_TaskInit());
    }
    ~EthLink() override { server.Eth_TaskOver(); }

    std::unique_ptr<QTcpSocket> Monitor(const char* from, bool bTaken = true) {
        auto s = std::make_unique<QTcpSocket>();
        EXPECT_TRUE(s->bind(QHostAddress(QString::fromLatin1(from)), 0)) << from;
        s->connectToHost(QHostAddress::LocalHost, server.ListenPort());
        if (bTaken) {
            EXPECT_TRUE(WaitFor([&] { return s->state() == QAbstractSocket::ConnectedState; }));
        }
        Settle();
        return s;
    }
    void LinkMonitor5(QTcpSocket& s) {
        s.write(WithSum(kFetal));
        // Read by the server (its pass may already have taken it from the buffer).
        ASSERT_TRUE(WaitFor([&] { return list.Item("Dev5") && list.Item("Dev5")->nTotalInput > 0; }));
        clock.AdvanceMs(500);
        ASSERT_TRUE(WaitFor([&] { return list.Item("Dev5")->bLinked; }));
    }

    // Runs the server's 10 ms ticks one after the other, the socket events served between them.
    bool TickUntil(const std::function<bool()>& done, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) return false;
            QCoreApplication::processEvents();
            server.tmrEth_Timer();
        }
        return true;
    }

    testsupport::TestEnv env;
    testsupport::FakeClock clock;
    vido::clsRS485 rs;
    vido::clsPMProtocol pm;
    std::vector<QByteArray> sent;
    cltEthDev list;
    EthServer server{list};
};

TEST_F(EthLink, TakesMonitorsByTheLastNumberOfTheirAddress) {
    auto hundred = Monitor("127.0.0.100", false);
    EXPECT_TRUE(WaitFor([&] { return hundred->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(list.Count(), 0);

    auto five = Monitor("127.0.0.5");
    clsDevice* d = list.Item("Dev5");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->sHostIP, "127.0.0.5");
    EXPECT_EQ(server.SocketState(5), TovraLink::sckConnected);
    EXPECT_FALSE(d->bLinked);

    LinkMonitor5(*five);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mid(6, 1), QByteArray(1, '\xFF'));  // forwarded as device 255

    // Another host ending in .5 cannot take the live monitor's slot.
    auto other = Monitor("127.0.1.5", false);
    EXPECT_TRUE(WaitFor([&] { return other->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(d->sHostIP, "127.0.0.5");
    EXPECT_TRUE(d->bLinked);
    EXPECT_EQ(five->state(), QAbstractSocket::ConnectedState);

    // The monitor itself reconnecting replaces its old connection, record and link state kept.
    auto again = Monitor("127.0.0.5");
    EXPECT_EQ(list.Item("Dev5"), d);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(d->bLinked);
    EXPECT_TRUE(WaitFor([&] { return five->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(server.SocketState(5), TovraLink::sckConnected);
}

TEST_F(EthLink, ASilentLinkedMonitorIsDroppedAfterTheWaitTime) {
    auto five = Monitor("127.0.0.5");
    LinkMonitor5(*five);  // its frame arrived 500 ms ago
    clock.AdvanceMs(2499);
    Settle();
    EXPECT_TRUE(list.Item("Dev5")->bLinked);
    clock.AdvanceMs(1);  // 3000 ms of silence since the frame arrived
    ASSERT_TRUE(WaitFor([&] { return !list.Item("Dev5")->bLinked; }));
    EXPECT_TRUE(WaitFor([&] { return five->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(server.SocketState(5), TovraLink::sckClosed);
}

// A chunk is a sign of life as it arrives, not at the next pass: after a stall of the loop the
// monitor whose frame waits is kept, and the frame forwarded.
TEST_F(EthLink, AChunkRefreshesTheLinkAsItArrives) {
    auto five = Monitor("127.0.0.5");
    LinkMonitor5(*five);
    ASSERT_EQ(sent.size(), 1u);
    clsDevice* d = list.Item("Dev5");
    clock.AdvanceMs(2400);
    Settle();
    const double before = d->nTotalInput;
    five->write(WithSum(kFetal));
    ASSERT_TRUE(WaitFor([&] { return d->nTotalInput > before; }));
    clock.AdvanceMs(700);  // held back: 3100 ms after the pass that linked it, before the next pass
    ASSERT_TRUE(WaitFor([&] { return sent.size() == 2u || !d->bLinked; }));
    EXPECT_TRUE(d->bLinked);
    EXPECT_EQ(sent.size(), 2u);
}

// After a stall of the gateway its timer can run before the monitor's socket is read: what waited
// there through the stall is read before the silence is judged. A whole second keeps the link; bytes
// that are none keep it for this pass, and the next one judges again.
TEST_F(EthLink, WhatWaitedThroughAStallIsReadBeforeTheSilenceIsJudged) {
    for (const bool bWholeSecond : {true, false}) {
        SCOPED_TRACE(bWholeSecond ? "a whole second" : "a few bytes");
        auto five = Monitor("127.0.0.5");
        LinkMonitor5(*five);
        clsDevice* d = list.Item("Dev5");
        const double before = d->nTotalInput;
        // The gateway's loop stands while the wait time passes; the monitor goes on.
        clock.AdvanceMs(list.nWaitTimeout + 1000);
        five->write(bWholeSecond ? WithSum(kFetal) : WithSum(kFetal).left(4));
        ASSERT_TRUE(five->flush() || five->bytesToWrite() == 0);
        server.tmrEth_Timer();
        EXPECT_TRUE(d->bLinked) << "the monitor was taken for silent with its bytes unread";
        EXPECT_GT(d->nTotalInput, before);
        EXPECT_EQ(server.SocketState(5), TovraLink::sckConnected);
        server.tmrEth_Timer();
        EXPECT_EQ(d->bLinked, bWholeSecond);
        five->abort();
        Settle();
    }
}

// Another host whose address ends in the same number may take an unlinked slot's connection,
// but the slot keeps the address it was made for.
TEST_F(EthLink, AnUnlinkedSlotKeepsItsAddressWhenAnotherHostConnects) {
    auto five = Monitor("127.0.0.5");
    clsDevice* d = list.Item("Dev5");
    ASSERT_NE(d, nullptr);
    auto other = Monitor("127.0.1.5");
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(server.SocketState(5), TovraLink::sckConnected);
    EXPECT_EQ(d->sHostIP, "127.0.0.5");
}

TEST_F(EthLink, AnIdleUnlinkedConnectionIsClosedAfterTenSeconds) {
    auto five = Monitor("127.0.0.5");
    clock.AdvanceMs(10000);
    Settle();
    EXPECT_EQ(five->state(), QAbstractSocket::ConnectedState);
    clock.AdvanceMs(1000);
    EXPECT_TRUE(WaitFor([&] { return five->state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(EthLink, TheViewersDownloadRequestGoesToAConnectedMonitorOnce) {
    mdlFunLib::MySaveSetting("Calvora", "Ethernet", "nGoDownloadMode", "255");
    server.Eth_TaskRun();
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "Ethernet", "nGoDownloadMode", ""), "0");

    auto five = Monitor("127.0.0.5");
    mdlFunLib::MySaveSetting("Calvora", "Ethernet", "nGoDownloadMode", "255");
    server.Eth_TaskRun();
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "Ethernet", "nGoDownloadMode", ""), "0");
    QByteArray got;
    EXPECT_TRUE(WaitFor([&] {
        got += five->readAll();
        return got.size() >= 5;
    }));
    EXPECT_EQ(got.toHex(), QByteArray("fffff102f1"));
    server.Eth_TaskRun();
    Settle();
    EXPECT_TRUE(five->readAll().isEmpty());
}

TEST_F(EthLink, AMonitorThatClosesIsUnlinked) {
    auto five = Monitor("127.0.0.5");
    LinkMonitor5(*five);
    five->disconnectFromHost();
    EXPECT_TRUE(WaitFor([&] { return !list.Item("Dev5")->bLinked; }));
    EXPECT_EQ(list.Item("Dev5")->DevMsg.Entry(list.Item("Dev5")->DevMsg.nWP() - 1).sNote,
              "Monitor disconnect!");
}

// The seconds a monitor sent just before it closed its connection: every whole one is forwarded,
// by the passes after their arrival or, when the close comes first (the same read), with the
// close, whose unlink stops the passes; a second cut by the close is not.
TEST_F(EthLink, TheLastSecondsBeforeAMonitorClosesAreForwarded) {
    for (const int nWhole : {1, 3}) {
        for (const bool bTogether : {false, true}) {
            SCOPED_TRACE(testing::Message() << nWhole << " whole seconds, "
                                            << (bTogether ? "with the close" : "then the close"));
            sent.clear();
            auto five = Monitor("127.0.0.5");
            LinkMonitor5(*five);
            ASSERT_EQ(sent.size(), 1u);
            QByteArray bytes;
            for (int i = 0; i < nWhole; ++i) bytes += WithSum(kFetal);
            const double nBefore = list.Item("Dev5")->nTotalInput;
            five->write(bytes + WithSum(kFetal).left(9));
            if (!bTogether)  // read before the close (a pass may forward them at once)
                ASSERT_TRUE(WaitFor([&] { return list.Item("Dev5")->nTotalInput >= nBefore + bytes.size() + 9; }));
            five->disconnectFromHost();
            ASSERT_TRUE(WaitFor([&] { return !list.Item("Dev5")->bLinked; }));
            ASSERT_EQ(sent.size(), 1u + nWhole);
            for (size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i], sent[0]) << "forward " << i;
            clock.AdvanceMs(1000);
            Settle();
            EXPECT_EQ(sent.size(), 1u + nWhole) << "the cut second is not forwarded";
        }
    }
}

// The gateway stood still (its process stopped, or the whole machine paused with the viewer) while
// a monitor went on sending: every second that waited in the socket is forwarded once and in order,
// a second a tick, however far the stop's seconds pass the receive buffer's size (a fetal monitor
// fills it in about 42 s, a maternal one in about 17 s); and so are they when the monitor closes
// right after them. Stops of 2 to 85 s one after the other on one link, and some with the close.
TEST_F(EthLink, EverySecondAStopLeftInTheSocketIsForwardedOnce) {
    using monitorsim::Protocol;
    const struct Kind {
        const char* name;
        Protocol protocol;
        uint8_t nModules;
        const char* address;
    } kinds[] = {{"fetal", Protocol::V11, fetalproto::kFMAP, "127.0.0.5"},
                 {"fetal with the maternal modules", Protocol::V11,
                  fetalproto::kFMAP | fetalproto::kECG | fetalproto::kSpO2 | fetalproto::kNIBP, "127.0.0.6"},
                 {"maternal", Protocol::Maternal, 0, "127.0.0.7"}};
    const testsupport::RealCtg ctg = monitorsim::SyntheticCtg();
    for (const Kind& k : kinds) {
        monitorsim::Generator gen(k.protocol, k.nModules, ctg);
        ASSERT_TRUE(gen.Valid()) << k.name;
        gen.nMonitorNo = static_cast<uint8_t>(QByteArray(k.address).split('.').last().toInt());
        const QString key = cltEthDev::Key(gen.nMonitorNo);
        int nNext = 0;  // the monitor's next second
        std::unique_ptr<QTcpSocket> monitor;
        for (int nStop = 2; nStop <= 85; ++nStop) {
            const bool bClose = nStop % 10 == 5;
            SCOPED_TRACE(testing::Message() << k.name << ", a stop of " << nStop << " s"
                                            << (bClose ? ", then the monitor closes" : ""));
            if (!monitor) {
                monitor = Monitor(k.address);
                monitor->write(gen.LinkFrames(nNext++));
                ASSERT_TRUE(TickUntil([&] { return list.Item(key)->bLinked && !sent.empty(); }));
            }
            sent.clear();
            // Stopped: the monitor's seconds gather in the socket, and the stop's time passes.
            const int nFirst = nNext;
            QByteArray burst;
            for (int i = 0; i < nStop; ++i) burst += gen.LinkFrames(nNext++);
            // Handed to the system before the server reads any of it (what the system's buffers
            // cannot take then follows as the server reads).
            monitor->write(burst);
            while (monitor->bytesToWrite() > 0 && monitor->waitForBytesWritten(200)) {
            }
            clock.AdvanceMs(nStop * 1000);
            if (bClose) monitor->disconnectFromHost();
            ASSERT_TRUE(TickUntil([&] { return sent.size() >= static_cast<size_t>(nStop); }))
                << sent.size() << " seconds forwarded of " << burst.size() << " bytes sent";
            for (int i = 0; i < nStop; ++i) {
                // What each second's forward carries: the fetal reply (as the live device), or each
                // of the maternal monitor's packages.
                const std::vector<QByteArray> parts =
                    k.protocol == Protocol::Maternal
                        ? gen.Packages(nFirst + i)
                        : std::vector<QByteArray>{gen.Payload(nFirst + i).mid(1)};
                for (const QByteArray& part : parts)
                    ASSERT_TRUE(sent[static_cast<size_t>(i)].contains(part)) << "second " << i + 1;
            }
            for (int t = 0; t < 20; ++t) {
                QCoreApplication::processEvents();
                server.tmrEth_Timer();
            }
            EXPECT_EQ(sent.size(), static_cast<size_t>(nStop));
            if (!bClose) {
                EXPECT_TRUE(list.Item(key)->bLinked);
                continue;
            }
            ASSERT_TRUE(TickUntil([&] { return !list.Item(key)->bLinked; }));
            monitor.reset();
        }
    }
}

}  // namespace
