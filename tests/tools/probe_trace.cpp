// Checks of the trace file (.trc of every version), the analysis-result file (.rpt1/.rpt12) and
// the partogram file (.ptg): what a load puts into the stores, and a trace saved back as 3.0.
#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <array>
#include <cstdio>

#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsCTGExpInfo.h"
#include "Viewer/recording/clsCTGPeak.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsPTG.h"
#include "Viewer/recording/clsRpt1.h"
#include "Viewer/recording/clsTrc.h"
#include "common/mdlFunLib.h"
#include "common/vb/Date.h"
#include "tests/tools/probe.h"
#include "tests/tools/probe_tracefile.h"
#include "tests/tools/probe_results.h"

namespace {

// "yyyy-mm-dd hh:mm:ss"; the null date, and a time outside the calendar (a damaged file), as "".
QJsonValue Stamp(vb::Date t) {
    // The null date is tested on its own, since it is a marker for "no time" and must not be
    // printed as a calendar date.
    return t == vb::kNullDate || !vb::ToQDateTime(t).isValid() ? QString() : mdlFunLib::DateTimeToStr(t);
}

QJsonObject ExamJson(const clsExamInfo& e) {
    QJsonObject o;
    // The table holds pointers, so the texts are not copied just to be listed. They point into e
    // and are used only within this call.
    const std::pair<const char*, const QString*> texts[] = {{"sOrganize", &e.sOrganize},
                                                            {"sSerialNumber", &e.sSerialNumber},
                                                            {"sID", &e.sID},
                                                            {"sName", &e.sName},
                                                            {"sInHospID", &e.sInHospID},
                                                            {"sBedNo", &e.sBedNo},
                                                            {"sClinicID", &e.sClinicID},
                                                            {"sReason", &e.sReason},
                                                            {"sStyle", &e.sStyle},
                                                            {"sMemo", &e.sMemo},
                                                            {"sDiagnose", &e.sDiagnose},
                                                            {"sDoctor", &e.sDoctor},
                                                            {"sTechnologist", &e.sTechnologist},
                                                            {"sDevName", &e.sDevName},
                                                            {"sStation", &e.sStation}};
    for (const auto& [k, v] : texts) o.insert(QString::fromLatin1(k), *v);
    const std::pair<const char*, int32_t> numbers[] = {{"nAge", e.nAge},
                                                       {"nFetationTimes", e.nFetationTimes},
                                                       {"nLaborTimes", e.nLaborTimes},
                                                       {"nGesWeek", e.nGesWeek},
                                                       {"nGesDay", e.nGesDay},
                                                       {"nTimeLen", e.nTimeLen},
                                                       {"nFHR", e.nFHR},
                                                       {"nFMTimes", e.nFMTimes},
                                                       {"nDevNo", e.nDevNo}};
    for (const auto& [k, v] : numbers) o.insert(QString::fromLatin1(k), v);
    const std::pair<const char*, vb::Date> dates[] = {{"tStart", e.tStart},
                                                      {"tBirthday", e.tBirthday},
                                                      {"tEDC", e.tEDC},
                                                      {"tDoctorSignature", e.tDoctorSignature},
                                                      {"tTechSignature", e.tTechSignature}};
    // Dates go through Stamp, so a date that was never set shows as an empty text instead of
    // failing the dump.
    for (const auto& [k, v] : dates) o.insert(QString::fromLatin1(k), Stamp(v));
    return o;
}

// The load result is only reported, not acted on: after a failed load the dump still shows
// whatever the stores hold, which lets a test see what a damaged file leaves behind.
QJsonObject TraceJson(probe::LoadedTrace& r, bool ok, int32_t nVer) {
    QJsonObject o;
    o.insert(QStringLiteral("result"), ok);
    o.insert(QStringLiteral("version"), nVer);
    o.insert(QStringLiteral("exam"), ExamJson(r.exam));
    const int32_t n = r.ctg.Count();
    o.insert(QStringLiteral("dotCount"), n);
    std::array<QByteArray, 6> ch;
    // Each channel takes one byte per dot, and GetBuf writes into memory it is handed. The buffers
    // must therefore have n bytes before their addresses are taken: 2400 dots need six buffers of
    // 2400 bytes.
    for (auto& c : ch) c.resize(n);
    // Gives the start of a buffer as the byte pointer GetBuf expects. Such a pointer holds only as
    // long as the buffer is not resized.
    auto p = [&](int i) { return reinterpret_cast<uint8_t*>(ch[static_cast<size_t>(i)].data()); };
    // An empty trace has nothing to copy, so the call is skipped. Its channels then all show the
    // hash of empty input.
    if (n > 0) r.ctg.GetBuf(p(0), p(1), p(2), p(3), p(4), p(5), n, 0);
    // Names, flags and the buffers handed to GetBuf share one index, so the three must stay in the
    // same order. A swap would put a hash under the wrong channel name.
    const char* names[] = {"FHR1", "FHR2", "UA", "AFM", "MHR", "MSpO2"};
    // Presence comes from the exam record, not from the samples. A channel marked absent is still
    // hashed, so a change in its bytes shows as well.
    const int32_t flags[] = {r.exam.nFHR1Exist, r.exam.nFHR2Exist, r.exam.nUAExist,
                             r.exam.nAFMExist,  r.exam.nMHRExist,  r.exam.nMSpO2Exist};
    QJsonArray channels;
    for (size_t i = 0; i < 6; ++i)
        channels.append(QJsonObject{
            {QStringLiteral("name"), QString::fromLatin1(names[i])},
            {QStringLiteral("present"), flags[i] != 0},
            {QStringLiteral("sha1"),
             QString::fromLatin1(QCryptographicHash::hash(ch[i], QCryptographicHash::Sha1).toHex())}});
    o.insert(QStringLiteral("channels"), channels);
    QJsonArray events;
    for (int32_t i = 0; i < r.events.Count(); ++i) {
        // The variables are made anew for each event, so nothing of the previous event can show up
        // if GetData leaves one of them unset.
        int32_t id = 0, dot = 0;
        vb::Date t = vb::kNullDate;
        QString text;
        r.events.GetData(i, id, t, dot, text);
        events.append(QJsonObject{{QStringLiteral("id"), id},
                                  {QStringLiteral("time"), Stamp(t)},
                                  {QStringLiteral("dot"), dot},
                                  {QStringLiteral("text"), mdlFunLib::TrimEx(text)}});
    }
    o.insert(QStringLiteral("events"), events);
    return o;
}

}  // namespace

