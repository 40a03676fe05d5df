#pragma once
// A bed's recording made directly in its stores: dots 0..n-1 of one second each from tStart, a
// start mark at dot 0, a mark every 100 dots, and a trend and NIBP entry and an alarm-log entry
// every 100 seconds. Dot i carries FHR1 = 60 + i % 180, so a dot can be recognised after a cut.
#include <QString>

#include "Viewer/bed/clsDevice.h"
#include "common/vb/Date.h"

namespace bedtest {

[[nodiscard]] inline uint8_t DotValue(int32_t i) {
    return static_cast<uint8_t>(60 + i % 180);
}

inline void FillRecording(clsDevice& bed, int32_t nDots, vb::Date tStart) {
    // The trace file keeps the channels the exam says it has.
    bed.ExamInfo.nFHR1Exist = 1;
    bed.ExamInfo.nUAExist = 1;
    (void)bed.EventList.AddData(10, tStart, 0, QStringLiteral("Record start"));
    for (int32_t i = 0; i < nDots; ++i) {
        (void)bed.CTG.AddData(DotValue(i), 255, 20, 0, 255, 255);
        const vb::Date t = vb::AddSeconds(tStart, i);
        if (i % 100 == 50) {
            (void)bed.EventList.AddData(1, t, i, QStringLiteral("mark %1").arg(i));
            (void)bed.MVSTrend.AddData(t, 80, 98, 120, 80, 93, 20, 180, 255);
            (void)bed.NIBPList.AddData(t, 120, 80, 93);
            clsAlarmMsg* m = bed.AlmMsgList.Add();
            m->tStart = t;
            m->sMsg = QStringLiteral("alarm %1").arg(i);
        }
    }
}

// FHR1 of every dot of the bed.
[[nodiscard]] inline std::vector<uint8_t> Fhr1(const clsCTG& ctg) {
    const int32_t n = ctg.Count();
    std::array<std::vector<uint8_t>, 6> c;
    for (auto& v : c) v.resize(static_cast<size_t>(std::max(n, 1)));
    if (n > 0)
        (void)ctg.GetBuf(c[0].data(), c[1].data(), c[2].data(), c[3].data(), c[4].data(), c[5].data(), n, 0);
    c[0].resize(static_cast<size_t>(n));
    return c[0];
}

struct MarkRow {
    int32_t nID = 0;
    int32_t nDot = 0;
    vb::Date tTime = 0.0;
    QString sText;
};

[[nodiscard]] inline std::vector<MarkRow> MarkRows(const clsEventList& list) {
    std::vector<MarkRow> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        MarkRow m;
        (void)list.GetData(i, m.nID, m.tTime, m.nDot, m.sText);
        m.sText = m.sText.trimmed();
        out.push_back(m);
    }
    return out;
}

}  // namespace bedtest
