#include "Viewer/panes/CTGPopup.h"

namespace ctgpopup {

PopupEnabled Enabled(const PopupInput& in) {
    PopupEnabled e;
    e.bEventAdd = in.bAddEnabled;
    e.bEventEdit = in.bEditEnabled;
    e.bEventDel = in.bEditEnabled;
    // A selection spans more than a minute and ends at least a minute before the end; its end
    // needs a start.
    const bool bBeforeLastMinute = in.nPopupDot <= in.N - in.M;
    e.bSetStart = bBeforeLastMinute && (in.nSelectEnd == -1 || in.nSelectEnd - in.nPopupDot > in.M);
    e.bSetEnd = bBeforeLastMinute && in.nSelectStart != -1 && in.nPopupDot - in.nSelectStart > in.M;
    e.bCopyTo = in.N > in.M && !in.bLive;
    const bool bCut = in.M < in.nPopupDot && in.nPopupDot < in.N - in.M && in.bArchiveEn;
    e.bSaveBefore = bCut && in.bDataCommands;
    e.bClearBefore = bCut && in.bDataCommands;
    e.bClearAll = in.bArchiveEn && in.bDataCommands;
    e.bRemoveSelected = in.nSelectStart != -1 && in.nSelectEnd != -1 && in.bArchiveEn && in.bDataCommands;
    e.bForceRecording = in.bLive;
    e.bNSTTimer = in.bLive;
    return e;
}

}  // namespace ctgpopup
