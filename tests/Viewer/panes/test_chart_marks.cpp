// What the chart writes beside the traces: the time scale (clock and elapsed time, labels that
// would overlap, the name and date block), the notes a user can point at, and the vital signs of
// monitors' marks, read from texts that come from outside.
#include <QFontMetricsF>

#include "Viewer/panes/ChartPaint.h"
#include "Viewer/recording/VitalSigns.h"
#include "common/vb/Date.h"
#include "tests/Viewer/panes/ChartWorld.h"

namespace charttest {
namespace {

class TimeScale : public ChartWorld {
protected:
    // A recording of nMinutes, 60 pixels a minute on a 1200-pixel chart.
    std::vector<TimeScaleText> Texts(int nMinutes, int nFontSize = 8) {
        AddFHR1(std::vector<int>(static_cast<size_t>(nMinutes) * 60, 140));
        DrawAll(1200, 424, 1200);
        QImage img(10, 10, QImage::Format_RGB32);
        const QFontMetricsF fm(chart::ChartFont(nFontSize), &img);
        return draw.TimeScaleTexts(fm, 1200, draw.nShowPtr, 1);
    }
    static std::vector<TimeScaleText> Minutes(const std::vector<TimeScaleText>& all, bool bMinute = true) {
        std::vector<TimeScaleText> v;
        for (const TimeScaleText& t : all)
            if (t.bMinute == bMinute) v.push_back(t);
        return v;
    }
    const vb::Date tStart = vb::MakeDate(2026, 3, 14, 8, 0, 0);
};

TEST_F(TimeScale, ClockLabelsSkipWhatWouldOverlapAndDateTheFirst) {
    events.AddData(clsEventList::kMarkRecordStart, tStart, 0, QString());
    const std::vector<TimeScaleText> all = Texts(30);
    const std::vector<TimeScaleText> minutes = Minutes(all);
    ASSERT_EQ(minutes.size(), 20u);  // the chart is 20 minutes wide
    EXPECT_EQ(minutes[0].sText, "08:00:00   2026-03-14");
    QImage img(10, 10, QImage::Format_RGB32);
    const QFontMetricsF fm(chart::ChartFont(8), &img);
    double nextFree = -1;
    int printed = 0;
    for (size_t m = 0; m < minutes.size(); ++m) {
        EXPECT_NEAR(minutes[m].x, 60.0 * static_cast<double>(m), 1e-3);
        if (m > 0) {
            EXPECT_EQ(minutes[m].sText, QStringLiteral("08:%1:00").arg(m, 2, 10, QChar(u'0')));
        }
        // Printed exactly when it starts past the previous printed label and 5 pixels.
        EXPECT_EQ(minutes[m].bPrinted, nextFree < minutes[m].x) << m;
        if (minutes[m].bPrinted) {
            nextFree = minutes[m].x + fm.horizontalAdvance(minutes[m].sText) + 5;
            ++printed;
        }
    }
    EXPECT_LT(printed, 20);  // the dated first label is wider than a minute
    EXPECT_FALSE(minutes[1].bPrinted);
    // Every ten minutes the date and time at the top of the UA area, printed even where the minute
    // label was skipped.
    const std::vector<TimeScaleText> block = Minutes(all, false);
    ASSERT_EQ(block.size(), 4u);
    EXPECT_EQ(block[0].sText, "Date : 2026-03-14");
    EXPECT_EQ(block[1].sText, "Time : 08:00");
    EXPECT_EQ(block[3].sText, "Time : 08:10");
    EXPECT_NEAR(block[2].x, 600, 1e-3);
    EXPECT_NEAR(block[2].y, draw.Geometry().fUATop + 1, 1e-3);
}

TEST_F(TimeScale, ClockStyleWithoutKnownTimeLabelsNothing) {
    EXPECT_TRUE(Texts(30).empty());
}

TEST_F(TimeScale, ElapsedLabelsEveryMinuteUpToTheEndOfTheRecording) {
    gCTGAttr->nTimeScaleStyle = 2;
    gCTGAttr->nShowName = -1;
    exam.sName = QStringLiteral("Ada Example");
    draw.nShowPtr = 120;  // the chart starts at minute 2 of a 15-minute recording
    const std::vector<TimeScaleText> all = Texts(15);
    const std::vector<TimeScaleText> minutes = Minutes(all);
    ASSERT_EQ(minutes.size(), 13u);
    EXPECT_EQ(minutes.front().sText, "2'");
    EXPECT_EQ(minutes.back().sText, "14'");
    EXPECT_NEAR(minutes.front().x, 0, 1e-3);
    for (const TimeScaleText& t : minutes) EXPECT_TRUE(t.bPrinted) << t.sText.toStdString();
    // Without a known time the block holds the name only.
    const std::vector<TimeScaleText> block = Minutes(all, false);
    ASSERT_EQ(block.size(), 1u);
    EXPECT_EQ(block[0].sText, "Name : Ada Example");
    EXPECT_NEAR(block[0].x, 480, 1e-3);  // minute 10
}

TEST_F(TimeScale, ElapsedStyleOneAddsTheClockToTheFirstLabelAndNoBlockWithoutUAArea) {
    gCTGAttr->nTimeScaleStyle = 1;
    gCTGAttr->nShowUAArea = 0;
    events.AddData(clsEventList::kMarkRecordStart, tStart, 0, QString());
    const std::vector<TimeScaleText> all = Texts(12);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].sText, "0'   08:00:00   2026-03-14");
    EXPECT_TRUE(Minutes(all, false).empty());
    // Without the UA area the labels sit just below the gap.
    EXPECT_GT(all[0].y, draw.Geometry().fUATop + 1);
}

