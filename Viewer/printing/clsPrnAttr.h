#pragma once
// The user's print options, section PrnAttr of the settings store. The body font size is kept as
// stored but used only in Simplified Chinese: every other language prints its body text at 9 points.
#include <QString>
#include <cstdint>
#include <span>

#include "Viewer/framework/AttrTable.h"

class clsPrnAttr : public attr::Settings<clsPrnAttr> {
public:
    // Loads at once; LoadAttr, DefaultAttr and SaveAttr walk Keys().
    clsPrnAttr();

    [[nodiscard]] static std::span<const attr::Key<clsPrnAttr>> Keys();

    int32_t nCTGDirection = 0;      // 0 portrait, 1 landscape
    int32_t nCTGWidthPerSect = 20;  // cm of one printed CTG section: 20 to 60 in steps of 10
    int32_t nContents = 0;          // 0 the selection / one page from the shown row, 1 everything
    int32_t nRange = 0;             // 0 the current page, 1 all pages
    int32_t nBWThickness = 1;       // 0..2
    int32_t nPrnColor = 0;          // non-zero: colour
    int32_t nFitTrendForOnePage = 0;
    int32_t nPrnDiagnose = 1;  // 0 nowhere, 1 first page, 2 last page, 3 every page
    int32_t nPrnCTGExpInfo = 0;
    QString sPageFoot;

    // The stored size in Simplified Chinese (language 2052), 9 otherwise.
    [[nodiscard]] int32_t PrnFontSize() const;
    void SetPrnFontSize(int32_t vNewValue) { m_nPrnFontSize = vNewValue; }

private:
    int32_t m_nPrnFontSize = 9;
};
