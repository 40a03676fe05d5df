// The patient dialog's derived values: age from the birthday, gestation from the EDC.
#include "Viewer/mainwindow/PatientDerived.h"

#include "Viewer/framework/mdlApp.h"

namespace patient {

namespace {

constexpr int32_t kMinAge = 1, kMaxAge = 99;
constexpr int32_t kTermDays = 280;
constexpr int32_t kMinGesDays = 2, kMaxGesDays = 356;

}  // namespace

Derived CalcDerived(const DerivedInput& in) {
    Derived out;
    // Values left empty mean that nothing could be derived, as for a bed that isn't live.
    if (in.nDataType != 1) return out;
    if (in.box == DerivedBox::kBirthday && in.bAgeRow) {
        const int32_t nAge = mdlApp::GetAge(in.tNow, in.tValue);
        if (nAge >= kMinAge && nAge <= kMaxAge) out.nAge = nAge;
    } else if (in.box == DerivedBox::kEDC && in.bGesRow) {
        // An EDC 100 days ahead gives 280 - 100 = 180 days, which is 25 weeks and 5 days. A passed
        // EDC makes the difference negative, so the result grows beyond 280.
        const auto days = static_cast<int32_t>(kTermDays - (vb::DatePart(in.tValue) - vb::DatePart(in.tNow)));
        if (days >= kMinGesDays && days <= kMaxGesDays) {
            out.nGesWeek = days / 7;
            out.nGesDay = days % 7;
        }
    }
    return out;
}

}  // namespace patient
