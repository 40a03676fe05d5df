// The twenty alarm settings from alarm.cfg: built-in defaults, single overrides, odd values and the
// shipped file.
#include <gtest/gtest.h>

#include <array>

#include "Viewer/framework/AlarmSettings.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAlarmSetting.h"
#include "tests/support/TestEnv.h"

namespace {

// Every value of one setting, for whole comparisons.
std::array<int32_t, 13> Values(const clsAlarmSetting& a) {
    // The order is the enable flag, then default, minimum and maximum of Lower, Upper and Level,
    // then those of Keep. The expected lists below rely on it.
    return {a.nDefEnable, a.Lower.nDef, a.Lower.nMin, a.Lower.nMax, a.Upper.nDef, a.Upper.nMin, a.Upper.nMax,
            a.Level.nDef, a.Level.nMin, a.Level.nMax, a.Keep.nDef,  a.Keep.nMin,  a.Keep.nMax};
}

class AlarmSettingTest : public ::testing::Test {
protected:
    // The test framework builds the fixture without arguments, so withData is false unless a
    // derived fixture passes true.
    explicit AlarmSettingTest(bool withData = false) : env(withData) {}
    // The settings are globals and would outlive the test. Some tests free them earlier
    // themselves, so FreeAlarmSetting has to accept pointers that are already null.
    void TearDown() override { mdlDefine::FreeAlarmSetting(); }
    // Has an effect only on the next LoadAlarmSetting, so a test writes the file first.
    void WriteCfg(const QByteArray& text) { env.WriteProgramFile("alarm.cfg", text); }

