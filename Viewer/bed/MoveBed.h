#pragma once
// Moving a mother's whole recording from one live bed (the source) to another (the target) when she
// changes beds: the target takes the source's exam record, the source's CTG with its marks in front
// of its own, separated by a move mark and one minute of empty dots, the source's trend, NIBP list
// and alarm log in front of its own, and the source's analysis and partogram files; then the source
// is emptied.
//
// Every join, copy, delete and the target's save is checked; the source is emptied only after all
// of them succeeded. When one fails, the target's stores and files are put back as they were, the
// source keeps its recording, and the user is told once.
class clsDevice;

namespace movebed {

// True when the recording was moved. Refusals (nothing to move, a store that would not fit, a time
// conflict refused or answered No) show their message and change nothing.
bool MoveBed(clsDevice& S, clsDevice& T);

}  // namespace movebed
