// Checks of the monitor link: one outer frame as the gateway sends it, through the link server's
// parser into a fresh live bed.
#include <QJsonArray>
#include <QJsonObject>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/link/LinkDecoders.h"
#include "Viewer/link/StreamCutter.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "tests/support/FakeClock.h"
#include "tests/tools/probe.h"
#include "tests/tools/probe_bedenv.h"

namespace {

// Walks two tables into one flat object. Inserting a key that is already there replaces its value
// without a word, so a name must not occur twice across both tables and the two ST entries. The
// order of the rows does not matter, as QJsonObject keeps its keys sorted.
QJsonObject Values(const clsRTNum& r) {
    QJsonObject o;
    const std::pair<const char*, int32_t> v[] = {{"US1", r.nUS1},
                                                 {"US2", r.nUS2},
                                                 {"TOCO", r.nTOCO},
                                                 {"AFM", r.nAFM},
                                                 {"US1Quality", r.nUS1Quality},
                                                 {"US2Quality", r.nUS2Quality},
                                                 {"US1Cable", r.nUS1Cable},
                                                 {"US2Cable", r.nUS2Cable},
                                                 {"TOCOCable", r.nTOCOCable},
                                                 {"DECG", r.nDECG},
                                                 {"IUPTOCO", r.nIUPTOCO},
                                                 {"DECGQuality", r.nDECGQuality},
                                                 {"DECGCable", r.nDECGCable},
                                                 {"IUPTOCOCable", r.nIUPTOCOCable},
                                                 {"DECGType", r.nDECGType},
                                                 {"DECGLeadStatus", r.nDECGLeadStatus},
                                                 {"IUPTOCOType", r.nIUPTOCOType},
                                                 {"ECGHR", r.nECGHR},
                                                 {"RR", r.nRR},
                                                 {"Temp1", r.nTemp1},
                                                 {"Temp2", r.nTemp2},
                                                 {"LeadName", r.nLeadName},
                                                 {"LeadStatus", r.nLeadStatus},
                                                 {"Temp1Sensor", r.nTemp1Sensor},
                                                 {"Temp2Sensor", r.nTemp2Sensor},
                                                 {"SpO2", r.nSpO2},
                                                 {"PR", r.nPR},
                                                 {"SpO2Sensor", r.nSpO2Sensor},
                                                 {"NewSYS", r.nNewSYS},
                                                 {"NewDIA", r.nNewDIA},
                                                 {"NewMAP", r.nNewMAP},
                                                 {"FHRAlarmUpper", r.nFHRAlarmUpper},
                                                 {"FHRAlarmLower", r.nFHRAlarmLower},
                                                 {"FHRAlarmLevel", r.nFHRAlarmLevel}};
    for (const auto& [key, value] : v) o.insert(QLatin1String(key), value);
    // The limits a maternal monitor sends with its values (the fetal protocol copies the defaults).
    const struct {
        const char* name;
        // Brace initialisation refuses a narrowing conversion, so a limit field widened beyond 16
        // bits stops the build here instead of being cut short.
        int16_t upper, lower, level;
    } limits[] = {{"ECGHR", r.nECGHRAlarmUpper, r.nECGHRAlarmLower, r.nECGHRAlarmLevel},
                  {"RR", r.nRRAlarmUpper, r.nRRAlarmLower, r.nRRAlarmLevel},
                  {"SpO2", r.nSpO2AlarmUpper, r.nSpO2AlarmLower, r.nSpO2AlarmLevel},
                  {"PR", r.nPRAlarmUpper, r.nPRAlarmLower, r.nPRAlarmLevel},
                  {"Temp1", r.nTemp1AlarmUpper, r.nTemp1AlarmLower, r.nTemp1AlarmLevel},
                  {"Temp2", r.nTemp2AlarmUpper, r.nTemp2AlarmLower, r.nTemp2AlarmLevel},
                  {"SYS", r.nSYSAlarmUpper, r.nSYSAlarmLower, r.nSYSAlarmLevel},
                  {"DIA", r.nDIAAlarmUpper, r.nDIAAlarmLower, r.nDIAAlarmLevel},
                  {"MAP", r.nMAPAlarmUpper, r.nMAPAlarmLower, r.nMAPAlarmLevel}};
    for (const auto& l : limits) {
        const QString name = QLatin1String(l.name);
        // The keys are put together from the row's name: SpO2 gives SpO2AlarmUpper, SpO2AlarmLower
        // and SpO2AlarmLevel, the same pattern as the FHRAlarm keys written out in the first
        // table.
        o.insert(name + QStringLiteral("AlarmUpper"), l.upper);
        o.insert(name + QStringLiteral("AlarmLower"), l.lower);
        o.insert(name + QStringLiteral("AlarmLevel"), l.level);
    }
    // Kept out of the first table because its int32_t values would drop the fraction: 0.5 would
    // become 0.
    o.insert(QStringLiteral("ST1"), static_cast<double>(r.fST1));
    o.insert(QStringLiteral("ST2"), static_cast<double>(r.fST2));
    return o;
}

// Decoding is logged in full while the probe runs.
struct DebugOn {
    // Without an application object there is nothing to switch, and the 0 saved then is not
    // written back anywhere as long as gAppEx stays null.
    DebugOn() : nSaved(gAppEx != nullptr ? gAppEx->nDEBUG : 0) {
        if (gAppEx != nullptr) gAppEx->nDEBUG = 1;
    }
    // Runs on an exception as well, so the earlier level comes back however the block is left.
    ~DebugOn() {
        if (gAppEx != nullptr) gAppEx->nDEBUG = nSaved;
    }
    // A copy would write the saved level back at its own end and so change the logging while the
    // first object still lives.
    DebugOn(const DebugOn&) = delete;
    DebugOn& operator=(const DebugOn&) = delete;
    int32_t nSaved;
};

}  // namespace

