#pragma once
// A trace file object bound to stores of its own (curves, marks, exam record), for the checks that
// read back what a bed or a program wrote. Header-only: the test links the recording library.
#include <QString>

#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsTrc.h"

namespace testsupport {

struct TraceStores {
    clsCTG ctg;
    clsEventList events;
    clsExamInfo exam;
    clsTrc trc;

    TraceStores() {
        trc.SetCTG(ctg);
        trc.SetEventList(events);
        trc.SetExamInfo(exam);
    }
    explicit TraceStores(const QString& sFile) : TraceStores() { trc.SetFileName(sFile); }
    TraceStores(const TraceStores&) = delete;
    TraceStores& operator=(const TraceStores&) = delete;
};

}  // namespace testsupport
