#pragma once
// A trace file with the stores it loads into (curves, events, exam record), for every probe that
// reads one.
#include <QString>
#include <string>

#include "tests/support/TraceStores.h"
#include "tests/tools/probe.h"

namespace probe {

struct LoadedTrace : testsupport::TraceStores {
    // Loads the file or ends the probe with an error naming it.
    void Load(const QString& sPath) {
        trc.SetFileName(sPath);
        if (!trc.LoadFile(false)) throw Error("cannot load " + sPath.toStdString());
    }
};

}  // namespace probe
