// The live core over a real bed collection: the link finds only the collection's live beds, and a
// frame from a peer reaches the live bed whose second the core's schedule then runs.
#include <gtest/gtest.h>

#include <optional>

#include "Viewer/bed/cltDevice.h"
#include "Viewer/link/LiveCore.h"
#include "Viewer/link/TovraComm.h"
#include "Viewer/link/clsHost.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/Tick.h"
#include "tests/Viewer/link/LinkFixture.h"
#include "tests/support/QStringPrint.h"

namespace {

// Joins a bed collection, a host list and a live core, and drives them by hand through live bed
// 255. The fixture sets gAppEx before it builds the collection and tears down in the reverse
// order. One test asks the link's view for the live beds. The other decodes frames as peer 1,
// moves the clock, ticks the core and reads the outcome from the bed.
class LiveCoreTest : public linktest::LinkWorld {
protected:
    LiveCoreTest() {
        gAppEx = &app;
        // Members are built before this body runs, so the optional holds the collection back until
        // gAppEx is set.
        devices.emplace();
    }
    ~LiveCoreTest() override {
        devices.reset();
        gAppEx = nullptr;
    }
    clsAppEx app;
    std::optional<cltDevice> devices;
    cltHost hosts;
};

TEST_F(LiveCoreTest, LinkSeesOnlyTheLiveBedsOfTheCollection) {
    clsDevice* rec = devices->Add(QStringLiteral("Rec255"));
    // The archive bed repeats number 255, so a search by number alone could list it twice or
    // return the wrong bed.
    rec->Init(255, 0, clsDevice::kArchive, false, env.DataDir() + QStringLiteral("/rec"), QString());
    livelink::DeviceListBeds beds(*devices);
    EXPECT_EQ(beds.LiveDeviceNos(), std::vector<int32_t>{255});
    EXPECT_EQ(beds.LiveBed(255), devices->Item("Dev255"));
    EXPECT_EQ(beds.LiveBed(7), nullptr);
}

TEST_F(LiveCoreTest, FramesReachTheCollectionsLiveBedAndItsSecondRuns) {
    livelink::LiveCore core(*devices, hosts, 0);
    clsHost* peer = hosts.Add(cltHost::Key(1));
    peer->sHostIP = QStringLiteral("127.0.0.1");
    peer->nSockIndex = 1;
    peer->SetLinked(true);
    clsDevice* live = devices->Item("Dev255");
    live->StartMonitor();
    core.Start(mdlFunLib::TickCount(), mdlFunLib::Now());
    for (int i = 0; i < 3; ++i) {
        const QByteArray f = linktest::GatewaySecond(141);
        ASSERT_TRUE(core.Link().sckServer_Decode(1, vb::AsSpan(f)));
        clock.AdvanceMs(1000);
        EXPECT_TRUE(core.Tick(clock.Ms()));
    }
    EXPECT_TRUE(live->bLinked);
    EXPECT_EQ(live->RTNum.nUS1, 141);
    EXPECT_EQ(live->TaskCount(), 3);
    EXPECT_EQ(live->sHostIP, "127.0.0.1");
}

}  // namespace
