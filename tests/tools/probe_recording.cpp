// Checks of the trend (.mvs) and NIBP (.nbp) files: a file as the store loads it, and a file the
// store writes from entries given as JSON.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <vector>

#include "Viewer/recording/clsMVSTrend.h"
#include "Viewer/recording/clsNIBPList.h"
#include "common/mdlFunLib.h"
#include "common/vb/Date.h"
#include "tests/tools/probe.h"

namespace {

// The order is that of the value arguments of GetData and AddData, because a column is matched to
// its value by index alone: v[0] is HR and v[7] is Temp2. Reordering the names would mislabel the
// values without any error.
const QStringList kTrendColumns{"HR", "SpO2", "SYS", "DIA", "MAP", "RR", "Temp1", "Temp2"};
const QStringList kNibpColumns{"SYS", "DIA", "MAP"};

struct Entry {
    vb::Date tCheck = vb::kNullDate;
    // One value for each column, eight for a trend and three for NIBP. Dump indexes this by column
    // without checking, so whoever fills an entry must supply the full number.
    std::vector<uint8_t> values;
};

QJsonObject Dump(const QStringList& columns, const std::vector<Entry>& entries) {
    QJsonArray list;
    for (const Entry& e : entries) {
        QJsonObject o;
        // A time outside the calendar (a damaged file) has no text.
        o.insert(QStringLiteral("time"),
                 vb::ToQDateTime(e.tCheck).isValid() ? mdlFunLib::DateTimeToStr(e.tCheck) : QString());
        for (qsizetype c = 0; c < columns.size(); ++c) o.insert(columns[c], e.values[static_cast<size_t>(c)]);
        list.append(o);
    }
    return QJsonObject{{QStringLiteral("count"), static_cast<int>(entries.size())},
                       {QStringLiteral("entries"), list}};
}

// Entries from JSON: an array of objects, or an object holding them under "entries"; each has
// "time" as "yyyy-mm-dd hh:mm:ss" and the column values 0..255 (a missing value is 255).
std::vector<Entry> Parse(const QString& json, const QStringList& columns) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError)
        throw probe::Error("bad JSON: " + err.errorString().toStdString());
    // Valid JSON without an "entries" array gives an empty list rather than an error, and the
    // write commands then save a store without entries.
    const QJsonArray list =
        doc.isArray() ? doc.array() : doc.object().value(QStringLiteral("entries")).toArray();
    std::vector<Entry> out;
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        Entry e;
        // The entry is appended only after all its values have passed, so out.size() in the
        // message is the zero-based index of the entry being read.
        if (!vb::ParseIsoDate(o.value(QStringLiteral("time")).toString(), &e.tCheck))
            throw probe::Error("bad time in entry " + std::to_string(out.size()));
        for (const QString& c : columns) {
            // The default also replaces a value that is not a whole number: 36.5 and the text
            // "120" both become 255.
            const int n = o.value(c).toInt(255);
            // The range is tested before the cast to a byte, which would otherwise turn 256 into 0
            // unnoticed.
            if (n < 0 || n > 255) throw probe::Error("value out of 0..255: " + c.toStdString());
            e.values.push_back(static_cast<uint8_t>(n));
        }
        out.push_back(e);
    }
    return out;
}

// Existence and size are read from the disk after the save has returned, independently of what the
// save reported. A missing file has size 0.
QJsonObject Written(const QString& file, bool ok, size_t count) {
    const QFileInfo fi(file);
    return QJsonObject{
        {QStringLiteral("result"), ok},
        {QStringLiteral("count"), static_cast<int>(count)},
        {QStringLiteral("exists"), fi.isFile()},
        {QStringLiteral("size"), fi.isFile() ? probe::Number(static_cast<double>(fi.size())) : 0}};
}

}  // namespace

PROBE_COMMAND("mvs", 1, "FILE") {
    clsMVSTrend trend;
    trend.SetFileName(args[0]);
    if (!trend.LoadFile(false)) throw probe::Error("the trend file does not load");
    std::vector<Entry> entries;
    for (int i = 0; i < trend.Count(); ++i) {
        Entry e;
        // GetData writes through references to the elements, so the vector must have its eight
        // elements before they are bound.
        e.values.resize(8);
        auto& v = e.values;
        (void)trend.GetData(i, e.tCheck, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        entries.push_back(e);
    }
    return Dump(kTrendColumns, entries);
}

PROBE_COMMAND("nbp", 1, "FILE") {
    clsNIBPList list;
    list.SetFileName(args[0]);
    if (!list.LoadFile(false)) throw probe::Error("the NIBP file does not load");
    std::vector<Entry> entries;
    for (int i = 0; i < list.Count(); ++i) {
        Entry e;
        // Sized first for the same reason as in the trend command, here for three values.
        e.values.resize(3);
        (void)list.GetData(i, e.tCheck, e.values[0], e.values[1], e.values[2]);
        entries.push_back(e);
    }
    return Dump(kNibpColumns, entries);
}

PROBE_COMMAND("mvs-write", 2, "FILE JSON") {
    // All entries are parsed before the store is filled, so bad JSON, a bad time or a value out of
    // range ends the command before any file is written.
    const std::vector<Entry> entries = Parse(args[1], kTrendColumns);
    clsMVSTrend trend;
    for (const Entry& e : entries) {
        const auto& v = e.values;
        // A result of 0 means the entry was not taken. The command stops there, without saving a
        // shortened trend.
        if (trend.AddData(e.tCheck, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) == 0)
            throw probe::Error("more entries than the trend holds");
    }
    // A failed save is not thrown as an error; it appears as "result": false beside what is found
    // on the disk.
    return Written(args[0], trend.SaveToFile(args[0]), entries.size());
}

PROBE_COMMAND("nbp-write", 2, "FILE JSON") {
    const std::vector<Entry> entries = Parse(args[1], kNibpColumns);
    clsNIBPList list;
    for (const Entry& e : entries) {
        // As with the trend, an entry that is refused ends the command before the save.
        if (list.AddData(e.tCheck, e.values[0], e.values[1], e.values[2]) == 0)
            throw probe::Error("more entries than the NIBP list holds");
    }
    return Written(args[0], list.SaveToFile(args[0]), entries.size());
}
