/*
 * Reads numbers out of loosely written text and narrows doubles to integers. Val sends &H and &O
 * texts to ReadRadix; a decimal text is first copied, without its blanks, into a plain ASCII
 * string that from_chars parses. ValLong hands the result to CLng, and CInt narrows what CLng
 * returns, so doubles out of range stop at the nearest limit instead of wrapping.
 */
#include "common/vb/Convert.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace vb {

namespace {

bool IsSkippable(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

double ReadRadix(const QString& s, qsizetype i, int radix) {
    // Hex and octal literals keep their 16- or 32-bit two's-complement meaning: &HFFFF is -1.
    uint64_t v = 0;
    bool any = false;
    for (; i < s.size(); ++i) {
        if (IsSkippable(s[i])) continue;
        const int d = QStringView(s).mid(i, 1).toInt(nullptr, radix);
        const bool isDigit = radix == 16
                                 ? (s[i].isDigit() || (s[i].toUpper() >= u'A' && s[i].toUpper() <= u'F'))
                                 : (s[i] >= u'0' && s[i] <= u'7');
        if (!isDigit) break;
        // Only the low 32 bits are kept, so &H123456789 reads as &H23456789.
        v = (v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d)) & 0xFFFFFFFFull;
        any = true;
    }
    if (!any) return 0.0;
    // The value picks the width, not the count of digits: &H8000 is -32768 and &H0000FFFF is -1,
    // while &H10000 stays 65536.
    if (v <= 0xFFFFull) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

}  // namespace

double Val(const QString& s) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && IsSkippable(s[i])) ++i;
    if (i + 1 < n && s[i] == u'&') {
        const QChar p = s[i + 1].toUpper();
        if (p == u'H') return ReadRadix(s, i + 2, 16);
        if (p == u'O') return ReadRadix(s, i + 2, 8);
    }
    std::string num;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        // A plus sign is dropped because from_chars does not accept one in front of a number.
        if (s[i] == u'-') num += '-';
        ++i;
    }
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const QChar c = s[i];
        // Blanks do not end the number: "1 2.5" gives 12.5. A second point does: "1.5.2" gives
        // 1.5.
        if (IsSkippable(c)) continue;
        if (c >= u'0' && c <= u'9') {
            num += static_cast<char>(c.unicode());
            digits = true;
        } else if (c == u'.' && !point) {
            num += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return 0.0;
    // Exponent: E or D, optional sign, at least one digit; otherwise it is not part of the number.
    if (i < n && (s[i].toUpper() == u'E' || s[i].toUpper() == u'D')) {
        qsizetype j = i + 1;
        // Built apart from num and added only once a digit follows: "1D3" becomes 1e3, or 1000,
        // while "12E" stays 12.
        std::string e = "e";
        while (j < n && IsSkippable(s[j])) ++j;
        if (j < n && (s[j] == u'+' || s[j] == u'-')) e += static_cast<char>(s[j++].unicode());
        bool expDigits = false;
        for (; j < n; ++j) {
            if (IsSkippable(s[j])) continue;
            if (s[j] < u'0' || s[j] > u'9') break;
            e += static_cast<char>(s[j].unicode());
            expDigits = true;
        }
        if (expDigits) num += e;
    }
    // from_chars reads the same under every locale; strtod would stop at the "." of "1.5" wherever
    // the C library's locale has a decimal comma, as it does once the program takes the user's.
    double v = 0.0;
    const auto [end, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
    (void)end;
    // A number too large for a double, such as 1E999, ends here as 0.
    if (ec != std::errc()) return 0.0;
    return std::isfinite(v) ? v : 0.0;
}

double RoundHalfEven(double x) {
    return std::nearbyint(x);
}

int32_t CLng(double x) {
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(x)) return 0;
    const double r = std::nearbyint(x);
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

int16_t CInt(double x) {
    const int32_t v = CLng(x);
    if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(v);
}

int32_t ValLong(const QString& s) {
    return CLng(Val(s));
}

QString Hex(int32_t n) {
    // Without the unsigned cast, -1 would come out as "-1" instead of "FFFFFFFF".
    return QString::number(static_cast<uint32_t>(n), 16).toUpper();
}

}  // namespace vb