PROBE_COMMAND("trc", 1, "FILE") {
    probe::LoadedTrace r;
    r.trc.SetFileName(args[0]);
    // The version is asked for separately and before the load, so it is reported even when the
    // load fails. The file name must be set first, as both calls work on it.
    const int32_t nVer = r.trc.GetFileVer();
    // LoadFile is called directly, because a failed load is a result to show here and not a reason
    // to end the command.
    const bool ok = r.trc.LoadFile(false);
    return TraceJson(r, ok, nVer);
}

PROBE_COMMAND("trc-save", 2, "IN OUT") {
    probe::LoadedTrace r;
    r.Load(args[0]);
    // The stores are written exactly as the load filled them, so dumping both files with the trc
    // command shows what a save keeps.
    if (!r.trc.SaveToFile(args[1])) throw probe::Error("cannot save " + args[1].toStdString());
    return QJsonObject{{QStringLiteral("result"), true},
                       {QStringLiteral("bytes"), static_cast<qint64>(QFileInfo(args[1]).size())}};
}

namespace probe {

// The keys repeat the field names, and the tables pair each key with its value. A new field of the
// record appears in the output only once it is added to the table of its type.
QJsonObject ExpInfoJson(const clsCTGExpInfo& info) {
    QJsonObject rec;
    const std::pair<const char*, int32_t> longs[] = {{"nStartDotPtr", info.nStartDotPtr},
                                                     {"nTimeLen", info.nTimeLen},
                                                     {"nFMovCount", info.nFMovCount},
                                                     {"nFHRBaseline", info.nFHRBaseline},
                                                     {"nAccCount", info.nAccCount},
                                                     {"nAccKeepAvg", info.nAccKeepAvg},
                                                     {"nAccHeightAvg", info.nAccHeightAvg},
                                                     {"nDecCount", info.nDecCount},
                                                     {"nDecKeepAvg", info.nDecKeepAvg},
                                                     {"nDecHeightAvg", info.nDecHeightAvg},
                                                     {"nUABaseline", info.nUABaseline},
                                                     {"nUCCount", info.nUCCount},
                                                     {"nUCKeepAvg", info.nUCKeepAvg},
                                                     {"nUCHeightAvg", info.nUCHeightAvg},
                                                     {"nUCInterval", info.nUCInterval},
                                                     {"nEDCount", info.nEDCount},
                                                     {"nLDCount", info.nLDCount},
                                                     {"nVDCount", info.nVDCount},
                                                     {"nMVDCount", info.nMVDCount},
                                                     {"nSVDCount", info.nSVDCount},
                                                     {"nPDCount", info.nPDCount},
                                                     {"nVAStart", info.nVAStart},
                                                     {"nLTVRange", info.nLTVRange},
                                                     {"nLTVFreq", info.nLTVFreq},
                                                     {"nGradeStandard", info.nGradeStandard},
                                                     {"nTotalGrade", info.nTotalGrade},
                                                     {"nCervix", info.nCervix}};
    for (const auto& [k, v] : longs) rec.insert(QString::fromLatin1(k), v);
    // Single-precision values have their own table, because they are widened to double and passed
    // through Number, while whole numbers go into the JSON as they are.
    const std::pair<const char*, float> reals[] = {{"fFHRGoodRate", info.fFHRGoodRate},
                                                   {"fUAGoodRate", info.fUAGoodRate},
                                                   {"fSTVms", info.fSTVms},
                                                   {"fSTVbpm", info.fSTVbpm}};
    for (const auto& [k, v] : reals)
        rec.insert(QString::fromLatin1(k), probe::Number(static_cast<double>(v)));
    rec.insert(QStringLiteral("tStart"), Stamp(info.tStart));
    rec.insert(QStringLiteral("tDoGrade"), Stamp(info.tDoGrade));
    rec.insert(QStringLiteral("sExamStyle"), info.sExamStyle);
    rec.insert(QStringLiteral("sExamResult"), info.sExamResult);
    QJsonArray results, grades;
    // Both arrays are filled in one pass, so results[i] and grades[i] belong to the same item.
    for (int i = 0; i < clsCTGExpInfo::kItemCount; ++i) {
        results.append(info.GetResult(i));
        grades.append(info.GetGrade(i));
    }
    rec.insert(QStringLiteral("results"), results);
    rec.insert(QStringLiteral("grades"), grades);
    return rec;
}

// The peaks keep the order of the list, so two dumps differ when only the order has changed. An
// empty list gives an empty array.
QJsonArray PeaksJson(const cltCTGPeak& peaks) {
    QJsonArray list;
    for (const clsCTGPeak* p : peaks)
        list.append(QJsonObject{{QStringLiteral("nStyle"), p->nStyle},
                                {QStringLiteral("nStyleEx"), p->nStyleEx},
                                {QStringLiteral("nStart"), p->nStart},
                                {QStringLiteral("nKeep"), p->nKeep},
                                {QStringLiteral("nHeight"), p->nHeight},
                                {QStringLiteral("nMidValPtr"), p->nMidValPtr},
                                {QStringLiteral("nMidVal"), p->nMidVal}});
    return list;
}

}  // namespace probe

