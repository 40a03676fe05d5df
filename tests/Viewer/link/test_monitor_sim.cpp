// The simulated monitors' bytes, read back through the viewer's own bed dispatch and decoders: every
// protocol version and module set gives the recording's FHR1, FHR2 and UA second by second (gaps
// included), the synthetic maternal values and the wave samples where the decoder puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "Viewer/link/clsRS485.h"
#include "tests/Viewer/link/LinkFixture.h"
#include "tests/support/MonitorSim.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/SyntheticCtg.h"

namespace {

using monitorsim::Generator;
using monitorsim::Protocol;

constexpr uint8_t kAP = fetalproto::kFMAP, kIP = fetalproto::kFMIP, kECG = fetalproto::kECG,
                  kSpO2 = fetalproto::kSpO2, kNIBP = fetalproto::kNIBP;

struct Case {
    Protocol protocol;
    uint8_t nModules;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << monitorsim::ProtocolName(c.protocol).toStdString() << "/" << int(c.nModules);
}

// The synthetic recording loses FHR1 in seconds 500 to 511 and has a second heart rate.
constexpr int kFirst = 495, kLast = 530;

class Sim : public linktest::LinkWorld, public ::testing::WithParamInterface<Case> {
protected:
    // The last committed second of a wave ring.
    static std::vector<uint8_t> LastSecond(const clsWave& w) {
        std::vector<uint8_t> out(static_cast<size_t>(w.nDataRate));
        w.GetBuf(out.data(), w.nDataRate, w.nWP - w.nDataRate);
        return out;
    }
    // One second of the monitor as the gateway forwards it: each inner frame of the second.
    bool Play(const Generator& gen, int s) {
        QByteArray inners;
        if (gen.protocol() == Protocol::Maternal) {
            for (const QByteArray& pk : gen.Packages(s)) inners += testsupport::Inner(pk, 18);
        } else {
            inners = testsupport::Inner(gen.Payload(s));
        }
        return Second(inners);
    }
};

TEST_P(Sim, EverySecondDecodesToTheRecordingAndTheMaternalValues) {
    const Generator gen(GetParam().protocol, GetParam().nModules, monitorsim::SyntheticCtg());
    ASSERT_TRUE(gen.Valid());
    const bool pm = gen.protocol() == Protocol::Maternal;
    const uint8_t mods = gen.Modules();

    // The first second only identifies the monitor.
    ASSERT_TRUE(Play(gen, kFirst - 1));
    ASSERT_TRUE(bed->bLinked) << LastMsg().toStdString();
    EXPECT_EQ(bed->nConfig, mods);
    EXPECT_EQ(bed->nMonitorType, gen.MonitorType());

    for (int s = kFirst; s <= kLast; ++s) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(Play(gen, s)) << LastMsg().toStdString();
        const monitorsim::Second v = gen.Values(s);
        const clsRTNum& r = bed->RTNum;
        if (mods & kAP) {
            EXPECT_EQ(r.nFHR1, v.fhr1);
            EXPECT_EQ(r.nFHR2, v.fhr2);
            EXPECT_EQ(r.nUA, v.ua);
        }
        if (mods & kECG) {
            EXPECT_EQ(r.nECGHR, v.hr);
            EXPECT_EQ(r.nRR, v.rr);
            EXPECT_EQ(r.nTemp1, 168);
            EXPECT_EQ(r.nTemp2, 166);
            EXPECT_EQ(r.nLeadStatus, 1);
        }
        if (mods & kSpO2) {
            EXPECT_EQ(r.nSpO2, v.spo2);
            EXPECT_EQ(r.nPR, v.pr);
        }
        if (mods & kNIBP) {
            EXPECT_EQ(r.nNewSYS, v.sys);
            EXPECT_EQ(r.nNewDIA, v.dia);
            EXPECT_EQ(r.nNewMAP, v.map);
        }
        if (pm || !(mods & kECG)) continue;
        // The waves arrive sample for sample; version 0x12 sends respiration and pleth at half
        // rate, so only the samples it sends come back exactly.
        EXPECT_EQ(LastSecond(bed->ECGWave), v.ecg);
        const std::vector<uint8_t> resp = LastSecond(bed->RespWave);
        if (gen.protocol() != Protocol::V12) {
            EXPECT_EQ(resp, v.resp);
        } else {
            for (size_t i = 0; i + 1 < resp.size(); i += 2) EXPECT_EQ(resp[i], v.resp[i]) << i;
            EXPECT_EQ(resp.back(), v.resp.back());
        }
    }
    // The recording's gaps were played as gaps.
    if (mods & kAP) {
        EXPECT_EQ(gen.Values(505).fhr1, 255);
    }
    if (pm) {
        // The maternal waves are resampled to the bed's rates from the monitor's 256 per second.
        const std::vector<uint8_t> ecg = LastSecond(bed->ECGWave);
        EXPECT_EQ(ecg.size(), static_cast<size_t>(conECGRate));
        EXPECT_EQ(std::count(ecg.begin(), ecg.end(), 255), 0);
        EXPECT_GT(*std::max_element(ecg.begin(), ecg.end()) - *std::min_element(ecg.begin(), ecg.end()), 60);
        const std::vector<uint8_t> pleth = LastSecond(bed->PlethWave);
        EXPECT_EQ(std::count(pleth.begin(), pleth.end(), 255), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    VersionsAndModules, Sim,
    ::testing::Values(Case{Protocol::V10, kAP}, Case{Protocol::V10, kAP | kECG | kSpO2 | kNIBP},
                      Case{Protocol::V10, kAP | kECG}, Case{Protocol::V11, kAP},
                      Case{Protocol::V11, kAP | kIP | kECG | kSpO2 | kNIBP}, Case{Protocol::V12, kAP},
                      Case{Protocol::V12, kAP | kECG | kSpO2 | kNIBP}, Case{Protocol::Maternal, 0}));

// The synthetic recording is the same on every run and holds what the checks that play it rely on:
// values in the channels' ranges that change from second to second (so a second recorded twice
// shows), contractions, accelerations and decelerations, and gaps in every channel.
TEST(SyntheticRecording, IsFixedAndHoldsALabourCTG) {
    const testsupport::RealCtg a = monitorsim::SyntheticCtg();
    ASSERT_EQ(a.fhr1.size(), monitorsim::kSyntheticSeconds);
    const testsupport::RealCtg b = monitorsim::SyntheticCtg();
    EXPECT_EQ(a.fhr1, b.fhr1);
    EXPECT_EQ(a.fhr2, b.fhr2);
    EXPECT_EQ(a.ua, b.ua);
    const auto at = [](const QByteArray& ch, int s) { return static_cast<int>(static_cast<uint8_t>(ch[s])); };
    int nSame = 0, nContractions = 0, nAccel = 0, nDecel = 0;
    std::array<int, 3> nGaps{};
    bool bInContraction = false;
    for (int s = 0; s < a.fhr1.size(); ++s) {
        const int f1 = at(a.fhr1, s), f2 = at(a.fhr2, s), ua = at(a.ua, s);
        nGaps[0] += f1 == 255;
        nGaps[1] += f2 == 255;
        nGaps[2] += ua == 255;
        if (f1 != 255) {
            EXPECT_TRUE(f1 >= 50 && f1 <= 210) << s;
            // Against the median of the four minutes around it: 15 bpm above or below.
            std::vector<int> around;
            for (int k = std::max(0, s - 120); k < std::min<int>(a.fhr1.size(), s + 120); ++k)
                if (at(a.fhr1, k) != 255) around.push_back(at(a.fhr1, k));
            std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
            const int base = around[around.size() / 2];
            nAccel += f1 >= base + 15;
            nDecel += f1 <= base - 15;
        }
        if (ua != 255) {
            EXPECT_LE(ua, 100) << s;
            if (!bInContraction && ua >= 40) {
                ++nContractions;
                bInContraction = true;
            } else if (ua < 20) {
                bInContraction = false;
            }
        }
        if (s > 0 && f1 == at(a.fhr1, s - 1) && f2 == at(a.fhr2, s - 1) && ua == at(a.ua, s - 1)) ++nSame;
    }
    EXPECT_LT(nSame, 60) << "seconds equal to the one before";
    EXPECT_GE(nContractions, 12) << "contractions in an hour";
    EXPECT_GE(nAccel, 60) << "seconds of accelerations";
    EXPECT_GE(nDecel, 60) << "seconds of decelerations";
    for (const int n : nGaps) EXPECT_GE(n, 20) << "seconds without signal";
}

TEST(SimReplies, LengthsAreWhatTheGatewayExpects) {
    // The gateway checks every reply against a length it computes from the version and modules.
    testsupport::RealCtg ctg;
    ctg.fhr1 = ctg.fhr2 = ctg.ua = QByteArray(3, '\x8C');
    const struct {
        Protocol p;
        uint8_t mods;
        int len;
    } cases[] = {{Protocol::V10, kAP, 13},
                 {Protocol::V10, kAP | kECG, 330},
                 {Protocol::V10, kAP | kECG | kSpO2 | kNIBP, 403},
                 {Protocol::V11, kAP, 13},
                 {Protocol::V11, kAP | kIP | kECG | kSpO2 | kNIBP, 404},
                 {Protocol::V12, kAP | kECG, 176},
                 {Protocol::V12, kAP | kECG | kSpO2 | kNIBP, 218}};
    for (const auto& c : cases) {
        SCOPED_TRACE(monitorsim::ProtocolName(c.p).toStdString() + "/" + std::to_string(c.mods));
        const Generator gen(c.p, c.mods, ctg);
        EXPECT_EQ(gen.Payload(0).size(), c.len);
        EXPECT_EQ(gen.Head(0), gen.Payload(0).left(7));
        // The frame on a line carries the sum of the payload.
        const QByteArray f = gen.LinkFrames(0);
        EXPECT_EQ(f.size(), c.len + 6);
        EXPECT_EQ(static_cast<uint8_t>(f[3]), 200);
        int sum = 0;
        for (qsizetype i = 6; i < f.size(); ++i) sum += static_cast<uint8_t>(f[i]);
        EXPECT_EQ(static_cast<uint8_t>(f[4]), sum & 0xFF);
    }
    // Version 0x10 names only module sets its monitor types have.
    EXPECT_FALSE(Generator(Protocol::V10, kAP | kNIBP, ctg).Valid());
    EXPECT_TRUE(Generator(Protocol::V11, kAP | kNIBP, ctg).Valid());
    EXPECT_FALSE(Generator(Protocol::V11, kAP, testsupport::RealCtg{}).Valid());
}

TEST(SimReplies, CommandLineNames) {
    EXPECT_EQ(monitorsim::ParseProtocol(" 0x12"), Protocol::V12);
    EXPECT_EQ(monitorsim::ParseProtocol("PM"), Protocol::Maternal);
    EXPECT_FALSE(monitorsim::ParseProtocol("0x13"));
    EXPECT_EQ(monitorsim::ParseModules("ap,ECG, spo2"), kAP | kECG | kSpO2);
    EXPECT_FALSE(monitorsim::ParseModules("ap,fm"));
    EXPECT_FALSE(monitorsim::ParseModules(""));
}

}  // namespace
