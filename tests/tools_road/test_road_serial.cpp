// The whole road over the gateway's serial links, which need no shared port and so run side by
// side: every fetal protocol version on the single serial port, and the RS485 bus.
#include "tests/tools_road/RoadRun.h"

namespace {

using monitorsim::Protocol;
using road::Case;
using road::kAP;
using road::kECG;
using road::kNIBP;
using road::kSpO2;
using road::Link;

using RoadSerial = road::RoadTest;

TEST_P(RoadSerial, TheRecordingReachesTheTraceFileAndTheArchive) {
    if (!Prepare()) {
        if (!sSkip.empty()) GTEST_SKIP() << sSkip;
        return;
    }
    PlayThrough();
}

INSTANTIATE_TEST_SUITE_P(
    EachVersion, RoadSerial,
    ::testing::Values(Case{"SerialV10", Link::Serial, Protocol::V10, kAP | kECG | kSpO2 | kNIBP},
                      Case{"SerialV11", Link::Serial, Protocol::V11, kAP},
                      Case{"SerialV12WithMaternal", Link::Serial, Protocol::V12, kAP | kECG | kSpO2 | kNIBP},
                      Case{"BusV11WithMaternal", Link::Bus, Protocol::V11, kAP | kECG | kSpO2}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
