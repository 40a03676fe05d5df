#pragma once
// The rules the partogram window applies around its record editor, without a window: which time a
// new record may take (or why none), the bounds of a changed record's time, and how the window
// opens a partogram file (a file that exists but cannot be read is not to be overwritten).
#include <QString>

#include "common/vb/Date.h"

class cltPTG;

namespace partogram {

// The earliest time the editor ever allows.
[[nodiscard]] vb::Date EarliestEver();
// A date-time cut to its minute.
[[nodiscard]] vb::Date ToMinute(vb::Date t);

// What adding a record may do at tNow: refused with a text number (143 the list is full, 144 no
// room within one day of the first record), or the editor's bounds and the suggested time (Now cut
// to the minute, raised to the earliest bound; it may lie after the latest one, when the editor
// shows the time empty).
struct AddPlan {
    int nRefusal = 0;
    vb::Date tMin = vb::kNullDate;
    vb::Date tMax = vb::kNullDate;
    vb::Date tTime = vb::kNullDate;
};
[[nodiscard]] AddPlan PlanAdd(const cltPTG& list, vb::Date tNow, int nMaxCount);

// The bounds of record n's (1-based) time when it is changed: one minute away from its neighbours,
// and within one day of the first record for the last one (of the last record for the first one).
// A single record may take any time up to Now.
struct Bounds {
    vb::Date tMin = vb::kNullDate;
    vb::Date tMax = vb::kNullDate;
};
[[nodiscard]] Bounds EditBounds(const cltPTG& list, int n, vb::Date tNow);

// How a partogram file opened: none yet (missing or empty, the window starts a new one), read, or
// present but unreadable (damaged or another version: shown empty and read-only, never rewritten).
enum class FileState { kNew, kLoaded, kUnreadable };
[[nodiscard]] FileState OpenFile(cltPTG& list, const QString& sFile);

}  // namespace partogram