PROBE_COMMAND("rpt1", 1, "FILE") {
    clsCTGExpInfo info;
    cltCTGPeak peaks;
    clsRpt1 rpt;
    // The record and the peak list are handed over before the load, which fills them in place;
    // that is why they can be read directly afterwards. They are declared before rpt, so they
    // outlive it.
    rpt.SetCTGExpInfo(info);
    rpt.SetCTGPeakList(peaks);
    rpt.Init(args[0]);
    // A failed load is reported as "result": false, together with whatever the record and the list
    // hold at that point.
    const bool ok = rpt.LoadFile();
    return QJsonObject{{QStringLiteral("result"), ok},
                       {QStringLiteral("fhrChannel"), rpt.FHRChannel()},
                       {QStringLiteral("record"), probe::ExpInfoJson(info)},
                       {QStringLiteral("peaks"), probe::PeaksJson(peaks)}};
}

PROBE_COMMAND("ptg", 1, "FILE") {
    cltPTG list;
    // This store has its file name assigned directly to the field, which must be done before
    // LoadFile, since that call takes no name.
    list.sFileName = args[0];
    const bool ok = list.LoadFile();
    QJsonArray records;
    // The records are listed whether or not the load succeeded, so those read before a failure
    // would show beside "result": false.
    for (const clsPTG* p : list)
        records.append(
            QJsonObject{{QStringLiteral("time"), Stamp(p->tTime)},
                        {QStringLiteral("dilatation"), probe::Number(static_cast<double>(p->fDilatation))},
                        {QStringLiteral("station"), probe::Number(static_cast<double>(p->fStation))},
                        {QStringLiteral("bp"), p->sBP},
                        {QStringLiteral("fhr"), p->nFHR},
                        {QStringLiteral("contraction"), p->sContraction},
                        {QStringLiteral("remarks"), p->sRemarks},
                        {QStringLiteral("doctor"), p->sDoctor}});
    return QJsonObject{{QStringLiteral("result"), ok}, {QStringLiteral("records"), records}};
}

