// Constants and monitor names read from the program folder.
#include <gtest/gtest.h>

#include "common/mdlDefine.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks that LoadConst fills the global constants and monitor names from const.cfg and
// DevName.cfg in the program folder, with defaults for what is absent. A test writes its files
// first and then loads, since the values change only on a load. The globals outlive a test, so the
// teardown loads once more from a fresh environment without files.
class ConstantsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Leave the defaults for the next test.
        testsupport::TestEnv clean;
        mdlDefine::LoadConst();
    }
    testsupport::TestEnv env;
};

TEST_F(ConstantsTest, WithoutFilesEveryConstantHasItsDefault) {
    mdlDefine::LoadConst();
    EXPECT_EQ(conMaxFHR, 240);
    EXPECT_EQ(conMinDIA, 15);
    EXPECT_EQ(conECGRate, 125);
    EXPECT_EQ(conCTGDotPerMinute, 60);
    EXPECT_EQ(conCTGDotPerHour, 3600);
    EXPECT_EQ(conMaxCTGDot, 86400);
    EXPECT_EQ(conMaxFrameLen, 10240);
    EXPECT_EQ(conFontName, "Tahoma");
    EXPECT_EQ(conSetupPassword, "6925");
    EXPECT_EQ(conDisabledChar, "\"'%_[]\\/:*?<>|");
    EXPECT_EQ(gLangStr.size(), 1000u);
    EXPECT_EQ(gDevName[0], "0");
    EXPECT_EQ(gDevName[255], "255");
}

TEST_F(ConstantsTest, TheShippedFileHoldsTheBuiltInDefaults) {
    mdlDefine::LoadConst();
    // The table points at the live constants, so their values are copied as text before the second
    // load overwrites them. An entry without a number pointer is a text constant.
    std::vector<QString> defaults;
    for (const auto& c : mdlDefine::ConstTable())
        defaults.push_back(c.number ? QString::number(*c.number) : *c.text);
    testsupport::TestEnv shipped(true);
    mdlDefine::LoadConst();
    size_t i = 0;
    for (const auto& c : mdlDefine::ConstTable())
        EXPECT_EQ(c.number ? QString::number(*c.number) : *c.text, defaults[i++]) << c.name;
}

TEST_F(ConstantsTest, ValuesAreLeadingNumbersRoundedToEven) {
    // 250abc gives 250 and abc gives 0, while an empty value keeps the default 32. Halves go to
    // the even neighbour: 2.5 gives 2 and 3.5 gives 4. The derived counts follow the rate: 2 dots
    // a second make 120 a minute and 7200 an hour.
    env.WriteProgramFile("const.cfg",
                         "[FM]\nconMaxFHR=250abc\nconMinFHR=abc\nconMaxJumpFHR=\nconMaxSafeFHR=2.5\n"
                         "conMinSafeFHR=3.5\nconMaxUA=99.7\n[Trend]\nconCTGDotPerSecond=2\n[Other]\n"
                         "conSetupPassword= 0123 \nconArchivePassword=a1b2\n");
    testsupport::UnderEveryLocale([] {
        mdlDefine::LoadConst();
        EXPECT_EQ(conMaxFHR, 250);
        EXPECT_EQ(conMinFHR, 0);
        EXPECT_EQ(conMaxJumpFHR, 32);
        EXPECT_EQ(conMaxSafeFHR, 2);
        EXPECT_EQ(conMinSafeFHR, 4);
        EXPECT_EQ(conMaxUA, 100);
        EXPECT_EQ(conCTGDotPerMinute, 120);
        EXPECT_EQ(conCTGDotPerHour, 7200);
        EXPECT_EQ(conMaxCTGDot, 172800);
        // Passwords are kept as written, not as a number.
        EXPECT_EQ(conSetupPassword, "0123");
        EXPECT_EQ(conArchivePassword, "a1b2");
    });
}

TEST_F(ConstantsTest, SizesThatAllocateOrDivideStayUsable) {
    // Zeros are raised to 1, the huge time is cut to seven days of one dot a second, and the text
    // table keeps its 1000 places despite the 5.
    env.WriteProgramFile("const.cfg",
                         "[Trend]\nconCTGDotPerSecond=0\nconMaxCTGTime=999999999\n[System]\nconMaxLoadStr=5\n"
                         "conAutoSaveTimer=0\n");
    mdlDefine::LoadConst();
    EXPECT_EQ(conCTGDotPerSecond, 1);
    EXPECT_EQ(conMaxCTGDot, 7 * 86400);
    EXPECT_EQ(gLangStr.size(), 1000u);
    EXPECT_EQ(conAutoSaveTimer, 1);
    EXPECT_EQ(LangStr(-1), "");
    EXPECT_EQ(LangStr(1000), "");
}

TEST_F(ConstantsTest, MonitorNamesFallBackToTheirNumber) {
    // Only one name is given, so its neighbours 100 and 102 show that a missing entry gives the
    // number as text.
    env.WriteProgramFile("DevName.cfg", "[DevName]\nDev101=Model A\n");
    mdlDefine::LoadConst();
    EXPECT_EQ(gDevName[101], "Model A");
    EXPECT_EQ(gDevName[100], "100");
    EXPECT_EQ(gDevName[102], "102");
}

}  // namespace
