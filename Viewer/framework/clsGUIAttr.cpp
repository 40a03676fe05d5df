/*
 * Keeps the display settings in step with the settings store and with the screen. Loading walks
 * the key table; the style and split rows go through setters, which do more than store a number.
 * The style setter fills all the colour members, from the built-in palettes or from the store, and
 * the split setter checks the screen width and writes a derived key. The colour table feeds both
 * the key table and the style setter, so a new colour needs one row there and one member.
 */
#include "Viewer/framework/clsGUIAttr.h"

#include <array>
#include <vector>

#include "Viewer/framework/Screen.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Values.h"
#include "common/vb/Convert.h"

namespace {

using C = clsGUIAttr;

// Must equal the section literal in Keys(): SaveAttr writes the colours under that one, and
// SetColorStyle reads them back under this one.
const QString kSection = QStringLiteral("GUIAttr");

struct Rgb {
    int r, g, b;
    // Red sits in the lowest byte: {255, 192, 80} gives 255 + 49152 + 5242880 = 5292287. Parts
    // must stay within 0..255, or they spill into the next colour.
    [[nodiscard]] constexpr int32_t Value() const { return r + 256 * g + 65536 * b; }
};

// One colour: its key, its member and its value in the built-in styles 0 to 3.
struct Colour {
    const char* key;
    int32_t C::*member;
    // Indexed by the style number; style 4 has no column because its values come from the store.
    std::array<Rgb, 4> style;
};

// clang-format off
const Colour kColours[] = {
    {"nBackColor",        &C::nBackColor,        {{{255, 255, 255}, {255, 255, 255}, {0, 0, 192},     {0, 0, 0}}}},
    {"nNumAreaBackColor", &C::nNumAreaBackColor, {{{255, 255, 232}, {255, 255, 232}, {0, 0, 192},     {0, 0, 0}}}},
    {"nThinGridCol",      &C::nThinGridCol,      {{{255, 192, 80},  {96, 192, 96},   {0, 192, 0},     {128, 128, 128}}}},
    {"nBoldGridCol",      &C::nBoldGridCol,      {{{255, 192, 80},  {96, 192, 96},   {0, 192, 0},     {128, 128, 128}}}},
    {"nScaleTextCol",     &C::nScaleTextCol,     {{{255, 160, 160}, {32, 192, 32},   {0, 255, 255},   {192, 192, 192}}}},
    {"nFHRSafeCol",       &C::nFHRSafeCol,       {{{192, 255, 192}, {192, 255, 192}, {0, 128, 128},   {0, 128, 0}}}},
    {"nTimeTextCol",      &C::nTimeTextCol,      {{{0, 0, 0},       {0, 0, 0},       {255, 255, 255}, {255, 255, 255}}}},
    {"nFHR1Col",          &C::nFHR1Col,          {{{0, 0, 0},       {0, 0, 0},       {255, 255, 0},   {255, 255, 255}}}},
    {"nFHR2Col",          &C::nFHR2Col,          {{{255, 0, 255},   {255, 0, 255},   {255, 0, 255},   {255, 255, 0}}}},
    {"nUACol",            &C::nUACol,            {{{0, 0, 0},       {0, 0, 0},       {255, 255, 255}, {0, 255, 255}}}},
    {"nAFMCol",           &C::nAFMCol,           {{{0, 0, 255},     {0, 0, 255},     {255, 255, 0},   {224, 224, 224}}}},
    {"nMECGCol",          &C::nMECGCol,          {{{0, 0, 192},     {0, 0, 192},     {255, 255, 0},   {128, 255, 0}}}},
    {"nSpO2Col",          &C::nSpO2Col,          {{{192, 128, 0},   {192, 128, 0},   {255, 0, 255},   {255, 192, 192}}}},
    {"nNIBPCol",          &C::nNIBPCol,          {{{0, 0, 255},     {0, 0, 255},     {255, 255, 255}, {255, 255, 255}}}},
    {"nRRCol",            &C::nRRCol,            {{{0, 128, 0},     {0, 128, 0},     {0, 255, 0},     {128, 255, 255}}}},
    {"nTempCol",          &C::nTempCol,          {{{128, 64, 0},    {128, 64, 0},    {255, 255, 255}, {255, 192, 64}}}},
};
// clang-format on

}  // namespace

clsGUIAttr::clsGUIAttr() {
    LoadAttr();
}

std::span<const attr::Key<clsGUIAttr>> clsGUIAttr::Keys() {
    // Built once, on the first call, and kept for the life of the program, so the returned span
    // stays valid.
    static const std::vector<attr::Key<C>> keys = [] {
        std::vector<attr::Key<C>> v;
        v.push_back({"GUIAttr",
                     "nColorStyle",
                     "1",
                     attr::LongProperty<C>{&C::ColorStyle, &C::SetColorStyle},
                     {0, 4}});
        // The colours are read by style 4 only, but always written.
        for (const Colour& c : kColours) v.push_back({"GUIAttr", c.key, "0", c.member, {}, attr::kNoLoad});
        v.push_back({"GUIAttr", "nNumAreaAlign", "1", &C::nNumAreaAlign, {0, 3}});
        v.push_back({"GUIAttr", "nCloseWinEn", "0", &C::nCloseWinEn});
        v.push_back({"GUIAttr", "nSmartShow", "-1", &C::nSmartShow});
        v.push_back({"GUIAttr", "nWinAlarmLED", "0", &C::nWinAlarmLED});
        // Going through the setter makes a load apply the narrow-screen fallback too.
        v.push_back({"GUIAttr",
                     "nScreenSplit",
                     "0",
                     attr::LongProperty<C>{&C::ScreenSplit, &C::SetScreenSplit},
                     {0, 3}});
        return v;
    }();
    return keys;
}

// Hides the inherited LoadAttr, so the constructor gets the adjustment below as well. It has to
// follow the load, which sets both values it uses.
void clsGUIAttr::LoadAttr() {
    attr::Load(*this, Keys());
    // A split screen has no room for the close button of a live bed's view.
    if (m_nScreenSplit != 0) nCloseWinEn = 0;
}

void clsGUIAttr::SetColorStyle(int32_t n) {
    m_nColorStyle = n;
    for (const Colour& c : kColours) {
        // Guards the index into the four palette columns, negative numbers included.
        if (n >= 0 && n <= 3) {
            this->*c.member = c.style[static_cast<size_t>(n)].Value();
        } else {
            // A colour never saved is black.
            this->*c.member = vb::ValLong(mdlFunLib::MyGetSetting(
                attr::App(), kSection, QString::fromLatin1(c.key), QStringLiteral("0")));
        }
    }
}

void clsGUIAttr::SetScreenSplit(int32_t n) {
    const int32_t nWidth = screen::WidthTwips();
    // Both sides are in twips. A screen 1920 pixels wide fails the test, so mode 3 becomes 0, and
    // ScreenSplit() then reports 0.
    if (n == 3 && 2048 * screen::kTwipsPerPixel > nWidth) n = 0;
    m_nScreenSplit = n;
    // Modes other than 3 store the full width, even when the screen is split.
    const QString sWidth =
        n == 3 ? QString::number(nWidth / 2) : mdlFunLib::SingleToStr(static_cast<float>(nWidth));
    mdlFunLib::MySaveSetting(attr::App(), kSection, QStringLiteral("ScreenWidth"), sWidth);
}

int32_t clsGUIAttr::ScreenWidth() const {
    const int32_t nWidth = screen::WidthTwips();
    return m_nScreenSplit == 3 ? vb::CLng(nWidth / 2.0) : nWidth;
}
