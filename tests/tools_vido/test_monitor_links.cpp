// The simulated monitors on each link the gateway serves, with vade.vuz as its own process: a few
// seconds of the synthetic recording played over Ethernet, the single serial port and the RS485 bus reach
// a test station as the live bed's frames, each second whole and in order.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <memory>

#include "tests/support/MonitorLinks.h"
#include "tests/support/SocatPair.h"
#include "tests/support/SyntheticCtg.h"
#include "tests/tools_vido/GatewayRun.h"

namespace {

using monitorsim::Generator;
using monitorsim::Protocol;

enum class Link { Ethernet, Serial, Bus };

struct Case {
    const char* name;
    Link link;
    Protocol protocol;
    uint8_t nModules;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

constexpr uint8_t kAP = fetalproto::kFMAP, kIP = fetalproto::kFMIP, kECG = fetalproto::kECG,
                  kSpO2 = fetalproto::kSpO2, kNIBP = fetalproto::kNIBP;
constexpr int kSecondsWanted = 5;

class MonitorLinks : public ::testing::TestWithParam<Case> {
protected:
    MonitorLinks() : env(true) {}

    // What the station must receive for seconds 0 .. n - 1: the monitor's payloads, each fetal one
    // naming the live bed.
    static std::vector<QByteArray> Expected(const Generator& gen, int n) {
        std::vector<QByteArray> out;
        for (int s = 0; s < n; ++s) {
            if (gen.protocol() == Protocol::Maternal) {
                for (const QByteArray& pk : gen.Packages(s)) out.push_back(pk);
            } else {
                QByteArray p = gen.Payload(s);
                p[0] = static_cast<char>(0xFF);
                out.push_back(p);
            }
        }
        return out;
    }

    std::unique_ptr<monitorsim::MonitorLink> Monitor(const Generator& gen, const testsupport::SocatPair& pair,
                                                     int nListenPort) const {
        switch (GetParam().link) {
            case Link::Ethernet:
                // The gateway names the monitor by the last number of its address.
                return std::make_unique<monitorsim::EthernetMonitor>(
                    gen, QStringLiteral("127.0.0.1"), static_cast<quint16>(nListenPort),
                    QHostAddress(QStringLiteral("127.0.0.7")));
            case Link::Serial:
                return std::make_unique<monitorsim::SerialMonitor>(gen, pair.ends[1]);
            case Link::Bus:
                break;
        }
        return std::make_unique<monitorsim::BusMonitor>(gen, pair.ends[1], 3);
    }

    testsupport::TestEnv env;
};

TEST_P(MonitorLinks, SecondsOfTheRecordingReachTheStationInOrder) {
    const Case c = GetParam();
    const Generator gen(c.protocol, c.nModules, monitorsim::SyntheticCtg());
    ASSERT_TRUE(gen.Valid());
    const int perSecond = c.protocol == Protocol::Maternal ? 4 : 1;

    testsupport::SocatPair pair;
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nCommPort", "1");
    if (c.link == Link::Ethernet) {
        mdlFunLib::MySaveSetting("Calvora", "CommPorts", "COM1", env.ProgramDir() + "/no-such-port");
    } else {
        if (!pair.Start() && !pair.Started()) GTEST_SKIP() << "socat is not available";
        ASSERT_EQ(pair.ends.size(), 2) << pair.output.toStdString();
        mdlFunLib::MySaveSetting("Calvora", "CommPorts", "COM1", pair.ends[0]);
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nCommProtocol", c.link == Link::Bus ? "1" : "0");
    }

    // The Ethernet listen port must lie in the ten the gateway allows, which other programs on this
    // machine may take between our look and the gateway's listen: a run that gets nothing through
    // starts again on another free port.
    gatewayrun::Gateway gw;
    std::unique_ptr<monitorsim::MonitorLink> monitor;
    bool got = false;
    for (int attempt = 0; attempt < 3 && !got; ++attempt) {
        if (attempt > 0) {
            monitor.reset();
            ASSERT_TRUE(gw.Close()) << "the gateway is still running";
        }
        ASSERT_TRUE(gw.Prepare(env)) << "no program file or no free station port";
        const int listenPort = testsupport::FreeListenPort(5510, 5519);
        ASSERT_NE(listenPort, 0) << "every Ethernet listen port is taken";
        mdlFunLib::MySaveSetting("Calvora", "Ethernet", "nListenPort", QString::number(listenPort));
        ASSERT_TRUE(gw.Start()) << "the gateway did not start";
        ASSERT_TRUE(gw.WaitConnected(30000)) << "the gateway never connected to the station";

        monitor = Monitor(gen, pair, listenPort);
        QString why;
        ASSERT_TRUE(monitor->Start(&why)) << why.toStdString();
        bool bOuterOK = true;
        got = gatewayrun::WaitFor(
            [&] {
                bOuterOK = gw.Collect() && bOuterOK;
                return gw.inner.size() >= static_cast<size_t>(kSecondsWanted * perSecond);
            },
            c.link == Link::Ethernet ? 15000 : 30000);
        EXPECT_TRUE(bOuterOK) << "an outer frame not of the live bed";
        if (!got)
            std::printf("attempt %d: %zu frames, %d seconds played, %s, %zu station connections\n", attempt,
                        gw.inner.size(), monitor->NextSecond(), qPrintable(monitor->State()),
                        gw.Connections());
    }
    ASSERT_TRUE(got) << "frames reaching the station: " << gw.inner.size() << ", seconds played "
                     << monitor->NextSecond();

    // The first frame that arrived starts a second; every later one is the next the monitor sent.
    const std::vector<QByteArray> expected = Expected(monitor->generator(), monitor->NextSecond());
    size_t k0 = 0;
    while (k0 < expected.size() && expected[k0] != gw.inner[0].payload) ++k0;
    ASSERT_LT(k0, expected.size()) << "the first frame is none the monitor sent";
    EXPECT_EQ(k0 % perSecond, 0U);
    for (size_t k = 0; k < gw.inner.size() && k0 + k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(gw.inner[k].device, 255);
        EXPECT_EQ(gw.inner[k].style, perSecond == 4 ? 18 : 200);
        EXPECT_EQ(gw.inner[k].payload, expected[k0 + k]);
    }
    EXPECT_EQ(monitor->State(),
              c.link == Link::Ethernet ? "connected" : (c.link == Link::Bus ? "attached" : "sending"));
    EXPECT_TRUE(gw.Close()) << "the gateway is still running";
}

INSTANTIATE_TEST_SUITE_P(
    EachLink, MonitorLinks,
    ::testing::Values(Case{"EthernetV11", Link::Ethernet, Protocol::V11, kAP | kIP | kECG | kSpO2 | kNIBP},
                      Case{"EthernetMaternal", Link::Ethernet, Protocol::Maternal, 0},
                      Case{"SerialV10", Link::Serial, Protocol::V10, kAP | kECG | kSpO2 | kNIBP},
                      Case{"BusV12", Link::Bus, Protocol::V12, kAP | kECG | kSpO2}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
