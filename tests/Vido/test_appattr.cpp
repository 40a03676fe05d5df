// The gateway's AppAttr settings: the three clamped keys, the four taken as read, and what the
// defaults and a save touch.
#include <gtest/gtest.h>

#include "Vido/clsAppAttr.h"
#include "common/mdlFunLib.h"
#include "tests/support/TestEnv.h"

namespace {

// Seeds AppAttr keys as text in the settings store, builds a clsAppAttr from them and checks the
// numbers it ends up with. The stores have to come before the constructor, since that is where the
// keys are read.
void Store(const char* key, const char* value) {
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", key, value);
}

TEST(VidoAppAttr, ClampsPortsAndProtocolAndTakesTheRestAsRead) {
    struct Case {
        const char* tcp;
        const char* protocol;
        const char* port;
        int32_t wantTcp, wantProtocol, wantPort;
    };
    // Out-of-range numbers move to the nearest limit: 999 becomes 1000 and 99999 becomes 9900.
    // Text without a number ends at the lower limit, not at the default port 3300, while "4000x"
    // keeps its leading digits.
    const Case cases[] = {
        {"3300", "0", "0", 3300, 0, 0},      {"999", "5", "17", 1000, 1, 16},
        {"99999", "-1", "-4", 9900, 0, 0},   {"none", "1.6", "2.5", 1000, 1, 2},
        {"4000x", "0.5", "16", 4000, 0, 16},
    };
    for (const Case& c : cases) {
        testsupport::TestEnv env;
        Store("nTCPPort", c.tcp);
        Store("nCommProtocol", c.protocol);
        Store("nCommPort", c.port);
        Store("nOpenCOMDelay", "-3");
        Store("nShow485Loop", "2x");
        const vido::clsAppAttr a;
        EXPECT_EQ(a.nTCPPort, c.wantTcp) << c.tcp;
        EXPECT_EQ(a.nCommProtocol, c.wantProtocol) << c.protocol;
        EXPECT_EQ(a.nCommPort, c.wantPort) << c.port;
        EXPECT_EQ(a.nOpenCOMDelay, -3);
        EXPECT_EQ(a.nShow485Loop, 2);
        // This key is not stored by the loop, so 3000 is the default for a missing key.
        EXPECT_EQ(a.nCOMHealthTimeout, 3000);
    }
}

TEST(VidoAppAttr, DefaultsAndSaveTouchOnlyTheKeysTheViewerShares) {
    testsupport::TestEnv env;
    Store("nShow485Loop", "1");
    Store("nCOMHealthTimeout", "500");
    vido::clsAppAttr a;
    a.nTCPPort = 4000;
    a.DefaultAttr();
    EXPECT_EQ(a.nTCPPort, 3300);
    EXPECT_EQ(a.nShow485Loop, 1);
    EXPECT_EQ(a.nCOMHealthTimeout, 500);
    a.nShow485Loop = 0;
    a.nCOMHealthTimeout = 9;
    a.SaveAttr();
    // The seven keys include the two stored above, whose old values must survive the 0 and 9 set
    // in memory.
    EXPECT_EQ(mdlFunLib::MySettingKeys("Calvora", "AppAttr").size(), 7);
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "AppAttr", "nShow485Loop", ""), "1");
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "AppAttr", "nCOMHealthTimeout", ""), "500");
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "AppAttr", "nTCPPort", ""), "3300");
}

}  // namespace