using ChartNotes = ChartWorld;

TEST_F(ChartNotes, OnlyNotesCanBePointedAtAndTheLeftOneWins) {
    AddFHR1(std::vector<int>(600, 140));
    events.AddData(clsEventList::kMarkRecordStart, vb::MakeDate(2026, 3, 14, 8, 0, 0), 0, QString());
    events.AddData(clsEventList::kMarkText, 2.0, 100, QStringLiteral("left note"));
    events.AddData(clsEventList::kMarkText, 2.0, 105, QStringLiteral("right note"));
    events.AddData(clsEventList::kMarkMonitor, 2.0, 300, QString());
    events.AddData(clsEventList::kMarkText, 2.0, 590, QStringLiteral("beyond the chart"));
    draw.nShowPtr = 10;
    DrawAll(500, 424, 500);  // one pixel per dot: the notes at columns 90 and 95
    ASSERT_EQ(draw.Marks().size(), 2u);
    const int32_t y = draw.Marks()[0].nY;
    EXPECT_EQ(draw.Marks()[0].nX, 98);  // the icon's centre
    EXPECT_EQ(y, vb::CLng(draw.Geometry().fEventRow + 8));

    EXPECT_EQ(draw.Mark_GetIndex(100, y), 1);  // within 8 of both: the one drawn first
    EXPECT_EQ(draw.Mark_GetIndex(111, y + 8), 2);
    EXPECT_EQ(draw.Mark_GetIndex(98, y + 9), -1);
    EXPECT_EQ(draw.Mark_GetIndex(300 + 8, vb::CLng(draw.Geometry().fTopEventRow + 8)), -1);  // not a note
    EXPECT_FALSE(draw.Mark_Enable(98, 0));
    EXPECT_FALSE(draw.Mark_Enable(111, 0));  // 8 from the right note
    EXPECT_TRUE(draw.Mark_Enable(112, 0));   // 9 from it
    EXPECT_TRUE(draw.Mark_Enable(300, 0));
}

struct CodeCase {
    const char* name;
    QString sText;
    QStringList lines;
};

void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << c.name;
}

class VitalCode : public ChartWorld, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(VitalCode, PrintsOneLinePerItemAndReadsNothingPastTheText) {
    EXPECT_EQ(chart::VitalCodeLines(GetParam().sText), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Chart, VitalCode,
    ::testing::Values(
        CodeCase{"HeartRateAndBloodPressure", "e064g0785064a3", {"MHR : 100 bpm", "NIBP : 120/80(100) mmHg"}},
        CodeCase{"BlanksAndNulsAround",
                 QStringLiteral("  e064") + QChar(0) + QStringLiteral("   "),
                 {"MHR : 100 bpm"}},
        CodeCase{"MarkersWithoutTextAreStepsOnly", "a0b1f062h000", {"SpO2 : 98 %", "RR : 0 rpm"}},
        CodeCase{"UnknownCharactersAreSkippedOneByOne", "xyzE0e05a", {"MHR : 90 bpm"}},
        // The monitors' texts may end anywhere: a value cut short or not hexadecimal is no value.
        CodeCase{"ValueCutShort", "h07", {"RR : - - - rpm"}},
        CodeCase{"PressureCutShort", "g0785", {"NIBP : 120/- - -(- - -) mmHg"}},
        CodeCase{"NotHexadecimal", "e0zz", {"MHR : - - - bpm"}}, CodeCase{"TooShortForAnyItem", "e0", {}}));

TEST(VitalSigns, HexBytesAreReadWithinTheText) {
    EXPECT_EQ(chart::HexByteAt(u"7f", 0), 127);
    EXPECT_EQ(chart::HexByteAt(u"7F", 0), 127);
    EXPECT_EQ(chart::HexByteAt(u"7", 0), 255);
    EXPECT_EQ(chart::HexByteAt(u"7f", 1), 255);
    EXPECT_EQ(chart::HexByteAt(u"7f", -1), 255);
    EXPECT_EQ(chart::HexByteAt(u"+7", 0), 255);
    const std::vector<chart::VitalCodeItem> items = chart::ParseVitalCode(QStringLiteral("e064g0785064a3"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].cCode, 'e');
    EXPECT_EQ(items[0].v[0], 100);
    EXPECT_EQ(items[1].cCode, 'g');
    EXPECT_EQ(items[1].v, (std::array<int32_t, 3>{120, 80, 100}));
    // A value row shorter than its ten bytes reads the missing ones as no value.
    const std::array<int32_t, 10> v = chart::ParseVitalValues(u"6462");
    EXPECT_EQ(v[0], 100);
    EXPECT_EQ(v[1], 98);
    EXPECT_EQ(v[2], 255);
    EXPECT_EQ(v[9], 255);
}

}  // namespace
}  // namespace charttest
