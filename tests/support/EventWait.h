#pragma once
// Waiting in tests for socket events: the event loop runs until a condition holds or a deadline
// passes (a bound on a real socket's delivery, not a timing check). While nothing comes the thread
// sleeps in the event loop's wait: a check that waits costs no processor time on a loaded machine.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace testsupport {

// Runs the events that are there, or else sleeps until one comes, at most ms. (processEvents given a
// time never sleeps: it drops WaitForMoreEvents, and a loop around it spins a whole core.)
// What those events set off and is ready at once (a socket's bytes handed to the system, a queued
// call) runs too before the caller looks, as it did within a timed pass: a test that ends a
// simulated monitor right after its last second was played must not lose that second's bytes.
inline void ServeEvents(int ms) {
    QElapsedTimer t;
    t.start();
    {
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(std::max(0, ms));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
    while (events != nullptr && t.elapsed() < ms && events->processEvents(QEventLoop::AllEvents)) {
    }
}

// How often a condition that no event announces (another process's file, a clock) is looked at.
inline constexpr int kLookEveryMs = 20;

inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        const qint64 nLeft = ms - t.elapsed();
        if (nLeft < 0) return false;
        ServeEvents(static_cast<int>(std::min<qint64>(nLeft, kLookEveryMs)));
    }
    return true;
}

// Lets pending socket events run for a moment (for checks that something does NOT happen).
inline void Settle(int ms = 150) {
    QElapsedTimer t;
    t.start();
    for (qint64 nLeft = ms; nLeft > 0; nLeft = ms - t.elapsed()) ServeEvents(static_cast<int>(nLeft));
}

}  // namespace testsupport
