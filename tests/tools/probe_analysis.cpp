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
#include "tests/tools/probe_section.h"

namespace probe {

// Takes the named options and their values out of args, wherever they stand, so that the caller
// can count what is left as positions: "t.trc --standard 2 0 600" leaves "t.trc 0 600". An option
// not given yields -1 for the standard and 0 for the channel.
AnalysisOptions TakeAnalysisOptions(QStringList& args) {
    AnalysisOptions o;
    const auto take = [&args](const char* name, const char* need, int32_t lo, int32_t hi) -> int32_t {
        const qsizetype at = args.indexOf(QLatin1String(name));
        // Can mean "not given" because neither accepted range reaches below 0.
        if (at < 0) return -1;
        if (at + 1 >= args.size()) throw probe::Error(std::string(name) + " needs " + need);
        const int32_t v = probe::ParseInt32(args[at + 1]);
        if (v < lo || v > hi) throw probe::Error(std::string(name) + " needs " + need);
        args.remove(at, 2);
        return v;
    };
    o.nStandard = take("--standard", "a number 0..3", 0, 3);
    const int32_t ch = take("--channel", "1 or 2", 1, 2);
    o.nChannel = ch < 0 ? 0 : ch;
    return o;
}

// Scores the dots nFrom to nFrom + nLen - 1 and leaves record, peaks and table in expert for the
// caller to read. The section must lie within the trace; the caller checks that. The channel
// really used goes out through nChannel.
int32_t AnalyseSection(clsCTGExpert& expert, const LoadedTrace& rec, int32_t nFrom, int32_t nLen,
                       const AnalysisOptions& opt, int* nChannel) {
    // As the report: FHR1 unless chosen otherwise, or FHR2 when only that one was recorded.
    int ch = opt.nChannel;
    if (ch == 0) ch = rec.exam.nFHR1Exist == 0 && rec.exam.nFHR2Exist != 0 ? 2 : 1;
    if (ch == 2 && rec.exam.nFHR2Exist == 0) throw probe::Error("the trace has no FHR2 to score");
    *nChannel = ch;
    // The buffers start as zeros. The tracks not needed here all go into the one buffer "other",
    // whose content is never read.
    std::vector<uint8_t> fhr1(static_cast<size_t>(nLen)), fhr2(fhr1.size()), ua(fhr1.size()),
        other(fhr1.size());
    if (nLen > 0)
        (void)rec.ctg.GetBuf(fhr1.data(), fhr2.data(), ua.data(), other.data(), other.data(), other.data(),
                             nLen, nFrom);
    // Comes before the record is filled, since the record takes over the standard then in force. A
    // value of -1 leaves the expert's own standard.
    if (opt.nStandard >= 0) expert.SetGradeStandard(opt.nStandard);
    // Has to precede the fields written below, or it would undo them.
    expert.CTGExpInfo.Reset();
    expert.CTGExpInfo.nStartDotPtr = nFrom;
    expert.CTGExpInfo.nGradeStandard = expert.GradeStandard();
    // The end is the last dot itself, not the one after: 50 dots from 100 end at 149.
    expert.GetFMovInfo(rec.events, nFrom, nFrom + nLen - 1);
    return expert.Analyse(ch == 1 ? fhr1 : fhr2, ua, nLen);
}

}  // namespace probe

// An argument count of -1 turns off the check in the probe's main, because the options make the
// number vary; the handler counts the positions itself.
PROBE_COMMAND("analyse", -1, "TRCFILE [FROM LEN] [--standard N] [--channel 1|2]") {
    QStringList pos = args;
    const probe::AnalysisOptions opt = probe::TakeAnalysisOptions(pos);
    if (pos.size() != 1 && pos.size() != 3)
        throw probe::Error("usage: analyse TRCFILE [FROM LEN] [--standard N] [--channel 1|2]");

    probe::LoadedTrace rec;
    rec.Load(pos[0]);
    const int32_t nCount = rec.ctg.Count();
    int32_t nFrom = 0, nLen = nCount;
    if (pos.size() == 3) {
        nFrom = probe::ParseInt32(pos[1]);
        nLen = probe::ParseInt32(pos[2]);
        // Added in 64 bits, as two large 32-bit numbers would overflow. A section may end exactly
        // at the trace's end: of 1000 dots, "400 600" passes and "401 600" does not.
        if (nFrom < 0 || nLen < 0 || int64_t{nFrom} + nLen > nCount)
            throw probe::Error("section outside the trace's " + std::to_string(nCount) + " dots");
    }
    clsCTGExpert expert;
    int nChannel = 1;
    const int32_t nResult = probe::AnalyseSection(expert, rec, nFrom, nLen, opt, &nChannel);

    QJsonArray head, rows;
    for (int32_t c = 0; c < 6; ++c) head.append(expert.GetGradeHead(c));
    for (int32_t r = 0; r < expert.nGradeItemCount; ++r) {
        QJsonArray row;
        // The column comes first, then the row.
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
