// The archive window's paging arithmetic as a table.
#include <gtest/gtest.h>

#include "Viewer/database/forms/ArchivePaging.h"

namespace {

using namespace archivepaging;

struct Step {
    int nButton;
    int32_t nPtr, nPerPage, nCount;
    int32_t nExpected;
};

TEST(ArchivePaging, EachButtonMovesThePointerWithinTheRows) {
    const Step steps[] = {
        {kFirst, 120, 46, 200, 0},
        {kPrevious, 0, 46, 200, 0},     // previous at the start stays there
        {kPrevious, 100, 46, 200, 59},  // 0.9 pages of 46 is 41.4: a step of 41
        {kPrevious, 30, 46, 200, 0},
        {kNext, 0, 46, 200, 41},
        {kNext, 140, 46, 200, 154},  // capped at count - page
        {kNext, 154, 46, 200, 154},  // next at the end stays there
        {kNext, 0, 46, 30, 0},       // fewer rows than a page: the first page
        {kNext, 0, 46, 46, 0},
        {kLast, 0, 46, 200, 154},
        {kLast, 0, 46, 30, 0},
        {kLast, 0, 46, 0, 0},
        {kNext, 0, 5, 100, 4},    // 4.5 rounds half to even
        {kNext, 0, 15, 100, 14},  // 13.5 rounds half to even
        // The server kinds page by exam ID: exams 5..60 left, the last page starts above 14.
        {kLast, 0, 46, 60, 14},
    };
    for (const Step& s : steps)
        EXPECT_EQ(NewPointer(s.nButton, s.nPtr, s.nPerPage, s.nCount), s.nExpected)
            << "button " << s.nButton << " at " << s.nPtr << " of " << s.nCount;
}

TEST(ArchivePaging, LabelCountsFromOneAndShowsNothingForNoRows) {
    EXPECT_EQ(PageLabel(14, 60), QStringLiteral("15/60"));
    EXPECT_EQ(PageLabel(41, 87), QStringLiteral("42/87"));
    EXPECT_EQ(PageLabel(0, 0), QStringLiteral("0/0"));
    EXPECT_EQ(PageLabel(5, -1), QStringLiteral("0/0"));
}

TEST(ArchivePaging, RowsPerPageFollowTheListHeightAtLeastOne) {
    EXPECT_EQ(RowsPerPage(1050 + 46 * 195), 46);
    EXPECT_EQ(RowsPerPage(1050 + 195 * 10 + 97), 10);  // 10.497
    EXPECT_EQ(RowsPerPage(1050 + 195 * 10 + 98), 11);  // 10.503
    EXPECT_EQ(RowsPerPage(1050 + 195 * 3 - 1), 3);
    EXPECT_EQ(RowsPerPage(0), 1);
}

}  // namespace
