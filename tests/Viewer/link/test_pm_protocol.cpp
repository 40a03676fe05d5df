// The maternal-monitor protocol into a live bed: package lengths at their edges, module checks,
// levels and limits, temperatures, the resampled waves, values that are not numbers, and the debug
// list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/link/clsPMProtocol.h"
#include "common/mdlDefine.h"
#include "tests/Viewer/bed/AlarmFixture.h"
#include "tests/support/PMPackageBuilder.h"

namespace {

using testsupport::PMPackage;

// Feeds hand-built packages to the maternal-monitor decoder and reads the outcome from one live
// bed. The fixture initialises the bed and then lets the protocol set it up, so each test starts
// with a bed that has ECG, SpO2 and NIBP. A package passes through Decode into the bed's current
// numbers, wave buffers and debug list, while a refusal leaves a note in the bed's message log.
// The tests share no state, but within a test the bed keeps its values from one package to the
// next, so several of them plant marker values first.
class PMProtocol : public bedtest::AlarmWorld {
protected:
    PMProtocol() {
        bed.Init(255, 0, clsDevice::kLive, true, env.ProgramDir() + QStringLiteral("/dev255"), QString());
        pm.InitDevice(bed);
    }
    bool Decode(const PMPackage& p, QString* sFailure = nullptr) {
        return pm.Decode(bed, vb::AsSpan(p.Bytes()), sFailure);
    }
    // The log's write position points past the newest entry, hence the minus one; an empty log has
    // no such entry and gives an empty string.
    [[nodiscard]] QString LastMsg() const {
        return bed.DevMsg.Count == 0 ? QString() : bed.DevMsg.Entry(bed.DevMsg.nWP() - 1).sNote;
    }
    // The second a wave staged, once the bed commits it.
    static std::vector<uint8_t> Staged(clsWave& wave) {
        // After the reset the commit lands at position 0, which is where GetBuf reads below.
        // Without it the second would follow whatever the ring already holds.
        wave.Reset();
        wave.AddBuf(true);
        std::vector<uint8_t> out(static_cast<size_t>(wave.nDataRate));
        wave.GetBuf(out.data(), wave.nDataRate, 0);
        return out;
    }

