// The enabling rules of the CTG pane's right-click menu, as a pure function of the recording, the
// clicked dot, the selection and the bed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Viewer/panes/CTGPopup.h"

namespace {

using ctgpopup::Enabled;
using ctgpopup::PopupEnabled;
using ctgpopup::PopupInput;

// The dots from 0 to N - 1 for which the rule holds.
std::vector<int32_t> DotsWhere(PopupInput in, const std::function<bool(const PopupEnabled&)>& rule) {
    std::vector<int32_t> out;
    for (int32_t d = 0; d < in.N; ++d) {
        // The struct came in by value, so moving the clicked dot here leaves the caller's input
        // untouched for its next check.
        in.nPopupDot = d;
        if (rule(Enabled(in))) out.push_back(d);
    }
    return out;
}

// Both ends are included, so Range(0, 40) holds 41 dots. Comparing whole lists checks both limits
// and also finds a hole between them.
std::vector<int32_t> Range(int32_t from, int32_t to) {
    std::vector<int32_t> v;
    for (int32_t d = from; d <= to; ++d) v.push_back(d);
    return v;
}

TEST(CTGPopup, ShortRecordingAllowsStartsOnlyInItsFirstFortyDots) {
    PopupInput in;
    in.N = 100;
    in.bArchiveEn = true;
    in.bDataCommands = true;
    // The last start is 100 - 60 = 40, which still leaves 60 dots up to the end.
    EXPECT_EQ(DotsWhere(in, [](const PopupEnabled& e) { return e.bSetStart; }), Range(0, 40));
    // A cut needs more than 60 dots on each side. That would take a dot above 60 and below 40 at
    // once, so none fits although both flags are on.
    EXPECT_TRUE(DotsWhere(in, [](const PopupEnabled& e) { return e.bSaveBefore || e.bClearBefore; }).empty());
    EXPECT_TRUE(DotsWhere(in, [](const PopupEnabled& e) { return e.bSetEnd; }).empty());
}

TEST(CTGPopup, SelectionEndsKeepMoreThanAMinuteApartAndBeforeTheLastMinute) {
    PopupInput in;
    in.N = 1000;
    in.nSelectStart = 100;
    // The lower limit is strict: 160 is exactly 60 dots from the start and is refused, 161 is
    // taken. At the far end 1000 - 60 = 940 still counts.
    EXPECT_EQ(DotsWhere(in, [](const PopupEnabled& e) { return e.bSetEnd; }), Range(161, 940));
    in.nSelectStart = -1;
    in.nSelectEnd = 500;
    // Only the end is set now, so it gives the limit: 500 - 61 = 439.
    EXPECT_EQ(DotsWhere(in, [](const PopupEnabled& e) { return e.bSetStart; }), Range(0, 439));
}

TEST(CTGPopup, CutBeforeADotNeedsAMinuteOnBothSidesAndTheDataCommands) {
    PopupInput in;
    in.N = 1000;
    in.bArchiveEn = true;
    in.bDataCommands = true;
    // Both limits are strict here: 1000 - 939 = 61, while 940, good enough for a selection end, is
    // refused.
    EXPECT_EQ(DotsWhere(in, [](const PopupEnabled& e) { return e.bSaveBefore; }), Range(61, 939));
    EXPECT_EQ(DotsWhere(in, [](const PopupEnabled& e) { return e.bClearBefore; }), Range(61, 939));
    in.bArchiveEn = false;
    EXPECT_TRUE(DotsWhere(in, [](const PopupEnabled& e) { return e.bSaveBefore || e.bClearAll; }).empty());
    // Without the bed view's data commands every item that needs them stays disabled.
    in.bArchiveEn = true;
    in.bDataCommands = false;
    // With archiving on again and a full selection set, only the data commands flag can keep
    // bRemoveSelected off.
    in.nSelectStart = 100;
    in.nSelectEnd = 500;
    EXPECT_TRUE(DotsWhere(in, [](const PopupEnabled& e) {
                    return e.bSaveBefore || e.bClearBefore || e.bClearAll || e.bRemoveSelected;
                }).empty());
}

struct BedCase {
    const char* name;
    int32_t N;
    bool bLive;
    bool bArchiveEn;
    // A value of -1 means that this end of the selection is not set.
    int32_t nStart, nEnd;
    bool bCopyTo, bClearAll, bRemoveSelected, bLiveItems;
};

class CTGPopupBeds : public ::testing::TestWithParam<BedCase> {};

TEST_P(CTGPopupBeds, ItemsByTheKindOfBed) {
    const BedCase& c = GetParam();
    PopupInput in;
    in.N = c.N;
    in.bLive = c.bLive;
    in.bArchiveEn = c.bArchiveEn;
    in.nSelectStart = c.nStart;
    in.nSelectEnd = c.nEnd;
    in.bDataCommands = true;
    in.nPopupDot = 10;
    const PopupEnabled e = Enabled(in);
    EXPECT_EQ(e.bCopyTo, c.bCopyTo);
    EXPECT_EQ(e.bClearAll, c.bClearAll);
    EXPECT_EQ(e.bRemoveSelected, c.bRemoveSelected);
    EXPECT_EQ(e.bForceRecording, c.bLiveItems);
    EXPECT_EQ(e.bNSTTimer, c.bLiveItems);
}

// Copying needs a bed that is not live and more than 60 dots: 61 pass, 60 do not. Clearing all
// follows bArchiveEn in every row, and removing also needs the selection.
INSTANTIATE_TEST_SUITE_P(
    Cases, CTGPopupBeds,
    ::testing::Values(BedCase{"Live", 1000, true, true, -1, -1, false, true, false, true},
                      BedCase{"LiveWithSelection", 1000, true, true, 100, 500, false, true, true, true},
                      BedCase{"FileWithData", 61, false, false, 100, -1, true, false, false, false},
                      BedCase{"FileOneMinute", 60, false, true, 100, 500, false, true, true, false},
                      BedCase{"ArchiveOnlyEnd", 1000, false, false, -1, 500, true, false, false, false}),
    [](const ::testing::TestParamInfo<BedCase>& i) { return std::string(i.param.name); });

TEST(CTGPopup, NoteItemsFollowTheNoteRules) {
    PopupInput in;
    in.N = 1000;
    in.bAddEnabled = true;
    PopupEnabled e = Enabled(in);
    EXPECT_TRUE(e.bEventAdd);
    EXPECT_FALSE(e.bEventEdit || e.bEventDel);
    // The flags are swapped to show that adding depends on one, and editing and deleting together
    // on the other.
    in.bAddEnabled = false;
    in.bEditEnabled = true;
    e = Enabled(in);
    EXPECT_FALSE(e.bEventAdd);
    EXPECT_TRUE(e.bEventEdit && e.bEventDel);
}

}  // namespace
