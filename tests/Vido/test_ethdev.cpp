// The Ethernet server's decode passes: frames cut from a monitor's bytes, checked, and forwarded
// as one outer frame per pass.
#include <gtest/gtest.h>

#include <vector>

#include "Vido/TovraFrame.h"
#include "Vido/clsPMProtocol.h"
#include "Vido/clsRS485.h"
#include "Vido/cltEthDev.h"
#include "common/mdlFunLib.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEnv.h"

namespace {

using vido::clsDevice;
using vido::cltEthDev;

// A monitor frame: [L][device][style][sum][0][payload].
QByteArray FetalFrame(const QByteArray& payload, int sumDelta = 0) {
    const int L = static_cast<int>(payload.size()) + 4;
    QByteArray f;
    f.append(static_cast<char>(L & 0xFF))
        .append(static_cast<char>(L >> 8))
        .append('\x05')
        .append(static_cast<char>(200));
    f.append(static_cast<char>((mdlFunLib::ByteSum(vb::AsSpan(payload), 0, payload.size() - 1) + sumDelta) &
                               0xFF));
    f.append('\0').append(payload);
    return f;
}
// A maternal frame: [L = payload + 2][device][18][payload], no sum.
QByteArray MaternalFrame(const QByteArray& payload) {
    const int L = static_cast<int>(payload.size()) + 2;
    QByteArray f;
    f.append(static_cast<char>(L & 0xFF)).append(static_cast<char>(L >> 8)).append('\x05').append('\x12');
    return f + payload;
}
QByteArray RawFrame(int L, int style, int totalLen) {
    QByteArray f(totalLen, '\x33');
    f[0] = static_cast<char>(L & 0xFF);
    f[1] = static_cast<char>(L >> 8);
    f[3] = static_cast<char>(style);
    return f;
}

// A version 1.1 fetal monitor 5 with the fetal module only: 13 bytes per reply.
const QByteArray kHead = QByteArray::fromHex("05110201000000") + QByteArray::fromHex("8C8C1E000000");
const QByteArray kEcg = QByteArray::fromHex("0A0102030405");

QByteArray Inner(int style, const QByteArray& payload) {
    QByteArray b = payload;
    int32_t n = static_cast<int32_t>(b.size());
    vido::Tovra_PackData(5, style, b, n);
    return b.left(n);
}

class EthDecode : public ::testing::Test {
protected:
    EthDecode() : list(rs, pm, [this](const QByteArray& b, int32_t n) { sent.push_back(b.left(n)); }) {
        EXPECT_TRUE(list.AddDevice(QStringLiteral("10.1.2.5"), &dev));
    }
    void Feed(const QByteArray& bytes) {
        ASSERT_TRUE(list.CacheData(5, vb::AsSpan(bytes), static_cast<int32_t>(bytes.size())));
    }

    testsupport::TestEnv env;
    vido::clsRS485 rs;
    vido::clsPMProtocol pm;
    std::vector<QByteArray> sent;
    cltEthDev list;
    clsDevice* dev = nullptr;
};

TEST_F(EthDecode, PassTable) {
    const QByteArray fetal = FetalFrame(kHead);
    const struct {
        const char* name;
        QByteArray bytes;
        bool result;
        std::vector<QByteArray> sent;
        int32_t kept;  // bytes left in the receive buffer
    } cases[] = {
        {"a frame and a half", fetal + fetal.left(8), true, {Inner(200, kHead)}, 8},
        {"wrong sum", FetalFrame(kHead, 1) + fetal, false, {}, 0},
        {"L = 4", RawFrame(4, 200, 20) + fetal, false, {}, 0},
        {"L above the largest frame", RawFrame(10241, 200, 20) + fetal, false, {}, 0},
        {"style 17 steps 242 bytes whatever its L",
         RawFrame(10, 17, 242) + fetal,
         true,
         {Inner(200, kHead)},
         0},
        {"maternal then fetal in one outer frame",
         MaternalFrame(kEcg) + fetal,
         true,
         {Inner(18, kEcg) + Inner(200, kHead)},
         0},
        {"unknown style skipped by its L", RawFrame(10, 99, 12) + fetal, true, {Inner(200, kHead)}, 0},
        {"end frame without fetal data",
         RawFrame(5, 32, 7) + fetal,
         true,
         {},
         static_cast<int32_t>(fetal.size())},
        {"six bytes wait", fetal.left(6), true, {}, 6},
    };
    for (const auto& c : cases) {
        sent.clear();
        dev->SetLinked(false);
        Feed(c.bytes);
        EXPECT_EQ(list.Decode(*dev), c.result) << c.name;
        ASSERT_EQ(sent.size(), c.sent.size()) << c.name;
        for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].toHex(), c.sent[i].toHex()) << c.name;
        EXPECT_EQ(dev->nReceiveLen, c.kept) << c.name;
        EXPECT_EQ(dev->nSendLen(), 0) << c.name;
    }
}

