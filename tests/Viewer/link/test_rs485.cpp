// The fetal-monitor decoder: identification of the monitor by version, type and modules, and the
// version-0x11 packages with their checks, values, waves, limits, events and debug keys.
#include <gtest/gtest.h>

#include <vector>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAlarmSetting.h"
#include "Viewer/link/clsRS485.h"
#include "tests/Viewer/link/LinkFixture.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedGlobal.h"

namespace {

using linktest::kAll;
using linktest::kType;
using namespace testsupport;

// Takes ints so that the lists can hold byte values above 127; the cast to char keeps the low
// eight bits.
QByteArray Bytes(std::initializer_list<int> v) {
    QByteArray b;
    for (const int x : v) b.append(static_cast<char>(x));
    return b;
}

// Common ground for the decoder tests: a payload goes to the shared gRS485 together with the
// fixture's bed, and the outcome is read from that bed's fields and log. Decode compares a payload
// with the identity stored on the bed, so a test calls Identified() first.
class RS485 : public linktest::LinkWorld {
protected:
    bool Init(const QByteArray& p) { return gRS485->InitDevice(*bed, vb::AsSpan(p)); }
    bool Decode(const QByteArray& p) { return gRS485->Decode(*bed, vb::AsSpan(p)); }
    // Identifies the bed with a bare version-0x11 head that announces the modules in nConfig, then
    // marks it linked. A failed ASSERT_TRUE leaves just this helper; the calling test runs on,
    // with bLinked not set here.
    void Identified(uint8_t nConfig = kAll) {
        ASSERT_TRUE(Init(V11Payload(kType, nConfig, {})));
        bed->bLinked = true;
    }
};

// One payload for InitDevice and the bed's state afterwards. The message is compared as a prefix,
// and just for refused payloads.
struct IdCase {
    const char* name;
    int nDeviceNo;
    QByteArray payload;
    bool ok;
    QString message;
    int nProtocolVer, nMonitorType, nConfig;
    QString sConfig;
};

class Identification : public RS485, public ::testing::WithParamInterface<IdCase> {};

TEST_P(Identification, SetsTheMonitorsIdentity) {
    const IdCase& c = GetParam();
    bed->nDeviceNo = c.nDeviceNo;
    // Type 6 is the one the V10FromTable case identifies.
    gDevName[6] = QStringLiteral("Model VI");
    EXPECT_EQ(Init(c.payload), c.ok);
    EXPECT_EQ(bed->bInitDevice, c.ok);
    // The identity is compared after a refusal too, since fields read before the failing step stay
    // written: type 13 under version 0x10 leaves 0x10 and 13 with config 0, while a refused
    // version leaves all three at 0.
    EXPECT_EQ(bed->nProtocolVer, c.nProtocolVer);
    EXPECT_EQ(bed->nMonitorType, c.nMonitorType);
    EXPECT_EQ(bed->nConfig, c.nConfig);
    EXPECT_EQ(bed->sConfig, c.sConfig);
    if (c.ok) return;
    EXPECT_EQ(LastSource(), QStringLiteral("Device%1:clsRS485.InitDevice").arg(c.nDeviceNo));
    EXPECT_TRUE(LastMsg().startsWith(c.message)) << LastMsg().toStdString();
}

// Start of the message logged when a read goes past the payload's end or a wave does not fit the
// scratch buffer.
const QString kOut = QStringLiteral("Subscript out of range");

// Versions 0x11 and 0x12 give number, version, type and module bits in the first four bytes. In
// 0x10 the type is the fifth byte and the modules follow from it: type 6 gives 25 = 1 + 8 + 16,
// which is FM(AP), MSpO2 and NIBP. Bed 255 accepts any monitor number used here; bed 12 refuses 7
// and takes 12.
INSTANTIATE_TEST_SUITE_P(
    Heads, Identification,
    ::testing::Values(
        IdCase{"AnyMonitorOnBed255",
               255,
               Bytes({7, 0x11, 101, 0x1F}),
               true,
               {},
               0x11,
               101,
               0x1F,
               "+FM(AP)+FM(IP)+MECG+MSpO2+NIBP"},
        IdCase{"OtherBedNumber", 12, Bytes({7, 0x11, 101, 0x1F}), false,
               "Head package : DeviceNo no match(7)", 0, 0, 0, ""},
        IdCase{"OwnBedNumber", 12, Bytes({12, 0x12, 5, 9}), true, {}, 0x12, 5, 9, "+FM(AP)+MSpO2"},
        IdCase{"Version13", 255, Bytes({1, 0x13, 1, 1}), false,
               "Head package : Protocol version invaild(13H)", 0, 0, 0, ""},
        IdCase{"Version0F", 255, Bytes({1, 0x0F, 1, 1}), false, "Head package : Protocol version invaild(FH)",
               0, 0, 0, ""},
        IdCase{"V10FromTable", 255, Bytes({1, 0x10, 1, 0, 6}), true, {}, 0x10, 6, 25, "+FM(AP)+MSpO2+NIBP"},
        IdCase{"V10UnknownType", 255, Bytes({1, 0x10, 1, 0, 13}), false, "Head package : Config invaild(0H)",
               0x10, 13, 0, ""},
        IdCase{"V11Config0", 255, Bytes({1, 0x11, 101, 0}), false, "Head package : Config invaild(0H)", 0x11,
               101, 0, ""},
        IdCase{"V10Short", 255, Bytes({1, 0x10, 1, 0}), false, kOut, 0x10, 0, 0, ""},
        IdCase{"V11Short", 255, Bytes({1, 0x11, 101}), false, kOut, 0x11, 101, 0, ""},
        IdCase{"OneByte", 255, Bytes({1}), false, kOut, 0, 0, 0, ""}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(RS485, IdentityCarriesNameModulesAndTwoTemperatures) {
    gDevName[101] = QStringLiteral("Model A");
    ASSERT_TRUE(Init(Bytes({7, 0x11, 101, 0x1F})));
    EXPECT_EQ(bed->sName, "Model A");
    EXPECT_TRUE(bed->bHaveFMAP && bed->bHaveFMIP && bed->bHaveECG && bed->bHaveSpO2 && bed->bHaveNIBP);
    EXPECT_TRUE(bed->RTNum.bDualTemp);
    EXPECT_TRUE(bed->RTNum.bIPExist);
    EXPECT_GT(bed->AlarmList.Count(), 0);
}

// The version is overwritten after a valid identification, so Decode meets a version it has no
// decoder for and must return false without logging.
TEST_F(RS485, UnknownVersionsAreBadSeconds) {
    Identified();
    bed->nProtocolVer = 0x13;
    // Counted after the identification, so that only what Decode adds would show.
    const int32_t n = bed->DevMsg.Count;
    EXPECT_FALSE(Decode(V11Payload(kType, kAll, {})));
    EXPECT_EQ(bed->DevMsg.Count, n) << "no log line for an unknown version";
}

// One payload for a bed identified with nConfig. A refused head leaves nBedNo at 0; a fault in a
// later package leaves the 3 from the head, so the field tells how far decoding came.
struct V11Case {
    const char* name;
    uint8_t nConfig;  // identified modules
    QByteArray payload;
    bool ok;
    QString message;
    int nBedNo;  // head field after the call (0 = not written)
};

class V11Packages : public RS485, public ::testing::WithParamInterface<V11Case> {};

TEST_P(V11Packages, CheckHeadModulesAndLengths) {
    const V11Case& c = GetParam();
    Identified(c.nConfig);
    EXPECT_EQ(Decode(c.payload), c.ok);
    EXPECT_EQ(bed->nBedNo, c.nBedNo);
    // An accepted payload has no log line to compare.
    if (c.ok) return;
    EXPECT_EQ(LastSource(), "Device255:clsRS485.Decode_V11");
    EXPECT_TRUE(LastMsg().startsWith(c.message)) << LastMsg().toStdString();
}

// The seven-byte head alone: monitor number, version, type, modules, bed number, status and
// events.
QByteArray Head(uint8_t nConfig = kAll) {
    return V11Payload(kType, nConfig, {});
}

// A single byte after the head is ignored, while two bytes are taken as a package and fail on
// style 6. Six head bytes already hold the bed number, yet it stays 0: nothing is stored from an
// incomplete head. The cut packages test the length check, such as an ECG package of 316 bytes cut
// to 315. The cases without a module identify the bed with the same reduced bits as the head,
// otherwise the head's own config check would fail first.
INSTANTIATE_TEST_SUITE_P(
    Payloads, V11Packages,
    ::testing::Values(
        V11Case{"HeadAlone", kAll, Head(), true, {}, 3},
        V11Case{"LastByteNotRead", kAll, Head() + Bytes({99}), true, {}, 3},
        V11Case{"ThreeBytes", kAll, Head().left(3), false, kOut, 0},
        V11Case{"ShortHead", kAll, Head().left(6), false, kOut, 0},
        V11Case{"ConfigMismatch", kAll, Head(0x1D), false, "Info package : modular config no match(1D)", 0},
        V11Case{"OtherMonitorNumberOnBed255", kAll, V11Payload(kType, kAll, {}, 9), true, {}, 3},
        V11Case{"VersionMismatch", kAll, Bytes({1, 0x12, kType, kAll, 3, 0, 0}), false,
                "Info package : Protocol version no match(12)", 0},
        V11Case{"TypeMismatch", kAll, V11Payload(7, kAll, {}), false,
                "Info package : MonitorType no match(7)", 0},
        V11Case{"FMAPShort", kAll, Head() + FMAPPackage(1, 2, 3, 4, 5).left(5), false,
                "FMAP package : Subscript Overflow", 3},
        V11Case{"ECGShort", kAll, Head() + ECGPackage(125, 60, 0, 1, 2, 3, 4, 5).left(315), false,
                "ECG package : Subscript Overflow", 3},
        V11Case{"SpO2Short", kAll, Head() + SpO2Package(60, 0, 98, 80, 1).left(63), false,
                "MSpO2 package : Subscript Overflow", 3},
        V11Case{"NIBPShort", kAll, Head() + NIBPPackage(1, 2, 3).left(6), false,
                "NIBP package : Subscript Overflow", 3},
        V11Case{"FMIPShort", kAll, Head() + FMIPPackage(1, 2, 3).left(3), false,
                "FMIP package : Subscript Overflow", 3},
        V11Case{"NIBPWithoutModule", 0x0F, Head(0x0F) + FMAPPackage(1, 2, 3, 4, 5) + NIBPPackage(1, 2, 3),
                false, "NIBP package : Config no match", 3},
        V11Case{"ECGWithoutModule", 1, Head(1) + ECGPackage(125, 60, 0, 1, 2, 3, 4, 5), false,
                "ECG package : Config no match", 3},
        V11Case{"UnknownStyle", kAll, Head() + Bytes({6, 0}), false,
                "unknown package : package style unrecognized(6)", 3}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(RS485, PackagesWriteTheirValues) {
    Identified();
    ASSERT_TRUE(Decode(V11Payload(kType, kAll,
                                  {FMAPPackage(141, 152, 33, 4, 0x5E), NIBPPackage(0x78, 0x4B, 0x5C),
                                   FMIPPackage(135, 44, 0xBD), SpO2Package(60, 10, 97, 88, 0x01)},
                                  1, 5, 0x0D, 0x02)));
    const clsRTNum& r = bed->RTNum;
    EXPECT_EQ(bed->nBedNo, 5);
    // Status 0x0D is 1101 in binary: bit 0 is the print status (1), bit 1 the print error (0), and
    // the bits above give alarm status 3.
    EXPECT_EQ(bed->nPrintStatus, 1);
    EXPECT_EQ(bed->nPrintError, 0);
    EXPECT_EQ(bed->nAlarmStatus, 3);
    // Flags 0x5E are 101 11 10 in binary: from the low end two bits per quality (2, then 3), then
    // one bit each for the US1, US2 and TOCO cables (1, 0, 1).
    EXPECT_EQ(std::vector<int>({r.nUS1, r.nUS2, r.nTOCO, r.nAFM}), std::vector<int>({141, 152, 33, 4}));
    // Flags 0x5E: qualities 2 and 3, US1 and TOCO transducers connected, US2 not.
    EXPECT_EQ(std::vector<int>({r.nUS1Quality, r.nUS2Quality, r.nUS1Cable, r.nUS2Cable, r.nTOCOCable}),
              std::vector<int>({2, 3, 1, 0, 1}));
    EXPECT_EQ(std::vector<int>({r.nNewSYS, r.nNewDIA, r.nNewMAP}), std::vector<int>({120, 75, 92}));
    // Flags 0xBD: quality 1, DECG cable 1, IUP cable 1, DECG type 1, lead status 1, IUP type 1.
    EXPECT_EQ(std::vector<int>({r.nDECG, r.nIUPTOCO, r.nDECGQuality, r.nDECGCable, r.nIUPTOCOCable,
                                r.nDECGType, r.nDECGLeadStatus, r.nIUPTOCOType}),
              std::vector<int>({135, 44, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(std::vector<int>({r.nSpO2, r.nPR, r.nSpO2Sensor}), std::vector<int>({97, 88, 1}));
    // The monitor sends no limits: the alarm settings' defaults stand in.
    EXPECT_EQ(r.nFHRAlarmUpper, gAlarmSetting_FHR->Upper.nDef);
    EXPECT_EQ(r.nFHRAlarmLower, gAlarmSetting_FHR->Lower.nDef);
    EXPECT_EQ(r.nSYSAlarmLevel, gAlarmSetting_SYS->Level.nDef);
    // The pulse rate takes its upper limit from the MHR setting.
    EXPECT_EQ(r.nPRAlarmUpper, gAlarmSetting_MHR->Upper.nDef);
}

TEST_F(RS485, PackageOrderDoesNotMatter) {
    Identified();
    ASSERT_TRUE(Decode(
        V11Payload(kType, kAll, {FMIPPackage(1, 2, 3), FMAPPackage(4, 5, 6, 7, 8), NIBPPackage(9, 10, 11)})));
    // Reads the bed at the time of the call, so the same lambda serves both decodes.
    const auto values = [this] {
        const clsRTNum& r = bed->RTNum;
        return std::vector<int>({r.nDECG, r.nIUPTOCO, r.nDECGCable, r.nUS1, r.nUS2, r.nTOCO, r.nAFM,
                                 r.nUS1Quality, r.nNewSYS, r.nNewDIA, r.nNewMAP});
    };
    const std::vector<int> first = values();
    // Without the reset, values left from the first decode would pass for results of the second.
    bed->RTNum.Reset();
    ASSERT_TRUE(Decode(
        V11Payload(kType, kAll, {FMAPPackage(4, 5, 6, 7, 8), NIBPPackage(9, 10, 11), FMIPPackage(1, 2, 3)})));
    EXPECT_EQ(values(), first);
}

TEST_F(RS485, EcgPackageStagesEverySecondSampleAndTheRespiration) {
    Identified();
    // The 316 bytes are one style byte, 2 x 125 ECG bytes, 60 respiration bytes and five bytes for
    // heart rate, respiration rate, two temperatures and flags. Both waves are filled with values
    // rising by one from 3.
    const QByteArray ecg = ECGPackage(conECGRate, conRESPRate, 3, 72, 18, 165, 170, 0x7A);
    ASSERT_EQ(ecg.size(), 316);
    ASSERT_TRUE(Decode(V11Payload(kType, kAll, {ecg})));
    const clsRTNum& r = bed->RTNum;
    EXPECT_EQ(std::vector<int>({r.nECGHR, r.nRR, r.nTemp1, r.nTemp2}), std::vector<int>({72, 18, 165, 170}));
    // Flags 0x7A: lead 10, lead status 1, both temperature sensors.
    EXPECT_EQ(std::vector<int>({r.nLeadName, r.nLeadStatus, r.nTemp1Sensor, r.nTemp2Sensor}),
              std::vector<int>({10, 1, 1, 1}));
    // Decode only stages the second's samples; AddBuf has to move them into the buffer before
    // GetBuf can return them.
    bed->ECGWave.AddBuf(true);
    bed->RespWave.AddBuf(true);
    std::vector<uint8_t> e(static_cast<size_t>(conECGRate)), resp(static_cast<size_t>(conRESPRate));
    bed->ECGWave.GetBuf(e.data(), conECGRate, 0);
    bed->RespWave.GetBuf(resp.data(), conRESPRate, 0);
    // Taking every second byte of a series rising by one gives steps of two: 3, 5, 7 and so on up
    // to 3 + 2 x 124 = 251. The respiration is stored byte for byte.
    for (size_t i = 0; i < e.size(); ++i) ASSERT_EQ(e[i], static_cast<uint8_t>(3 + 2 * i)) << i;
    for (size_t i = 0; i < resp.size(); ++i) ASSERT_EQ(resp[i], static_cast<uint8_t>(3 + i)) << i;
}

TEST_F(RS485, EventBitsCollectUntilTheBedTakesThem) {
    Identified();
    ASSERT_TRUE(Decode(V11Payload(kType, kAll, {}, 1, 3, 0, 0x02)));
    ASSERT_TRUE(Decode(V11Payload(kType, kAll, {}, 1, 3, 0, 0x08)));
    // The second payload's bits are joined to the first's, 0x02 | 0x08 = 0x0A; plain assignment
    // would lose the first event.
    EXPECT_EQ(bed->nEvent, 0x0A);
}

TEST_F(RS485, DebugKeysFollowTheLastPayloadAndRepeatedPackagesUpdateThem) {
    env.app.debug = 1;
    Identified();
    bed->DevInfo.Add(QStringLiteral("stale"), QStringLiteral("x"));
    ASSERT_TRUE(
        Decode(V11Payload(kType, kAll, {FMAPPackage(130, 1, 2, 3, 0), FMAPPackage(131, 1, 2, 3, 0)})));
    // Eleven head keys and nine FMAP keys: four values, two qualities and three cables. The
    // repeated package overwrites its nine keys instead of adding them again, and the stale key is
    // gone.
    ASSERT_EQ(bed->DevInfo.Count(), 11 + 9);
    EXPECT_EQ(bed->DevInfo.Item(1)->sKey, "(Info)DeviceNo");
    // Item counts from 1, so 12 is the first key after the eleven of the head.
    EXPECT_EQ(bed->DevInfo.Item(12)->sKey, "(AP)US1");
    EXPECT_EQ(bed->DevInfo.Item(QStringLiteral("(AP)US1"))->sItem, "131");
    EXPECT_EQ(bed->RTNum.nUS1, 131);
}

TEST_F(RS485, WithoutDebuggingTheKeyListIsUntouched) {
    Identified();
    bed->DevInfo.Add(QStringLiteral("kept"), QStringLiteral("x"));
    ASSERT_TRUE(Decode(V11Payload(kType, kAll, {FMAPPackage(130, 1, 2, 3, 0)})));
    EXPECT_EQ(bed->DevInfo.Count(), 1);
}

TEST_F(RS485, WaveRateBeyondTheScratchBufferIsAnError) {
    Identified();
    // The changed rate lives only inside the lambda and is restored before the checks below. The
    // package is built with the same rate, so it is long enough and the scratch buffer is the
    // limit that is exceeded.
    const bool ok = [&] {
        const testsupport::ScopedGlobal rate(conECGRate, clsRS485::kScratchLen + 1);
        return Decode(V11Payload(kType, kAll, {ECGPackage(conECGRate, conRESPRate, 0, 1, 2, 3, 4, 5)}));
    }();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(LastMsg().startsWith(kOut)) << LastMsg().toStdString();
}

TEST(ExtractWave, TakesEverySecondByteAndRefusesWhatDoesNotReach) {
    const QByteArray b = Bytes({9, 1, 2, 3, 4, 5, 6});
    std::array<uint8_t, clsRS485::kScratchLen> out{};
    // Start 1 and 6 raw bytes end exactly at the array's seven bytes; indexes 1, 3 and 5 are
    // taken.
    ASSERT_TRUE(clsRS485::ExtractWave(vb::AsSpan(b), 1, 6, out));
    EXPECT_EQ(std::vector<int>({out[0], out[1], out[2]}), std::vector<int>({1, 3, 5}));
    // The whole raw range must fit: 2 + 6 = 8 exceeds 7, although the bytes that would be taken,
    // at 2, 4 and 6, exist.
    EXPECT_FALSE(clsRS485::ExtractWave(vb::AsSpan(b), 2, 6, out));
}

}  // namespace