    clsDevice bed;
    clsPMProtocol pm;
};

TEST_F(PMProtocol, IdentifiesAMaternalMonitorWithItsModules) {
    EXPECT_TRUE(bed.bInitDevice);
    EXPECT_EQ(bed.nProtocolVer, 0x10);
    EXPECT_EQ(bed.nMonitorType, 101);
    // 28 is 4 + 8 + 16, the bits for ECG, SpO2 and NIBP that the refusal test below takes away one
    // at a time.
    EXPECT_EQ(bed.nConfig, 28);
    EXPECT_EQ(bed.sName, gDevName[101]);
    EXPECT_EQ(bed.sConfig, "+MECG+MSpO2+NIBP");
    EXPECT_TRUE(bed.bHaveECG && bed.bHaveSpO2 && bed.bHaveNIBP);
    EXPECT_FALSE(bed.bHaveFMAP);
}

TEST_F(PMProtocol, PackagesShorterThanTheirLengthWriteNothing) {
    // Each style is tried one byte short and then at its exact minimum, so a length check that is
    // off by one in either direction fails.
    struct Case {
        uint8_t style;
        int len;
        const char* msg;  // empty: decoded
    } cases[] = {
        {PMPackage::kECG, 679, "ECG package : Subscript Overflow"},    {PMPackage::kECG, 680, ""},
        {PMPackage::kSpO2, 273, "MSpO2 package : Subscript Overflow"}, {PMPackage::kSpO2, 274, ""},
        {PMPackage::kTemp, 29, "Temp package : Subscript Overflow"},   {PMPackage::kTemp, 30, ""},
        {PMPackage::kNIBP, 25, "NIBP package : Subscript Overflow"},   {PMPackage::kNIBP, 26, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.len);
        // 77 marks the levels as untouched. A sent level n is stored as 4 - n, so the 1 sent here
        // can only show up as 3.
        bed.RTNum.nECGHRAlarmLevel = bed.RTNum.nPRAlarmLevel = bed.RTNum.nTemp2AlarmLevel = 77;
        bed.RTNum.nDIAAlarmLevel = 77;
        // The last level of each package sits in its last two bytes: a sent 1 is stored as 3.
        PMPackage p(c.style, c.len);
        p.U16(662, 1).U16(272, 1).U16(24, 1).F32(2, 36.5f).F32(6, 36.5f);
        // The difference in the count is checked, not just the last text, because a refusal must
        // log exactly one entry and an accepted package none.
        const int before = bed.DevMsg.Count;
        const bool ok = Decode(p);
        EXPECT_EQ(ok, c.msg[0] == 0);
        EXPECT_EQ(bed.DevMsg.Count - before, ok ? 0 : 1);
        if (!ok) {
            EXPECT_EQ(LastMsg(), QString::fromLatin1(c.msg));
        }
        const int16_t level = c.style == PMPackage::kECG    ? bed.RTNum.nECGHRAlarmLevel
                              : c.style == PMPackage::kSpO2 ? bed.RTNum.nPRAlarmLevel
                              : c.style == PMPackage::kTemp ? bed.RTNum.nTemp2AlarmLevel
                                                            : bed.RTNum.nDIAAlarmLevel;
        EXPECT_EQ(level, ok ? 3 : 77);
    }
    // The last refusal was the 25-byte NIBP package. The 26-byte one after it logged nothing, so
    // the newest entry is still that refusal.
    EXPECT_EQ(bed.DevMsg.Entry(bed.DevMsg.nWP() - 1).sSource, "Device255:clsPMProtocol.Decode");
}

// Each case leaves out one module bit. Temperature has no bit of its own here: it is refused when
// the ECG bit, 4, is absent, so 8 | 16 turns away both Temp and ECG packages.
TEST_F(PMProtocol, APackageForAMissingModuleIsRefused) {
    struct Case {
        uint8_t config;
        uint8_t style;
        const char* msg;
    } cases[] = {
        {8 | 16, PMPackage::kTemp, "Temp package : Config no match"},
        {8 | 16, PMPackage::kECG, "ECG package : Config no match"},
        {4 | 16, PMPackage::kSpO2, "MSpO2 package : Config no match"},
        {4 | 8, PMPackage::kNIBP, "NIBP package : Config no match"},
    };
    for (const Case& c : cases) {
        bed.nConfig = c.config;
        // The new mask must be in nConfig before GetConfig runs, because GetConfig takes no
        // argument and works from the bed.
        bed.GetConfig();
        bed.RTNum.nTemp1 = 99;
        // Even a package too short is refused for its module first.
        EXPECT_FALSE(Decode(PMPackage(c.style, 3)));
        EXPECT_EQ(LastMsg(), QString::fromLatin1(c.msg));
        EXPECT_EQ(bed.RTNum.nTemp1, 99);
    }
}

TEST_F(PMProtocol, OtherStylesAreAcceptedWithoutEffect) {
    // At 700 bytes these packages are longer than the largest minimum, 680, so their length cannot
    // decide the result.
    for (const uint8_t style : {0, 11, 15, 200}) {
        const int before = bed.DevMsg.Count;
        EXPECT_TRUE(Decode(PMPackage(style, 700)));
        EXPECT_EQ(bed.DevMsg.Count, before);
    }
    // An empty span has no style byte to read, and it too counts as accepted.
    EXPECT_TRUE(pm.Decode(bed, vb::ByteSpan()));
}

TEST_F(PMProtocol, TemperaturesLimitsAndLevels) {
    // A temperature is stored as tenths of a degree above 20, with halves rounded to the even
    // number: 37.25 gives 172.5 and becomes 172, while 37.75 gives 177.5 and becomes 178. The
    // value -100 means no sensor but still goes through the formula, giving -1200. Exactly 20
    // degrees stores 0 with the sensor present, so a stored 0 must not be read as a missing probe.
    struct Case {
        float t;
        int32_t stored;
        int32_t sensor;
    } cases[] = {{37.25f, 172, 1}, {36.5f, 165, 1}, {37.75f, 178, 1}, {-100.0f, -1200, 0}, {20.0f, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        PMPackage p(PMPackage::kTemp);
        // Limits arrive in tenths of a degree and lose 200 to match the stored scale: 390 becomes
        // 190 and 200 becomes 0. Levels are turned round as 4 - n, so 0 becomes 4 and 2 stays 2.
        p.F32(2, c.t).F32(6, 36.0f).U16(14, 390).U16(16, 350).U16(18, 0).U16(20, 400).U16(22, 200).U16(24, 2);
        ASSERT_TRUE(Decode(p));
        const clsRTNum& r = bed.RTNum;
        EXPECT_EQ(r.nTemp1, c.stored);
        EXPECT_EQ(r.nTemp1Sensor, c.sensor);
        EXPECT_EQ(r.nTemp2, 160);
        EXPECT_EQ(r.nTemp2Sensor, 1);
        EXPECT_EQ(r.nTemp1AlarmUpper, 190);
        EXPECT_EQ(r.nTemp1AlarmLower, 150);
        EXPECT_EQ(r.nTemp1AlarmLevel, 4);
        EXPECT_EQ(r.nTemp2AlarmUpper, 200);
        EXPECT_EQ(r.nTemp2AlarmLower, 0);
        EXPECT_EQ(r.nTemp2AlarmLevel, 2);
    }
}

TEST_F(PMProtocol, HeartRespirationSaturationAndPressure) {
    PMPackage ecg(PMPackage::kECG);
    ecg.S16(642, 82).S16(644, -1000).F32(646, 0.25f).F32(650, -1.5f).U16(654, 2);
    ecg.U16(658, 120).U16(660, 50).U16(662, 1).U16(664, 30).U16(666, 8).U16(668, 3);
    ASSERT_TRUE(Decode(ecg));
    // The reference stays bound to the bed's own numbers, so later packages show through it
    // without fetching it again.
    const clsRTNum& r = bed.RTNum;
    EXPECT_EQ(r.nECGHR, 82);
    EXPECT_EQ(r.nRR, -1000);
    EXPECT_FLOAT_EQ(r.fST1, 0.25f);
    EXPECT_FLOAT_EQ(r.fST2, -1.5f);
    EXPECT_EQ(r.nLeadName, 2);
    EXPECT_EQ(r.nLeadStatus, 1);
    EXPECT_EQ(r.nECGHRAlarmUpper, 120);
    EXPECT_EQ(r.nECGHRAlarmLower, 50);
    EXPECT_EQ(r.nECGHRAlarmLevel, 3);
    EXPECT_EQ(r.nRRAlarmUpper, 30);
    EXPECT_EQ(r.nRRAlarmLower, 8);
    EXPECT_EQ(r.nRRAlarmLevel, 1);
    // The lead counts as off only when heart rate and respiration are both -1000. The first
    // package had a valid rate and the next has a valid respiration, and either one is enough for
    // status 1.
    ASSERT_TRUE(Decode(PMPackage(PMPackage::kECG).S16(642, -1000).S16(644, -1000)));
    EXPECT_EQ(r.nLeadStatus, 0);
    ASSERT_TRUE(Decode(PMPackage(PMPackage::kECG).S16(642, -1000).S16(644, 18)));
    EXPECT_EQ(r.nLeadStatus, 1);

    PMPackage spo2(PMPackage::kSpO2);
    spo2.S16(258, -1000).S16(260, -1000).U16(262, 100).U16(264, 90).U16(266, 2);
    spo2.U16(268, 150).U16(270, 40).U16(272, 0);
    ASSERT_TRUE(Decode(spo2));
    EXPECT_EQ(r.nSpO2, -1000);
    EXPECT_EQ(r.nSpO2Sensor, 0);
    EXPECT_EQ(r.nSpO2AlarmUpper, 100);
    EXPECT_EQ(r.nSpO2AlarmLower, 90);
    EXPECT_EQ(r.nSpO2AlarmLevel, 2);
    EXPECT_EQ(r.nPRAlarmUpper, 150);
    EXPECT_EQ(r.nPRAlarmLower, 40);
    EXPECT_EQ(r.nPRAlarmLevel, 4);
    // The SpO2 sensor follows the same rule: a valid saturation keeps it at 1 although the pulse
    // rate is -1000.
    ASSERT_TRUE(Decode(PMPackage(PMPackage::kSpO2).S16(258, 97).S16(260, -1000)));
    EXPECT_EQ(r.nSpO2Sensor, 1);

    // Mean, systolic, diastolic: in that order for the pressures and for the limits.
    PMPackage nibp(PMPackage::kNIBP);
    nibp.S16(2, 93).S16(4, 120).S16(6, 80);
    // Nine fields form three groups of upper limit, lower limit and level. Every third one is a
    // level of 1, stored as 3; the others hold 10 * (k + 1), so a misplaced limit shows its
    // origin. For k = 7 the offset is 22 and the value 80, the diastolic lower limit.
    for (int k = 0; k < 9; ++k) nibp.U16(8 + 2 * k, k % 3 == 2 ? 1 : 10 * (k + 1));
    ASSERT_TRUE(Decode(nibp));
    EXPECT_EQ(r.nNewMAP, 93);
    EXPECT_EQ(r.nNewSYS, 120);
    EXPECT_EQ(r.nNewDIA, 80);
    EXPECT_EQ(r.nMAPAlarmUpper, 10);
    EXPECT_EQ(r.nMAPAlarmLower, 20);
    EXPECT_EQ(r.nSYSAlarmUpper, 40);
    EXPECT_EQ(r.nDIAAlarmLower, 80);
    EXPECT_EQ(r.nMAPAlarmLevel, 3);
    EXPECT_EQ(r.nSYSAlarmLevel, 3);
    EXPECT_EQ(r.nDIAAlarmLevel, 3);
}

TEST_F(PMProtocol, WavesAreResampledToOneSecondOfTheirRates) {
    // The steps in the table below are worked out from these rates, for example 256 / 125 = 2.048,
    // so a changed rate must stop the test here.
    ASSERT_EQ(conECGRate, 125);
    ASSERT_EQ(conRESPRate, 60);
    ASSERT_EQ(conPlethRate, 60);
    PMPackage ecg(PMPackage::kECG);
    // In a ramp each byte equals its offset in the block, so a sample's value tells which byte it
    // was taken from. ECG sample 124 comes from 124 x 2.048 = 253.95, byte 254.
    ecg.Ramp(2, 256).Ramp(514, 128);
    ASSERT_TRUE(Decode(ecg));
    PMPackage spo2(PMPackage::kSpO2);
    spo2.Ramp(2, 256);
    ASSERT_TRUE(Decode(spo2));
    struct Case {
        clsWave* wave;
        double step;
        int rate;
    } cases[] = {
        {&bed.ECGWave, 2.048, 125}, {&bed.RespWave, 128.0 / 60, 60}, {&bed.PlethWave, 256.0 / 60, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::vector<uint8_t> got = Staged(*c.wave);
        ASSERT_EQ(got.size(), static_cast<size_t>(c.rate));
        // Sample i comes from the block offset i x step, rounded.
        for (int i = 0; i < c.rate; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], std::lround(i * c.step)) << i;
    }
    clsPMProtocol::WaveBuf buf{};
    const QByteArray& b = ecg.Bytes();
    // The resampler writes rate + 1 samples: the last from the byte just after the block.
    EXPECT_EQ(clsPMProtocol::ResampleWave(vb::AsSpan(b), 2, 256, 2.048f, buf), 126);
    // Sample 125 falls on offset 125 x 2.048 = 256, which is package byte 2 + 256 = 258.
    EXPECT_EQ(buf[125], static_cast<uint8_t>(b[258]));
    // A rate beyond the buffer, a step that does not move forward, a block past the package: no sample
    // outside either is touched.
    EXPECT_EQ(clsPMProtocol::ResampleWave(vb::AsSpan(b), 2, 256, 256.0f / 2000, buf), -1);
    EXPECT_EQ(clsPMProtocol::ResampleWave(vb::AsSpan(b), 2, 256, -1.0f, buf), -1);
    EXPECT_EQ(clsPMProtocol::ResampleWave(vb::AsSpan(b), 600, 256, 2.048f, buf), -1);
}

// Infinities and NaN are refused, and so is the finite 3.0e38, since its scaled value fits no
// 32-bit integer. The ECG cases also carry a good heart rate of 70 placed before the bad float: it
// must not reach the bed, so the floats have to be checked before any field is written.
TEST_F(PMProtocol, ValuesThatAreNoNumbersRefuseTheirPackage) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        PMPackage p;
        const char* msg;
    } cases[] = {
        {PMPackage(PMPackage::kECG).F32(646, nan).S16(642, 70), "ECG package : Invalid value"},
        {PMPackage(PMPackage::kECG).F32(650, -inf).S16(642, 70), "ECG package : Invalid value"},
        {PMPackage(PMPackage::kTemp).F32(2, inf).F32(6, 36.0f), "Temp package : Invalid value"},
        {PMPackage(PMPackage::kTemp).F32(2, 36.0f).F32(6, nan), "Temp package : Invalid value"},
        {PMPackage(PMPackage::kTemp).F32(2, 3.0e38f).F32(6, 36.0f), "Temp package : Invalid value"},
    };
    for (const Case& c : cases) {
        bed.RTNum.nECGHR = 5;
        bed.RTNum.nTemp1 = 5;
        EXPECT_FALSE(Decode(c.p));
        EXPECT_EQ(LastMsg(), QString::fromLatin1(c.msg));
        EXPECT_EQ(bed.RTNum.nECGHR, 5);
        EXPECT_EQ(bed.RTNum.nTemp1, 5);
    }
}

