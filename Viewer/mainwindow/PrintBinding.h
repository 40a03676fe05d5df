#pragma once
// What the print dialog's opener does with a prepared job before the dialog asks for its first
// page: the job's data bound to the document its kind names (and, for the two CTG documents, to
// the printed chart), the selection handed over, and the kind named in gRptKind.
namespace viewcmd {
struct PrintJob;
}
class clsDevice;

namespace viewcmd {

// False, with gRptKind left empty, when the kind names no document, its document does not exist
// or the job lacks the data it needs (the partogram's records, the scoring result).
bool BindPrintJob(clsDevice& bed, const PrintJob& job);

}  // namespace viewcmd
