#pragma once
// Waiting on real sockets in a test: events run until a condition holds (or a limit passes), or
// for a short moment when a test checks that something does not happen.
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

inline void Settle(int ms = 150) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace testsupport
