#pragma once
// Which optional items the scoring report form and its printout show (section Rpt1Attr).
#include <cstdint>
#include <span>

#include "Viewer/framework/AttrTable.h"

class clsRpt1Attr : public attr::Settings<clsRpt1Attr> {
public:
    // Loads at once; LoadAttr, DefaultAttr and SaveAttr walk Keys().
    clsRpt1Attr();

    [[nodiscard]] static std::span<const attr::Key<clsRpt1Attr>> Keys();

    // Set by LoadAttr from the key table.
    int32_t nCervix = 0;
    int32_t nSTV = 0;
    int32_t nDecStyle = 0;
    int32_t nUC = 0;
    int32_t nAutoFillDiagnose = 0;
};
