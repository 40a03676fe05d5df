#pragma once
// The headers and row texts of the vital-sign trend and the NIBP list, as the bed view's list
// panes show them and the printed lists print them: the check time in the user's date format with
// hours and minutes, and each value through its value descriptor (gBioValueList), "- - -" for no
// value. Without the descriptors the value texts are empty.
#include <QStringList>
#include <cstdint>

class clsMVSTrend;
class clsNIBPList;

namespace listtext {

// Time, MHR, MSpO2, NIBP (unit), RR, Temp (unit).
[[nodiscard]] QStringList MVSHeaders();
// The entry's six cells; empty for an index outside the entries.
[[nodiscard]] QStringList MVSRow(const clsMVSTrend& trend, int32_t nIndex);
// Time, SYS, DIA, MAP (each with its unit).
[[nodiscard]] QStringList NIBPHeaders();
[[nodiscard]] QStringList NIBPRow(const clsNIBPList& list, int32_t nIndex);

}  // namespace listtext
