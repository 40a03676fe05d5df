/*
 * Matches a report kind to its printing object, gives that object the bed's data, and records the
 * kind only after a branch has accepted it.
 */
#include "Viewer/printing/ReportJob.h"

#include "Viewer/bed/clsDevice.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/clsPrnCTG.h"
#include "Viewer/printing/clsPrnLists.h"
#include "Viewer/printing/clsPrnPTG.h"
#include "Viewer/printing/mdlReport.h"

namespace report {

bool PrepareDocument(const QString& sKind, clsDevice& bed, int32_t nSelectStart, int32_t nSelectLen,
                     const cltPTG* PTGList) {
    if (sKind == u"MVSList" && gPrnMVSList) {
        gPrnMVSList->SetMVSList(bed.MVSTrend, bed.ExamInfo);
        gPrnMVSList->nSelectStart = nSelectStart;
    } else if (sKind == u"NIBPList" && gPrnNIBPList) {
        gPrnNIBPList->SetNIBPList(bed.NIBPList, bed.ExamInfo);
        gPrnNIBPList->nSelectStart = nSelectStart;
    } else if (sKind == u"Partogram" && gPrnPTG && PTGList) {
        gPrnPTG->SetPTGList(*PTGList, bed.ExamInfo);
    } else if ((sKind == u"Rpt0" || sKind == u"Rpt1") && gPrnCTG) {
        // The CTG reports print the chart of the section.
        gPrnCTG->SetCTG(bed.CTG, bed.EventList);
        gPrnCTG->nShowPtr = nSelectStart;
        // Start 1200 and length 600 give 1799; start 0 with length 0 gives -1, which
        // clsPrnCTG::EndDot takes as no limit.
        gPrnCTG->nEndPtr = nSelectStart + nSelectLen - 1;
    } else {
        // An unknown kind, a missing printing object or a null PTGList ends here, and gRptKind
        // still names the earlier document.
        return false;
    }
    gRptKind = sKind;
    return mdlReport::Document(sKind) != nullptr;
}

}  // namespace report
