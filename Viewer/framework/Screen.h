#pragma once
// The screen the program's dialogs centre on. The width comes from the primary screen; tests and
// tools without a screen set a width of their own.
#include <cstdint>

namespace screen {

// Twips per pixel of the window system, as every form converts them.
inline constexpr int32_t kTwipsPerPixel = 15;

// The primary screen's width in pixels (1024 when there is no screen at all).
[[nodiscard]] int32_t WidthPixels();
// Fixes the width in pixels; 0 asks the screen again.
void SetWidthPixels(int32_t nPixels);

// The width in twips.
[[nodiscard]] inline int32_t WidthTwips() {
    return WidthPixels() * kTwipsPerPixel;
}

}  // namespace screen
