/*
 * Cuts the inner area of a view into bars, a numeric area and a back area, and divides the back
 * area into panes. Layout takes the strips off from the outside inwards, tracking the left, top,
 * width and height still free, and hands what remains to PlacePanes. Pane rectangles count from
 * the corner of the back area, not of the view. The functions hold no state between calls.
 */
#include "Viewer/mainwindow/ViewLayout.h"

#include <algorithm>

#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

namespace viewlayout {

namespace {

// A fraction of the back area, in floating point, made whole the way every pixel position is.
int32_t Part(int32_t n, double f) {
    return vb::CLng(static_cast<double>(n) * f);
}

}  // namespace

Dock DockOf(int32_t nNumAreaAlign) {
    switch (nNumAreaAlign) {
        case 0:
            return Dock::Right;
        case 1:
            return Dock::Top;
        case 2:
            return Dock::Left;
        default:
            return Dock::Bottom;
    }
}

TextOrigin NumAreaOrigin(int32_t nNumAreaAlign, TextOrigin now) {
    switch (DockOf(nNumAreaAlign)) {
        case Dock::Right:
        case Dock::Left:
            return {10, 2};
        case Dock::Top:
        case Dock::Bottom:
            return {4, now.nTop};
    }
    return now;
}

// An entry left empty means the pane is hidden, so an unknown view type hides them all. Type 0
// with a monitor layout other than 1 or 2 gives the whole area to the CTG pane.
std::array<std::optional<Rect>, kPaneCount> PlacePanes(int32_t nViewType, int32_t nMonitorLayout,
                                                       int32_t nViewBed, int32_t w, int32_t h) {
    std::array<std::optional<Rect>, kPaneCount> p{};
    // Takes fractions in the order left, top, width, height. Panes side by side use the same
    // product for one's width and the other's left, so they meet: at w = 1000 picECG is 500 wide
    // and picResp starts at 500.
    const auto at = [&](double l, double t, double pw, double ph) {
        return Rect{Part(w, l), Part(h, t), Part(w, pw), Part(h, ph)};
    };
    switch (nViewType) {
        case 0:
            if (nMonitorLayout == 1) {
                p[picCTGBack] = at(0, 0, 1, 0.5);
                p[picECG] = at(0, 0.5, 0.5, 0.25);
                p[picResp] = at(0.5, 0.5, 0.5, 0.25);
                p[picPleth] = at(0, 0.75, 0.5, 0.25);
                p[picNIBPListBack] = at(0.5, 0.75, 0.5, 0.25);
            } else if (nMonitorLayout == 2) {
                if (nViewBed != 0) {
                    p[picECG] = at(0, 0, 1, 0.25);
                    p[picPleth] = at(0, 0.25, 1, 0.25);
                    p[picResp] = at(0, 0.5, 1, 0.25);
                    p[picMVSListBack] = at(0, 0.75, 1, 0.25);
                } else {
                    p[picECG] = at(0, 0, 1, 0.5);
                    p[picPleth] = at(0, 0.5, 1, 0.5);
                }
            } else {
                p[picCTGBack] = Rect{0, 0, w, h};
            }
            break;
        case 1:
            p[picFullCTG] = at(0, 0, 1, 0.5);
            p[picCTGBack] = at(0, 0.5, 1, 0.5);
            break;
        case 2:
            p[picMVSListBack] = Rect{0, 0, w, h};
            break;
        case 3:
            p[picNIBPListBack] = Rect{0, 0, w, h};
            break;
        case 4:
            p[picCTGBack] = Rect{0, 0, w - kEventListWidth, h};
            p[picEventListBack] = Rect{w - kEventListWidth, 0, kEventListWidth, h};
            break;
        case 5:
            p[picAlarmListBack] = Rect{0, 0, w, h};
            break;
        case 6:
            p[picAlarmSettingBack] = Rect{0, 0, w, h};
            break;
        case 7:
            p[picDevInfoBack] = Rect{0, 0, w, h};
            break;
        default:
            break;
    }
    return p;
}

// With 1000 x 700 inside, the alarm line, the bars and the numeric area on top, T goes 24, 44, 65
// and H goes 676, 656, 639, 618. The back area then runs from 65 to 683, where the diagnosis bar
// starts.
LayoutResult Layout(const LayoutInput& in) {
    LayoutResult r;
    int32_t L = 0, T = 0, W = in.nInnerWidth, H = in.nInnerHeight;
    if (in.bAlarmBar) {
        r.alarmBar = Rect{0, 0, W, kAlarmBarHeight};
        T += kAlarmBarHeight;
        H -= kAlarmBarHeight;
    }
    if (in.bBars) {
        r.toolBar = Rect{0, T, W, kToolBarHeight};
        T += kToolBarHeight;
        H -= kToolBarHeight;
        r.diagnoseBar = Rect{0, in.nInnerHeight - kDiagnoseBarHeight, W, kDiagnoseBarHeight};
        H -= kDiagnoseBarHeight;
    }
    if (in.bNumArea) {
        switch (DockOf(in.nNumAreaAlign)) {
            case Dock::Right:
                r.numArea = Rect{in.nInnerWidth - kNumAreaColumn, T, kNumAreaColumn, H};
                W -= kNumAreaColumn;
                break;
            case Dock::Top:
                r.numArea = Rect{0, T, W, kNumAreaBand};
                T += kNumAreaBand;
                H -= kNumAreaBand;
                break;
            case Dock::Left:
                r.numArea = Rect{0, T, kNumAreaColumn, H};
                W -= kNumAreaColumn;
                L = kNumAreaColumn;
                break;
            case Dock::Bottom:
                // T + H is the lower edge of the free space, above the diagnosis bar if there is
                // one, so the band must be placed before H shrinks.
                r.numArea = Rect{0, T + H - kNumAreaBand, W, kNumAreaBand};
                H -= kNumAreaBand;
                break;
        }
    }
    // A view smaller than its strips would leave a negative size; 0 is handed on instead.
    W = std::max(W, 0);
    H = std::max(H, 0);
    r.back = Rect{L, T, W, H};
    r.panes = PlacePanes(in.nViewType, in.nMonitorLayout, in.nViewBed, W, H);
    r.bWavesInit = in.nViewType == 0 && (in.nMonitorLayout == 1 || in.nMonitorLayout == 2);
    if (r.panes[picCTGBack]) {
        // The full CTG pane appears in view type 1 only, and there the span is fixed whatever the
        // settings; elsewhere it takes both a bed state other than 0 and nFixTimeLen.
        const bool bFixed = r.panes[picFullCTG].has_value() || (in.nViewBed != 0 && in.nFixTimeLen != 0);
        r.nCTGFixTimeLen = bFixed ? conCTGDotPerMinute * in.nSelectTimeLen : 0;
    }
    return r;
}

// Width and height are raised separately, so a view wide enough but too low changes in height
// only.
Size MinimumSize(Size now, int32_t nViewBed, bool bMaximized) {
    if (bMaximized) return now;
    const int32_t w = nViewBed != 0 ? conMinViewBedWidth : conMinMDIChildWidth;
    const int32_t h = nViewBed != 0 ? conMinViewBedHeight : conMinMDIChildHeight;
    return {std::max(now.nWidth, w), std::max(now.nHeight, h)};
}

// A full view that is minimised stays at 2, so maximising it again changes nothing and restoring
// it to normal still gives 0.
int32_t ViewBedAfterResize(int32_t nViewBed, WindowState state) {
    if (state == WindowState::Maximized && nViewBed == 0) return 2;
    if (state == WindowState::Normal && nViewBed == 2) return 0;
    return nViewBed;
}

}  // namespace viewlayout
