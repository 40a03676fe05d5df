// `probe live`: the viewer's live core run headless for a number of seconds of real time, then the
// live bed saved and its state printed. With --jump AT BY the clock jumps BY seconds ahead AT seconds
// into the run (a machine that slept, a clock set forward), so the core's time-bound steps come due
// at once; the report then also tells whether the database was prepared inside a timer tick.
#include <QElapsedTimer>
#include <QJsonObject>
#include <algorithm>

#include "Viewer/database/clsDB.h"
#include "common/platform/Clock.h"
#include "tests/tools/probe.h"
#include "tests/tools/probe_liverun.h"

namespace {

// The real clock, put ahead by whole jumps.
class JumpingClock final : public platform::Clock {
public:
    JumpingClock() : m_real(platform::clock()) { platform::SetClock(this); }
    ~JumpingClock() override { platform::SetClock(nullptr); }
    JumpingClock(const JumpingClock&) = delete;
    JumpingClock& operator=(const JumpingClock&) = delete;
    uint32_t Milliseconds() override { return m_real.Milliseconds() + m_nAheadMs; }
    QDateTime Now() override { return m_real.Now().addMSecs(m_nAheadMs); }
    void Jump(uint32_t ms) { m_nAheadMs += ms; }

private:
    platform::Clock& m_real;
    uint32_t m_nAheadMs = 0;
};

}  // namespace

PROBE_COMMAND("live", -1, "PROGDIR SECONDS [--start-vido] [--jump AT BY]", .nProgDirArg = 0) {
    const auto usage = [] {
        return probe::Error("usage: live PROGDIR SECONDS [--start-vido] [--jump AT BY]");
    };
    if (args.size() < 2) throw usage();
    const int32_t nSeconds = probe::ParseInt32(args[1]);
    if (nSeconds < 0) throw probe::Error("SECONDS must not be negative");
    bool bStartVido = false;
    int32_t nJumpAt = -1, nJumpBy = 0;
    for (qsizetype i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--start-vido")) {
            bStartVido = true;
        } else if (args[i] == QLatin1String("--jump") && i + 2 < args.size()) {
            nJumpAt = probe::ParseInt32(args[i + 1]);
            nJumpBy = probe::ParseInt32(args[i + 2]);
            if (nJumpAt < 0 || nJumpBy <= 0) throw usage();
            i += 2;
        } else {
            throw usage();
        }
    }
    try {
        JumpingClock clock;
        liverun::HeadlessViewer viewer(bStartVido);
        bool bJumped = nJumpAt < 0, bReadyBefore = false, bPreparedInTick = false;
        qint64 nLongestTickMs = 0;
        QElapsedTimer tick;
        viewer.BeforeEachTick([&] {
            bReadyBefore = gDB != nullptr && gDB->bInitOK;
            tick.start();
        });
        viewer.EachTick([&] {
            nLongestTickMs = std::max(nLongestTickMs, tick.elapsed());
            if (!bReadyBefore && gDB != nullptr && gDB->bInitOK) bPreparedInTick = true;
            if (!bJumped && viewer.Elapsed() >= static_cast<int64_t>(nJumpAt) * 1000) {
                clock.Jump(static_cast<uint32_t>(nJumpBy) * 1000U);
                bJumped = true;
            }
        });
        viewer.Run(static_cast<int64_t>(nSeconds) * 1000);
        QJsonObject out = viewer.SaveAndReport();
        if (nJumpAt >= 0) {
            out.insert(QStringLiteral("dbReady"), gDB != nullptr && gDB->bInitOK);
            out.insert(QStringLiteral("dbPreparedInTick"), bPreparedInTick);
            out.insert(QStringLiteral("longestTickMs"), static_cast<qint64>(nLongestTickMs));
        }
        return out;
    } catch (const std::runtime_error& e) {
        throw probe::Error(e.what());
    }
}
