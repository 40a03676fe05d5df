// A program started and held by its process: it can be asked to end whether or not it has a window,
// and a handle on one that ended never reaches another process.
#include <gtest/gtest.h>

#include "common/platform/StartedProgram.h"
#include "common/platform/WindowTitles.h"

namespace {

TEST(StartedProgram, EndsTheProgramItStartedThroughItsProcess) {
    platform::StartedProgram p;
    ASSERT_TRUE(p.Start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, QString()));
    EXPECT_GT(p.Pid(), 0);
    EXPECT_TRUE(p.Running());
    EXPECT_TRUE(platform::ProcessRunning(p.Pid()));
    EXPECT_FALSE(p.WaitEnded(100));
    EXPECT_TRUE(p.RequestEnd());
    EXPECT_TRUE(p.WaitEnded(10000));
    EXPECT_FALSE(p.Running());
    // Ended: nothing more is sent, whoever has its id now.
    EXPECT_FALSE(p.RequestEnd());
}

TEST(StartedProgram, OneThatEndedOnItsOwnOrNeverStartedIsNotAskedAndAHandleMoves) {
    platform::StartedProgram never;
    EXPECT_FALSE(never.Running());
    EXPECT_FALSE(never.RequestEnd());
    EXPECT_EQ(never.Pid(), 0);
    EXPECT_FALSE(never.Start(QStringLiteral("/no/such/program"), {}, QString()));
    EXPECT_EQ(never.Pid(), 0);

    platform::StartedProgram quick;
    ASSERT_TRUE(quick.Start(QStringLiteral("/bin/true"), {}, QString()));
    EXPECT_TRUE(quick.WaitEnded(10000));
    EXPECT_FALSE(quick.RequestEnd());

    platform::StartedProgram held;
    ASSERT_TRUE(held.Start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, QString()));
    platform::StartedProgram moved = std::move(held);
    EXPECT_FALSE(held.Running());  // NOLINT(bugprone-use-after-move): a moved-from handle holds nothing
    EXPECT_TRUE(moved.Running());
    EXPECT_TRUE(moved.RequestEnd());
    EXPECT_TRUE(moved.WaitEnded(10000));
}

}  // namespace
