#include "Viewer/framework/forms/LocaleRead.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include "common/vb/Format.h"

namespace mdlInput {

namespace {

enum class Order { MDY, DMY, YMD };

// The order of day, month and year in a pattern; false when the pattern has no numeric date.
bool OrderOf(const QString& pattern, Order* order) {
    const QString p = pattern.toLower();
    // "ddd" and longer stand for weekday names or whole dates, "mmm" for month names.
    if (p.contains(QLatin1String("ddd")) || p.contains(QLatin1String("mmm"))) return false;
    const qsizetype d = p.indexOf(u'd');
    const qsizetype m = p.indexOf(u'm');
    const qsizetype y = p.indexOf(u'y');
    if (d < 0 || m < 0 || y < 0) return false;
    if (y < m && m < d)
        *order = Order::YMD;
    else if (d < m)
        *order = Order::DMY;
    else
        *order = Order::MDY;
    return true;
}

// A first part of three or four digits is the year; a last one of that length takes the field's or
// the locale's day-month order. Otherwise a day-first or month-first field gives its own order, and
// a year-first field the locale's: its year is written with four digits, so a text with a short
// first part is the locale's own short date ("3/5/24", "05.03.24"), not a year 2003.
Order DateOrder(const QString& first, const QString& last, const QString& sFormat) {
    if (first.size() >= 3) return Order::YMD;
    Order fmt = Order::MDY;
    Order loc = Order::MDY;
    const bool hasFmt = OrderOf(sFormat, &fmt);
    const bool hasLoc = OrderOf(QLocale().dateFormat(QLocale::ShortFormat), &loc);
    if (last.size() >= 3) {
        if (hasFmt && fmt != Order::YMD) return fmt;
        if (hasLoc && loc != Order::YMD) return loc;
        return Order::MDY;
    }
    if (hasFmt && fmt != Order::YMD) return fmt;
    return hasLoc ? loc : Order::MDY;
}

int FullYear(const QString& digits) {
    const int y = digits.toInt();
    if (digits.size() > 2) return y;
    return y < 30 ? 2000 + y : 1900 + y;
}

QString Escaped(const QString& s) {
    return QRegularExpression::escape(s);
}

bool ReadTime(const QRegularExpressionMatch& m, int first, QTime* out) {
    int h = m.captured(first).toInt();
    const int n = m.captured(first + 1).toInt();
    const int s = m.captured(first + 2).isEmpty() ? 0 : m.captured(first + 2).toInt();
    const QString ampm = m.captured(first + 3).toUpper();
    if (!ampm.isEmpty()) {
        if (h < 1 || h > 12) return false;
        if (ampm.startsWith(u'P') && h != 12) h += 12;
        if (ampm.startsWith(u'A') && h == 12) h = 0;
    }
    *out = QTime(h, n, s);
    return out->isValid();
}

// The number 1..12 of a month name or 1..7 of a weekday name (Monday 1), long or short, in the
// user's language or in English, without regard to case or a closing "."; 0 when it is neither.
int NameIndex(const QString& word, bool month) {
    const auto bare = [](QString w) { return w.endsWith(u'.') ? w.chopped(1) : w; };
    const QString w = bare(word);
    for (const QLocale& loc : {QLocale(), QLocale::c()}) {
        for (int i = 1; i <= (month ? 12 : 7); ++i) {
            for (const auto f : {QLocale::LongFormat, QLocale::ShortFormat}) {
                const QString names[] = {month ? loc.monthName(i, f) : loc.dayName(i, f),
                                         month ? loc.standaloneMonthName(i, f) : loc.standaloneDayName(i, f)};
                for (const QString& n : names)
                    if (!n.isEmpty() && w.compare(bare(n), Qt::CaseInsensitive) == 0) return i;
            }
        }
    }
    return 0;
}

// A date written with a month name ("March 5, 2024", "5. März 2024", "Tue 5 Mar 24"), optionally
// after the weekday, which must then be the date's own. Of the two numbers a three- or four-digit
// one is the year; otherwise the day comes first, as in every long date form.
bool ReadNamedDate(const QString& text, QDate* out) {
    static const QRegularExpression token(QStringLiteral("(\\d+)|([^\\W\\d_]+\\.?)|([\\s,./\\-]+)|(.)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QStringList numbers;
    int month = 0, weekday = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.hasCaptured(4)) return false;
        if (m.hasCaptured(1)) {
            numbers << m.captured(1);
        } else if (m.hasCaptured(2)) {
            if (const int mo = NameIndex(m.captured(2), true); mo && !month && numbers.size() < 2) {
                month = mo;
            } else if (const int wd = NameIndex(m.captured(2), false);
                       wd && !weekday && !month && numbers.isEmpty()) {
                weekday = wd;
            } else {
                return false;
            }
        }
    }
    if (!month || numbers.size() != 2 || numbers[0].size() > 4 || numbers[1].size() > 4) return false;
    const bool yearFirst = numbers[0].size() >= 3;
    const QString day = numbers[yearFirst ? 1 : 0], year = numbers[yearFirst ? 0 : 1];
    if (day.size() > 2) return false;
    const QDate d(FullYear(year), month, day.toInt());
    if (!d.isValid() || d.year() < 100 || (weekday && d.dayOfWeek() != weekday)) return false;
    *out = d;
    return true;
}

}  // namespace

bool ReadLocaleNumber(const QString& sText, double* out) {
    bool ok = false;
    const double v = QLocale().toDouble(sText.trimmed(), &ok);
    if (ok) *out = v;
    return ok;
}

bool ReadLocaleDate(const QString& sText, const QString& sFormat, vb::Date* out) {
    const QString t = sText.trimmed();
    if (t.isEmpty()) return false;
    const QString dsep = QStringLiteral("[/.\\-]|") + Escaped(vb::DateSeparator());
    const QString tsep = QStringLiteral("[:.]|") + Escaped(vb::TimeSeparator());
    const QString time =
        QStringLiteral("(\\d{1,2})\\s*(?:%1)\\s*(\\d{1,2})(?:\\s*(?:%1)\\s*(\\d{1,2}))?\\s*(AM|PM|A|P)?")
            .arg(tsep);
    static const auto opts = QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression dateRe(
        QStringLiteral("^(\\d{1,4})\\s*(?:%1)\\s*(\\d{1,4})\\s*(?:%1)\\s*(\\d{1,4})"
                       "(?:(?:\\s+|T)%2)?$")
            .arg(dsep, time),
        opts);
    const QRegularExpression timeRe(QStringLiteral("^%1$").arg(time), opts);

    if (const auto m = dateRe.match(t); m.hasMatch()) {
        const QString a = m.captured(1), b = m.captured(2), c = m.captured(3);
        const Order order = DateOrder(a, c, sFormat);
        int y = 0, mo = 0, d = 0;
        switch (order) {
            case Order::YMD:
                y = FullYear(a), mo = b.toInt(), d = c.toInt();
                break;
            case Order::DMY:
                d = a.toInt(), mo = b.toInt(), y = FullYear(c);
                break;
            case Order::MDY:
                mo = a.toInt(), d = b.toInt(), y = FullYear(c);
                break;
        }
        const QDate date(y, mo, d);
        if (!date.isValid() || y < 100) return false;
        QTime tm(0, 0, 0);
        if (m.hasCaptured(4) && !ReadTime(m, 4, &tm)) return false;
        *out = vb::FromQDateTime(QDateTime(date, tm));
        return true;
    }
    if (const auto m = timeRe.match(t); m.hasMatch()) {
        QTime tm;
        if (!ReadTime(m, 1, &tm)) return false;
        *out = vb::TimeSerial(tm.hour(), tm.minute(), tm.second());
        return true;
    }
    // A named month, with or without a time after it.
    const QRegularExpression namedRe(QStringLiteral("^(.*?)(?:\\s+%1)?$").arg(time), opts);
    if (const auto m = namedRe.match(t); m.hasMatch()) {
        QDate date;
        QTime tm(0, 0, 0);
        if (ReadNamedDate(m.captured(1), &date) && (!m.hasCaptured(2) || ReadTime(m, 2, &tm))) {
            *out = vb::FromQDateTime(QDateTime(date, tm));
            return true;
        }
    }
    const QLocale loc;
    for (const auto f : {QLocale::LongFormat, QLocale::ShortFormat}) {
        if (const QDateTime dt = loc.toDateTime(t, f); dt.isValid()) {
            *out = vb::FromQDateTime(dt);
            return true;
        }
        if (const QDate d = loc.toDate(t, f); d.isValid()) {
            *out = vb::FromQDateTime(QDateTime(d, QTime(0, 0)));
            return true;
        }
    }
    return false;
}

}  // namespace mdlInput
