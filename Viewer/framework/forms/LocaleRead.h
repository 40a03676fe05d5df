#pragma once
// Typed numbers and dates read as the user writes them: under the user's locale (decimal and
// group marks, date order and separators).
#include <QString>

#include "common/vb/Date.h"

namespace mdlInput {

// A number with the locale's decimal and group marks, a sign and an exponent; blanks around it are
// allowed. False when the text is no number.
[[nodiscard]] bool ReadLocaleNumber(const QString& sText, double* out);

// A date, a date with a time, or a time alone (on day 0). Day, month and year stand in the order of
// sFormat when it is a day-first or month-first numeric pattern ("dd/mm/yyyy", "mm/dd/yyyy"), else
// in the order of the locale's short date; a first part of three or four digits is always the year,
// so a year-first field ("yyyy-mm-dd") takes its own form and the locale's ("3/5/24"). Two-digit
// years 00-29 are 2000-2029, 30-99 are 1930-1999. A month may be named, long or short, in the user's
// language or in English ("March 5, 2024", "5. März 2024"), after an optional weekday that must
// be the date's own. False when the text is no valid date.
[[nodiscard]] bool ReadLocaleDate(const QString& sText, const QString& sFormat, vb::Date* out);

}  // namespace mdlInput
