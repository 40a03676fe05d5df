#pragma once
// Which items of the CTG pane's right-click menu are enabled, decided at each right click from the
// recording, the clicked dot, the selection and the bed: a pure function of those, so the rules
// can be checked without a menu.
#include <cstdint>

namespace ctgpopup {

struct PopupInput {
    int32_t N = 0;          // dots recorded
    int32_t M = 60;         // dots per minute
    int32_t nPopupDot = 0;  // the dot under the right click
    int32_t nSelectStart = -1, nSelectEnd = -1;
    bool bLive = false;                              // the bed is the live bed
    bool bArchiveEn = false;                         // the bed may be archived and cleared
    bool bAddEnabled = false, bEditEnabled = false;  // the note rules at the click
    // The commands that change the recording (archive or clear before a dot, clear all, remove the
    // selection) are available in this build.
    bool bDataCommands = false;
};

struct PopupEnabled {
    bool bEventAdd = false, bEventEdit = false, bEventDel = false;
    bool bSetStart = false, bSetEnd = false;
    bool bCopyTo = false;
    bool bSaveBefore = false, bClearBefore = false, bClearAll = false, bRemoveSelected = false;
    bool bForceRecording = false, bNSTTimer = false;
};

[[nodiscard]] PopupEnabled Enabled(const PopupInput& in);

}  // namespace ctgpopup