    testsupport::TestEnv env;
};

TEST_F(AlarmSettingTest, WithoutTheFileEveryValueIsBuiltIn) {
    mdlDefine::LoadAlarmSetting();
    // The list holds the addresses of the global pointers, so a setting that was not created shows
    // up as null before it is used.
    for (clsAlarmSetting** g : mdlDefine::AlarmSettingGlobals()) {
        ASSERT_NE(*g, nullptr);
        EXPECT_EQ((*g)->nDefEnable, -1) << (*g)->sSection().toStdString();
    }
    using V = std::array<int32_t, 13>;
    // The lower limit's range sits one step under the upper one's: 60 to 209 against 61 to 210.
    // Level has equal minimum and maximum, which leaves it one possible value. The parentheses
    // around V{...} keep the macro from splitting the list at its commas.
    EXPECT_EQ(Values(*gAlarmSetting_FHR), (V{-1, 110, 60, 209, 170, 61, 210, 2, 2, 2, 10, 0, 300}));
    EXPECT_EQ(Values(*gAlarmSetting_MSpO2), (V{-1, 90, 0, 99, 100, 1, 100, 2, 2, 2, 0, 0, 0}));
    EXPECT_EQ(Values(*gAlarmSetting_Temp2), (V{-1, 160, 80, 239, 190, 81, 240, 2, 2, 2, 0, 0, 0}));
    EXPECT_EQ(Values(*gAlarmSetting_DIA), (V{-1, 50, 15, 179, 90, 16, 180, 2, 2, 2, 0, 0, 0}));
    // A setting without limits: Lower and Upper are all zero, and its level is 1 where the others
    // checked here have 2.
    EXPECT_EQ(Values(*gAlarmSetting_SOV), (V{-1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(gAlarmSetting_SOV->sSection(), "SOV");
    EXPECT_EQ(mdlDefine::AlarmSettingGlobals().front(), &gAlarmSetting_FHR);
    EXPECT_EQ(mdlDefine::AlarmSettingGlobals().back(), &gAlarmSetting_SOV);
}

TEST_F(AlarmSettingTest, OneKeyOverridesOnlyItself) {
    WriteCfg("[FHR]\r\nnDefLower=100\r\n");
    mdlDefine::LoadAlarmSetting();
    using V = std::array<int32_t, 13>;
    EXPECT_EQ(Values(*gAlarmSetting_FHR), (V{-1, 100, 60, 209, 170, 61, 210, 2, 2, 2, 10, 0, 300}));
    // A neighbouring section that the file does not mention keeps its built-in limit.
    EXPECT_EQ(gAlarmSetting_MHR->Lower.nDef, 50);
}

TEST_F(AlarmSettingTest, TechnicalSectionsReadNoLimits) {
    // The limits in the file are not zero, so reading them by mistake would show. Keep and the
    // enable flag are taken from this same section.
    WriteCfg("[USCable]\nnDefLower=100\nnMaxUpper=9\nnDefKeep=5\nnDefEnable=0\n");
    mdlDefine::LoadAlarmSetting();
    EXPECT_EQ(gAlarmSetting_USCable->Lower.nDef, 0);
    EXPECT_EQ(gAlarmSetting_USCable->Upper.nMax, 0);
    EXPECT_EQ(gAlarmSetting_USCable->Keep.nDef, 5);
    EXPECT_EQ(gAlarmSetting_USCable->nDefEnable, 0);
}

struct OddCase {
    const char* text;
    int32_t value;
};

class OddValueTest : public AlarmSettingTest, public ::testing::WithParamInterface<OddCase> {};

// An exact half goes to the even neighbour: 12.5 gives 12 and 13.5 gives 14. Text without a
// leading number gives 0, whereas an empty value counts as not given and leaves the built-in 170.
// -5 is kept although the minimum is 61.
TEST_P(OddValueTest, TakesTheLeadingNumberRoundedHalfEven) {
    WriteCfg(QByteArray("[FHR]\nnDefUpper=") + GetParam().text + "\n");
    mdlDefine::LoadAlarmSetting();
    EXPECT_EQ(gAlarmSetting_FHR->Upper.nDef, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, OddValueTest,
                         ::testing::Values(OddCase{"abc", 0}, OddCase{"12.5", 12}, OddCase{"13.5", 14},
                                           OddCase{"", 170}, OddCase{" 150 ", 150}, OddCase{"-5", -5},
                                           OddCase{"160bpm", 160},
                                           // Outside its range and above its maximum: used unchanged.
                                           OddCase{"300", 300}));

TEST_F(AlarmSettingTest, FreeReleasesEverySettingAndAReloadStartsAfresh) {
    mdlDefine::LoadAlarmSetting();
    WriteCfg("[RR]\nnDefUpper=40\n");
    mdlDefine::LoadAlarmSetting();  // replaces the first set
    EXPECT_EQ(gAlarmSetting_RR->Upper.nDef, 40);
    mdlDefine::FreeAlarmSetting();
    for (clsAlarmSetting** g : mdlDefine::AlarmSettingGlobals()) EXPECT_EQ(*g, nullptr);
}

class ShippedAlarmCfgTest : public AlarmSettingTest {
protected:
    // Passing true gives the test a program folder with the shipped files in it.
    ShippedAlarmCfgTest() : AlarmSettingTest(true) {}
};

TEST_F(ShippedAlarmCfgTest, HoldsTheBuiltInValues) {
    mdlDefine::LoadAlarmSetting();
    // Copies of the numbers, because FreeAlarmSetting releases the objects before the second load.
    std::vector<std::array<int32_t, 13>> shipped;
    for (clsAlarmSetting** g : mdlDefine::AlarmSettingGlobals()) shipped.push_back(Values(**g));
    mdlDefine::FreeAlarmSetting();

    // A file whose every key is unreadable falls back to the built-in table.
    WriteCfg("; nothing\n");
    mdlDefine::LoadAlarmSetting();
    // Both passes walk the same list of globals, so equal positions belong to the same setting.
    size_t i = 0;
    for (clsAlarmSetting** g : mdlDefine::AlarmSettingGlobals())
        EXPECT_EQ(Values(**g), shipped[i++]) << (*g)->sSection().toStdString();
}

}  // namespace
