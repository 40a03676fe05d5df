/*
 * Defines the shared printing pointers and the document kind, with their null or empty start
 * values.
 */
#include "Viewer/printing/Globals.h"

clsPrnAttr* gPrnAttr = nullptr;
clsPrnRpt* gPrnRpt = nullptr;
clsPrnCTG* gPrnCTG = nullptr;
clsPrnMVSList* gPrnMVSList = nullptr;
clsPrnNIBPList* gPrnNIBPList = nullptr;
clsPrnRpt0* gPrnRpt0 = nullptr;
clsPrnRpt1* gPrnRpt1 = nullptr;
clsPrnPTG* gPrnPTG = nullptr;
QString gRptKind;
