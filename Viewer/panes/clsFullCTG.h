#pragma once
// The full-trace overview of a bed view: two sections one above the other, two hours of trace
// each, a vertical scroll bar stepping two hours at a time, an inverted band over the span the CTG
// pane shows, and a left click that moves the CTG pane to the clicked time.
#include <array>
#include <cstdint>

#include "Viewer/panes/clsDrawCTG.h"

class QScrollBar;
class QWidget;
class PanePicture;
class clsCTGPic;
class clsDevice;

namespace fullctg {

// The band over one section [a, a + nSectLen) for the CTG pane's span [p, p + L): marked only
// when one of its ends lies in the section; columns from the renderer's dot scale.
struct SectionMark {
    bool bMarked = false;
    int32_t nLeft = 0, nRight = 0;
};
[[nodiscard]] SectionMark MarkOf(const clsDrawCTG& draw, int32_t a, int32_t nSectLen, int32_t p, int32_t L,
                                 double fWidth);

// The first dot the CTG pane shows after a click on dot d: centred when nSelectPos is set, never
// past the last pane-full, never before 0.
[[nodiscard]] int32_t ClickShowPtr(int32_t d, int32_t L, int32_t nCount, bool bCentre);

}  // namespace fullctg

class clsFullCTG {
public:
    clsFullCTG();

    clsDrawCTG FullDrawCTG;
    int32_t nFullCTGSectLen = 0;
    bool bFullCTGRedraw = false;
    int32_t nFullCTGTime = 0;

    // The controls (the pane, its two sections and its scroll bar) and the CTG pane it follows.
    void Init(QWidget* picFullCTG, PanePicture* sect0, PanePicture* sect1, QScrollBar* vsbFullCTG,
              clsCTGPic* ctgPic);
    void SetDevice(clsDevice* NewDevice);
    void Resize();
    void Draw();
    void MouseDown(int nIndex, Qt::MouseButton button, double x);
    void TaskRun(int32_t nNow);

private:
    QWidget* m_picFullCTG = nullptr;
    std::array<PanePicture*, 2> m_sect{};
    QScrollBar* m_vsb = nullptr;
    clsCTGPic* m_ctgPic = nullptr;
    clsDevice* m_device = nullptr;
};
