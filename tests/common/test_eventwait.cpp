// The tests' waits for events sleep while nothing comes: a check that waits takes no processor
// from the other checks of a loaded machine.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QTimer>

#include "tests/support/EventWait.h"

namespace {

// Processor time this thread has used, in milliseconds.
double ThreadCpuMs() {
    rusage u{};
    (void)::getrusage(RUSAGE_THREAD, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

TEST(EventWait, WaitingSleepsWhileNothingComesAndWakesForWhatDoes) {
    // A wait of a second costs a small part of it (spinning took all of it).
    const double nBefore = ThreadCpuMs();
    testsupport::Settle(1000);
    EXPECT_FALSE(testsupport::WaitFor([] { return false; }, 1000));
    EXPECT_LT(ThreadCpuMs() - nBefore, 250.0) << "two seconds of waiting kept the processor busy";

    // An event that comes ends the wait when the condition holds.
    bool bFired = false;
    QTimer::singleShot(50, [&] { bFired = true; });
    EXPECT_TRUE(testsupport::WaitFor([&] { return bFired; }, 5000));
}

}  // namespace
