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
        const uint32_t v = m_ms;
        m_ms += m_step;
        return v;
    }
    QDateTime Now() override { return m_now; }

    void SetMs(uint32_t ms) { m_ms = ms; }
    void AdvanceMs(uint32_t ms) {
        m_ms += ms;
        m_now = m_now.addMSecs(ms);
    }
    void SetNow(const QDateTime& now) { m_now = now; }
    void SetStep(uint32_t step) { m_step = step; }
    [[nodiscard]] uint32_t Ms() const { return m_ms; }

private:
    QDateTime m_now;
    uint32_t m_ms;
    uint32_t m_step = 0;
};

}  // namespace testsupport
