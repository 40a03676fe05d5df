/*
 * Ties each chart setting to its key in section CTGAttr, its default text and, for some, its
 * allowed values; the constructor loads the members through this table, so a new setting needs
 * both a member and a row.
 */
#include "Viewer/framework/clsCTGAttr.h"

clsCTGAttr::clsCTGAttr() {
    LoadAttr();
}

std::span<const attr::Key<clsCTGAttr>> clsCTGAttr::Keys() {
    using C = clsCTGAttr;
    // Braces after a member hold lowest, highest and, if given, step: {-20, 20, 20} allows -20, 0
    // and 20. Static, because the returned span only points at the rows.
    static const attr::Key<C> keys[] = {
        {"CTGAttr", "nCmPerMin", "2", &C::nCmPerMin, {1, 3}},
        {"CTGAttr", "nShowFHR1", "-1", &C::nShowFHR1},
        {"CTGAttr", "nShowFHR2", "-1", &C::nShowFHR2},
        {"CTGAttr", "nShowUA", "-1", &C::nShowUA},
        {"CTGAttr", "nShowAFM", "0", &C::nShowAFM},
        {"CTGAttr", "nShowSafeFHR", "-1", &C::nShowSafeFHR},
        {"CTGAttr", "nShowGrid", "-1", &C::nShowGrid},
        {"CTGAttr", "nShowUAArea", "-1", &C::nShowUAArea},
        {"CTGAttr", "nFHR2Offset", "-20", &C::nFHR2Offset, {-20, 20, 20}},
        {"CTGAttr", "nPaperStyle", "0", &C::nPaperStyle, {0, 2}},
        {"CTGAttr", "nTimeScaleStyle", "0", &C::nTimeScaleStyle},
        {"CTGAttr", "nSelectTimeLen", "20", &C::nSelectTimeLen, {20, 30, 10}},
        {"CTGAttr", "nSelectPos", "0", &C::nSelectPos},
        {"CTGAttr", "nGridStyle", "0", &C::nGridStyle},
        {"CTGAttr", "nNSTTimer", "20", &C::nNSTTimer, {10, 60, 10}},
        {"CTGAttr", "nShowName", "0", &C::nShowName},
        {"CTGAttr", "nFixTimeLen", "0", &C::nFixTimeLen},
    };
    return keys;
}
