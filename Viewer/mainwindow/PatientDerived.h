#pragma once
// What the patient dialog derives from a date the user entered on a live bed: the age from the
// birthday and the gestational age from the expected date of confinement. A pure function of the
// dates and the switches, so the rules are checked as a table.
#include <cstdint>
#include <optional>

#include "common/vb/Date.h"

namespace patient {

enum class DerivedBox { kOther, kBirthday, kEDC };

struct DerivedInput {
    DerivedBox box = DerivedBox::kOther;
    vb::Date tValue = vb::kNullDate;  // the date the box now holds
    vb::Date tNow = vb::kNullDate;
    int32_t nDataType = 1;  // derived values only for the live bed (1)
    bool bAgeRow = true;    // the age row is shown
    bool bGesRow = true;    // the gestation rows are shown
};

struct Derived {
    std::optional<int32_t> nAge;  // the age box's new value
    std::optional<int32_t> nGesWeek, nGesDay;
};

// Age: whole years, kept only within the age row's range 1..99. Gestation: 280 days less the whole
// days from today to the EDC, kept only within 2..356 days (as weeks and days, without the week
// row's own range).
[[nodiscard]] Derived CalcDerived(const DerivedInput& in);

}  // namespace patient
