// Checks of the exam database over a given program folder (its db.cfg) and the data root and
// settings folder of the environment: the object as constructed, adding, reading, searching and
// paging exams. Rows print as JSON objects.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cstdio>

#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/database/BedDatabase.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/recording/clsExamInfo.h"
#include "common/funlib/Tick.h"
#include "common/platform/Paths.h"
#include "tests/tools/probe.h"

namespace {

// The cells of a list row, by the names of the record members they show.
const char* const kCells[] = {"nExamID",
                              "sID",
                              "sName",
                              "tBirthday",
                              "nAge",
                              "nFetationTimes",
                              "tEDC",
                              "nGesWeek",
                              "sInHospID",
                              "sBedNo",
                              "sClinicID",
                              "sStyle",
                              "tStart",
                              "nTimeLen",
                              "sFilePath",
                              "sDoctor",
                              "tDoctorSignature",
                              "sTechnologist",
                              "tTechSignature",
                              "sDevName",
                              "nDevNo",
                              "sStation"};

std::unique_ptr<clsDB> Open(const QString& sProgramDir) {
    // Set before the database object is made, since its constructor takes its configuration from
    // the program folder.
    platform::SetProgramFolder(sProgramDir);
    auto d = std::make_unique<clsDB>();
    // The constructor reports failure through this member, so the commands that open the database
    // here never work on one that was not prepared.
    if (!d->bInitOK) throw probe::Error("the database could not be prepared");
    return d;
}

QJsonArray Rows(const db::ListRows& list) {
    QJsonArray out;
    for (const QStringList& r : list.rows) {
        QJsonObject o;
        // Cells are matched to names by position alone, so kCells must keep the column order of
        // the list. A short row leaves out the last names, and cells beyond the table are dropped.
        for (qsizetype i = 0; i < r.size() && i < static_cast<qsizetype>(std::size(kCells)); ++i)
            o.insert(QLatin1String(kCells[i]), r[i]);
        out.append(o);
    }
    return out;
}

// Members of the exam record by name: texts, whole numbers and date-times.
struct Field {
    // Exactly one of the three member pointers is set in each entry of kFields; the one that is
    // not null tells the type of the member.
    const char* name;
    QString clsExamInfo::*text = nullptr;
    int32_t clsExamInfo::*number = nullptr;
    vb::Date clsExamInfo::*date = nullptr;
};
// ToJson and FromJson both walk this table, so a member entered here is printed and accepted
// without further code. The pointers stand in the order text, number, date, with nullptr for those
// before the one used.
const Field kFields[] = {
    {"nExamID", nullptr, &clsExamInfo::nExamID},
    {"sID", &clsExamInfo::sID},
    {"sName", &clsExamInfo::sName},
    {"tBirthday", nullptr, nullptr, &clsExamInfo::tBirthday},
    {"nAge", nullptr, &clsExamInfo::nAge},
    {"nFetationTimes", nullptr, &clsExamInfo::nFetationTimes},
    {"nLaborTimes", nullptr, &clsExamInfo::nLaborTimes},
    {"tEDC", nullptr, nullptr, &clsExamInfo::tEDC},
    {"nGesWeek", nullptr, &clsExamInfo::nGesWeek},
    {"nGesDay", nullptr, &clsExamInfo::nGesDay},
    {"sInHospID", &clsExamInfo::sInHospID},
    {"sBedNo", &clsExamInfo::sBedNo},
    {"sClinicID", &clsExamInfo::sClinicID},
    {"sStyle", &clsExamInfo::sStyle},
    {"tStart", nullptr, nullptr, &clsExamInfo::tStart},
    {"nTimeLen", nullptr, &clsExamInfo::nTimeLen},
    {"sFilePath", &clsExamInfo::sFilePath},
    {"sDoctor", &clsExamInfo::sDoctor},
    {"tDoctorSignature", nullptr, nullptr, &clsExamInfo::tDoctorSignature},
    {"sTechnologist", &clsExamInfo::sTechnologist},
    {"tTechSignature", nullptr, nullptr, &clsExamInfo::tTechSignature},
    {"sDevName", &clsExamInfo::sDevName},
    {"nDevNo", nullptr, &clsExamInfo::nDevNo},
    {"sStation", &clsExamInfo::sStation},
};

QJsonObject ToJson(const clsExamInfo& e) {
    QJsonObject o;
    for (const Field& f : kFields) {
        const QLatin1String name(f.name);
        // The tests ask which pointer the entry has, not whether the member holds something, so
        // empty texts and zeros are printed too.
        if (f.text) o.insert(name, e.*f.text);
        if (f.number) o.insert(name, e.*f.number);
        if (f.date) o.insert(name, mdlFunLib::DateTimeToStr(e.*f.date));
    }
    return o;
}

clsExamInfo FromJson(const QString& json) {
    QJsonParseError err{};
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8(), &err).object();
    // A failed parse gives an empty object, which would pass as an exam with nothing filled in, so
    // the error is checked before the fields are read.
    if (err.error != QJsonParseError::NoError)
        throw probe::Error("bad JSON: " + err.errorString().toStdString());
    clsExamInfo e;
    // The folder part is derived only after this loop because it needs tStart: a start on 5 March
    // 2025 gives "2025/03". A sFilePath in the JSON is kept as given, even an empty one.
    for (const Field& f : kFields) {
        const QJsonValue v = o.value(QLatin1String(f.name));
        // A name that is absent keeps the value a new exam record has.
        if (v.isUndefined()) continue;
        if (f.text) e.*f.text = v.toString();
        // A value that is not a whole number becomes 0, while a date that cannot be read ends the
        // command.
        if (f.number) e.*f.number = v.toInt();
        if (f.date && !vb::ParseIsoDate(v.toString(), &(e.*f.date)))
            throw probe::Error(std::string("bad date in ") + f.name);
    }
    // Without a folder part, the year and month of the start, as a bed gives it.
    if (!o.contains(QStringLiteral("sFilePath")))
        e.sFilePath = QStringLiteral("%1/%2")
                          .arg(vb::Year(e.tStart), 4, 10, QLatin1Char('0'))
                          .arg(vb::Month(e.tStart), 2, 10, QLatin1Char('0'));
    return e;
}

}  // namespace

