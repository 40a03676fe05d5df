/*
 * Keeps the print options in one table of section, key, default text, member and limits, so that
 * loading, resetting and saving need no code for a single option.
 */
#include "Viewer/printing/clsPrnAttr.h"

#include "common/Globals.h"
#include "common/clsAppEx.h"

clsPrnAttr::clsPrnAttr() {
    LoadAttr();
}

int32_t clsPrnAttr::PrnFontSize() const {
    // Without gAppEx, or in another language, a stored 12 reads as 9.
    return gAppEx != nullptr && gAppEx->nLangID == 2052 ? m_nPrnFontSize : 9;
}

std::span<const attr::Key<clsPrnAttr>> clsPrnAttr::Keys() {
    using C = clsPrnAttr;
    // Static because the returned span only points into the array.
    static const attr::Key<C> keys[] = {
        {"PrnAttr", "nCTGDirection", "0", &C::nCTGDirection, {0, 1}},
        {"PrnAttr", "nCTGWidthPerSect", "10", &C::nCTGWidthPerSect, {20, 60, 10}},
        {"PrnAttr", "nContents", "0", &C::nContents, {0, 1}},
        {"PrnAttr", "nRange", "0", &C::nRange, {0, 1}},
        {"PrnAttr", "nBWThickness", "1", &C::nBWThickness, {0, 2}},
        {"PrnAttr", "nPrnFontSize", "9", attr::LongProperty<C>{&C::PrnFontSize, &C::SetPrnFontSize}, {9, 12}},
        {"PrnAttr", "nPrnColor", "0", &C::nPrnColor},
        {"PrnAttr", "nFitTrendForOnePage", "0", &C::nFitTrendForOnePage},
        {"PrnAttr", "nPrnDiagnose", "1", &C::nPrnDiagnose, {0, 3}},
        {"PrnAttr", "nPrnCTGExpInfo", "0", &C::nPrnCTGExpInfo},
        {"PrnAttr", "sPageFoot", "", &C::sPageFoot},
    };
    return keys;
}
