// The CTG analysis of a section of a trace file: the result record, the peaks and the scoring
// table, as the report form would get them.
#include <QJsonArray>
#include <QJsonObject>
#include <vector>

#include "Viewer/analysis/clsCTGExpert.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "tests/tools/probe.h"
#include "tests/tools/probe_tracefile.h"
#include "tests/tools/probe_results.h"

PROBE_COMMAND("analyse", -1, "TRCFILE [FROM LEN] [--standard N]") {
    QStringList pos = args;
    int32_t nStandard = -1;
    const qsizetype at = pos.indexOf(QStringLiteral("--standard"));
    if (at >= 0) {
        if (at + 1 >= pos.size()) throw probe::Error("--standard needs a number 0..3");
        nStandard = probe::ParseInt32(pos[at + 1]);
        if (nStandard < 0 || nStandard > 3) throw probe::Error("--standard needs a number 0..3");
        pos.remove(at, 2);
    }
    if (pos.size() != 1 && pos.size() != 3)
        throw probe::Error("usage: analyse TRCFILE [FROM LEN] [--standard N]");

    probe::LoadedTrace rec;
    rec.Load(pos[0]);
    clsCTG& ctg = rec.ctg;
    clsEventList& events = rec.events;
    clsExamInfo& exam = rec.exam;

    const int32_t nCount = ctg.Count();
    int32_t nFrom = 0, nLen = nCount;
    if (pos.size() == 3) {
        nFrom = probe::ParseInt32(pos[1]);
        nLen = probe::ParseInt32(pos[2]);
        if (nFrom < 0 || nLen < 0 || int64_t{nFrom} + nLen > nCount)
            throw probe::Error("section outside the trace's " + std::to_string(nCount) + " dots");
    }
    // The scored channel: FHR1, or FHR2 when only that one was recorded.
    const int nChannel = exam.nFHR1Exist == 0 && exam.nFHR2Exist != 0 ? 2 : 1;
    std::vector<uint8_t> fhr1(static_cast<size_t>(nLen)), fhr2(fhr1.size()), ua(fhr1.size()),
        other(fhr1.size());
    if (nLen > 0)
        (void)ctg.GetBuf(fhr1.data(), fhr2.data(), ua.data(), other.data(), other.data(), other.data(), nLen,
                         nFrom);

    clsCTGExpert expert;
    if (nStandard >= 0) expert.SetGradeStandard(nStandard);
    expert.CTGExpInfo.Reset();
    expert.CTGExpInfo.nStartDotPtr = nFrom;
    expert.CTGExpInfo.nGradeStandard = expert.GradeStandard();
    expert.GetFMovInfo(events, nFrom, nFrom + nLen - 1);
    const int32_t nResult = expert.Analyse(nChannel == 1 ? fhr1 : fhr2, ua, nLen);

    QJsonArray head, rows;
    for (int32_t c = 0; c < 6; ++c) head.append(expert.GetGradeHead(c));
    for (int32_t r = 0; r < expert.nGradeItemCount; ++r) {
        QJsonArray row;
        for (int32_t c = 0; c < 6; ++c) row.append(expert.GetGradeItem(c, r));
        rows.append(row);
    }
    return QJsonObject{{QStringLiteral("result"), nResult},
                       {QStringLiteral("bAnalyseOK"), expert.bAnalyseOK},
                       {QStringLiteral("from"), nFrom},
                       {QStringLiteral("dots"), nLen},
                       {QStringLiteral("fhrChannel"), nChannel},
                       {QStringLiteral("standard"), expert.GradeStandard()},
                       {QStringLiteral("record"), probe::ExpInfoJson(expert.CTGExpInfo)},
                       {QStringLiteral("peaks"), probe::PeaksJson(expert.CTGPeakList)},
                       {QStringLiteral("gradeTable"),
                        QJsonObject{{QStringLiteral("head"), head}, {QStringLiteral("rows"), rows}}}};
}
