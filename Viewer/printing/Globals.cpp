#include "Viewer/printing/Globals.h"

clsPrnAttr* gPrnAttr = nullptr;
clsPrnRpt* gPrnRpt = nullptr;
clsPrnCTG* gPrnCTG = nullptr;
clsPrnMVSList* gPrnMVSList = nullptr;
clsPrnNIBPList* gPrnNIBPList = nullptr;
clsPrnPTG* gPrnPTG = nullptr;
QString gRptKind;
