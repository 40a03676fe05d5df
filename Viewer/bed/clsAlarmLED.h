#pragma once
// A bed's indicator: its link state and alarm level as a colour pattern, steady or blinking, on one
// control, and the number of the bell picture of the current phase. Every indicator counts its
// phases from the same start tick, so beds at the same level blink together.
#include <cstdint>

// The control that shows the pattern (the bed's button); colours are red + 256 green + 65536 blue.
class LEDControl {
public:
    virtual ~LEDControl() = default;
    virtual void SetBackColor(int32_t nColor) = 0;
    virtual void SetForeColor(int32_t nColor) = 0;
};

class clsAlarmLED {
public:
    static constexpr int32_t kBlack = 0;
    static constexpr int32_t kWhite = 0xFFFFFF;
    static constexpr int32_t kGreen = 0x00FF00;
    static constexpr int32_t kYellow = 0x00FFFF;
    static constexpr int32_t kRed = 0x0000FF;

    void SetDevLED(LEDControl* NewDevLED) { DevLED = NewDevLED; }
    // The control bound now (null: none); its owner unbinds it before the control goes.
    [[nodiscard]] LEDControl* DevLEDControl() const { return DevLED; }
    // Starts the pattern at the main loop's start tick.
    void TaskInit(int32_t nNewStartLoop);
    // Moves to the next phase once the running one has lasted its time (ticks wrap at 65,536).
    void TaskRun(int32_t nNow);

    bool bLinked = false;
    int32_t nLevel = 0;
    int32_t nAlarmPicID = 504;

private:
    void SetLevelStyle(int32_t nStart);
    void ShowOn();
    void ShowOff();
    void Paint(int32_t nBack, int32_t nFore);

    LEDControl* DevLED = nullptr;
    int32_t nOnBackColor = kBlack;
    int32_t nOnForeColor = kWhite;
    int32_t nOnPicID = 504;
    int32_t nOnTime = 1000;
    int32_t nOffTime = 0;
    int32_t nPhase = 0;
    int32_t nPhaseTick = 0;
    int32_t nCyclePos = 0;
};