// HEX is one outer frame. A fresh bed is unlinked, so the frame first identifies the monitor; when
// that links the bed, the same frame is decoded once more as the next second, for its values.
PROBE_COMMAND("decode", 1, "HEX") {
    // fromHex skips characters that are not hex and accepts an odd number of digits, so its result
    // alone does not show that the input was sound. Turning the bytes back into hex does: "AA 55"
    // comes back as aa55 and "ABC" as 0abc, and both are refused, while "AA55" passes because case
    // is ignored.
    const QByteArray frame = QByteArray::fromHex(args[0].toLatin1());
    if (frame.isEmpty() || frame.toHex().compare(args[0].toLatin1(), Qt::CaseInsensitive) != 0)
        throw probe::Error("the frame is one or more bytes in hex");
    const probe::AlarmGlobals globals;
    const probe::BedFolder work;
    // A fixed start time keeps the result for a frame independent of when the probe runs. The
    // clock is declared before the bed and so outlives it.
    testsupport::FakeClock clock(QDateTime(QDate(2025, 1, 6), QTime(8, 0, 0)), 1000);
    livelink::InitDecoders();
    QJsonObject out;
    {
        // Declared before the bed, so the bed is destroyed first and its clean-up still runs with
        // the logging on.
        const DebugOn debug;
        clsDevice bed;
        // The bed's folder lies under work's path, and work is declared outside this block, so it
        // is still there when the bed is destroyed.
        bed.Init(255, 0, clsDevice::kLive, true, work.path() + QStringLiteral("/dev255"), QString());
        // Not monitoring: the staged seconds stay staged, for their lengths.
        bed.StopMonitor();
        const livelink::OneLiveBed beds(bed);
        QJsonArray passes;
        // The condition is read again after the first pass, so passes holds one entry for a frame
        // that did not link the bed and two for one that did. There is no third pass, even if the
        // link holds.
        for (int pass = 0; pass < 2 && (pass == 0 || bed.bLinked); ++pass) {
            const livelink::CutResult r =
                livelink::CutFrames(vb::AsSpan(frame), beds, QStringLiteral("127.0.0.1"));
            passes.append(
                QJsonObject{{QStringLiteral("message"), r.sMsg},
                            {QStringLiteral("kept"), static_cast<double>(frame.size() - r.nKeepFrom)},
                            {QStringLiteral("linked"), bed.bLinked}});
            // Moves the time on after the pass, so the second decoding falls exactly 1000 ms after
            // the first. It also runs after the last pass, so everything read below is read at the
            // later time.
            clock.AdvanceMs(1000);
        }
        out.insert(QStringLiteral("passes"), passes);
        // Read once, after the last pass. For a bed that did not link, these are the values it
        // started with plus whatever the single pass set.
        out.insert(QStringLiteral("identity"), QJsonObject{{QStringLiteral("bInitDevice"), bed.bInitDevice},
                                                           {QStringLiteral("nProtocolVer"), bed.nProtocolVer},
                                                           {QStringLiteral("nMonitorType"), bed.nMonitorType},
                                                           {QStringLiteral("nConfig"), bed.nConfig},
                                                           {QStringLiteral("sName"), bed.sName},
                                                           {QStringLiteral("sConfig"), bed.sConfig},
                                                           {QStringLiteral("nBedNo"), bed.nBedNo},
                                                           {QStringLiteral("nPrintStatus"), bed.nPrintStatus},
                                                           {QStringLiteral("nPrintError"), bed.nPrintError},
                                                           {QStringLiteral("nAlarmStatus"), bed.nAlarmStatus},
                                                           {QStringLiteral("nEvent"), bed.nEvent},
                                                           {QStringLiteral("sHostIP"), bed.sHostIP}});
        out.insert(QStringLiteral("values"), Values(bed.RTNum));
        // Only the lengths are reported, not the samples. They have to be read inside this block,
        // while the bed exists.
        out.insert(QStringLiteral("waves"),
                   QJsonObject{{QStringLiteral("ECG"), bed.ECGWave.StagedLength()},
                               {QStringLiteral("Resp"), bed.RespWave.StagedLength()},
                               {QStringLiteral("Pleth"), bed.PlethWave.StagedLength()}});
        QJsonArray messages;
        const int32_t n = bed.DevMsg.Count;
        // Counts back from the write position so that the oldest message comes first: with nWP()
        // at 5 and a Count of 3, the entries read are 2, 3 and 4. With no messages the loop does
        // not run and the array stays empty.
        for (int32_t i = n; i >= 1; --i) {
            const clsMsg::MsgEntry& e = bed.DevMsg.Entry(bed.DevMsg.nWP() - i);
            messages.append(
                QJsonObject{{QStringLiteral("source"), e.sSource}, {QStringLiteral("note"), e.sNote}});
        }
        out.insert(QStringLiteral("messages"), messages);
    }
    // Pairs with InitDecoders and stands after the block, so the bed is already gone when the
    // decoders are closed.
    livelink::OverDecoders();
    return out;
}
