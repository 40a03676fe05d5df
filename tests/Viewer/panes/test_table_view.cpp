// The text grid: which row and column a click selects, the rows it keeps, and what it paints.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "Viewer/panes/ChartPicture.h"
#include "Viewer/panes/clsTableView.h"

namespace {

// Seven columns as the alarm table has them on a 582-pixel picture: six of 97, one hidden.
clsTableView AlarmLikeTable(int nDataRows) {
    clsTableView t;
    t.Init(7);
    t.SetGrid(16, {97, 97, 97, 97, 97, 97, 0});
    t.AddRow({"P", "S", "L", "U", "D", "V", "Name"});
    for (int i = 1; i <= nDataRows; ++i)
        t.AddRow({QString("p%1").arg(i), "On", "1", "2", "3", "High", QString("key%1").arg(i)});
    return t;
}

struct HitCase {
    const char* name;
    int nDataRows;
    int nSelRowBefore, nSelColBefore;
    int x, y;
    int nSelRow, nSelCol;
};

class TableHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(TableHit, SelectsDataRowsAndColumns) {
    const HitCase& c = GetParam();
    clsTableView t = AlarmLikeTable(c.nDataRows);
    t.nSelRow = c.nSelRowBefore;
    t.nSelCol = c.nSelColBefore;
    t.Hit(c.x, c.y);
    EXPECT_EQ(t.nSelRow, c.nSelRow);
    EXPECT_EQ(t.nSelCol, c.nSelCol);
}

INSTANTIATE_TEST_SUITE_P(Cases, TableHit,
                         ::testing::Values(HitCase{"HeaderOnlyClearsRowColumnFollows", 0, 3, 0, 150, 40, -1,
                                                   1},
                                           HitCase{"FirstDataRow", 3, -1, -1, 10, 16, 1, 0},
                                           HitCase{"LastPixelOfLastRow", 3, 1, 0, 10, 63, 3, 0},
                                           HitCase{"HeaderKeepsRow", 3, 2, 0, 200, 15, 2, 2},
                                           HitCase{"BelowLastRowKeepsRow", 3, 2, 0, 10, 64, 2, 0},
                                           HitCase{"BoundarySelectsLeftColumn", 3, 1, -1, 97, 20, 1, 0},
                                           HitCase{"LastEdgeIsTheSixthColumn", 3, 1, -1, 582, 20, 1, 5},
                                           HitCase{"RightOfTotalWidthKeepsColumn", 3, 1, 2, 583, 20, 1, 2},
                                           HitCase{"LeftOfTableKeepsColumn", 3, 1, 2, -1, 20, 1, 2}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST(TableView, RowsEdgesAndHiddenColumn) {
    clsTableView t = AlarmLikeTable(2);
    EXPECT_EQ(t.nRowCount, 3);
    EXPECT_EQ(t.ColEdge(6), 582);
    EXPECT_EQ(t.ColEdge(7), 582);
    EXPECT_EQ(t.Item(2, 6), "key2");  // hidden, still held

    t.SetRow(5, {"x"});  // outside: nothing
    t.SetRow(-1, {"x"});
    EXPECT_EQ(t.Item(1, 0), "p1");
    t.SetRow(1, {"new"});
    EXPECT_EQ(t.Item(1, 0), "new");
    EXPECT_EQ(t.Item(1, 1), "");

    t.nSelRow = 2;
    t.Clear();
    t.AddRow({"h"});
    EXPECT_EQ(t.nRowCount, 1);
    EXPECT_EQ(t.nSelRow, 2);             // the selection stays, past the last row
    EXPECT_EQ(t.Item(1, 0), QString());  // rows beyond are gone, and reading them is safe
}

TEST(TableView, PaintsRulesTextsAndInvertsTheSelectedRow) {
    clsTableView t = AlarmLikeTable(2);
    t.nSelRow = 1;
    QImage img(600, 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setPen(Qt::black);
        ChartPicture pic(p);
        t.Paint(pic);
    }
    // The rules: top of row 2 at y 32, the column edge at 97, none beyond 582.
    EXPECT_EQ(img.pixelColor(300, 32), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(97, 40), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(590, 40), QColor(Qt::white));
    // Row 1 inverted: its background is black, its rule at x 97 white.
    EXPECT_EQ(img.pixelColor(60, 30), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(97, 24), QColor(Qt::white));
    // Nothing drawn below the table (row 3 would start at 48).
    for (int x = 0; x < 600; x += 7) ASSERT_EQ(img.pixelColor(x, 60), QColor(Qt::white)) << x;
    // The hidden column's text is never drawn: nothing right of the last rule.
    for (int y = 0; y < 48; ++y)
        for (int x = 583; x < 600; ++x) ASSERT_EQ(img.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;

    // A selection past the last row inverts a band below the table.
    t.nSelRow = 3;
    QImage img2(600, 80, QImage::Format_RGB32);
    img2.fill(Qt::white);
    {
        QPainter p(&img2);
        ChartPicture pic(p);
        t.Paint(pic);
    }
    EXPECT_EQ(img2.pixelColor(300, 55), QColor(Qt::black));
}

}  // namespace
