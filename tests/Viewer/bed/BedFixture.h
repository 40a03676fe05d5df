#pragma once
// A live bed on a fake clock for the bed's tests: seconds that reach it, its tasks, its channels and
// marks read back.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "Viewer/bed/clsDevice.h"
#include "common/funlib/Tick.h"
#include "tests/Viewer/bed/AlarmFixture.h"

namespace bedtest {

struct Mark {
    int32_t nID;
    int32_t nDot;
    vb::Date tTime;
    QString sText;
};

// One second of the monitor as the decoder writes it; 255 for no value.
struct Input {
    int32_t fhr1 = 255;
    int32_t fhr2 = 255;
    int32_t ua = 255;
    int32_t hr = 255;
};

class BedTest : public bedtest::AlarmWorld {
protected:
    BedTest() : clockStart(clock.Now()) { stem = env.ProgramDir() + QStringLiteral("/dev255"); }
    // A live bed with the fetal module (and the maternal ECG when asked), linked by its first data second.
    std::unique_ptr<clsDevice> LiveBed(uint8_t nConfig = 1, bool bWritable = true) {
        auto bed = std::make_unique<clsDevice>();
        bed->Init(255, 0, clsDevice::kLive, bWritable, stem, QString());
        bed->nConfig = nConfig;
        bed->GetConfig();
        bed->AlarmInit();
        bed->StartMonitor();
        return bed;
    }
    // One data second followed by the bed's task, then the clock moves on by a second.
    void Second(clsDevice& bed, const Input& in) {
        Arrive(bed, in);
        Task(bed);
    }
    // A data second that reaches the bed, and a task of the bed without one; the clock moves on
    // after the task.
    static void Arrive(clsDevice& bed, const Input& in) {
        clsRTNum& r = bed.RTNum;
        r.nUS1 = static_cast<uint8_t>(in.fhr1);
        r.nUS1Cable = 1;
        r.nUS2 = static_cast<uint8_t>(in.fhr2);
        r.nUS2Cable = 1;
        r.nTOCO = static_cast<uint8_t>(in.ua);
        r.nTOCOCable = 1;
        r.nECGHR = in.hr;
        r.nLeadStatus = in.hr == 255 ? -1 : 1;
        bed.CheckData(true);
    }
    void Task(clsDevice& bed) {
        bed.TaskRun(mdlFunLib::TickCount());
        clock.AdvanceMs(1000);
    }
    void Seconds(clsDevice& bed, int n, const std::function<Input(int)>& at) {
        for (int i = 0; i < n; ++i) Second(bed, at(i));
    }
    static std::vector<Mark> Marks(const clsDevice& bed) {
        std::vector<Mark> out;
        for (int32_t i = 0; i < bed.EventList.Count(); ++i) {
            Mark m{};
            (void)bed.EventList.GetData(i, m.nID, m.tTime, m.nDot, m.sText);
            m.sText = m.sText.trimmed();
            out.push_back(m);
        }
        return out;
    }
    static std::vector<uint8_t> Channel(const clsDevice& bed, int ch) {
        const int32_t n = bed.CTG.Count();
        std::array<std::vector<uint8_t>, 6> c;
        for (auto& v : c) v.resize(static_cast<size_t>(n));
        if (n > 0)
            bed.CTG.GetBuf(c[0].data(), c[1].data(), c[2].data(), c[3].data(), c[4].data(), c[5].data(), n,
                           0);
        return c[static_cast<size_t>(ch)];
    }
    [[nodiscard]] vb::Date At(int nSecond) const { return vb::FromQDateTime(clockStart.addSecs(nSecond)); }

    QDateTime clockStart;
    QString stem;
};

}  // namespace bedtest
