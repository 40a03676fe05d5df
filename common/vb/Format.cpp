/*
 * Turns numbers and dates into display text from patterns, with separators and names taken from
 * the default QLocale. A number pattern is split at semicolons, the section that fits the value's
 * sign is parsed into literal text and digit counts, and the value is rounded and padded to those
 * counts. A date is split into fields once, then the pattern is read left to right, with one flag
 * carried between tokens to tell minutes from months. The only state that outlives a call is the
 * short date pattern, cached per thread with its locale.
 */
#include "common/vb/Format.h"

#include <QLocale>
#include <cmath>

namespace vb {

namespace {

// minInt and minFrac count the digits that are always shown, maxFrac the most fraction digits:
// "#0.0#" gives 1, 1 and 2.
struct NumberSection {
    QString prefix, suffix;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
    bool group = false;
    bool point = false;
    double scale = 1;  // 100 for each percent sign: "0%" shows 0.5 as 50%
};

NumberSection ParseNumberSection(const QString& p) {
    NumberSection sec;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        // A comma belongs to the number only after another placeholder, so one ahead of it stays
        // in the prefix.
        if (c == u'0' || c == u'#' || c == u'.' || (c == u',' && first >= 0)) {
            if (first < 0) first = i;
            last = i;
        }
    }
    if (first < 0) {
        sec.prefix = p;
        return sec;
    }
    sec.prefix = p.left(first);
    sec.suffix = p.mid(last + 1);
    for (qsizetype k = 0; k < sec.prefix.count(u'%') + sec.suffix.count(u'%'); ++k) sec.scale *= 100;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = p[i];
        if (c == u'.') {
            sec.point = true;
        } else if (c == u',') {
            if (!sec.point) sec.group = true;
        } else if (!sec.point) {
            if (c == u'0') ++sec.minInt;
        } else {
            ++sec.maxFrac;
            // A '0' makes the places before it required too, so "0.#0" gives minFrac 2.
            if (c == u'0') sec.minFrac = sec.maxFrac;
        }
    }
    return sec;
}

QString Digits(double absValue, const NumberSection& sec) {
    const QLocale loc;
    // Round half away from zero on the decimal text, which avoids binary-fraction surprises.
    QString fixed = QString::number(absValue, 'f', sec.maxFrac + 3);
    // With 1.005 at two places the product is 100.49999999999999; the small addition lifts it past
    // the half, round gives 101 and the text becomes 1.01.
    const double scaled = std::round(fixed.toDouble() * std::pow(10.0, sec.maxFrac) + 1e-9);
    fixed = QString::number(scaled / std::pow(10.0, sec.maxFrac), 'f', sec.maxFrac);
    QString intPart = fixed.section(u'.', 0, 0);
    QString fracPart = sec.maxFrac > 0 ? fixed.section(u'.', 1, 1) : QString();
    while (fracPart.size() > sec.minFrac && fracPart.endsWith(u'0')) fracPart.chop(1);
    // Without a '0' before the point a lone zero is dropped: "#.0" shows 0.5 as ".5".
    if (intPart == u"0" && sec.minInt == 0) intPart.clear();
    while (intPart.size() < sec.minInt) intPart.prepend(u'0');
    if (sec.group && intPart.size() > 3) {
        const QString g = loc.groupSeparator();
        // Working from the right keeps the remaining positions valid: 1234567 takes marks at 4,
        // then at 1. Padding has already run, so "0,000" shows 5 as "0,005".
        for (qsizetype pos = intPart.size() - 3; pos > 0; pos -= 3) intPart.insert(pos, g);
    }
    QString out = intPart;
    // The decimal mark stays even when no fraction digit is shown ("0.#" gives "5."), as it always did.
    if (sec.point) out += loc.decimalPoint() + fracPart;
    return out;
}

}  // namespace

QString FormatNumber(double value, const QString& pattern) {
    if (!std::isfinite(value)) return QString();
    if (pattern.isEmpty()) return GeneralNumber(value);
    const QStringList sections = pattern.split(u';');
    // Only an exact 0 takes the third section; 0.001 uses the first even when it rounds to 0.
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        const NumberSection sec = ParseNumberSection(sections[2]);
        return sec.prefix + Digits(0.0, sec) + sec.suffix;
    }
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        const NumberSection sec = ParseNumberSection(sections[1]);
        // The section's own text has to mark the value as negative: "0;(0)" shows -5 as "(5)".
        return sec.prefix + Digits(-value * sec.scale, sec) + sec.suffix;
    }
    const NumberSection sec = ParseNumberSection(sections[0]);
    QString digits = Digits(std::fabs(value) * sec.scale, sec);
    // A value that rounds to zero shows no sign.
    bool negative = value < 0;
    if (negative) {
        bool allZero = true;
        // Decimal and group marks are not digits and are passed over, so "0.00" made from -0.001
        // counts as zero.
        for (QChar c : digits)
            if (c.isDigit() && c != u'0') allZero = false;
        if (allZero) negative = false;
    }
    // The sign stands before the prefix: "$0" shows -5 as "-$5".
    return (negative ? QStringLiteral("-") : QString()) + sec.prefix + digits + sec.suffix;
}

