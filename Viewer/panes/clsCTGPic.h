#pragma once
// The controller of a bed view's CTG pane: which span of the recording the chart shows (in scroll
// steps of ten dots), how it follows a recording bed, when it redraws whole and when it adds only
// the newest dots, the user's selection marks, auto play, and the user's notes on the chart.
#include <QString>
#include <cstdint>

#include "Viewer/panes/clsDrawCTG.h"
#include "common/vb/Date.h"

class QScrollBar;
class QWidget;
class PanePicture;
class clsDevice;

// What the pane asks of the view that owns it.
class CTGPaneHost {
public:
    virtual ~CTGPaneHost() = default;
    // The event list pane follows a changed event list.
    virtual void EventList_AdjustScroll() = 0;
    // The handle the bed's lock file names.
    [[nodiscard]] virtual int64_t WindowHandle() const = 0;
};

class clsCTGPic {
public:
    // Dots per scroll step; the largest scroll value (the scroll bar's 16-bit range).
    static constexpr int32_t kScrollUnit = 10;
    static constexpr int32_t kMaxScrollValue = 32767;

    clsCTGPic();
    ~clsCTGPic();
    clsCTGPic(const clsCTGPic&) = delete;
    clsCTGPic& operator=(const clsCTGPic&) = delete;

    int32_t nSelectStart = -1;
    int32_t nSelectEnd = -1;
    clsDrawCTG DrawCTG;
    bool bDrawAllCTG = false;

    void SetGUICtrl(PanePicture* picCTG, QScrollBar* hsbCTG, QWidget* picAutoPlay, QWidget* picCTGBack,
                    CTGPaneHost* owner);
    void SetDevice(clsDevice* NewDevice);

    // The first dot shown; setting it scrolls to the step holding that dot (at most to the end).
    [[nodiscard]] int32_t ShowPtr() const;
    void SetShowPtr(int32_t nDot);
    // The dots the chart can show: the smaller of its width in dots and the recording.
    [[nodiscard]] int32_t ShowLen() const;
    // The chart's width in dots.
    [[nodiscard]] int32_t WidthInDots() const;

    void Refresh() { bDrawAllCTG = true; }
    void Resize(int32_t nCTGFixTimeLen);
    void AdjustScroll();
    void SetAutoPlay(int32_t nNewAutoPlay) { m_nAutoPlay = nNewAutoPlay; }
    [[nodiscard]] int32_t AutoPlay() const { return m_nAutoPlay; }

    [[nodiscard]] bool Event_DblClick(bool bWritable);
    [[nodiscard]] bool Event_AddEnabled(double x, double y);
    [[nodiscard]] bool Event_EditEnabled(double x, double y);
    void Event_Add();
    void Event_Del();
    void Event_Edit(bool bWritable);

    void TaskRun(int32_t nNow);

    // The mark the last Event_EditEnabled or double click found; -1 when none.
    [[nodiscard]] int32_t CurrentMark() const { return m_nMarkIndex; }

private:
    struct Mark {
        int32_t nID = 0;
        vb::Date tTime = vb::kNullDate;
        int32_t nDotPtr = 0;
        QString sText;
        friend bool operator==(const Mark&, const Mark&) = default;
    };

    void Draw(bool bDrawAll);
    void DrawSelection(int32_t S);
    [[nodiscard]] int32_t GetMarkUnderCursor() const;
    [[nodiscard]] bool MayChange() const;
    bool ReadMark(int32_t nIndex, Mark& m) const;
    // After the lock and the dialog: is the remembered mark still the event at its index?
    [[nodiscard]] bool MarkStillThere() const;
    // The window a lock taken here is held for.
    [[nodiscard]] int64_t LockingWindow() const;
    void AfterChange();
    [[nodiscard]] int32_t Count() const;

    PanePicture* m_picCTG = nullptr;
    QScrollBar* m_hsbCTG = nullptr;
    QWidget* m_picAutoPlay = nullptr;
    QWidget* m_picCTGBack = nullptr;
    CTGPaneHost* m_owner = nullptr;
    clsDevice* m_device = nullptr;

    bool m_bRecord = false;
    int32_t m_nAutoPlay = 0;
    int32_t m_nClickedDot = 0;
    int32_t m_nMarkIndex = -1;
    Mark m_mark;
    int32_t m_nLastCount = 0;
    int32_t m_nLastEventCount = 0;
    int32_t m_nAutoPlayTime = 0;
    int32_t m_nDrawAllTime = 0;
    int32_t m_nRecordDrawTime = 0;
};
