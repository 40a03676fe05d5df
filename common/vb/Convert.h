#pragma once
// Number and text conversions with the semantics the stored files and settings were written with.
#include <QString>
#include <cstdint>

namespace vb {

// The leading number of a text: blanks, tabs and line feeds are skipped anywhere, then an optional
// sign, digits, one decimal point and an exponent (E or D); "&H" and "&O" prefixes read hex and
// octal. A text that does not begin with a number gives 0.
[[nodiscard]] double Val(const QString& s);

// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4), as every integer conversion does.
[[nodiscard]] double RoundHalfEven(double x);

// Integer conversion with halves to even, saturated to the 32-bit range (NaN gives 0).
[[nodiscard]] int32_t CLng(double x);
[[nodiscard]] int16_t CInt(double x);

// CLng(Val(s)): how every numeric setting and constant is read.
[[nodiscard]] int32_t ValLong(const QString& s);

// Booleans are kept as -1 (true) and 0 (false).
[[nodiscard]] constexpr int32_t BoolToInt(bool b) {
    return b ? -1 : 0;
}
[[nodiscard]] constexpr bool IntToBool(int64_t n) {
    return n != 0;
}

// Hexadecimal in upper case without leading zeros; negative numbers as their 8-digit two's complement.
[[nodiscard]] QString Hex(int32_t n);

}  // namespace vb
