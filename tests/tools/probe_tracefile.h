#pragma once
// A trace file with the stores it loads into (curves, events, exam record), for every probe that
// reads one.
#include <QString>
#include <string>

#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsTrc.h"
#include "tests/tools/probe.h"

namespace probe {

struct LoadedTrace {
    clsCTG ctg;
    clsEventList events;
    clsExamInfo exam;
    clsTrc trc;

    LoadedTrace() {
        trc.SetCTG(ctg);
        trc.SetEventList(events);
        trc.SetExamInfo(exam);
    }
    LoadedTrace(const LoadedTrace&) = delete;
    LoadedTrace& operator=(const LoadedTrace&) = delete;

    // Loads the file or ends the probe with an error naming it.
    void Load(const QString& sPath) {
        trc.SetFileName(sPath);
        if (!trc.LoadFile(false)) throw Error("cannot load " + sPath.toStdString());
    }
};

}  // namespace probe
