#pragma once
// Comparison and rounding helpers with which settings are clamped when they are loaded.
#include <QString>
#include <cstdint>

namespace mdlFunLib {

// a when a > b, else b (the second when equal).
template <typename T>
[[nodiscard]] constexpr T MaxVar(T a, T b) {
    return a > b ? a : b;
}
// a when a < b, else b (the second when equal).
template <typename T>
[[nodiscard]] constexpr T MinVar(T a, T b) {
    return a < b ? a : b;
}
// lo when x < lo; otherwise hi when x > hi; otherwise x. The lower bound is tested first.
template <typename T>
[[nodiscard]] constexpr T LimitVar(T x, T lo, T hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}
template <typename T>
[[nodiscard]] constexpr bool InRange(T x, T lo, T hi) {
    return x >= lo && x <= hi;
}

// Rounds up, ignoring fractions up to 0.01: CeilEx(3.005) = 3, CeilEx(3.02) = 4.
[[nodiscard]] int32_t CeilEx(double x);

// The number's shortest general text with "." as decimal mark, whatever the user's locale.
[[nodiscard]] QString SingleToStr(float fValue);

// How every numeric setting is read: LimitVar of the leading number of the stored text.
[[nodiscard]] int32_t GetSettingLong(const QString& sSection, const QString& sKey, int32_t nDefault,
                                     int32_t nLo, int32_t nHi);

}  // namespace mdlFunLib
