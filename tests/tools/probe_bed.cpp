// Checks of the bed: one alarm collection run on a fake clock.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Viewer/bed/BedAlarmTable.h"
#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsAlarm.h"
#include "Viewer/bed/clsAlarmMsg.h"
#include "Viewer/bed/clsAlarmSound.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/AlarmSettings.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsBioValue.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "tests/support/FakeClock.h"
#include "tests/tools/probe.h"
#include "tests/tools/probe_bedenv.h"

namespace {

// The argument is the JSON text itself or the name of a file holding it.
QJsonObject ReadJsonArg(const QString& arg) {
    QByteArray bytes = arg.toUtf8();
    // Leading blanks are ignored, so "  {...}" still counts as the text itself, while any argument
    // that does not begin with a brace is opened as a file.
    if (!arg.trimmed().startsWith(u'{')) {
        QFile f(arg);
        if (!f.open(QIODevice::ReadOnly))
            throw probe::Error((arg + QStringLiteral(": cannot be read")).toStdString());
        bytes = f.readAll();
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    // One test covers two failures: text that does not parse gives a null document, and valid JSON
    // of another kind, such as an array, is no object either.
    if (!doc.isObject()) throw probe::Error("not a JSON object: " + err.errorString().toStdString());
    return doc.object();
}

int32_t IntField(const QJsonValue& v, const char* what) {
    const double d = v.toDouble(-1e300);
    if (!v.isDouble() || d != static_cast<double>(static_cast<int64_t>(d)) || d < -2147483648.0 ||
        d > 2147483647.0)
        throw probe::Error(std::string(what) + " must be a whole number");
    return static_cast<int32_t>(d);
}

// The main window's silence switch over the one collection.
struct SilenceSwitch final : bed::SilencePort {
    explicit SilenceSwitch(cltAlarm& l) : list(l) {}
    void BreakSilence() override {
        // Nothing is passed on to the list unless a silence is in force, so a repeated call has no
        // effect.
        if (!on) return;
        // Cleared before the list is told, so a nested call from there would return at the check
        // above.
        on = false;
        list.SetSilence(false);
    }
    // Not part of the port: the sample loop of alarm-run calls it to play the user's side of the
    // switch.
    void Silence() {
        on = true;
        if (gAlarmSound != nullptr) gAlarmSound->Reset();
        list.SetSilence(true);
    }
    // A reference, so the collection must outlive the switch; alarm-run declares the list first
    // for this.
    cltAlarm& list;
    bool on = false;
};

void ApplyAlarmSettings(const cltAlarm& list, const QJsonArray& alarms) {
    for (const QJsonValue& v : alarms) {
        const QJsonObject o = v.toObject();
        const QString key = o.value(QStringLiteral("key")).toString();
        // The list is const but hands out pointers to changeable alarms, so the settings below act
        // on the alarms of the collection itself.
        clsAlarm* a = list.Item(key);
        if (a == nullptr) throw probe::Error("no alarm " + key.toStdString());
        // Each JSON name is paired with the address of the member it sets in this one alarm. A
        // name that is absent leaves the built value alone, so {"key":K,"upper":150} changes the
        // upper limit only.
        const std::pair<const char*, int32_t*> fields[] = {
            {"lower", &a->nLower}, {"upper", &a->nUpper}, {"keep", &a->nKeep}, {"level", &a->nLevel}};
        for (const auto& [name, member] : fields)
            if (o.contains(QLatin1String(name))) *member = IntField(o.value(QLatin1String(name)), name);
        // A value that is not a JSON boolean reads as false here, so 1 disables the alarm.
        if (o.contains(QStringLiteral("enabled"))) a->SetEnabled(o.value(QStringLiteral("enabled")).toBool());
    }
}

}  // namespace

// Input {"alarms":[{"key","lower","upper","keep","level","enabled"}...], "samples":[{"t":MS,
// "values":{KEY:V}}...], "silence":[MS...], "dualTemp":true}. An alarm missing from a sample gets
// its no-value code (255, or -1 for a state).
PROBE_COMMAND("alarm-run", 1, "JSON") {
    const QJsonObject in = ReadJsonArg(args[0]);
    // Declared before the list and the log, so the alarm globals exist while the alarms are built
    // and are released only after the collection is gone.
    const probe::AlarmGlobals globals;
    testsupport::FakeClock clock;
    // Sample times are offsets from this moment: t = 5000 puts the wall clock five seconds after
    // it.
    const QDateTime start = clock.Now();

    cltAlarmMsg log;
    cltAlarm list;
    list.AlmMsgList = &log;
    mdlBedAlarm::BuildAlarms(list, in.value(QStringLiteral("dualTemp")).toBool(true));
    // Must follow BuildAlarms, because the settings find their alarms by key and an unknown key
    // ends the command.
    ApplyAlarmSettings(list, in.value(QStringLiteral("alarms")).toArray());
    SilenceSwitch silence(list);
    bed::SetSilencePort(&silence);

    std::vector<int32_t> silenceAt;
    for (const QJsonValue& v : in.value(QStringLiteral("silence")).toArray())
        silenceAt.push_back(IntField(v, "silence"));
    // The times may be given in any order, but the sample loop walks them with one index that
    // never goes back, so they have to ascend.
    std::sort(silenceAt.begin(), silenceAt.end());
    size_t nextSilence = 0;

    QJsonArray steps;
    for (const QJsonValue& sv : in.value(QStringLiteral("samples")).toArray()) {
        const QJsonObject sample = sv.toObject();
        const int32_t t = IntField(sample.value(QStringLiteral("t")), "t");
        if (t < 0) throw probe::Error("t must not be negative");
        // Tick counter and wall clock are moved together, before any alarm runs, so both agree on
        // the time of the sample.
        clock.SetMs(static_cast<uint32_t>(t));
        clock.SetNow(start.addMSecs(t));
        // A silence takes effect at the first sample at or after its time, and once only: 3000
        // with samples at 2000 and 4000 acts at 4000, before that sample's values are judged.
        // Times after the last sample are never reached.
        for (; nextSilence < silenceAt.size() && silenceAt[nextSilence] <= t; ++nextSilence)
            silence.Silence();
        const QJsonObject values = sample.value(QStringLiteral("values")).toObject();
        for (clsAlarm* a : list) {
            const QJsonValue v = values.value(a->sName);
            const int32_t nNoValue = a->nStyle == 0 ? 255 : a->nNullSta;
            // Only a missing key gets the no-value code. A JSON null is present and not a number,
            // so IntField refuses it.
            a->TaskRun(v.isUndefined() ? nNoValue : IntField(v, "value"));
        }
        // The order matters: each alarm has taken its value by now, the old request is dropped,
        // the list then runs over the alarms and the sound last. What LastRequest gives below
        // therefore belongs to this sample.
        gAlarmSound->ClearRequest();
        list.TaskRun();
        gAlarmSound->TaskRun();
        steps.append(QJsonObject{{QStringLiteral("t"), t},
                                 {QStringLiteral("nTopLevel"), list.nTopLevel},
                                 {QStringLiteral("Msg"), list.Msg},
                                 {QStringLiteral("sound"), gAlarmSound->LastRequest()}});
    }
    // The registered switch is a local of this command, so the port must not keep pointing to it.
    bed::SetSilencePort(nullptr);
    QJsonArray lines;
    // Messages are numbered from 1 to Count inclusive.
    for (int i = 1; i <= log.Count(); ++i) lines.append(log.GetMsgText(i));
    return QJsonObject{{QStringLiteral("steps"), steps}, {QStringLiteral("log"), lines}};
}

namespace {

struct CsvSecond {
    int32_t fhr1, fhr2, ua;
};

// The 1 Hz recording format: "#" comment lines, the header, then second,fhr1,fhr2,ua per line.
std::vector<CsvSecond> ReadCtgCsv(const QString& sFile) {
    QFile f(sFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw probe::Error((sFile + QStringLiteral(": cannot be read")).toStdString());
    std::vector<CsvSecond> rows;
    int nLine = 0;
    while (!f.atEnd()) {
        const QString line = QString::fromLatin1(f.readLine()).trimmed();
        // Counted before comments and blank lines are skipped, so an error names the line as an
        // editor shows it.
        ++nLine;
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(QStringLiteral("second"))) continue;
        const QStringList cells = line.split(u',');
        std::array<int32_t, 4> v{};
        bool ok = cells.size() == 4;
        // The loop stops at the first cell that is no number, because toInt clears ok; a wrong
        // cell count keeps it from starting.
        for (int i = 0; ok && i < 4; ++i) v[static_cast<size_t>(i)] = cells[i].trimmed().toInt(&ok);
        if (!ok) throw probe::Error("line " + std::to_string(nLine) + ": expected second,fhr1,fhr2,ua");
        // A value that is no byte is no value.
        const auto byte = [](int32_t x) { return x >= 0 && x <= 255 ? x : 255; };
        // The second column must be a number but is not kept: rows are played by position, so a
        // gap in the seconds leaves no gap in time. As examples, 300 and -1 both become 255 and
        // 140 stays.
        rows.push_back({byte(v[1]), byte(v[2]), byte(v[3])});
    }
    return rows;
}

QJsonValue Stamp(vb::Date t) {
    return mdlFunLib::DateTimeToStr(t);
}

}  // namespace

// A live bed run headless on a fake clock, one CSV line a second, linked and monitoring; the trace
// is saved to OUTSTEM.trc.
PROBE_COMMAND("bed-record", 3, "CSV SECONDS OUTSTEM") {
    const std::vector<CsvSecond> rows = ReadCtgCsv(args[0]);
    const int32_t nSeconds = probe::ParseInt32(args[1]);
    if (nSeconds < 0) throw probe::Error("SECONDS must not be negative");
    const probe::AlarmGlobals globals;
    // Must come after the alarm globals, which start the sound from the current program folder;
    // from here on that folder is the temporary one.
    const probe::BedFolder work;
    // A fixed start makes the times in the trace and the marks the same on every run.
    testsupport::FakeClock clock(QDateTime(QDate(2025, 1, 6), QTime(8, 0, 0)), 0);
    const vb::Date tStart = mdlFunLib::Now();

    QJsonObject out;
    {
        clsDevice bed;
        bed.Init(255, 0, clsDevice::kLive, true, work.path() + QStringLiteral("/dev255"), QString());
        bed.nConfig = 1;  // the fetal module with external transducers
        bed.GetConfig();
        bed.GetConfigString();
        bed.AlarmInit();
        bed.bInitDevice = true;
        bed.StartMonitor();
        // The shorter of file and request decides: 100 rows with SECONDS 60 play 60, with SECONDS
        // 600 play 100. The conversion needs the check for a negative value above.
        const size_t n = std::min(rows.size(), static_cast<size_t>(nSeconds));
        for (size_t i = 0; i < n; ++i) {
            // ReadCtgCsv leaves only 0..255 in the rows, so the narrowing to bytes below loses
            // nothing.
            clsRTNum& r = bed.RTNum;
            r.nUS1 = static_cast<uint8_t>(rows[i].fhr1);
            r.nUS1Cable = 1;
            r.nUS2 = static_cast<uint8_t>(rows[i].fhr2);
            r.nUS2Cable = 1;
            r.nTOCO = static_cast<uint8_t>(rows[i].ua);
            r.nTOCOCable = 1;
            bed.CheckData(true);
            bed.TaskRun(mdlFunLib::TickCount());
            // The clock moves after the bed has run, so row 0 is handled at 08:00:00 and row 59 at
            // 08:00:59.
            clock.AdvanceMs(1000);
        }
        QJsonArray marks;
        for (int32_t i = 0; i < bed.EventList.Count(); ++i) {
            // Set afresh for each event, so nothing of the previous one can show in this mark.
            int32_t id = 0, dot = 0;
            vb::Date t = vb::kNullDate;
            QString text;
            (void)bed.EventList.GetData(i, id, t, dot, text);
            marks.append(QJsonObject{{QStringLiteral("id"), id},
                                     {QStringLiteral("dot"), dot},
                                     {QStringLiteral("time"), Stamp(t)},
                                     {QStringLiteral("text"), text.trimmed()}});
        }
        out.insert(QStringLiteral("seconds"), static_cast<int>(n));
        out.insert(QStringLiteral("tStart"), Stamp(tStart));
        out.insert(QStringLiteral("dotCount"), bed.CTG.Count());
        out.insert(QStringLiteral("marks"), marks);
        out.insert(QStringLiteral("bRecord"), bed.bRecord);
        out.insert(QStringLiteral("nRecordDelay"), bed.RecordDelay());
        out.insert(QStringLiteral("bLinked"), bed.bLinked);
        // Saved last, so the members above are reported as they stood before saving.
        out.insert(QStringLiteral("saved"), bed.SaveToFile(args[2]));
    }
    return out;
}
