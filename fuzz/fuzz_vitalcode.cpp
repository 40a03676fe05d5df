// The maternal vital-sign texts of the chart's marks: the value row and the coded items. Input: a
// byte choosing how the rest becomes a text (Latin-1 or UTF-16), then the text. Every value is a
// byte or 255; an item has a known letter and no values beyond its own count; items written again
// in the same code read back the same; each item gives one printed line, a value row five.
#include <QString>
#include <memory>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/recording/VitalSigns.h"
#include "common/funlib/Text.h"
#include "fuzz/FuzzEnv.h"

namespace {

// Values each coded letter carries.
int ValueCount(char c) {
    switch (c) {
        case 'g':
            return 3;
        case 'k':
            return 2;
        case 'e':
        case 'f':
        case 'h':
        case 'i':
        case 'j':
            return 1;
        default:
            return -1;
    }
}

QString Encode(const std::vector<chart::VitalCodeItem>& items) {
    QString s;
    for (const chart::VitalCodeItem& it : items) {
        s += QChar::fromLatin1(it.cCode) + u'.';
        for (int j = 0; j < ValueCount(it.cCode); ++j)
            s += QStringLiteral("%1").arg(it.v[static_cast<size_t>(j)], 2, 16, QLatin1Char('0'));
    }
    return s;
}

bool Same(const std::vector<chart::VitalCodeItem>& a, const std::vector<chart::VitalCodeItem>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].cCode != b[i].cCode || a[i].v != b[i].v) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    (void)fuzz::Env::Get();
    static const std::unique_ptr<cltBioValue> bio = [] {
        auto made = std::make_unique<cltBioValue>();
        gBioValueList = made.get();
        return made;
    }();
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const auto n = static_cast<qsizetype>(size - 1);
    const QString text =
        data[0] % 2 == 0 ? QString::fromLatin1(rest, n)
                         : QString(reinterpret_cast<const QChar*>(QByteArray(rest, n).constData()), n / 2);

    for (const int32_t v : chart::ParseVitalValues(text)) FUZZ_CHECK(v >= 0 && v <= 255);
    FUZZ_CHECK(chart::VitalValueLines(text).size() == 5);

    const std::vector<chart::VitalCodeItem> items = chart::ParseVitalCode(text);
    FUZZ_CHECK(static_cast<qsizetype>(items.size()) <= (mdlFunLib::TrimEx(text).size() + 1) / 4);
    for (const chart::VitalCodeItem& it : items) {
        const int count = ValueCount(it.cCode);
        FUZZ_CHECK(count > 0);
        for (size_t j = 0; j < it.v.size(); ++j) {
            FUZZ_CHECK(it.v[j] >= 0 && it.v[j] <= 255);
            if (static_cast<int>(j) >= count) FUZZ_CHECK(it.v[j] == 255);
        }
    }
    FUZZ_CHECK(Same(chart::ParseVitalCode(Encode(items)), items));
    FUZZ_CHECK(chart::VitalCodeLines(text).size() == static_cast<qsizetype>(items.size()));
    return 0;
}
