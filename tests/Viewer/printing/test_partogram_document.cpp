// The printed partogram on A4 portrait: where the content sits, the alert and action lines from the
// first 3-cm record, the curves, the table's bands and rows, and the chart without records.
#include <gtest/gtest.h>

#include "Viewer/printing/clsPrnPTG.h"
#include "Viewer/recording/clsPTG.h"
#include "common/vb/Format.h"
#include "tests/Viewer/printing/PrintWorld.h"
#include "tests/support/QStringPrint.h"

namespace printtest {
namespace {

constexpr int32_t kGrey = prn::RGB(232, 232, 232);

// On A4 portrait the content starts at 5 + 60 / 2 = 35: chart box top 51, grid at x 30..180 and
// y 66..116, 6.25 mm an hour and 5 mm a centimetre.
constexpr double kGX = 30, kGY = 66, kUnitX = 6.25, kUnitY = 5;

class PartogramDocument : public PrintWorld {
protected:
    PartogramDocument() {
        Surface(rec);
        doc.SetPTGList(list, exam);
    }
    void Add(double fHours, float fDilatation, float fStation = 0) {
        clsPTG* r = list.Add();
        r->tTime = vb::FromQDateTime(kStart.addSecs(static_cast<qint64>(fHours * 3600)));
        r->fDilatation = fDilatation;
        r->fStation = fStation;
        r->sBP = QStringLiteral("120/80");
        r->nFHR = 140;
        r->sDoctor = QStringLiteral("Zoe");
    }
    void Print() {
        QStringList names;
        doc.InitPageList(names);
        EXPECT_EQ(names, QStringList{"1"});
        gPrnRpt->CurrentPage = 1;
        rec.Clear();
        doc.PrintMain("1");
    }
    // Black lines that are neither level nor upright: the alert and action lines.
    [[nodiscard]] std::vector<std::vector<double>> Slanted() const {
        std::vector<std::vector<double>> out;
        for (const auto& l : rec.Of("line"))
            if (l.nColor == 0 && l.args[0] != l.args[2] && l.args[1] != l.args[3]) out.push_back(l.args);
        return out;
    }

