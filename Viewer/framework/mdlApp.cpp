/*
 * Decodes fixed-position fields of byte buffers into text, dates and numbers, and turns small
 * codes into display texts. Each decoder refuses a negative start and has Overflows test the
 * field's last byte before it reads, so a bad position gives an empty, null or zero result.
 */
#include "Viewer/framework/mdlApp.h"

#include <QDateTime>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Text.h"
#include "common/mdlDefine.h"

namespace mdlApp {

namespace {

// Takes the index of the last byte, not a length: with 10 bytes, 9 passes and 10 is logged.
bool Overflows(vb::ByteSpan buf, int64_t last, const char* source) {
    if (last < static_cast<int64_t>(buf.size())) return false;
    mdlFunLib::LogError(QString::fromLatin1(source), QStringLiteral("Buf Overflow."), 0);
    return true;
}

}  // namespace

QString ByteToUnicodeStr(vb::ByteSpan buf, int32_t nLen, int32_t nStart, bool bFilter) {
    // Summed in 64 bits, so a large start plus length cannot wrap round and pass the test.
    const int64_t last = static_cast<int64_t>(nStart) + nLen - 1;
    if (nStart < 0 || Overflows(buf, last, "mdlDown.ByteToUnicodeStr")) return QString();
    QString out;
    // A field of odd length has no low byte for its last code unit: that unit is not read.
    for (int64_t i = nStart; i + 1 <= last; i += 2) {
        // The bytes 0x4E, 0x2D give the code 0x4E2D.
        const auto code =
            static_cast<char16_t>(buf[static_cast<size_t>(i)] * 256 + buf[static_cast<size_t>(i + 1)]);
        if (code == 0) break;
        const QChar c(code);
        if (bFilter && conDisabledChar.contains(c)) continue;
        out += c;
    }
    // Only spaces are trimmed, at both ends; a text of nothing but spaces becomes empty.
    qsizetype a = 0, e = out.size();
    while (a < e && out[a] == u' ') ++a;
    while (e > a && out[e - 1] == u' ') --e;
    return out.mid(a, e - a);
}

vb::Date ByteToDate(vb::ByteSpan buf, int32_t n) {
    if (n < 0 || Overflows(buf, static_cast<int64_t>(n) + 7, "mdlDown.ByteToDate")) return vb::kNullDate;
    const auto at = [&](int k) { return static_cast<int>(buf[static_cast<size_t>(n + k)]); };
    // Low byte first, unlike the text fields: 232 and 7 give 232 + 256 x 7 = 2024.
    const int year = at(6) + 256 * at(7);
    const QDate date(year, at(5), at(4));
    const QTime time(at(3), at(2), at(1));
    if (!date.isValid() || !time.isValid()) return vb::kNullDate;
    const vb::Date d = vb::FromQDateTime(QDateTime(date, time));
    if (d <= vb::MakeDate(1950, 1, 1) || d >= vb::MakeDate(2100, 1, 1)) return vb::kNullDate;
    return d;
}

// A stored 0 and a field outside the buffer look the same to the caller.
int32_t ByteToLong(vb::ByteSpan buf, int32_t n) {
    if (n < 0 || Overflows(buf, static_cast<int64_t>(n) + 3, "mdlDown.ByteToLong")) return 0;
    return vb::ByteReader(buf).I32(n).value_or(0);
}

QString ECGLeadName(int32_t n) {
    static const char* const kNames[] = {"I", "II", "III", "AVR", "AVL", "AVF", "V"};
    // Out-of-range numbers take the nearest name: -3 gives "I", 9 gives "V".
    n = n < 0 ? 0 : (n > 6 ? 6 : n);
    return QString::fromLatin1(kNames[n]);
}

QString AlarmLevelText(int32_t nLevel) {
    switch (nLevel) {
        case 0:
            return LangStr(12);
        case 1:
            return LangStr(440);
        case 2:
            return LangStr(441);
        case 3:
            return LangStr(442);
        default:
            return QString();
    }
}

QString AlarmStyleText(int32_t nStyle) {
    return nStyle == 0 ? LangStr(430) : LangStr(431);
}

}  // namespace mdlApp
