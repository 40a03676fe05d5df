// The patient dialog's derived age and gestation, as a table of dates around the edges.
#include <gtest/gtest.h>

#include "Viewer/mainwindow/PatientDerived.h"

namespace {

using patient::DerivedBox;

// One row of the table. An empty optional means the result must hold no value, which differs from
// 0. The name becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct DerivedCase {
    const char* name;
    DerivedBox box;
    vb::Date tValue;
    vb::Date tNow;
    int32_t nDataType;
    std::optional<int32_t> nAge, nGesWeek, nGesDay;
};

// A time of day on "now" must not count as a part of a day.
const vb::Date kNoon = 0.5;
// Carries half a day on purpose, so rows that need a whole number of days take
// vb::DatePart(kToday) first and add their offset to that.
const vb::Date kToday = vb::DateSerial(2026, 3, 14) + kNoon;

// The gestation rows count 280 days minus the days left until the date. With 278 days left that is
// 2 days, or week 0 day 2; 76 days past gives 356, or week 50 day 6. At 280 days ahead (0 days)
// and 77 past (357, a full week 51) nothing is derived. The 0.9 in EDCToday shows that the entered
// date's time is dropped as well.
const DerivedCase kCases[] = {
    {"DayBeforeBirthday",
     DerivedBox::kBirthday,
     vb::DateSerial(1990, 6, 15),
     vb::DateSerial(2024, 6, 14) + kNoon,
     1,
     33,
     {},
     {}},
    {"OnBirthday",
     DerivedBox::kBirthday,
     vb::DateSerial(1990, 6, 15),
     vb::DateSerial(2024, 6, 15),
     1,
     34,
     {},
     {}},
    // 365 days back across 29 February: a birthday the row takes, but age 0 fails the age range.
    {"LeapYearGivesAgeZero",
     DerivedBox::kBirthday,
     vb::DateSerial(2023, 3, 2),
     vb::DateSerial(2024, 3, 1),
     1,
     {},
     {},
     {}},
    {"BornOn29February",
     DerivedBox::kBirthday,
     vb::DateSerial(2000, 2, 29),
     vb::DateSerial(2025, 3, 1),
     1,
     25,
     {},
     {}},
    {"HundredYearsIsNoAge",
     DerivedBox::kBirthday,
     vb::DateSerial(1924, 1, 1),
     vb::DateSerial(2024, 6, 1),
     1,
     {},
     {},
     {}},
    {"EDC280DaysAhead", DerivedBox::kEDC, vb::DatePart(kToday) + 280, kToday, 1, {}, {}, {}},
    {"EDC278DaysAhead", DerivedBox::kEDC, vb::DatePart(kToday) + 278, kToday, 1, {}, 0, 2},
    {"EDCToday", DerivedBox::kEDC, vb::DatePart(kToday) + 0.9, kToday, 1, {}, 40, 0},
    {"EDC76DaysPast", DerivedBox::kEDC, vb::DatePart(kToday) - 76, kToday, 1, {}, 50, 6},
    {"EDC77DaysPast", DerivedBox::kEDC, vb::DatePart(kToday) - 77, kToday, 1, {}, {}, {}},
    {"ArchiveRecordDerivesNothing", DerivedBox::kEDC, vb::DatePart(kToday), kToday, 2, {}, {}, {}},
    {"TraceFileDerivesNothing", DerivedBox::kBirthday, vb::DateSerial(1990, 6, 15), kToday, 4, {}, {}, {}},
    {"OtherBoxDerivesNothing", DerivedBox::kOther, vb::DatePart(kToday), kToday, 1, {}, {}, {}},
};

class PatientDerived : public ::testing::TestWithParam<DerivedCase> {};

// Whole optionals are compared, so a row fails both on a wrong number and on a value where none is
// expected.
TEST_P(PatientDerived, FromTheDate) {
    const DerivedCase& c = GetParam();
    patient::DerivedInput in;
    in.box = c.box;
    in.tValue = c.tValue;
    in.tNow = c.tNow;
    in.nDataType = c.nDataType;
    const patient::Derived d = patient::CalcDerived(in);
    EXPECT_EQ(d.nAge, c.nAge);
    EXPECT_EQ(d.nGesWeek, c.nGesWeek);
    EXPECT_EQ(d.nGesDay, c.nGesDay);
}

INSTANTIATE_TEST_SUITE_P(Table, PatientDerived, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DerivedCase>& p) {
                             return std::string(p.param.name);
                         });

// A row that is hidden gets no derived value.
TEST(PatientDerivedRows, HiddenRowsDeriveNothing) {
    patient::DerivedInput in;
    in.box = DerivedBox::kBirthday;
    in.tValue = vb::DateSerial(1990, 6, 15);
    in.tNow = kToday;
    // The date itself gives a usable age, 35 on 14 March 2026, so it is not what empties the
    // result.
    in.bAgeRow = false;
    EXPECT_FALSE(patient::CalcDerived(in).nAge);
    // The same input is reused with bAgeRow still false; a date of today stands for week 40 in the
    // table above.
    in.box = DerivedBox::kEDC;
    in.tValue = vb::DatePart(kToday);
    in.bGesRow = false;
    EXPECT_FALSE(patient::CalcDerived(in).nGesWeek);
}

}  // namespace