// The database as the start prepares it; a rebuild the start runs shows its progress on stderr as
// the rebuild command does.
PROBE_COMMAND("db-init", 1, "PROGDIR", .nProgDirArg = 0) {
    // Open is not used here, because it throws when the preparation fails, and this command is to
    // report bInitOK either way.
    platform::SetProgramFolder(args[0]);
    clsDB d(probe::RebuildProgress());
    return QJsonObject{
        {QStringLiteral("kind"), d.DBTypeStr(d.nDBType)}, {QStringLiteral("nDBType"), d.nDBType},
        {QStringLiteral("dataSource"), d.DBSource()},     {QStringLiteral("version"), d.DBVersion()},
        {QStringLiteral("sDBPath"), d.sDBPath},           {QStringLiteral("bInitOK"), d.bInitOK}};
}

PROBE_COMMAND("db-add", 2, "PROGDIR JSON", .nProgDirArg = 0) {
    auto d = Open(args[0]);
    clsExamInfo e = FromJson(args[1]);
    // Only a result of 1 counts as added. The answer is taken from the record after the call, so
    // it shows the number and path as they stand once the exam is stored.
    if (d->Exam_Add(e, true) != 1) throw probe::Error("the exam was not added");
    return QJsonObject{{QStringLiteral("nExamID"), e.nExamID}, {QStringLiteral("sFilePath"), e.sFilePath}};
}

PROBE_COMMAND("db-get", 2, "PROGDIR ID", .nProgDirArg = 0) {
    auto d = Open(args[0]);
    clsExamInfo e;
    if (!d->Exam_GetOne(probe::ParseInt32(args[1]), e)) throw probe::Error("no such exam");
    return ToJson(e);
}

// An exam deleted as the archive window deletes it: its row and its files.
PROBE_COMMAND("db-del", 2, "PROGDIR ID", .nProgDirArg = 0) {
    auto d = Open(args[0]);
    // The result of the deletion is itself the answer, whereas db-get treats an exam that is not
    // found as an error.
    return QJsonObject{{QStringLiteral("deleted"), d->Exam_Del(probe::ParseInt32(args[1]))}};
}

