// `probe live`: the viewer's live core run headless for a number of seconds of real time, then the
// live bed saved and its state printed.
#include <QJsonObject>

#include "tests/tools/probe.h"
#include "tests/tools/probe_liverun.h"

PROBE_COMMAND("live", -1, "PROGDIR SECONDS [--start-vido]", .nProgDirArg = 0) {
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && args[2] != QLatin1String("--start-vido")))
        throw probe::Error("usage: live PROGDIR SECONDS [--start-vido]");
    const int32_t nSeconds = probe::ParseInt32(args[1]);
    if (nSeconds < 0) throw probe::Error("SECONDS must not be negative");
    try {
        liverun::HeadlessViewer viewer(args.size() == 3);
        viewer.Run(static_cast<int64_t>(nSeconds) * 1000);
        return viewer.SaveAndReport();
    } catch (const std::runtime_error& e) {
        throw probe::Error(e.what());
    }
}
