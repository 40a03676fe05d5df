#pragma once
// Points the printed documents at a bed's stores before the print dialog opens, and names the
// document the dialog shows (gRptKind).
#include <QString>
#include <cstdint>

class clsDevice;
class cltPTG;

namespace report {

// False when the kind names no document this program prints (the dialog is then not opened).
bool PrepareDocument(const QString& sKind, clsDevice& bed, int32_t nSelectStart, int32_t nSelectLen,
                     const cltPTG* PTGList);

}  // namespace report