    const QDateTime kStart{QDate(2026, 3, 14), QTime(6, 0)};
    prn::RecordingTarget rec = FixedWidthTarget();
    cltPTG list;
    clsPrnPTG doc;
};

void ExpectLine(const std::vector<double>& got, std::vector<double> want) {
    ASSERT_EQ(got.size(), 4U);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << i;
}

TEST_F(PartogramDocument, AlertAndActionLinesFromTheFirstThreeCentimetres) {
    Add(0, 1);
    Add(2, 2);
    Add(5, 3.05F);
    Add(7, 3);  // a later 3 cm record is not looked at
    Print();
    const auto lines = Slanted();
    ASSERT_EQ(lines.size(), 2U);
    const double y3 = kGY + (10 - 3.05) * kUnitY;
    ExpectLine(lines[0], {kGX + 5 * kUnitX, y3, kGX + 9 * kUnitX, kGY});
    ExpectLine(lines[1], {kGX + 9 * kUnitX, y3, kGX + 13 * kUnitX, kGY});
}

TEST_F(PartogramDocument, ThreeCentimetresTooLateOrNotQuiteGiveNoLines) {
    const struct {
        double fHours;
        float fDilatation;
        bool bLines;
    } cases[] = {{1, 2.9F, true},  {1, 3.1F, true}, {1, 2.85F, false}, {1, 3.15F, false},
                 {15.99, 3, true}, {16, 3, false},  {30, 3, false}};
    for (const auto& c : cases) {
        list.Clear();
        Add(0, 1);
        Add(c.fHours, c.fDilatation);
        // Only the first record of 3 cm counts: one further down the list is never tried.
        if (std::abs(c.fDilatation - 3.0F) < 0.1F) Add(3, 3);
        Print();
        EXPECT_EQ(Slanted().size(), c.bLines ? 2U : 0U) << c.fHours << " h, " << c.fDilatation << " cm";
    }
}

// The curves start at the grid's left edge; each point gets its mark; station -5 lies on the
// bottom line, -4 on the second from the bottom, where its label is.
TEST_F(PartogramDocument, CurvesMarksAndScale) {
    Add(0, 4, -5);
    Add(2, 6, -4);
    Print();
    std::vector<prn::RecordingTarget::Prim> marks;
    for (const auto& t : rec.Of("text"))
        if (t.sText == "X") marks.push_back(t);
    ASSERT_EQ(marks.size(), 2U);
    EXPECT_NEAR(marks[0].args[0] + 0.5, kGX, 1e-4);
    EXPECT_NEAR(marks[0].args[1] + 2, kGY + 50, 1e-4);
    EXPECT_NEAR(marks[1].args[0] + 0.5, kGX + 2 * kUnitX, 1e-4);
    EXPECT_NEAR(marks[1].args[1] + 2, kGY + 45, 1e-4);
    const auto texts = rec.Of("text");
    const auto label =
        std::find_if(texts.begin(), texts.end(), [](const auto& p) { return p.sText == "-4"; });
    ASSERT_NE(label, texts.end());
    EXPECT_NEAR(label->args[1] + 2, kGY + 45, 1e-4);
    EXPECT_NEAR(label->args[0], kGX + 150 + 2, 1e-4);
    const std::vector<QString> t = rec.Texts();
    EXPECT_NE(std::find(t.begin(), t.end(), LangStr(234) + "=50%"), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "22:00"), t.end());
    EXPECT_EQ(std::find(t.begin(), t.end(), "24:00"), t.end());
}

// Records 1 and 3 on grey, record 2 on white; the column lines run over all 20 rows.
TEST_F(PartogramDocument, TableBandsAndRows) {
    Add(0, 2);
    Add(1, 3.5F);
    Add(2, 4);
    Print();
    const double tableTop = 35 + 96;
    std::vector<double> bands;
    for (const auto& b : rec.Of("box"))
        if (b.nColor == kGrey) bands.push_back(b.args[1]);
    ASSERT_EQ(bands.size(), 2U);
    EXPECT_NEAR(bands[0], tableTop + 6, 1e-4);
    EXPECT_NEAR(bands[1], tableTop + 18, 1e-4);
    const std::vector<QString> t = rec.Texts();
    EXPECT_NE(std::find(t.begin(), t.end(), vb::GeneralNumber(3.5)), t.end());  // the user's decimal mark
    EXPECT_NE(std::find(t.begin(), t.end(), LangStr(497)), t.end());
    int columns = 0;
    for (const auto& l : rec.Of("line"))
        if (l.args[0] == l.args[2] && std::abs(l.args[1] - tableTop) < 1e-4 &&
            std::abs(l.args[3] - tableTop - 126) < 1e-4)
            ++columns;
    EXPECT_EQ(columns, 7 + 2);
}

// Without records: the chart with its grid and legends, no curves, lines or table.
TEST_F(PartogramDocument, NoRecords) {
    Print();
    const std::vector<QString> t = rec.Texts();
    EXPECT_EQ(t.front(), exam.sOrganize + " - " + LangStr(248));
    EXPECT_NE(std::find(t.begin(), t.end(), LangStr(491) + " : O"), t.end());
    EXPECT_EQ(std::find(t.begin(), t.end(), "O"), t.end());
    EXPECT_EQ(std::find(t.begin(), t.end(), LangStr(490)), t.end());
    EXPECT_TRUE(Slanted().empty());
    EXPECT_TRUE(rec.Of("box").empty());
}

// Centred when 40 mm or more are free, pushed down by at most 20 mm otherwise; a page too short is
// logged and laid out from its top.
TEST_F(PartogramDocument, ContentPlacement) {
    QStringList names;
    doc.InitPageList(names);
    EXPECT_FLOAT_EQ(doc.ContentTop(5, 287), 35);
    EXPECT_FLOAT_EQ(doc.ContentTop(5, 257), 25);  // 30 mm free
    EXPECT_FLOAT_EQ(doc.ContentTop(5, 237), 15);  // 10 mm free
    EXPECT_TRUE(env.app.events.empty());
    EXPECT_FLOAT_EQ(doc.ContentTop(5, 200), 5);
    ASSERT_EQ(env.app.events.size(), 1U);
    EXPECT_EQ(env.app.events[0].sType, "Error");
    EXPECT_EQ(env.app.events[0].sSource, "clsPrnPTG.PrintMain");
    EXPECT_TRUE(env.app.events[0].sMessage.startsWith("fMargin=-27"));
}

}  // namespace
}  // namespace printtest
