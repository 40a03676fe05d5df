// The date texts of the stored files and settings: the ISO form and the date items of the old result
// files. A date that reads, written out again in the ISO form, reads as the same date.
#include "Viewer/recording/SequentialInput.h"
#include "common/vb/Date.h"
#include "fuzz/FuzzEnv.h"

namespace {

QString Iso(vb::Date d) {
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(vb::Year(d), 4, 10, QLatin1Char('0'))
        .arg(vb::Month(d), 2, 10, QLatin1Char('0'))
        .arg(vb::Day(d), 2, 10, QLatin1Char('0'))
        .arg(vb::Hour(d), 2, 10, QLatin1Char('0'))
        .arg(vb::Minute(d), 2, 10, QLatin1Char('0'))
        .arg(vb::Second(d), 2, 10, QLatin1Char('0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString s = QString::fromUtf8(fuzz::Bytes(data, size));
    vb::Date d = 0;
    if (vb::ParseIsoDate(s, &d)) {
        vb::Date again = -1;
        FUZZ_CHECK(vb::ParseIsoDate(Iso(d), &again));
        FUZZ_CHECK(again == d);
    }
    vb::Date item = 0;
    (void)recording::TextToDate(s, &item);
    recording::SequentialInput in(s);
    QString next;
    for (int i = 0; i < 64 && in.Next(&next); ++i) (void)recording::TextToDate(next, &item);
    return 0;
}