TEST_F(EthDecode, AFrameOneByteShortWaitsForItsLastByte) {
    const QByteArray fetal = FetalFrame(kHead);
    Feed(fetal.chopped(1));
    EXPECT_TRUE(list.Decode(*dev));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(dev->nReceiveLen, fetal.size() - 1);
    Feed(fetal.right(1));
    EXPECT_TRUE(list.Decode(*dev));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].toHex(), Inner(200, kHead).toHex());
    EXPECT_EQ(dev->nReceiveLen, 0);
}

TEST_F(EthDecode, MaternalFramesAreForwardedOnceWhenTheirSecondEnds) {
    Feed(MaternalFrame(kEcg));
    EXPECT_TRUE(list.Decode(*dev));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(dev->bLinked);
    EXPECT_EQ(dev->GetProtocol(), "PM V1.0");
    EXPECT_FALSE(list.Decode(*dev));  // the frame was used: nothing left to decode
    Feed(RawFrame(5, 32, 7));
    EXPECT_TRUE(list.Decode(*dev));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].toHex(), Inner(18, kEcg).toHex());
}

TEST_F(EthDecode, ALinkedMonitorMustSendItsReplyLength) {
    Feed(FetalFrame(kHead));
    ASSERT_TRUE(list.Decode(*dev));
    ASSERT_TRUE(dev->bLinked);
    EXPECT_EQ(dev->nRequireLen, 13);
    Feed(FetalFrame(kHead + "\x01"));
    EXPECT_TRUE(list.Decode(*dev));
    EXPECT_FALSE(dev->bLinked);
    EXPECT_EQ(dev->DevMsg.Entry(dev->DevMsg.nWP() - 1).sNote, "Rec/Exp=14/13");
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(EthDecode, AnOuterFrameStaysWithinWhatTheViewerAccepts) {
    const QByteArray big(1000, '\x0A');
    QByteArray bytes;
    for (int i = 0; i < 12; ++i) bytes += MaternalFrame(big);
    Feed(bytes + RawFrame(5, 32, 7));
    EXPECT_TRUE(list.Decode(*dev));
    ASSERT_EQ(sent.size(), 2u);
    size_t total = 0;
    for (const QByteArray& s : sent) {
        EXPECT_LE(s.size() + 4, 10240);
        total += static_cast<size_t>(s.size());
    }
    EXPECT_EQ(total, 12 * 1006u);
}

// Each chunk brings the next pass forward to the timer's next tick, also across the tick's wrap;
// without another chunk the passes go on every 500 ms from there.
TEST_F(EthDecode, APassRunsAtTheTickAfterEachChunkThenEvery500Ms) {
    testsupport::FakeClock clock;
    clock.SetMs(65300);  // across the tick's wrap
    Feed(FetalFrame(kHead));
    clock.AdvanceMs(10);
    list.Timer();
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(dev->nLastDecodeClk, 65300);  // the chunk's tick: the next pass 500 ms after it
    clock.AdvanceMs(489);
    list.Timer();
    EXPECT_EQ(dev->nLastDecodeClk, 65300);
    clock.AdvanceMs(1);
    list.Timer();
    EXPECT_EQ(dev->nLastDecodeClk, 264);  // 65300 + 500 - 65536
    // A chunk half-way to the next pass is forwarded at the next tick, not 250 ms later.
    clock.AdvanceMs(250);
    Feed(FetalFrame(kHead));
    clock.AdvanceMs(10);
    list.Timer();
    EXPECT_EQ(sent.size(), 2u);
}

// What a stall held back arrives as one chunk of several seconds: they go out at the next ticks, a
// frame a tick, so the newest reaches the stations right after it arrived (paced out a pass each,
// it came seconds late and the stations, which date a burst from its newest, put the seconds
// late); then the passes go back to every 500 ms.
TEST_F(EthDecode, ABacklogGoesOutAFrameATick) {
    testsupport::FakeClock clock;
    clock.SetMs(5000);
    Feed(FetalFrame(kHead));
    clock.AdvanceMs(10);
    list.Timer();
    ASSERT_EQ(sent.size(), 1u);
    QByteArray held;
    for (int i = 0; i < 4; ++i) held += FetalFrame(kHead);
    clock.AdvanceMs(4000);
    Feed(held);
    for (size_t n = 2; n <= 5; ++n) {
        clock.AdvanceMs(10);
        list.Timer();
        EXPECT_EQ(sent.size(), n) << "tick " << n - 1 << " after the chunk";
    }
    EXPECT_FALSE(dev->bBacklog);
    // Nothing left: the next pass is one of the every-500-ms ones.
    EXPECT_EQ(mdlFunLib::TickDiff(mdlFunLib::TickCount(), dev->nLastDecodeClk), 10);
}

// A monitor's seconds arrive a few milliseconds early or late. Each goes out in the timer's tick
// after its own arrival: the stations get its second at once, at the monitor's own phase, never
// held back by a grid the gateway set for itself (one anchored at a first chunk that came late
// held every second of the link back past the viewer's task).
TEST_F(EthDecode, AJitteringMonitorGetsEverySecondForwardedRightAfterItsArrival) {
    testsupport::FakeClock clock;
    clock.SetMs(1000);
    const int jitter[] = {60, 30, -30, 5, -5, 60, -60, 0, 45, -45};
    for (int k = 0; k < 10; ++k) {
        const int64_t nominal = 1000 + 1000 * k;
        // 10 ms timer ticks up to the arrival, the frame, then the ticks to the next second.
        while (static_cast<int64_t>(clock.Ms()) < nominal + jitter[k]) {
            clock.AdvanceMs(10);
            list.Timer();
        }
        const size_t before = sent.size();
        const int64_t nArrived = clock.Ms();
        Feed(FetalFrame(kHead));
        while (static_cast<int64_t>(clock.Ms()) < nominal + 1000 - 100 && sent.size() == before) {
            clock.AdvanceMs(10);
            list.Timer();
        }
        ASSERT_EQ(sent.size(), before + 1) << "second " << k;
        EXPECT_EQ(static_cast<int64_t>(clock.Ms()) - nArrived, 10) << "second " << k;
    }
}

TEST(EthDevices, SlotsAndSettings) {
    testsupport::TestEnv env;
    mdlFunLib::MySaveSetting("Calvora", "Ethernet", "nListenPort", "6000");
    mdlFunLib::MySaveSetting("Calvora", "Ethernet", "nGoDownloadMode", "7");
    vido::clsRS485 rs;
    vido::clsPMProtocol pm;
    cltEthDev list(rs, pm, nullptr);
    EXPECT_EQ(list.nListenPort, 5519);
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "Ethernet", "nGoDownloadMode", ""), "0");
    for (const char* refused : {"10.0.0.0", "10.0.0.100", "10.0.0.x"})
        EXPECT_FALSE(list.AddDevice(refused, nullptr));
    clsDevice* d = nullptr;
    ASSERT_TRUE(list.AddDevice("10.0.0.99", &d));
    EXPECT_EQ(d->nDeviceNo, 99);
    EXPECT_EQ(d->nCommFamily, clsDevice::kEthernet);
    EXPECT_EQ(list.GetSockIndex("192.168.7.99"), 99);
    EXPECT_EQ(list.GetSockIndex("10.0.0.98"), -1);
    ASSERT_TRUE(list.AddDevice("10.0.0.3", nullptr));
    EXPECT_EQ(list.GetSockIndexByDevNo(255, [](int32_t) { return true; }), 99);
    EXPECT_EQ(list.GetSockIndexByDevNo(255, [](int32_t s) { return s == 3; }), 3);
    EXPECT_EQ(list.GetSockIndexByDevNo(4, [](int32_t) { return true; }), -1);
}

}  // namespace
