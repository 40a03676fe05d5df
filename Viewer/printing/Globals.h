#pragma once
// The viewer's process-wide printing objects. The start-up creates them in its fixed order after
// the print palette and the shut-down deletes them; null until created.
#include <QString>

class clsPrnAttr;
class clsPrnRpt;
class clsPrnCTG;
class clsPrnMVSList;
class clsPrnNIBPList;
class clsPrnRpt0;
class clsPrnRpt1;
class clsPrnPTG;

extern clsPrnAttr* gPrnAttr;
extern clsPrnRpt* gPrnRpt;
extern clsPrnCTG* gPrnCTG;
extern clsPrnMVSList* gPrnMVSList;
extern clsPrnNIBPList* gPrnNIBPList;
extern clsPrnRpt0* gPrnRpt0;
extern clsPrnRpt1* gPrnRpt1;
extern clsPrnPTG* gPrnPTG;

// The document the print dialog shows: "Rpt0", "MVSList", "NIBPList", "Rpt1" or "Partogram"
// (compared exactly); empty until a document is prepared.
extern QString gRptKind;
