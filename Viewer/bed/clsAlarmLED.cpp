/*
 * Runs a bed's colour pattern as a small state machine: TaskInit starts it, then TaskRun moves on
 * by at most one phase per call once the running one has lasted its time. SetLevelStyle reads
 * bLinked and nLevel only when a pattern starts, so a change shows after the running on and off
 * phases have ended. nCyclePos holds the place in the two-second cycle that keeps beds in step.
 */
#include "Viewer/bed/clsAlarmLED.h"

#include "common/vb/Tick.h"

void clsAlarmLED::Paint(int32_t nBack, int32_t nFore) {
    // Unbound (no button yet) the pattern still runs, so the bed view's picture stays right.
    if (DevLED == nullptr) return;
    DevLED->SetBackColor(nBack);
    DevLED->SetForeColor(nFore);
}

void clsAlarmLED::ShowOn() {
    Paint(nOnBackColor, nOnForeColor);
    nPhase = 1;
    nAlarmPicID = nOnPicID;
}

void clsAlarmLED::ShowOff() {
    Paint(kBlack, kWhite);
    nAlarmPicID = 505;
    nPhase = 2;
}

void clsAlarmLED::SetLevelStyle(int32_t nStart) {
    struct Pattern {
        int32_t nBack, nFore, nOn, nOff, nPic;
    };
    static constexpr Pattern kUnlinked{kBlack, kWhite, 1000, 0, 504};
    static constexpr Pattern kLevels[4] = {{kGreen, kBlack, 1000, 0, 503},
                                           {kYellow, kBlack, 1000, 0, 502},
                                           {kYellow, kBlack, 1000, 1000, 502},
                                           {kRed, kBlack, 500, 500, 501}};
    // While unlinked any level is accepted, because kLevels is not indexed then. A linked bed with
    // a level outside 0 to 3 keeps its previous times and background.
    if (!bLinked || (nLevel >= 0 && nLevel <= 3)) {
        const Pattern& p = bLinked ? kLevels[nLevel] : kUnlinked;
        nOnBackColor = p.nBack;
        nOnForeColor = p.nFore;
        nOnTime = p.nOn;
        nOffTime = p.nOff;
        nOnPicID = p.nPic;
    } else {
        nOnForeColor = kBlack;
    }
    if (nCyclePos != 0 && nOnTime + nOffTime != 1000) {
        // A two-second pattern starts its on phase only at the cycle's start, in step with the
        // other beds: entering it half way shows the off phase first.
        ShowOff();
        // Going from level 1 to level 2 at position 1000 shows 1000 ms off, and (1000 + 1000) %
        // 2000 = 0 lets the on phase start next.
        nCyclePos = (nCyclePos + nOffTime) % 2000;
    } else {
        ShowOn();
        nCyclePos = (nCyclePos + nOnTime + nOffTime) % 2000;
    }
    nPhaseTick = nStart;
}

void clsAlarmLED::TaskInit(int32_t nNewStartLoop) {
    nCyclePos = 0;
    SetLevelStyle(nNewStartLoop);
}

void clsAlarmLED::TaskRun(int32_t nNow) {
    if (nPhase == 1) {
        if (vb::TickDiff(nNow, nPhaseTick) < nOnTime) return;
        // Counts from the phase's planned start, not from nNow, so late calls do not add up to a
        // drift.
        nPhaseTick = vb::TickAdd(nPhaseTick, nOnTime);
        if (nOffTime > 0) {
            ShowOff();
        } else {
            nPhase = 0;
            SetLevelStyle(nPhaseTick);
        }
    } else if (nPhase == 2) {
        if (vb::TickDiff(nNow, nPhaseTick) < nOffTime) return;
        nPhase = 0;
        nPhaseTick = vb::TickAdd(nPhaseTick, nOffTime);
        SetLevelStyle(nPhaseTick);
    }
}
