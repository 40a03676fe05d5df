#pragma once
// How the CTG chart is drawn and printed (section CTGAttr): paper speed and style, which traces,
// grid, safe band, FHR2 offset, selection length and the NST timer.
#include <cstdint>
#include <span>

#include "Viewer/framework/AttrTable.h"

class clsCTGAttr : public attr::Settings<clsCTGAttr> {
public:
    // Loads at once; LoadAttr, DefaultAttr and SaveAttr walk Keys().
    clsCTGAttr();

    [[nodiscard]] static std::span<const attr::Key<clsCTGAttr>> Keys();

    // Set by LoadAttr from the key table; switches are -1 on, 0 off.
    int32_t nCmPerMin = 0;  // 1..3 cm per minute
    int32_t nShowFHR1 = 0;
    int32_t nShowFHR2 = 0;
    int32_t nShowUA = 0;
    int32_t nShowAFM = 0;
    int32_t nShowSafeFHR = 0;
    int32_t nShowGrid = 0;
    int32_t nShowUAArea = 0;
    int32_t nFHR2Offset = 0;  // -20, 0 or 20 bpm
    int32_t nPaperStyle = 0;  // 0..2
    int32_t nTimeScaleStyle = 0;
    int32_t nSelectTimeLen = 0;  // 20 or 30 minutes
    int32_t nSelectPos = 0;
    int32_t nGridStyle = 0;
    int32_t nNSTTimer = 0;  // 10..60 minutes in steps of 10
    int32_t nShowName = 0;
    int32_t nFixTimeLen = 0;
};
