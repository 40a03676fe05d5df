#include "common/funlib/Tick.h"

#include <QCoreApplication>
#include <cmath>

#include "common/platform/Clock.h"

namespace mdlFunLib {

int32_t TickCount() {
    return TickOf(platform::clock().Milliseconds());
}

uint32_t WideTick(int32_t nTick) {
    const uint32_t nNowMs = platform::clock().Milliseconds();
    return nNowMs - static_cast<uint32_t>(TickOffset(TickOf(nNowMs), nTick));
}

void Delay(int32_t nMs, bool bDoEvents, const std::function<bool()>& bStop) {
    if (nMs <= 0) return;
    if (nMs > 65535) nMs = 65535;
    // Sum the steps between readings rather than comparing with the start tick: a handler that runs
    // long inside processEvents near the end of a wait must not make the difference wrap and restart.
    int32_t last = TickCount();
    int32_t elapsed = 0;
    while (elapsed < nMs) {
        if (bDoEvents && QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (bStop && bStop()) return;
        const int32_t now = TickCount();
        elapsed += TickDiff(now, last);
        last = now;
    }
}

vb::Date Now() {
    // The current second, its fraction dropped: rounding would stamp 23:59:59.6 on the last day of a
    // month with the next month and put every stamp up to half a second ahead of the clock.
    return WholeSecond(platform::clock().Now());
}

vb::Date WholeSecond(const QDateTime& t) {
    const QTime c = t.time();
    return vb::FromQDateTime(QDateTime(t.date(), QTime(c.hour(), c.minute(), c.second())));
}

vb::Date SecToDate(int32_t nSecs) {
    const int32_t days = nSecs / 86400;
    const int32_t r = nSecs % 86400;
    return RoundDate(static_cast<double>(days) + vb::TimeSerial(r / 3600, (r % 3600) / 60, r % 60));
}

int32_t DateToSec(vb::Date tDate) {
    const QDateTime dt = vb::ToQDateTime(tDate);
    if (!dt.isValid()) return 0;
    const double days = std::floor(tDate);
    const int64_t v = static_cast<int64_t>(days) * 86400 + dt.time().hour() * 3600 + dt.time().minute() * 60 +
                      dt.time().second();
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

QString SecToHMS(int32_t nSecs) {
    // Every list row shows a length: written digit by digit, not through the locale-aware arg().
    QString out;
    auto two = [&out](int32_t n) {
        if (n < 0 || n > 99) {
            out += QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            return;
        }
        out += QChar(static_cast<char16_t>(u'0' + n / 10));
        out += QChar(static_cast<char16_t>(u'0' + n % 10));
    };
    two(nSecs / 3600);
    out += u':';
    two((nSecs % 3600) / 60);
    out += u':';
    two(nSecs % 60);
    return out;
}

vb::Date RoundDate(vb::Date tDate) {
    return vb::RoundToSecond(tDate);
}

QString DateToStr(vb::Date tDate) {
    // Rounded to the second like TimeToStr, so that a date and a time of one moment agree at midnight.
    const QDateTime dt = vb::ToQDateTime(vb::RoundToSecond(tDate));
    return QStringLiteral("%1-%2-%3")
        .arg(dt.date().year(), 4, 10, QLatin1Char('0'))
        .arg(dt.date().month(), 2, 10, QLatin1Char('0'))
        .arg(dt.date().day(), 2, 10, QLatin1Char('0'));
}

QString TimeToStr(vb::Date tDate) {
    const QDateTime dt = vb::ToQDateTime(vb::RoundToSecond(tDate));
    return dt.time().toString(QStringLiteral("hh:mm:ss"));
}

QString DateTimeToStr(vb::Date tDate) {
    return DateToStr(tDate) + u' ' + TimeToStr(tDate);
}

}  // namespace mdlFunLib
