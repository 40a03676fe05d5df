#include "common/vb/Date.h"

#include <QRegularExpression>
#include <cmath>

namespace vb {

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr int64_t kMsPerDay = 86'400'000;

// Milliseconds since the epoch on a linear time line. Negative stored dates count the whole days
// backwards but the fraction forwards (-1.25 is 1899-12-29 06:00), as the stored format defines it.
int64_t ToLinearMs(Date d) {
    const double whole = std::trunc(d);
    const double frac = std::fabs(d - whole);
    return static_cast<int64_t>(whole) * kMsPerDay + static_cast<int64_t>(std::llround(frac * kMsPerDay));
}

Date FromLinearMs(int64_t ms) {
    int64_t days = ms / kMsPerDay;
    int64_t rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        days -= 1;
    }
    const double frac = static_cast<double>(rest) / kMsPerDay;
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

// Dates the calendar arithmetic can hold; a stored value beyond them (a damaged file) has no
// millisecond count and is passed through unchanged rather than overflowing.
bool InCalendarRange(Date d) {
    return std::isfinite(d) && std::fabs(d) <= 3.0e6;
}

DateTimeFields Split(Date d) {
    return SplitDate(d);
}

// The stored value of a wall-clock reading (0 when either field is invalid).
Date FromFields(const QDate& date, const QTime& time) {
    if (!date.isValid() || !time.isValid()) return 0.0;
    const int64_t days = kEpoch.daysTo(date);
    return FromLinearMs(days * kMsPerDay + time.msecsSinceStartOfDay());
}

}  // namespace

Date DateSerial(int year, int month, int day) {
    const QDate q(year, month, day);
    if (!q.isValid()) return 0.0;
    return static_cast<double>(kEpoch.daysTo(q));
}

Date TimeSerial(int hour, int minute, int second) {
    return static_cast<double>(hour * 3600 + minute * 60 + second) / 86400.0;
}

Date MakeDate(int year, int month, int day, int hour, int minute, int second) {
    const QDate q(year, month, day);
    if (!q.isValid()) return 0.0;
    return FromFields(q, QTime(hour, minute, second));
}

Date FromQDateTime(const QDateTime& dt) {
    // Only the fields count: a local date and time in the hour the clock skips in spring is not a
    // valid local moment, but it is still the wall-clock reading the caller means.
    return FromFields(dt.date(), dt.time());
}

DateTimeFields SplitDate(Date d) {
    if (!InCalendarRange(d)) return {};
    const int64_t ms = ToLinearMs(d);
    int64_t days = ms / kMsPerDay;
    int64_t rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        days -= 1;
    }
    return {kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest))};
}

QDateTime ToQDateTime(Date d) {
    const DateTimeFields f = SplitDate(d);
    if (!f.isValid()) return {};
    const QDate date = f.d;
    const QTime time = f.t;
    // A stored value is a wall-clock reading without a zone; one that falls in the hour the local
    // clock skips keeps its fields in UTC rather than becoming an invalid local time.
    const QDateTime local(date, time);
    return local.isValid() ? local : QDateTime(date, time, Qt::UTC);
}

int Year(Date d) {
    return Split(d).date().year();
}
int Month(Date d) {
    return Split(d).date().month();
}
int Day(Date d) {
    return Split(d).date().day();
}
int Hour(Date d) {
    return Split(d).time().hour();
}
int Minute(Date d) {
    return Split(d).time().minute();
}
int Second(Date d) {
    return Split(d).time().second();
}
int Weekday(Date d) {
    return Split(d).date().dayOfWeek() % 7 + 1;
}

Date DatePart(Date d) {
    return FromFields(Split(d).date(), QTime(0, 0));
}
double TimePart(Date d) {
    return std::fabs(d - std::trunc(d));
}

Date RoundToSecond(Date d) {
    if (!InCalendarRange(d)) return d;
    const int64_t ms = ToLinearMs(d);
    const int64_t s = (ms >= 0 ? ms + 500 : ms - 500) / 1000;
    return FromLinearMs(s * 1000);
}

Date AddSeconds(Date d, int64_t seconds) {
    if (!InCalendarRange(d)) return d;
    return FromLinearMs(ToLinearMs(d) + seconds * 1000);
}

bool ParseIsoDate(const QString& s, Date* out) {
    // The stored form, "yyyy-mm-dd hh:mm:ss" with every digit in place, is read without the pattern.
    if (s.size() == 19 && s[4] == u'-' && s[7] == u'-' && s[10] == u' ' && s[13] == u':' && s[16] == u':') {
        int v[6] = {};
        static constexpr int kAt[6] = {0, 5, 8, 11, 14, 17};
        bool digits = true;
        for (int k = 0; k < 6 && digits; ++k) {
            const int len = k == 0 ? 4 : 2;
            for (int j = kAt[k]; j < kAt[k] + len; ++j) {
                const char16_t c = s[j].unicode();
                if (c < u'0' || c > u'9') {
                    digits = false;
                    break;
                }
                v[k] = v[k] * 10 + (c - u'0');
            }
        }
        if (digits) {
            const QDate date(v[0], v[1], v[2]);
            const QTime time(v[3], v[4], v[5]);
            if (!date.isValid() || !time.isValid()) return false;
            if (out) *out = FromFields(date, time);
            return true;
        }
    }
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = re.match(s);
    if (!m.hasMatch()) return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) return false;
    if (out) *out = FromFields(date, time);
    return true;
}

}  // namespace vb
