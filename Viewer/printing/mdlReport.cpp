/*
 * Passes each printing step to the document that gRptKind names at that moment, and leaves the
 * document's part out when the kind is unknown or its object is null.
 */
#include "Viewer/printing/mdlReport.h"

#include "Viewer/printing/Globals.h"
#include "Viewer/printing/PrnDocument.h"
#include "Viewer/printing/clsPrnLists.h"
#include "Viewer/printing/clsPrnPTG.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/printing/clsPrnRpt0.h"
#include "Viewer/printing/clsPrnRpt1.h"

namespace mdlReport {

PrnDocument* Document(const QString& sKind) {
    if (sKind == u"Rpt0") return gPrnRpt0;
    if (sKind == u"MVSList") return gPrnMVSList;
    if (sKind == u"NIBPList") return gPrnNIBPList;
    if (sKind == u"Rpt1") return gPrnRpt1;
    if (sKind == u"Partogram") return gPrnPTG;
    return nullptr;
}

void Report_InitPaper(const QString&) {
    // The document goes first because it may choose the page direction, as clsPrnRpt1 does, before
    // SetupPaper runs.
    if (PrnDocument* d = Document(gRptKind)) d->InitPaper();
    if (gPrnRpt != nullptr) gPrnRpt->SetupPaper();
}

void Report_InitPageList(QStringList& cbo) {
    if (gPrnRpt != nullptr) gPrnRpt->SetupPaper();
    if (PrnDocument* d = Document(gRptKind)) d->InitPageList(cbo);
}

void Report_PrintMain(const QString& sPageName) {
    if (PrnDocument* d = Document(gRptKind)) d->PrintMain(sPageName);
}

}  // namespace mdlReport
