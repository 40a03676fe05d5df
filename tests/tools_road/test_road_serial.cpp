// The whole road over the gateway's serial links, which need no shared port and so run side by
// side: every fetal protocol version on the single serial port, and the RS485 bus; and a monitor on
// the single serial port, which the gateway forwards at the monitor's own phase, starting at
// phases across the viewer's second and with a clock that drifts through all of them.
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

INSTANTIATE_TEST_SUITE_P(
    EachPhase, RoadSerial,
    ::testing::Values(Case{"SerialAtTheTask", Link::Serial, Protocol::V11, road::kAP, 0},
                      Case{"SerialAThirdAfter", Link::Serial, Protocol::V11, road::kAP, 333},
                      Case{"SerialTwoThirdsAfter", Link::Serial, Protocol::V11, road::kAP, 667},
                      // About a second slower or faster over the ninety seconds played.
                      Case{"SerialSlowClock", Link::Serial, Protocol::V11, road::kAP, 0, 1011},
                      Case{"SerialFastClock", Link::Serial, Protocol::V11, road::kAP, 990, 989}),
    road::CaseName);

// The viewer's loop held two and a half seconds by a loaded machine (a save waiting for the disk)
// while the monitor goes on at its clock, two thirds into the viewer's second: the gateway keeps
// hearing the monitor, and every second is recorded once.
INSTANTIATE_TEST_SUITE_P(Loaded, RoadSerial,
                         ::testing::Values(Case{.name = "SerialViewerHeldTwoThirdsAfter",
                                                .link = Link::Serial,
                                                .protocol = Protocol::V11,
                                                .nModules = road::kAP,
                                                .nPhaseMs = 667,
                                                .nStandRow = 30,
                                                .nStandMs = 2500}),
                         road::CaseName);

// Seconds damaged, cut or dropped on the way, at phases across the viewer's second and with a
// drifting clock: no dot stands more than a second from its second, every second that arrived
// is recorded once.
INSTANTIATE_TEST_SUITE_P(
    Faults, RoadSerial,
    ::testing::Values(
        Case{"SerialFaultsAtTheTask", Link::Serial, Protocol::V11, road::kAP, 0, 1000, true},
        Case{"SerialFaultsAThirdAfter", Link::Serial, Protocol::V11, road::kAP, 333, 1000, true},
        Case{"SerialFaultsTwoThirdsAfter", Link::Serial, Protocol::V11, road::kAP, 667, 1000, true},
        Case{"SerialFaultsSlowClock", Link::Serial, Protocol::V11, road::kAP, 0, 1011, true}),
    road::CaseName);

// Late rows and stalls of the gateway and of the viewer on the single serial port, the monitor
// late in the viewer's second: every row once, each dot at most 1.25 s after its row was sent.
INSTANTIATE_TEST_SUITE_P(Holds, RoadSerial,
                         ::testing::Values(Case{"SerialHoldsLateInTheSecond", Link::Serial, Protocol::V11,
                                                road::kAP, 800, 1000, false, &road::kHolds, road::kHoldRows}),
                         road::CaseName);

}  // namespace
