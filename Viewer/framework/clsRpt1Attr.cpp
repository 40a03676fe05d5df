/*
 * Maps section Rpt1Attr to the report switches and loads them on construction; every default is
 * "0", and the static rows keep the span valid.
 */
#include "Viewer/framework/clsRpt1Attr.h"

clsRpt1Attr::clsRpt1Attr() {
    LoadAttr();
}

std::span<const attr::Key<clsRpt1Attr>> clsRpt1Attr::Keys() {
    using C = clsRpt1Attr;
    static const attr::Key<C> keys[] = {
        {"Rpt1Attr", "nCervix", "0", &C::nCervix},
        {"Rpt1Attr", "nSTV", "0", &C::nSTV},
        {"Rpt1Attr", "nDecStyle", "0", &C::nDecStyle},
        {"Rpt1Attr", "nUC", "0", &C::nUC},
        {"Rpt1Attr", "nAutoFillDiagnose", "0", &C::nAutoFillDiagnose},
    };
    return keys;
}
