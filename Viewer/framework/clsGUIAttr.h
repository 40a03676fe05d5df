#pragma once
// Display settings (section GUIAttr): the sixteen colours of the bed views from one of four colour
// styles or, in style 4, the user's colours; layout switches; the screen-split mode. One instance
// is the screen palette, a second one the print palette that printing overwrites.
#include <cstdint>
#include <span>

#include "Viewer/framework/AttrTable.h"

class clsGUIAttr : public attr::Settings<clsGUIAttr> {
public:
    // Loads at once. DefaultAttr and SaveAttr walk Keys(): DefaultAttr's ScreenSplit writes the key
    // ScreenWidth; SaveAttr writes the colours of the active style, which so become the user colours
    // of style 4.
    clsGUIAttr();

    // Keys(), then a split screen switches the close button of a live bed's view off.
    void LoadAttr();

    [[nodiscard]] int32_t ColorStyle() const { return m_nColorStyle; }
    // Styles 0 to 3 load a built-in palette; 4 (and any other value) reads the user colours.
    void SetColorStyle(int32_t n);

    [[nodiscard]] int32_t ScreenSplit() const { return m_nScreenSplit; }
    // Mode 3 needs a screen of at least 2048 pixels and falls back to 0 on a narrower one.
    // Writes the key ScreenWidth.
    void SetScreenSplit(int32_t n);

    // The width in twips of the screen part dialogs centre on: half the screen in mode 3.
    [[nodiscard]] int32_t ScreenWidth() const;

    // Every key of the class, in the order SaveAttr writes them.
    [[nodiscard]] static std::span<const attr::Key<clsGUIAttr>> Keys();

    // Colours: red + 256 x green + 65536 x blue.
    int32_t nBackColor = 0;
    int32_t nNumAreaBackColor = 0;
    int32_t nThinGridCol = 0;
    int32_t nBoldGridCol = 0;
    int32_t nScaleTextCol = 0;
    int32_t nFHRSafeCol = 0;
    int32_t nTimeTextCol = 0;
    int32_t nFHR1Col = 0;
    int32_t nFHR2Col = 0;
    int32_t nUACol = 0;
    int32_t nAFMCol = 0;
    int32_t nMECGCol = 0;
    int32_t nSpO2Col = 0;
    int32_t nNIBPCol = 0;
    int32_t nRRCol = 0;
    int32_t nTempCol = 0;

    // Layout, set by LoadAttr from the key table.
    int32_t nNumAreaAlign = 0;
    int32_t nCloseWinEn = 0;
    int32_t nSmartShow = 0;
    int32_t nWinAlarmLED = 0;

private:
    int32_t m_nColorStyle = 0;
    int32_t m_nScreenSplit = 0;
};
