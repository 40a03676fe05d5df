#pragma once
// Date-times as the stored files and the settings hold them: a double counting days from
// 1899-12-30 (day 0), the fraction being the time of day. The null date is 2.0 (1900-01-01).
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace vb {

using Date = double;
inline constexpr Date kNullDate = 2.0;

[[nodiscard]] Date DateSerial(int year, int month, int day);
[[nodiscard]] Date TimeSerial(int hour, int minute, int second);
[[nodiscard]] Date MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Conversion to and from Qt, to the millisecond, by the date and time fields. A date outside Qt's
// range gives an invalid QDateTime; a time in the hour the local clock skips comes back in UTC.
[[nodiscard]] Date FromQDateTime(const QDateTime& dt);
[[nodiscard]] QDateTime ToQDateTime(Date d);

// The date and time fields of a date-time, without a time zone (cheaper than a local QDateTime,
// whose making asks the system's zone rules). Invalid outside the calendar's range.
struct DateTimeFields {
    QDate d;
    QTime t;
    [[nodiscard]] QDate date() const { return d; }
    [[nodiscard]] QTime time() const { return t; }
    [[nodiscard]] bool isValid() const { return d.isValid() && t.isValid(); }
};
[[nodiscard]] DateTimeFields SplitDate(Date d);

// Parts of a date-time (VB Year, Month, Day, Hour, Minute, Second, Weekday with Sunday = 1).
[[nodiscard]] int Year(Date d);
[[nodiscard]] int Month(Date d);
[[nodiscard]] int Day(Date d);
[[nodiscard]] int Hour(Date d);
[[nodiscard]] int Minute(Date d);
[[nodiscard]] int Second(Date d);
[[nodiscard]] int Weekday(Date d);

// Whole days (the date without its time) and the time of day as a fraction.
[[nodiscard]] Date DatePart(Date d);
[[nodiscard]] double TimePart(Date d);

// The same date-time at the nearest whole second.
[[nodiscard]] Date RoundToSecond(Date d);

// Adds seconds, keeping whole seconds exact.
[[nodiscard]] Date AddSeconds(Date d, int64_t seconds);

// Parses "yyyy-mm-dd hh:mm:ss", "yyyy-mm-dd" or "yyyy-m-d h:m:s" (numbers without leading zeros).
// Returns false when the text is not a valid date-time.
[[nodiscard]] bool ParseIsoDate(const QString& s, Date* out);

}  // namespace vb
