#include "common/platform/Clock.h"

#include <QElapsedTimer>

namespace platform {

namespace {

class RealClock final : public Clock {
public:
    RealClock() { m_timer.start(); }
    uint32_t Milliseconds() override { return static_cast<uint32_t>(m_timer.elapsed() + m_offset); }
    QDateTime Now() override { return QDateTime::currentDateTime(); }

private:
    QElapsedTimer m_timer;
    // Start at a point of the wrap cycle taken from the wall clock, as a system counter would.
    int64_t m_offset = QDateTime::currentMSecsSinceEpoch() & 0xFFFF;
};

RealClock& Real() {
    static RealClock real;
    return real;
}

Clock* g_current = nullptr;

}  // namespace

Clock& clock() {
    return g_current ? *g_current : Real();
}
void SetClock(Clock* c) {
    g_current = c;
}

}  // namespace platform