// Takes the first character of the short date format that is not a letter, so "dd.MM.yyyy" gives
// ".".
QString DateSeparator() {
    const QString f = QLocale().dateFormat(QLocale::ShortFormat);
    for (QChar c : f)
        if (!c.isLetter()) return QString(c);
    return QStringLiteral("/");
}

QString TimeSeparator() {
    const QString f = QLocale().timeFormat(QLocale::ShortFormat);
    // Spaces are passed over because a format can begin with the day-half mark, as in "AP h:mm".
    for (QChar c : f)
        if (!c.isLetter() && c != u' ') return QString(c);
    return QStringLiteral(":");
}

QString GeneralNumber(double value) {
    QString s = QString::number(value, 'g', 15);
    // A value that needs an exponent is formatted again with 7 digits: 1234567890123456 becomes
    // 1.234568e+15, while 0.1 + 0.2 stays in the 15-digit form and shows 0.3.
    if (s.contains(u'e')) s = QString::number(value, 'g', 7);
    s.replace(u'.', QLocale().decimalPoint());
    return s;
}

namespace {

QString Pad2(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString ShortDate(const DateTimeFields& dt) {
    // Always four year digits, so that stored and shown dates stay unambiguous. The pattern is
    // asked of the system once per locale in use (lists show thousands of dates).
    thread_local QLocale patternOf(QLocale::c());
    thread_local QString pattern;
    const QLocale loc;
    // The empty test forces the first lookup even when the default locale is the C locale that
    // patternOf starts with.
    if (pattern.isEmpty() || loc != patternOf) {
        pattern = loc.dateFormat(QLocale::ShortFormat);
        // Without the check, a "yyyy" already there would be doubled to eight letters.
        if (!pattern.contains(QStringLiteral("yyyy"))) pattern.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        patternOf = loc;
    }
    return loc.toString(dt.date(), pattern);
}

QString LongTime(const DateTimeFields& dt) {
    const QString sep = TimeSeparator();
    return Pad2(dt.time().hour()) + sep + Pad2(dt.time().minute()) + sep + Pad2(dt.time().second());
}

// An AM/PM or A/P token outside quotes and escapes turns the hours of the pattern to the 12-hour clock.
bool HasAmPm(const QString& lower) {
    for (qsizetype i = 0; i < lower.size(); ++i) {
        if (lower[i] == u'"') {
            const qsizetype end = lower.indexOf(u'"', i + 1);
            // An unclosed quote makes the rest of the pattern literal, so no token can follow.
            if (end < 0) return false;
            i = end;
        } else if (lower[i] == u'\\') {
            ++i;
        } else if (QStringView(lower).mid(i, 5) == u"am/pm" || QStringView(lower).mid(i, 3) == u"a/p") {
            return true;
        }
    }
    return false;
}

}  // namespace

QString GeneralDate(Date d) {
    const DateTimeFields dt = SplitDate(d);
    if (!dt.isValid()) return QString();
    const bool hasDate = std::trunc(d) != 0.0;
    const bool hasTime = TimePart(d) != 0.0;
    // The date test comes first, so the value 0, which has neither part, shows a time.
    if (!hasDate) return LongTime(dt);
    if (!hasTime) return ShortDate(dt);
    return ShortDate(dt) + u' ' + LongTime(dt);
}

// Literals and the AM/PM tokens are tried first at each position; what remains is handled as a run
// of one repeated letter, whose length selects the form. An invalid date gives an empty string.
QString FormatDate(Date d, const QString& pattern) {
    const DateTimeFields dt = SplitDate(d);
    if (!dt.isValid()) return QString();
    const QLocale loc;
    // Lower-cased character by character: a whole-text lower case can be longer than the pattern
    // ("İ" becomes two characters), and the scan indexes both with the same position.
    QString lower = pattern;
    for (QChar& c : lower) c = c.toLower();
    const bool twelveHour = HasAmPm(lower);
    // Maps 0 to 12, 12 to 12 and 13 to 1.
    const int hour12 = (dt.time().hour() + 11) % 12 + 1;
    const int hour = twelveHour ? hour12 : dt.time().hour();
    QString out;
    bool lastWasHour = false;
    qsizetype i = 0;
    auto run = [&](QChar c) {
        qsizetype j = i;
        while (j < lower.size() && lower[j] == c) ++j;
        return j - i;
    };
    // True when the next date/time token after position k is a seconds token.
    auto secondsFollow = [&](qsizetype k) {
        // In "mm:ss" the colon is passed over and the s makes it minutes; in "mm/dd" the d ends
        // the search and it stays a month.
        for (; k < lower.size(); ++k) {
            const QChar c = lower[k];
            if (c == u's') return true;
            if (c == u'y' || c == u'd' || c == u'h' || c == u'n' || c == u'm' || c == u't') return false;
        }
        return false;
    };
    while (i < lower.size()) {
        const QChar c = lower[i];
        if (c == u'"') {
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            // A length of -1 takes everything to the end, so an unclosed quote copies the rest of
            // the pattern.
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        // A backslash in last place has nothing to escape and is copied as an ordinary character
        // further down.
        if (c == u'\\' && i + 1 < pattern.size()) {
            out += pattern[i + 1];
            i += 2;
            continue;
        }
        // Must come before the run handling, which would read the m as a month. The text is cut
        // from the pattern itself, so "am/pm" gives "pm" and "AM/PM" gives "PM".
        if (QStringView(lower).mid(i, 5) == u"am/pm") {
            out += dt.time().hour() < 12 ? pattern.mid(i, 2) : pattern.mid(i + 3, 2);
            i += 5;
            continue;
        }
        if (QStringView(lower).mid(i, 3) == u"a/p") {
            out += dt.time().hour() < 12 ? pattern.mid(i, 1) : pattern.mid(i + 2, 1);
            i += 3;
            continue;
        }
        const qsizetype n = run(c);
        // A single y is the day of the year: 1 February gives 32.
        if (c == u'y') {
            if (n >= 3)
                out += QStringLiteral("%1").arg(dt.date().year(), 4, 10, QLatin1Char('0'));
            else if (n == 2)
                out += Pad2(dt.date().year() % 100);
            else
                out += QString::number(dt.date().dayOfYear());
            lastWasHour = false;
        } else if (c == u'm') {
            // Separators and literals leave lastWasHour set, so the mm of "hh:mm" is minutes.
            // Three or more letters are a month name wherever they stand.
            const bool minute = n <= 2 && (lastWasHour || secondsFollow(i + n));
            if (minute)
                out += n == 2 ? Pad2(dt.time().minute()) : QString::number(dt.time().minute());
            else if (n >= 4)
                out += loc.monthName(dt.date().month(), QLocale::LongFormat);
            else if (n == 3)
                out += loc.monthName(dt.date().month(), QLocale::ShortFormat);
            else if (n == 2)
                out += Pad2(dt.date().month());
            else
                out += QString::number(dt.date().month());
            lastWasHour = false;
        } else if (c == u'd') {
            if (n >= 6)
                out += loc.toString(dt.date(), QLocale::LongFormat);
            else if (n == 5)
                out += ShortDate(dt);
            else if (n == 4)
                out += loc.dayName(dt.date().dayOfWeek(), QLocale::LongFormat);
            else if (n == 3)
                out += loc.dayName(dt.date().dayOfWeek(), QLocale::ShortFormat);
            else if (n == 2)
                out += Pad2(dt.date().day());
            else
                out += QString::number(dt.date().day());
            lastWasHour = false;
        } else if (c == u'h') {
            out += n >= 2 ? Pad2(hour) : QString::number(hour);
            lastWasHour = true;
        } else if (c == u'n') {
            out += n >= 2 ? Pad2(dt.time().minute()) : QString::number(dt.time().minute());
            lastWasHour = false;
        } else if (c == u's') {
            out += n >= 2 ? Pad2(dt.time().second()) : QString::number(dt.time().second());
            lastWasHour = false;
        } else if (c == u't' && n >= 5) {
            // Shorter runs of t fall through to the last branch and are copied.
            out += LongTime(dt);
            lastWasHour = false;
        } else if (c == u'/') {
            out += DateSeparator().repeated(n);
        } else if (c == u':') {
            out += TimeSeparator().repeated(n);
        } else {
            // Copied from the pattern, not from its lower-cased twin, to keep the letter case.
            out += pattern.mid(i, n);
        }
        // The run includes the character at i, so n is at least 1 and the loop moves on.
        i += n;
    }
    return out;
}

}  // namespace vb