// 0x8000 is 32768, one more than a signed 16-bit field can hold. Unlike the refusals above, this
// failure is met midway: the mean pressure and its upper limit are already stored and stay. The
// systolic limit must not wrap to -32768, and the caller gets a failure text.
TEST_F(PMProtocol, AnAlarmFieldBeyondSixteenBitsEndsTheSecondAfterTheFieldsBeforeIt) {
    PMPackage nibp(PMPackage::kNIBP);
    nibp.S16(2, 93).U16(8, 110).U16(14, 0x8000);
    QString sFailure;
    EXPECT_FALSE(Decode(nibp, &sFailure));
    EXPECT_FALSE(sFailure.isEmpty());
    EXPECT_EQ(bed.RTNum.nNewMAP, 93);
    EXPECT_EQ(bed.RTNum.nMAPAlarmUpper, 110);
    EXPECT_NE(bed.RTNum.nSYSAlarmUpper, -32768);
}

TEST_F(PMProtocol, DebugListStartsWithEachEcgPackageAndKeepsOneEntryPerKey) {
    env.app.debug = 1;
    bed.sHostIP = QStringLiteral("10.0.0.7");
    ASSERT_TRUE(Decode(PMPackage(PMPackage::kECG).S16(642, 75).F32(646, 0.125f)));
    ASSERT_TRUE(Decode(PMPackage(PMPackage::kSpO2).S16(258, 98)));
    ASSERT_TRUE(Decode(PMPackage(PMPackage::kSpO2).S16(258, 96)));
    ASSERT_TRUE(Decode(PMPackage(PMPackage::kTemp).F32(2, 37.0f).F32(6, 37.0f)));
    ASSERT_TRUE(Decode(PMPackage(PMPackage::kNIBP).S16(4, 118)));
    const cltKeyItem& k = bed.DevInfo;
    // The ECG package leaves 18 entries, and SpO2, Temp and NIBP add 9, 10 and 12, making 49. The
    // second SpO2 package overwrites its nine keys, which is why 96 replaces 98 below.
    ASSERT_EQ(k.Count(), 18 + 9 + 10 + 12);
    EXPECT_EQ(k.Item(1)->sKey, "(Info)DeviceNo");
    EXPECT_EQ(k.Item(3)->sItem, "10.0.0.7");
    EXPECT_EQ(k.Item(QStringLiteral("(ECG)ECGHR"))->sItem, "75");
    EXPECT_EQ(k.Item(QStringLiteral("(SpO2)SpO2"))->sItem, "96");
    EXPECT_EQ(k.Item(QStringLiteral("(Temp)Temp1"))->sItem, "170");
    EXPECT_EQ(k.Item(QStringLiteral("(NIBP)SYS"))->sItem, "118");
    // Another ECG package clears the list before filling it, so the count drops from 49 back to 18
    // and the other modules' entries are gone until their next packages.
    ASSERT_TRUE(Decode(PMPackage(PMPackage::kECG)));
    EXPECT_EQ(k.Count(), 18);
}

}  // namespace
