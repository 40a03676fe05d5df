// The partogram chart's geometry and its alert and action lines: where a record lands on the grid,
// which record the lines start from and when there are none.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <vector>

#include "Viewer/recording/PartogramChart.h"
#include "Viewer/recording/clsPTG.h"

namespace {

using partogram::ChartGrid;

const vb::Date tFirst = vb::MakeDate(2024, 3, 5, 6, 30, 0);

// A grid of 24 px per hour and 20 px per centimetre, so positions are easy to read.
ChartGrid Grid() {
    ChartGrid g;
    g.rect = QRectF(32, 32, 24 * 24, 200);
    g.tFirst = tFirst;
    return g;
}

struct Rec {
    int nMinutes;  // after the first record
    float fDilatation;
};

// True when the colour is found within one pixel of the point (lines are not antialiased).
bool Near(const QImage& img, QPointF pt, const QColor& c) {
    const QPoint q = pt.toPoint();
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (img.pixelColor(q.x() + dx, q.y() + dy) == c) return true;
    return false;
}

void Fill(cltPTG& list, const std::vector<Rec>& recs) {
    for (const Rec& r : recs) {
        clsPTG* p = list.Add();
        p->tTime = vb::AddSeconds(tFirst, r.nMinutes * 60LL);
        p->fDilatation = r.fDilatation;
        p->fStation = -2.0F;
    }
}

TEST(PartogramGrid, MapsHoursDilatationAndStationOntoTheGrid) {
    const ChartGrid g = Grid();
    EXPECT_FLOAT_EQ(partogram::HoursBetween(tFirst, tFirst), 0.0F);
    EXPECT_FLOAT_EQ(partogram::HoursBetween(tFirst, vb::AddSeconds(tFirst, 90 * 60)), 1.5F);
    EXPECT_FLOAT_EQ(partogram::HoursBetween(tFirst, vb::AddSeconds(tFirst, 26 * 3600 + 36)), 26.01F);
    EXPECT_FLOAT_EQ(partogram::HoursBetween(tFirst, vb::AddSeconds(tFirst, -3600)), -1.0F);
    EXPECT_DOUBLE_EQ(g.TimeToX(tFirst), 32.0);
    EXPECT_DOUBLE_EQ(g.TimeToX(vb::AddSeconds(tFirst, 24 * 3600)), 32.0 + 576);
    EXPECT_DOUBLE_EQ(g.TimeToX(vb::AddSeconds(tFirst, 25 * 3600)), 32.0 + 600);  // outside, not clipped
    EXPECT_DOUBLE_EQ(g.DilatationToY(10), 32.0);
    EXPECT_DOUBLE_EQ(g.DilatationToY(0), 232.0);
    EXPECT_DOUBLE_EQ(g.DilatationToY(3.5), 32.0 + 130);
    EXPECT_DOUBLE_EQ(g.StationToY(5), 32.0);
    EXPECT_DOUBLE_EQ(g.StationToY(-5), 232.0);
    EXPECT_DOUBLE_EQ(g.StationToY(-1.5), 32.0 + 130);
}

struct LineCase {
    const char* name;
    std::vector<Rec> recs;
    int nFrom;  // minutes of the record the lines start from; -1 none
    float fFrom;
};

class PartogramLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(PartogramLines, StartAtTheFirstThreeCentimetreRecordBeforeSixteenHours) {
    const LineCase& c = GetParam();
    cltPTG list;
    Fill(list, c.recs);
    const ChartGrid g = Grid();
    const auto lines = partogram::AlertActionLines(list, g);
    ASSERT_EQ(lines.has_value(), c.nFrom >= 0);
    if (!lines) return;
    const double x3 = 32.0 + c.nFrom * 24.0 / 60.0;
    const double y3 = g.DilatationToY(c.fFrom);
    // The alert line rises to 10 cm within 4 hours; the action line 4 hours later, the same way.
    EXPECT_NEAR(lines->alert.x1(), x3, 1e-3);
    EXPECT_NEAR(lines->alert.y1(), y3, 1e-3);
    EXPECT_NEAR(lines->alert.x2(), x3 + 4 * 24, 1e-3);
    EXPECT_NEAR(lines->alert.y2(), 32.0, 1e-9);
    EXPECT_NEAR(lines->action.x1(), x3 + 4 * 24, 1e-3);
    EXPECT_NEAR(lines->action.y1(), y3, 1e-3);
    EXPECT_NEAR(lines->action.x2(), x3 + 8 * 24, 1e-3);
    EXPECT_NEAR(lines->action.y2(), 32.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartogramLines,
    ::testing::Values(
        LineCase{"OneRecordAtHourZero", {{0, 3.0F}}, 0, 3.0F},
        LineCase{"OneRecordOfTwoPointNine", {{0, 2.9F}}, 0, 2.9F},
        LineCase{"OneRecordOfThreePointOne", {{0, 3.1F}}, 0, 3.1F},
        LineCase{"OneRecordOfThreePointTwo", {{0, 3.2F}}, -1, 0},
        LineCase{"OneRecordOfFour", {{0, 4.0F}}, -1, 0},
        LineCase{"FifteenFiftyNineIsDrawn", {{0, 1.0F}, {15 * 60 + 59, 3.0F}}, 15 * 60 + 59, 3.0F},
        LineCase{"SixteenHoursIsNot", {{0, 1.0F}, {16 * 60, 3.0F}}, -1, 0},
        LineCase{"OnlyTheFirstQualifyingCounts", {{0, 1.0F}, {120, 2.9F}, {300, 3.1F}}, 120, 2.9F},
        LineCase{"ALateFirstIsNotReplacedByALaterOne", {{0, 1.0F}, {17 * 60, 3.0F}, {18 * 60, 3.0F}}, -1, 0},
        LineCase{"NoRecords", {}, -1, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PartogramDraw, EmptyListDrawsTheGridAndTheBackgroundOnly) {
    cltPTG list;
    QImage img(700, 300, QImage::Format_RGB32);
    img.fill(Qt::green);
    {
        QPainter p(&img);
        partogram::DrawPartogram(p, img.rect(), list, QStringLiteral("Dilatation"), QStringLiteral("Station"),
                                 Qt::white);
    }
    const ChartGrid g = partogram::WindowGrid(img.rect(), list);
    // Grid corners in grey, the space between the lines in the background colour.
    EXPECT_EQ(img.pixelColor(static_cast<int>(g.rect.left()), static_cast<int>(g.rect.top()) + 3),
              QColor(192, 192, 192));
    EXPECT_EQ(img.pixelColor(static_cast<int>(g.rect.left() + g.HourWidth() / 2),
                             static_cast<int>(g.rect.top() + g.RowHeight() / 2)),
              QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::white));
}

TEST(PartogramDraw, CurvesAndLinesFallWhereTheGridPutsThem) {
    cltPTG list;
    Fill(list, {{0, 3.0F}, {4 * 60, 7.0F}});
    QImage img(800, 400, QImage::Format_RGB32);
    {
        QPainter p(&img);
        partogram::DrawPartogram(p, img.rect(), list, QStringLiteral("D"), QStringLiteral("S"), Qt::white);
    }
    const ChartGrid g = partogram::WindowGrid(img.rect(), list);
    // Halfway along the red segment from (0 h, 3 cm) to (4 h, 7 cm): red.
    const QPointF mid((g.TimeToX(tFirst) + g.TimeToX(vb::AddSeconds(tFirst, 4 * 3600))) / 2,
                      (g.DilatationToY(3) + g.DilatationToY(7)) / 2);
    EXPECT_TRUE(Near(img, mid, QColor(255, 0, 0)));
    // Halfway along the action line: black.
    const auto lines = partogram::AlertActionLines(list, g);
    ASSERT_TRUE(lines);
    EXPECT_TRUE(Near(img, lines->action.center(), QColor(Qt::black)));
}

// The first record's marks stand on the grid's left edge and a record at hour 24 on its right one:
// at any font size the scale labels there keep clear of them (their ink never shares a column).
TEST(PartogramDraw, MarksOnTheGridsEdgesKeepClearOfTheScaleLabels) {
    cltPTG list;
    Fill(list, {{0, 4.0F}, {24 * 60, 6.0F}});
    list.Item(1)->fStation = 3.0F;   // the row of 8 cm
    list.Item(2)->fStation = -1.0F;  // the row of 4 cm
    const auto red = [](const QColor& c) { return c.red() > c.green() + 60 && c.red() > c.blue() + 60; };
    const auto blue = [](const QColor& c) { return c.blue() > c.red() + 60 && c.blue() > c.green() + 60; };
    const auto ink = [](const QColor& c) {
        return c.red() < 128 && std::abs(c.red() - c.green()) < 30 && std::abs(c.red() - c.blue()) < 30;
    };
    for (const int nPoints : {8, 11, 16}) {
        SCOPED_TRACE(nPoints);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(nPoints);
        const auto draw = [&](const cltPTG& l) {
            QImage img(1000, 700, QImage::Format_RGB32);
            QPainter p(&img);
            p.setFont(font);
            partogram::DrawPartogram(p, img.rect(), l, QStringLiteral("D"), QStringLiteral("S"), Qt::white);
            return img;
        };
        const QImage marks = draw(list), labels = draw(cltPTG());
        const ChartGrid g = partogram::WindowGrid(marks.rect(), list);
        const int half = QFontMetrics(font).height() / 2;
        struct Edge {
            double x, fDilatation;
            bool bLeft;
        } edges[] = {{g.rect.left(), 4, true},
                     {g.rect.left(), 8, true},
                     {g.rect.right(), 6, false},
                     {g.rect.right(), 4, false}};
        for (const Edge& e : edges) {
            const int y = static_cast<int>(g.DilatationToY(e.fDilatation));
            int nLabelEdge = e.bLeft ? -1 : 100000, nMarkEdge = e.bLeft ? 100000 : -1;
            for (int x = static_cast<int>(e.x) - 31; x <= static_cast<int>(e.x) + 31; ++x)
                for (int yy = y - half; yy <= y + half; ++yy) {
                    const bool bOutside = e.bLeft ? x < e.x : x > e.x;
                    if (bOutside && ink(labels.pixelColor(x, yy)))
                        nLabelEdge = e.bLeft ? std::max(nLabelEdge, x) : std::min(nLabelEdge, x);
                    const QColor c = marks.pixelColor(x, yy);
                    if (red(c) || blue(c))
                        nMarkEdge = e.bLeft ? std::min(nMarkEdge, x) : std::max(nMarkEdge, x);
                }
            ASSERT_NE(nLabelEdge, e.bLeft ? -1 : 100000) << e.fDilatation;
            ASSERT_NE(nMarkEdge, e.bLeft ? 100000 : -1) << e.fDilatation;
            if (e.bLeft)
                EXPECT_LT(nLabelEdge, nMarkEdge) << "left, row " << e.fDilatation;
            else
                EXPECT_GT(nLabelEdge, nMarkEdge) << "right, row " << e.fDilatation;
        }
    }
}

}  // namespace