PROBE_COMMAND("db-query", 3, "PROGDIR FIELD KEY", .nProgDirArg = 0) {
    auto d = Open(args[0]);
    db::ListRows list;
    // The search kind follows from the first letter of the field, as the date members in kFields
    // are those beginning with t: tStart searches with 2, sName and nExamID with 1.
    const int32_t n = d->Exam_Query(args[1], args[2], args[1].startsWith(u't') ? 2 : 1, list);
    return QJsonObject{{QStringLiteral("count"), n}, {QStringLiteral("rows"), Rows(list)}};
}

PROBE_COMMAND("db-page", 3, "PROGDIR MODE POINTER", .nProgDirArg = 0) {
    auto d = Open(args[0]);
    db::ListRows list;
    // Handed to the call as a variable and printed afterwards, so the answer shows where the page
    // really began if the call moves it.
    int32_t ptr = probe::ParseInt32(args[2]);
    int32_t count = 0;
    constexpr int32_t kPerPage = 20;
    const int32_t nMode = probe::ParseInt32(args[1]);
    // Checked before the cast below, so only the three known modes reach the enumeration.
    if (nMode < 0 || nMode > 2) throw probe::Error("MODE is 0 (first page), 1 (at POINTER) or 2 (last page)");
    const int32_t n = d->Exam_GetOnePage(list, ptr, kPerPage, count, static_cast<clsDB::PageFrom>(nMode));
    return QJsonObject{{QStringLiteral("count"), n},
                       {QStringLiteral("nRecPtr"), ptr},
                       {QStringLiteral("nRecCount"), count},
                       {QStringLiteral("nRecPerPage"), kPerPage},
                       {QStringLiteral("rows"), Rows(list)}};
}

// A recording archived as the bed view archives it: the trace STEM.trc with its companion files,
// into the database and archive folder of the program folder's configuration. The source files stay.
PROBE_COMMAND("archive", 2, "PROGDIR STEM", .nProgDirArg = 0) {
    auto d = Open(args[0]);
    // The port works on the database opened above and is a local, so it is unregistered on each
    // way out below.
    db::BedDatabase port(*d);
    bed::SetDatabasePort(&port);
    clsDevice bed;
    bed.Init(1, 0, clsDevice::kFile, false, args[1], QString());
    // One kind of data is enough: a recording with blood pressure readings alone is still
    // archived.
    if (bed.CTG.Count() == 0 && bed.MVSTrend.Count() == 0 && bed.NIBPList.Count() == 0) {
        bed::SetDatabasePort(nullptr);
        throw probe::Error("no recording at " + args[1].toStdString());
    }
    const bool ok = bed.SaveArchive();
    // Unregistered before the result is looked at, so the failure path needs no clean-up of its
    // own.
    bed::SetDatabasePort(nullptr);
    if (!ok) throw probe::Error("the recording was not archived");
    // Built from the record after archiving, without an extension; the loop below adds each in
    // turn and lists only the files that exist.
    const QString t = d->sDBPath + u'/' + bed.ExamInfo.sFilePath;
    QJsonArray files;
    for (const char* ext : {".trc", ".rpt1", ".rpt12", ".ptg", ".mvs", ".nbp"})
        if (QFileInfo::exists(t + QLatin1String(ext))) files.append(t + QLatin1String(ext));
    clsExamInfo row;
    // Read back from the database, so the answer shows what was stored and not what the bed holds
    // in memory.
    if (!d->Exam_GetOne(bed.ExamInfo.nExamID, row)) throw probe::Error("the new row cannot be read");
    return QJsonObject{{QStringLiteral("nExamID"), bed.ExamInfo.nExamID},
                       {QStringLiteral("files"), files},
                       {QStringLiteral("row"), ToJson(row)}};
}

namespace probe {

std::function<void(const QString&)> RebuildProgress() {
    // The variable is read once, when the callback is made, and kept in it; later changes to the
    // environment have no effect.
    return [sStopAt = qEnvironmentVariable("CALVORA_PROBE_STOP_AT")](const QString& s) {
        std::fputs((s + u'\n').toUtf8().constData(), stderr);
        // Flushed at once, so the line is visible before the process may stop below.
        std::fflush(stderr);
        // SIGSTOP halts the whole process at the first message with the given beginning, until it
        // is continued or killed from outside, which holds a rebuild at a chosen step. The check
        // for empty is needed because each text starts with an empty one.
        if (!sStopAt.isEmpty() && s.startsWith(sStopAt)) (void)::raise(SIGSTOP);
    };
}

}  // namespace probe
