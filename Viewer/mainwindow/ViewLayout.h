#pragma once
// Where a bed view puts its bars, its numeric area and its panes: a pure function of the view type,
// the monitor layout, the size state, the docking of the numeric area and the kind of bed, so that
// every combination can be checked without a window. All lengths are pixels.
#include <array>
#include <cstdint>
#include <optional>

namespace viewlayout {

// The pane containers inside the back area, in the order the view creates them.
enum Pane : int {
    picCTGBack,
    picFullCTG,
    picECG,
    picResp,
    picPleth,
    picMVSListBack,
    picNIBPListBack,
    picEventListBack,
    picAlarmListBack,
    picAlarmSettingBack,
    picDevInfoBack,
    kPaneCount
};

// Width of the event list beside the CTG pane (view type 4).
inline constexpr int32_t kEventListWidth = 317;
// The numeric area: a band 21 pixels high (top, bottom) or a column 121 pixels wide (left, right).
inline constexpr int32_t kNumAreaBand = 21;
inline constexpr int32_t kNumAreaColumn = 121;
// The tool bar as laid out, and the diagnosis bar (255 twips).
inline constexpr int32_t kToolBarHeight = 20;
inline constexpr int32_t kDiagnoseBarHeight = 17;
// The alarm line where the title bar would be, above everything else, while it has something to show.
inline constexpr int32_t kAlarmBarHeight = 24;

struct Rect {
    int32_t nLeft = 0, nTop = 0, nWidth = 0, nHeight = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// How the numeric area docks by the setting nNumAreaAlign (0 right, 1 top, 2 left, other bottom).
enum class Dock { Right, Top, Left, Bottom };
[[nodiscard]] Dock DockOf(int32_t nNumAreaAlign);

// Where the numeric area starts its text after docking: left and right set (10, 2); top and
// bottom set the left to 4 and keep the top as it was.
struct TextOrigin {
    int32_t nLeft = 0, nTop = 0;
};
[[nodiscard]] TextOrigin NumAreaOrigin(int32_t nNumAreaAlign, TextOrigin now);

struct LayoutInput {
    int32_t nViewType = 0;       // 0..7
    int32_t nMonitorLayout = 0;  // 0 fetal, 1 maternal-fetal, 2 maternal
    int32_t nViewBed = 0;        // 0 tile, 1 enlarged, 2 full
    bool bNumArea = false;       // the numeric area is shown (live beds)
    int32_t nNumAreaAlign = 1;
    bool bBars = false;  // tool bar and diagnosis bar (shown while nViewBed is not 0)
    int32_t nInnerWidth = 0, nInnerHeight = 0;
    // For the CTG pane's span: the settings nFixTimeLen and nSelectTimeLen (minutes).
    int32_t nFixTimeLen = 0, nSelectTimeLen = 20;
    bool bAlarmBar = false;  // the alarm line (a live bed with an active alarm or a fault to report)
};

struct LayoutResult {
    std::optional<Rect> alarmBar, toolBar, diagnoseBar, numArea;
    Rect back;
    std::array<std::optional<Rect>, kPaneCount> panes{};  // empty: hidden
    // The three sweep drawers are bound again (their pictures changed size).
    bool bWavesInit = false;
    // The seconds the CTG pane fits into its width (0: follow the paper speed), when it is shown.
    int32_t nCTGFixTimeLen = 0;
};

// The layout of a view with inner size nInnerWidth x nInnerHeight.
[[nodiscard]] LayoutResult Layout(const LayoutInput& in);

// The panes of a view type inside a back area of w x h pixels.
[[nodiscard]] std::array<std::optional<Rect>, kPaneCount> PlacePanes(int32_t nViewType,
                                                                     int32_t nMonitorLayout, int32_t nViewBed,
                                                                     int32_t w, int32_t h);

// The outer size a view is raised to when it is smaller than its minimum (enlarged and full views
// the larger one); a maximised view has none. Sizes in pixels.
struct Size {
    int32_t nWidth = 0, nHeight = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
[[nodiscard]] Size MinimumSize(Size now, int32_t nViewBed, bool bMaximized);

// The size state after the window changed: maximising a tile view makes it full, restoring a full
// view makes it tile; an enlarged one keeps its state, minimising changes nothing.
enum class WindowState { Normal, Maximized, Minimized };
[[nodiscard]] int32_t ViewBedAfterResize(int32_t nViewBed, WindowState state);

}  // namespace viewlayout
