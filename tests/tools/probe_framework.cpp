// Checks of the constants, ini files, conversions, ticks and the error log.
#include <QJsonArray>
#include <QJsonObject>

#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"
#include "common/vb/Convert.h"
#include "tests/tools/probe.h"

PROBE_COMMAND("const", 1, "PROGDIR", .nProgDirArg = 0) {
    platform::SetProgramFolder(args[0]);
    mdlDefine::LoadConst();
    QJsonObject o;
    // An entry without a number is taken as text and dereferenced, so each entry needs one of the
    // two. LoadConst has to run before this loop.
    for (const auto& c : mdlDefine::ConstTable())
        o.insert(QString::fromLatin1(c.name), c.number ? QJsonValue(*c.number) : QJsonValue(*c.text));
    o.insert(QStringLiteral("conCTGDotPerMinute"), conCTGDotPerMinute);
    o.insert(QStringLiteral("conCTGDotPerHour"), conCTGDotPerHour);
    o.insert(QStringLiteral("conMaxCTGDot"), conMaxCTGDot);
    QJsonArray names;
    for (const QString& n : gDevName) names.append(n);
    o.insert(QStringLiteral("gDevName"), names);
    return o;
}

PROBE_COMMAND("ini", 4, "FILE SECTION KEY DEFAULT") {
    return mdlFunLib::ReadIni(args[0], args[1], args[2], args[3]);
}

PROBE_COMMAND("val", 1, "TEXT") {
    return probe::Number(vb::Val(args[0]));
}

PROBE_COMMAND("round", 1, "X") {
    // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return probe::Number(vb::RoundHalfEven(probe::ParseNumber(args[0])));
}

PROBE_COMMAND("tick-diff", 2, "A B") {
    // Both ticks are taken as signed 32-bit values, in which a counter past 2147483647 shows as
    // negative: 2147483648 is written -2147483648.
    return mdlFunLib::TickDiff(probe::ParseInt32(args[0]), probe::ParseInt32(args[1]));
}

PROBE_COMMAND("tick-add", 2, "A B") {
    return mdlFunLib::TickAdd(probe::ParseInt32(args[0]), probe::ParseInt32(args[1]));
}

PROBE_COMMAND("errlog", 4, "DIR SOURCE NUMBER TEXT", .nProgDirArg = 0) {
    platform::SetProgramFolder(args[0]);
    const int32_t number = probe::ParseInt32(args[2]);
    // The order differs from the command line: the text comes second and the number goes into the
    // last argument.
    mdlFunLib::LogError(args[1], args[3], 0, {number, QString()});
    // Answers with the log file, not with the text logged, so the caller can look into it.
    return mdlFunLib::ErrorLogFile();
}
