#pragma once
// Waiting in tests for socket events: the event loop runs until a condition holds or a deadline
// passes (a bound on a real socket's delivery, not a timing check).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace testsupport {

inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Lets pending socket events run for a moment (for checks that something does NOT happen).
inline void Settle(int ms = 150) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace testsupport
