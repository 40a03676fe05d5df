/*
 * Loads the maternal settings and applies the chosen units to the shared value descriptors. The
 * two unit rows use setters, so a load re-scales the descriptors just as a later change does. The
 * other rows fill plain members.
 */
#include "Viewer/framework/clsMOMAttr.h"

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsBioValue.h"
#include "common/mdlDefine.h"

namespace {

// Gives all the named descriptors the same conversion and skips a key that the list lacks.
void Rescale(std::initializer_list<const char*> keys, float fA, float fB, const QString& sFormat,
             const QString& sUnit) {
    if (!gBioValueList) return;
    for (const char* key : keys)
        if (clsBioValue* v = gBioValueList->Item(key)) v->SetFun(fA, fB, sFormat, sUnit);
}

}  // namespace

clsMOMAttr::clsMOMAttr() {
    LoadAttr();
}

std::span<const attr::Key<clsMOMAttr>> clsMOMAttr::Keys() {
    using C = clsMOMAttr;
    static const attr::Key<C> keys[] = {
        {"MOM", "nNIBPUnit", "0", attr::LongProperty<C>{&C::NIBPUnit, &C::SetNIBPUnit}},
        {"MOM", "nTempUnit", "0", attr::LongProperty<C>{&C::TempUnit, &C::SetTempUnit}},
        {"MOM", "nHRSource", "0", &C::nHRSource},
        {"MOM", "nFillWave", "-1", &C::nFillWave},
        {"MOM", "nShowMHR", "0", &C::nShowMHR},
        {"MOM", "nShowMSpO2", "0", &C::nShowMSpO2},
    };
    return keys;
}

void clsMOMAttr::SetNIBPUnit(int32_t n) {
    m_nNIBPUnit = n;
    if (n == 0) {
        Rescale({"SYS", "DIA", "MAP", "NIBP"}, 1.0f, 0.0f, QStringLiteral("#0"), QStringLiteral("mmHg"));
    } else {
        // 7.5 mmHg count as 1 kPa: a raw 120 shows as 16.0.
        Rescale({"SYS", "DIA", "MAP", "NIBP"}, 1.0f / 7.5f, 0.0f, QStringLiteral("#0.0"),
                QStringLiteral("kPa"));
    }
}

void clsMOMAttr::SetTempUnit(int32_t n) {
    m_nTempUnit = n;
    if (n == 0) {
        // Raw values are tenths of a degree above 20 Celsius: 170 shows as 37.0, and below as 0.18
        // x 170 + 68 = 98.6 Fahrenheit.
        Rescale({"Temp1", "Temp2", "Temp"}, 0.1f, 20.0f, QStringLiteral("0.0"), LangStr(545));
    } else {
        Rescale({"Temp1", "Temp2", "Temp"}, 0.18f, 68.0f, QStringLiteral("0.0"), LangStr(546));
    }
}