// A long recording saved again and again, as a bed's periodic save does, for a test that kills the
// process at any moment: starts with DOTS dots, adds 30 before each save and prints the dot count
// of every save that has returned, one line each. Ends after SAVES saves.
PROBE_COMMAND("trc-save-loop", 3, "FILE DOTS SAVES") {
    // Nothing is loaded here: the recording is built in memory, and FILE is only the place it is
    // saved to.
    probe::LoadedTrace r;
    r.trc.SetFileName(args[0]);
    // Without a load nobody has filled the exam record, so the channels are marked as present by
    // hand. TraceJson takes its "present" values from these same fields.
    r.exam.nFHR1Exist = 1;
    r.exam.nFHR2Exist = 1;
    r.exam.nUAExist = 1;
    // A DOTS of zero or less adds nothing before the first save, and a SAVES of zero or less skips
    // the loop, so no file is written.
    const int32_t nDots = probe::ParseInt32(args[1]);
    const int32_t nSaves = probe::ParseInt32(args[2]);
    (void)r.events.AddData(clsEventList::kMarkRecordStart, 45000.0, 0, QStringLiteral("start"));
    const auto add = [&r](int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            // The value depends only on the position of the dot: dot 0 gets 100, dot 99 gets 199
            // and dot 100 starts again at 100. It always fits a byte, and a reader can work out
            // what each dot of a file of any length should hold.
            const auto v = static_cast<uint8_t>(100 + r.ctg.Count() % 100);
            (void)r.ctg.AddData(v, v, 20, 0, 255, 255);
        }
    };
    // These dots are neither saved nor printed on their own. With DOTS 1000 the first line printed
    // is 1030 and the second 1060.
    add(nDots);
    for (int32_t k = 0; k < nSaves; ++k) {
        add(30);
        if (!r.trc.SaveFile()) throw probe::Error("cannot save " + args[0].toStdString());
        // Printed only after the save has returned, so a line is never ahead of its save. If the
        // process is killed between the two, the file can hold 30 dots more than the last line
        // says.
        std::printf("%d\n", r.ctg.Count());
        // Output to a pipe is normally buffered, and a killed process loses its buffer. Without
        // the flush the test would miss counts of saves that had already returned.
        std::fflush(stdout);
    }
    // Reached only when no save has failed. With DOTS 1000 and SAVES 3 the count is 1000 + 3 * 30
    // = 1090, provided the store takes every dot.
    return QJsonObject{{QStringLiteral("dotCount"), r.ctg.Count()}};
}
