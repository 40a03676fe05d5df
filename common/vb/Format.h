#pragma once
// Display formats in the patterns the program uses: numbers ("#0", "0.0", "#0.0", "#,##0", "00")
// and dates ("yyyy-mm-dd hh:mm:ss", "mm/dd/yyyy", "ddddd", "-yyyymm"). In date patterns "/" and ":"
// stand for the user's date and time separators; numbers use the user's decimal and group marks.
#include <QString>

#include "common/vb/Date.h"

namespace vb {

// Number pattern: '0' a digit always shown, '#' a digit shown when significant, '.' the decimal
// mark, ',' between digits of the integer part groups thousands; other characters are copied.
// A pattern of two sections "pos;neg" formats negative numbers (without their sign) by the second,
// a third section "pos;neg;zero" formats the value 0; an empty section falls back to the first.
// Halves round away from zero, as the display format always did.
[[nodiscard]] QString FormatNumber(double value, const QString& pattern);

// Date pattern tokens, in any letter case: yyyy yy, mmmm mmm mm m (minutes after an hour token or
// before a seconds token), dddddd ddddd dddd ddd dd d, hh h, nn n, ss s, ttttt, AM/PM, A/P,
// "quoted" and \x literals.
[[nodiscard]] QString FormatDate(Date d, const QString& pattern);

// The general date text: short date and long time, the date alone when the time is 0, the time
// alone when the date is day 0.
[[nodiscard]] QString GeneralDate(Date d);

// The user's separators, taken from the default locale.
[[nodiscard]] QString DateSeparator();
[[nodiscard]] QString TimeSeparator();

// A number in its shortest general text with the user's decimal mark (VB Str/CStr without a pattern).
[[nodiscard]] QString GeneralNumber(double value);

}  // namespace vb
