// The gateway's main loop on its one-second grid, with a fake clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <stdexcept>

#include "Vido/PoolLoop.h"
#include "common/funlib/ErrorLog.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEnv.h"

namespace {

struct Loop {
    Loop() {
        loop.secondWork = [this] { ++passes; };
        loop.postClose = [this] { ++closePosts; };
    }
    vido::PoolLoop loop;
    int passes = 0;
    int closePosts = 0;
};

TEST(PoolLoop, ASecondAcrossTheTickWrapIsStillDue) {
    testsupport::TestEnv env;
    testsupport::FakeClock clock;
    Loop l;
    l.loop.nMainLoopClk = 65000;
    clock.SetMs(65536 + 463);  // 999 ms after the start, across the wrap
    l.loop.TaskRun();
    EXPECT_EQ(l.passes, 0);
    clock.AdvanceMs(1);
    l.loop.TaskRun();
    EXPECT_EQ(l.passes, 1);
    EXPECT_EQ(l.loop.nMainLoopClk, 464);
}

TEST(PoolLoop, AFiveSecondBlockIsWorkedOffOnePassPerTickWithLagLinesInDebugMode) {
    testsupport::TestEnv env;
    env.app.debug = 1;
    testsupport::FakeClock clock;
    Loop l;
    l.loop.nMainLoopClk = 0;
    clock.SetMs(5050);
    for (int i = 0; i < 8; ++i) {
        l.loop.TaskRun();
        clock.AdvanceMs(100);
    }
    EXPECT_EQ(l.passes, 5);
    EXPECT_EQ(l.loop.nMainLoopClk, 5000);
    // Still more than a second behind after the first four passes (4050, 3150, 2250, 1350 ms).
    ASSERT_EQ(env.app.events.size(), 4u);
    EXPECT_EQ(env.app.events[0].sType, "Lag");
    EXPECT_EQ(env.app.events[0].sSource, "nNow=5050");
    EXPECT_EQ(env.app.events[0].sMessage, "nMainLoopClk=1000");
}

TEST(PoolLoop, ANestedCallReturnsAtOnce) {
    testsupport::TestEnv env;
    testsupport::FakeClock clock;
    Loop l;
    int nested = 0;
    l.loop.secondWork = [&] {
        ++l.passes;
        clock.AdvanceMs(1000);
        l.loop.TaskRun();  // as from a wait that lets events run
        ++nested;
    };
    clock.SetMs(1000);
    l.loop.TaskRun();
    EXPECT_EQ(l.passes, 1);
    EXPECT_EQ(nested, 1);
    EXPECT_FALSE(l.loop.bInTaskRun);
    l.loop.TaskRun();
    EXPECT_EQ(l.passes, 2);
}

// A box asked for inside the gateway's second (a failed serial open, a full disk) is not opened
// there: its modal loop would stop the forwarding of every monitor. It is shown once the second has
// returned, from the event loop, where the timer goes on running.
TEST(PoolLoop, ABoxAskedForInsideTheSecondIsShownAfterIt) {
    testsupport::TestEnv env;
    testsupport::FakeClock clock;
    Loop l;
    size_t shownInside = 0;
    l.loop.secondWork = [&] {
        ++l.passes;
        mdlFunLib::LogError(QStringLiteral("cltEthDev.Listen"), QStringLiteral("port in use"), 1);
        shownInside = env.msgBox.shown.size();
    };
    clock.SetMs(1000);
    l.loop.TaskRun();
    ASSERT_EQ(l.passes, 1);
    EXPECT_EQ(shownInside, 0u) << "the box was opened inside the second";
    EXPECT_TRUE(env.msgBox.shown.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(env.msgBox.shown.size(), 1u);
    EXPECT_TRUE(env.msgBox.shown.front().sPrompt.contains("port in use"));
}

// A second's work that throws anything is logged and leaves the guard free for the next second.
TEST(PoolLoop, AThrowingSecondReleasesTheGuard) {
    testsupport::TestEnv env;
    testsupport::FakeClock clock;
    Loop l;
    l.loop.secondWork = [&] {
        ++l.passes;
        if (l.passes == 1) throw std::runtime_error("link gone");
        if (l.passes == 2) throw 7;
    };
    for (int i = 1; i <= 3; ++i) {
        clock.SetMs(1000 * i);
        l.loop.TaskRun();
        EXPECT_FALSE(l.loop.bInTaskRun);
    }
    EXPECT_EQ(l.passes, 3);
}

TEST(PoolLoop, TwoStepClose) {
    testsupport::TestEnv env;
    testsupport::FakeClock clock;
    Loop l;
    EXPECT_FALSE(l.loop.Form_Unload());
    clock.SetMs(1000);
    l.loop.TaskRun();
    EXPECT_EQ(l.passes, 0);
    EXPECT_EQ(l.closePosts, 1);
    EXPECT_TRUE(l.loop.Form_Unload());

    // A second request before the due pass closes at once.
    Loop m;
    EXPECT_FALSE(m.loop.Form_Unload());
    EXPECT_TRUE(m.loop.Form_Unload());
    EXPECT_EQ(m.closePosts, 0);
}

}  // namespace
