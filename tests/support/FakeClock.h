#pragma once
// A clock tests move by hand. With a step, every reading of the millisecond counter advances it,
// so that waits that poll the clock end without real time passing.
#include <QDateTime>

#include "common/platform/Clock.h"

namespace testsupport {

class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), uint32_t ms = 0)
        : m_now(std::move(now)), m_ms(ms) {
        platform::SetClock(this);
    }
    ~FakeClock() override { platform::SetClock(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    uint32_t Milliseconds() override {
        Reading();
        const uint32_t v = m_ms;
        m_ms += m_step;
        return v;
    }
    QDateTime Now() override {
        Reading();
        return m_now;
    }

    void SetMs(uint32_t ms) { m_ms = ms; }
    void AdvanceMs(uint32_t ms) {
        m_ms += ms;
        m_now = m_now.addMSecs(ms);
    }
    void SetNow(const QDateTime& now) { m_now = now; }
    void SetStep(uint32_t step) { m_step = step; }
    [[nodiscard]] uint32_t Ms() const { return m_ms; }
    // The whole program stopped (a debugger, SIGSTOP, a paused machine) right before the nReads-th
    // read of the clock from now on (0: the next one), for nMs: the clock jumps there. A stop that
    // lands anywhere between two reads is the same stop to the code.
    void StopBeforeRead(int nReads, uint32_t nMs) {
        m_nStopIn = nReads;
        m_nStopMs = nMs;
    }
    // How far the clock jumped at a stop since the last call.
    [[nodiscard]] uint32_t TakeStopped() {
        const uint32_t n = m_nStopped;
        m_nStopped = 0;
        return n;
    }

private:
    void Reading() {
        if (m_nStopIn < 0 || m_nStopIn-- > 0) return;
        AdvanceMs(m_nStopMs);
        m_nStopped += m_nStopMs;
    }

    QDateTime m_now;
    uint32_t m_ms;
    uint32_t m_step = 0;
    int m_nStopIn = -1;
    uint32_t m_nStopMs = 0;
    uint32_t m_nStopped = 0;
};

}  // namespace testsupport
