/*
 * Hands a prepared print job's data to the global document object its kind names. Each branch
 * checks that the objects and data it needs exist before it binds anything, so a refused job
 * leaves the documents as they were. The kind is published in gRptKind only after the binding is
 * complete.
 */
#include "Viewer/mainwindow/PrintBinding.h"

#include "Viewer/bed/clsDevice.h"
#include "Viewer/mainwindow/ViewCommands.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/clsPrnCTG.h"
#include "Viewer/printing/clsPrnLists.h"
#include "Viewer/printing/clsPrnPTG.h"
#include "Viewer/printing/clsPrnRpt0.h"
#include "Viewer/printing/clsPrnRpt1.h"

namespace viewcmd {

bool BindPrintJob(clsDevice& bed, const PrintJob& job) {
    // Cleared first, so that no early return leaves the kind of an earlier job standing.
    gRptKind.clear();
    const QString& k = job.sKind;
    if (k == u"Rpt0") {
        if (gPrnCTG == nullptr || gPrnRpt0 == nullptr) return false;
        gPrnCTG->SetCTG(bed.CTG, bed.EventList);
        gPrnRpt0->SetCTG(bed.CTG, bed.ExamInfo);
        gPrnRpt0->nSelectStart = job.nSelectStart;
        gPrnRpt0->nSelectLen = job.nSelectLen;
    } else if (k == u"Rpt1") {
        if (gPrnCTG == nullptr || gPrnRpt1 == nullptr || job.pRpt1 == nullptr) return false;
        gPrnCTG->SetCTG(bed.CTG, bed.EventList);
        gPrnRpt1->SetCTG(bed.CTG, bed.EventList, bed.ExamInfo, *job.pRpt1);
        // The scored span, its end exclusive, so that its last dot is printed.
        gPrnCTG->nShowPtr = job.nSelectStart;
        // A start of 100 and a length of 50 give an end of 150, with 149 as the last position
        // inside the span.
        gPrnCTG->nEndPtr = job.nSelectStart + job.nSelectLen;
    } else if (k == u"MVSList") {
        if (gPrnMVSList == nullptr) return false;
        gPrnMVSList->SetMVSList(bed.MVSTrend, bed.ExamInfo);
        gPrnMVSList->nSelectStart = job.nSelectStart;
    } else if (k == u"NIBPList") {
        if (gPrnNIBPList == nullptr) return false;
        gPrnNIBPList->SetNIBPList(bed.NIBPList, bed.ExamInfo);
        gPrnNIBPList->nSelectStart = job.nSelectStart;
    } else if (k == u"Partogram") {
        if (gPrnPTG == nullptr || job.PTGList == nullptr) return false;
        gPrnPTG->SetPTGList(*job.PTGList, bed.ExamInfo);
    } else {
        return false;
    }
    gRptKind = k;
    return true;
}

}  // namespace viewcmd
