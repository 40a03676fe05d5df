// The operating system's end requests reach the program on its event loop, and the defaults come
// back when the program no longer listens for them.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <vector>

#include "common/platform/Termination.h"

namespace {

void (*CurrentHandler(int nSignal))(int) {
    struct sigaction now {};
    ::sigaction(nSignal, nullptr, &now);
    return now.sa_handler;
}

TEST(TerminationRequests, EachSignalArrivesOnTheLoopOnceAndTheOldHandlersComeBack) {
    const std::vector<int> raised{SIGTERM, SIGHUP, SIGINT, SIGTERM};
    std::vector<void (*)(int)> before;
    for (int s : {SIGTERM, SIGHUP, SIGINT}) before.push_back(CurrentHandler(s));
    {
        platform::TerminationRequests requests;
        ASSERT_TRUE(requests.IsInstalled());
        // Only one listener at a time: a second takes nothing over.
        const platform::TerminationRequests second;
        EXPECT_FALSE(second.IsInstalled());
        std::vector<int> got;
        QObject::connect(&requests, &platform::TerminationRequests::requested,
                         [&got](int nSignal) { got.push_back(nSignal); });
        for (int s : raised) ASSERT_EQ(::raise(s), 0);
        // Nothing is emitted inside the handler: only the loop hands the requests on.
        EXPECT_TRUE(got.empty());
        QElapsedTimer t;
        t.start();
        while (got.size() < raised.size() && t.elapsed() < 5000) QCoreApplication::processEvents();
        EXPECT_EQ(got, raised);
    }
    std::vector<void (*)(int)> after;
    for (int s : {SIGTERM, SIGHUP, SIGINT}) after.push_back(CurrentHandler(s));
    EXPECT_EQ(after, before);
    // The next program part may listen again.
    const platform::TerminationRequests again;
    EXPECT_TRUE(again.IsInstalled());
}

}  // namespace
