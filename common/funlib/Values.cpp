/*
 * Rounds numbers, turns them into text, and reads numeric settings from the store within given
 * bounds.
 */
#include "common/funlib/Values.h"

#include <cmath>

#include "common/funlib/Settings.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

namespace mdlFunLib {

int32_t CeilEx(double x) {
    // trunc goes toward zero, so for -1.5 t is -1, the difference is -0.5 and nothing is added.
    const double t = std::trunc(x);
    return vb::CLng(x - t > 0.01 ? t + 1 : t);
}

QString SingleToStr(float fValue) {
    // Single precision has about seven significant digits; more would show binary noise (0.2 -> 0.200000003).
    QString s = QString::number(static_cast<double>(fValue), 'g', 7);
    const qsizetype comma = s.indexOf(u',');
    if (comma >= 0) s[comma] = u'.';
    return s;
}

int32_t GetSettingLong(const QString& sSection, const QString& sKey, int32_t nDefault, int32_t nLo,
                       int32_t nHi) {
    // The default is clamped as well: with bounds 0 and 10, a missing key with default 20 gives
    // 10.
    return LimitVar(vb::ValLong(MyGetSetting(QStringLiteral("Calvora"), sSection, sKey, nDefault)), nLo, nHi);
}

}  // namespace mdlFunLib
