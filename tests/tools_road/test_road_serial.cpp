// The whole road over the gateway's serial links, which need no shared port and so run side by
// side: every fetal protocol version on the single serial port, and the RS485 bus.
#include "tests/tools_road/RoadRun.h"

namespace {

using road::Case;
using road::Link;
using Protocol = monitorsim::Protocol;
using RoadSerial = road::RoadTest;

TEST_P(RoadSerial, TheRecordingReachesTheTraceFileAndTheArchive) {
    PlayThrough();
}

constexpr uint8_t kMaternal = road::kAP | road::kECG | road::kSpO2 | road::kNIBP;

INSTANTIATE_TEST_SUITE_P(EachVersion, RoadSerial,
                         ::testing::Values(Case{"SerialV10", Link::Serial, Protocol::V10, kMaternal},
                                           Case{"SerialV11", Link::Serial, Protocol::V11, road::kAP},
                                           Case{"SerialV12WithMaternal", Link::Serial, Protocol::V12,
                                                kMaternal},
                                           Case{"BusV11WithMaternal", Link::Bus, Protocol::V11,
                                                road::kAP | road::kECG | road::kSpO2}),
                         road::CaseName);

}  // namespace
