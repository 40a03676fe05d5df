/*
 * Moves recordings between CSV text and three parallel byte channels, and packs those channels
 * into trace bytes. Reading by name resolves a folder, from the environment or the shared data
 * directory, and passes the path to the file reader. A file that won't open gives an empty
 * recording, which the golden trace passes on as empty bytes. Row times are not kept: a sample's
 * index stands for its second.
 */
#include "tests/support/RealCtg.h"

#include <QFile>
#include <QList>

#include "common/vb/Date.h"
#include "tests/support/TestEnv.h"

namespace testsupport {

QString RealCtgDir() {
    const QString env = qEnvironmentVariable("CALVORA_SHARED_DIR");
    return env.isEmpty() ? SharedDataDir() + QStringLiteral("/ctg-real") : env;
}

std::string RealCtgMissing() {
    return "the real recordings are not at " + RealCtgDir().toStdString() +
           " (set CALVORA_SHARED_DIR to their folder to run this check)";
}

RealCtg ReadRealCtg(const QString& name) {
    return ReadRealCtgFile(RealCtgDir() + u'/' + name + QStringLiteral(".csv"));
}

bool WriteCtgCsv(const QString& path, const RealCtg& ctg) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QByteArray text = "second,fhr1,fhr2,ua\n";
    // fhr1 sets the row count, so fhr2 and ua must be at least as long. The casts keep 255 from
    // printing as -1 where char is signed.
    for (qsizetype i = 0; i < ctg.fhr1.size(); ++i)
        text += QByteArray::number(i) + ',' + QByteArray::number(static_cast<uint8_t>(ctg.fhr1[i])) + ',' +
                QByteArray::number(static_cast<uint8_t>(ctg.fhr2[i])) + ',' +
                QByteArray::number(static_cast<uint8_t>(ctg.ua[i])) + '\n';
    // The flush brings out a disk error that buffering would hide from write().
    return f.write(text) == text.size() && f.flush();
}

RealCtg ReadRealCtgFile(const QString& path) {
    RealCtg r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return r;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith("second")) continue;
        const QList<QByteArray> cols = line.split(',');
        // A dropped short row leaves no gap, so later rows move one second earlier.
        if (cols.size() < 4) continue;
        const auto byte = [](const QByteArray& s) {
            bool ok = false;
            const int v = s.toInt(&ok);
            // "140" is kept; "", "12.5", "-1" and "300" become 255, no value.
            return static_cast<char>(ok && v >= 0 && v <= 255 ? v : 255);
        };
        r.fhr1.append(byte(cols[1]));
        r.fhr2.append(byte(cols[2]));
        r.ua.append(byte(cols[3]));
    }
    return r;
}

QByteArray RealCtgTrace(const RealCtg& ctg, double tStart, const std::vector<TrcEvent>& marks) {
    TrcContent c;
    c.flags = {1, 1, 1, 0, 0, 0};
    c.channels[0] = ctg.fhr1;
    c.channels[1] = ctg.fhr2;
    c.channels[2] = ctg.ua;
    c.events.push_back(TrcEvent{10, tStart, 0, QByteArray()});
    c.events.insert(c.events.end(), marks.begin(), marks.end());
    return BuildTrc30(c);
}

QByteArray GoldenChartTrace() {
    const RealCtg rec = ReadRealCtg(QStringLiteral("train01"));
    if (rec.Empty()) return {};
    const double t0 = vb::MakeDate(2026, 3, 14, 8, 0, 0);
    const auto mark = [t0](int32_t nID, int minute, const char* text) {
        // Days for the time, seconds for the dot: minute 32 is 08:32, dot 1920.
        return TrcEvent{nID, t0 + minute / 1440.0, minute * 60, QByteArray(text)};
    };
    return RealCtgTrace(rec, t0,
                        {mark(2, 32, ""), mark(3, 35, "Position change"), mark(4, 40, ""),
                         mark(13, 41, "e064g0785064"), mark(1, 44, ""), mark(11, 47, "Bed 2")});
}

}  // namespace testsupport
