/*
 * Works out which times a partogram record may take and sorts the outcome of opening its file.
 * Records are numbered from 1, and the bounds lean on the list being in time order. Only the load
 * changes the list.
 */
#include "Viewer/recording/PartogramEdit.h"

#include <algorithm>

#include "Viewer/recording/clsPTG.h"
#include "common/funlib/Files.h"
#include "common/funlib/Tick.h"

namespace partogram {

namespace {

constexpr int64_t kMinute = 60;
constexpr int64_t kDay = 86400;

vb::Date TimeOf(const cltPTG& list, int n) {
    return list.Item(n)->tTime;
}

}  // namespace

vb::Date EarliestEver() {
    return vb::MakeDate(2000, 1, 1);
}

// The seconds are taken off the rounded value, so both steps work on the same whole second.
vb::Date ToMinute(vb::Date t) {
    const vb::Date r = vb::RoundToSecond(t);
    return vb::AddSeconds(r, -vb::Second(r));
}

AddPlan PlanAdd(const cltPTG& list, vb::Date tNow, int nMaxCount) {
    AddPlan plan;
    if (list.Count() >= nMaxCount) {
        plan.nRefusal = 143;
        return plan;
    }
    plan.tTime = ToMinute(tNow);
    if (list.Count() == 0) {
        plan.tMin = EarliestEver();
        plan.tMax = tNow;
        return plan;
    }
    plan.tMin = mdlFunLib::RoundDate(vb::AddSeconds(TimeOf(list, list.Count()), kMinute));
    plan.tMax = mdlFunLib::RoundDate(vb::AddSeconds(TimeOf(list, 1), kDay));
    // With the last record at 10:00 and now 10:00:40, the suggestion 10:00 is raised to 10:01.
    if (plan.tTime < plan.tMin) plan.tTime = plan.tMin;
    if (plan.tMin > plan.tMax) plan.nRefusal = 144;
    return plan;
}

Bounds EditBounds(const cltPTG& list, int n, vb::Date tNow) {
    const int count = list.Count();
    if (count <= 1) return Bounds{EarliestEver(), tNow};
    Bounds b;
    // The clamps keep the index inside the list at either end; the day limits below then replace
    // those values. For records at 10:00, 10:30 and 11:00, the second may move from 10:01 to
    // 10:59.
    b.tMin = mdlFunLib::RoundDate(vb::AddSeconds(TimeOf(list, std::max(n - 1, 1)), kMinute));
    b.tMax = mdlFunLib::RoundDate(vb::AddSeconds(TimeOf(list, std::min(n + 1, count)), -kMinute));
    if (n == 1) b.tMin = vb::AddSeconds(TimeOf(list, count), -kDay);
    if (n == count) b.tMax = vb::AddSeconds(TimeOf(list, 1), kDay);
    return b;
}

FileState OpenFile(cltPTG& list, const QString& sFile) {
    // LoadFile takes no path, so the name must be set first.
    list.sFileName = sFile;
    if (list.LoadFile()) return FileState::kLoaded;
    // Missing or empty: a partogram begins. Anything else the reader refused must stay as it is.
    const int32_t nCheck = mdlFunLib::CheckFile(sFile, false);
    return nCheck == mdlFunLib::kFileNotFound || nCheck == mdlFunLib::kFileEmpty ||
                   nCheck == mdlFunLib::kFileNoName
               ? FileState::kNew
               : FileState::kUnreadable;
}

}  // namespace partogram
