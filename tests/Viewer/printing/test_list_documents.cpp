// The printed trend and NIBP lists on A4 portrait (40 rows a page): paging by contents and fitting,
// the records each page shows, the table's cells, bands and grid, and an empty list.
#include <gtest/gtest.h>

#include <QHash>

#include "Viewer/printing/clsPrnLists.h"
#include "Viewer/recording/clsMVSTrend.h"
#include "Viewer/recording/clsNIBPList.h"
#include "common/vb/Format.h"
#include "tests/Viewer/printing/PrintWorld.h"
#include "tests/support/QStringPrint.h"

namespace printtest {
namespace {

// Prints trend and NIBP lists onto a recording target and checks the texts, boxes and lines that
// come out. The trend tests share one fixture: records go into the trend list, InitPageList then
// works out step and page count, and PrintMain draws the page. Which records a page shows is read
// back from its printed time cells. Paging state and settings live in the globals gPrnRpt and
// gPrnAttr, so a test sets the settings before InitPageList and CurrentPage before PrintMain.
constexpr int32_t kGrey = prn::RGB(232, 232, 232);

class ListDocuments : public PrintWorld {
protected:
    ListDocuments() {
        Surface(rec);
        trend = std::make_unique<clsMVSTrend>(2000);
        // The document is bound while the list is still empty; tests later fill or reset this same
        // trend object, so it must not be replaced.
        doc.SetMVSList(*trend, exam);
    }
    // n records one minute apart; record i has the heart rate 60 + i % 100.
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            const vb::Date t = vb::FromQDateTime(kStart.addSecs(60LL * i));
            // 255 stands for a missing reading, so even records have no second temperature and odd
            // ones have 135.
            trend->AddData(t, static_cast<uint8_t>(60 + i % 100), 98, 120, 80, 93, 16, 130,
                           static_cast<uint8_t>(i % 2 ? 135 : 255));
            // The hh:mm text is the key, so records must stay within one day: 100 of them run from
            // 08:00 to 09:39 without a repeat.
            byTime.insert(vb::FormatDate(t, gAppAttr->sDateFormat_hhmm), i);
        }
    }
    // The records page p shows, from the time cells in drawing order.
    std::vector<int> Page(int p) {
        // Without clearing, the time cells of a page drawn earlier would be counted again.
        rec.Clear();
        gPrnRpt->CurrentPage = p;
        doc.PrintMain(QString::number(p));
        std::vector<int> shown;
        for (const QString& s : rec.Texts())
            if (byTime.contains(s)) shown.push_back(byTime.value(s));
        return shown;
    }
    static std::vector<int> Range(int from, int to, int step = 1) {
        std::vector<int> v;
        for (int i = from; i <= to; i += step) v.push_back(i);
        return v;
    }

    const QDateTime kStart{QDate(2026, 3, 14), QTime(8, 0)};
    prn::RecordingTarget rec = FixedWidthTarget();
    // Declared before doc, so the list is destroyed after the document that was given it.
    std::unique_ptr<clsMVSTrend> trend;
    clsPrnMVSList doc;
    QHash<QString, int> byTime;
};

TEST_F(ListDocuments, Paging) {
    // With nContents 1 and no fitting, the whole list is paged. With 0, one page starts at
    // nSelectStart, pulled back if needed to fill it: 100 records from 90 give 60 to 99. Fitting
    // (-1) ignores the start and thins the list: 100 / 40 = 2.5 gives step 3 and 34 rows.
    const struct {
        int nCount, nContents, nFit, nSelectStart;
        int nPages, nStep;
        std::vector<std::vector<int>> pages;
    } cases[] = {
        {100, 1, 0, 50, 3, 1, {Range(0, 39), Range(40, 79), Range(80, 99)}},
        {100, 1, -1, 50, 1, 3, {Range(0, 99, 3)}},
        {100, 0, -1, 50, 1, 3, {Range(0, 99, 3)}},
        {100, 0, 0, 90, 1, 1, {Range(60, 99)}},  // the page ends at the newest record
        {100, 0, 0, 10, 1, 1, {Range(10, 49)}},
        {81, 1, -1, 0, 1, 3, {Range(0, 80, 3)}},  // 81 / 40 = 2.025 -> step 3, 27 rows
        {30, 0, 0, 20, 1, 1, {Range(0, 29)}},
        {80, 1, 0, 0, 2, 1, {Range(0, 39), Range(40, 79)}},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so both the records and their time keys must go before
        // refilling.
        trend->Reset();
        byTime.clear();
        Fill(c.nCount);
        gPrnAttr->nContents = c.nContents;
        gPrnAttr->nFitTrendForOnePage = c.nFit;
        doc.nSelectStart = c.nSelectStart;
        QStringList names;
        // Starts from the other direction, so the check below proves that InitPageList itself sets
        // portrait.
        gPrnRpt->nDirection = 2;
        doc.InitPageList(names);
        EXPECT_EQ(gPrnRpt->nDirection, 1);
        EXPECT_EQ(doc.RowsPerPage(), 40);
        EXPECT_EQ(doc.Step(), c.nStep) << c.nCount;
        EXPECT_EQ(gPrnRpt->TotalPages, c.nPages) << c.nCount << " " << c.nSelectStart;
        // Must stop here on a mismatch, because back() on an empty list is invalid.
        ASSERT_EQ(names.size(), c.nPages);
        EXPECT_EQ(names.back(), QString::number(c.nPages));
        for (int p = 1; p <= c.nPages; ++p)
            EXPECT_EQ(Page(p), c.pages[static_cast<size_t>(p - 1)]) << c.nCount << " page " << p;
    }
}

// Page 3 of 100 records: 20 rows, every second on grey, and the grid over all 40 rows.
TEST_F(ListDocuments, TableBandsAndGrid) {
    Fill(100);
    gPrnAttr->nContents = 1;
    QStringList names;
    doc.InitPageList(names);
    ASSERT_EQ(Page(3).size(), 20U);
    int bands = 0;
    for (const auto& b : rec.Of("box")) bands += b.nColor == kGrey ? 1 : 0;
    EXPECT_EQ(bands, 10);
    // The table starts at 41 mm and has 41 rows of 6 mm, the header and 40 records, so it ends at
    // 287 mm even when only 20 rows are filled.
    const double top = 5 + 36, bottom = top + 41 * 6;
    int inner = 0;
    for (const auto& l : rec.Of("line")) {
        // Counts vertical lines (equal x at both ends) that span the full table height.
        if (l.args[0] == l.args[2] && std::abs(l.args[1] - top) < 1e-6 && std::abs(l.args[3] - bottom) < 1e-6)
            ++inner;
    }
    EXPECT_EQ(inner, 5 + 2);  // five column edges and the outline's two sides
    const auto lines = rec.Of("line");
    EXPECT_NEAR(lines.back().args[1], bottom + 2, 1e-6);  // the footer 2 mm below the table
}

TEST_F(ListDocuments, CellsAndHeaders) {
    trend->AddData(vb::FromQDateTime(kStart), 255, 97, 120, 80, 93, 18, 130, 255);
    // The first record lacks the heart rate and second temperature, this one the saturation,
    // pressures and respiration, so both forms of the temperature cell and the dashed pressure
    // cell appear.
    trend->AddData(vb::FromQDateTime(kStart.addSecs(60)), 72, 255, 255, 255, 255, 255, 130, 135);
    QStringList names;
    doc.InitPageList(names);
    (void)Page(1);
    const std::vector<QString> t = rec.Texts();
    const auto at = [&](const QString& s) { return std::find(t.begin(), t.end(), s) != t.end(); };
    const QString temp1 = gBioValueList->Item("Temp1")->ShowText(130, false, false);
    const QString temp2 = gBioValueList->Item("Temp2")->ShowText(135, false, false);
    EXPECT_TRUE(at(gBioValueList->Item("NIBP")->ShowCaption(true)));
    EXPECT_TRUE(at(LangStr(128)));
    EXPECT_TRUE(at("- - -"));
    EXPECT_TRUE(at("120/80(93)"));
    EXPECT_TRUE(at("- - -/- - -(- - -)"));
    EXPECT_TRUE(at(temp1));
    EXPECT_TRUE(at(temp1 + "/" + temp2));
    // The time column is 2/9 of 190 mm wide, its header centred in it.
    const auto texts = rec.Of("text");
    const auto header =
        std::find_if(texts.begin(), texts.end(), [](const auto& p) { return p.sText == LangStr(128); });
    ASSERT_NE(header, texts.end());
    // A character is 1 mm wide, so left edge plus half the length is the text's centre: 10 mm
    // margin plus half of 2/9 of 190, about 31.1 mm.
    EXPECT_NEAR(header->args[0] + LangStr(128).size() / 2.0, 10 + 190.0 / 9, 1e-4);
    EXPECT_NEAR(header->args[1], 5 + 36 + 1, 1e-5);
}

TEST_F(ListDocuments, NIBPListHasFourColumns) {
    clsNIBPList list(50);
    list.AddData(vb::FromQDateTime(kStart), 120, 80, 93);
    clsPrnNIBPList nibp;
    nibp.SetNIBPList(list, exam);
    QStringList names;
    nibp.InitPageList(names);
    gPrnRpt->CurrentPage = 1;
    nibp.PrintMain("1");
    const std::vector<QString> t = rec.Texts();
    EXPECT_NE(std::find(t.begin(), t.end(), exam.sOrganize + " - " + LangStr(243)), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), gBioValueList->Item("SYS")->ShowCaption(true)), t.end());
    int inner = 0;
    for (const auto& l : rec.Of("line"))
        if (l.args[0] == l.args[2] && std::abs(l.args[1] - 41) < 1e-6 &&
            std::abs(l.args[3] - 41 - 246) < 1e-6)
            ++inner;
    EXPECT_EQ(inner, 3 + 2);
    const auto texts = rec.Of("text");
    const auto sys = std::find_if(texts.begin(), texts.end(), [](const auto& p) { return p.sText == "120"; });
    ASSERT_NE(sys, texts.end());
    // "120" is 3 mm wide, so 1.5 reaches its centre, which lies 1.5 column widths into four equal
    // columns: 10 + 71.25 = 81.25 mm.
    EXPECT_NEAR(sys->args[0] + 1.5, 10 + 190 * 1.5 / 4, 1e-4);
}

// An empty list prints the title, the exam block and the footer, and no table.
TEST_F(ListDocuments, EmptyListHasNoTable) {
    QStringList names;
    doc.InitPageList(names);
    // Even without records there is one page to print.
    EXPECT_EQ(names, QStringList{"1"});
    gPrnRpt->CurrentPage = 1;
    doc.PrintMain("1");
    const std::vector<QString> t = rec.Texts();
    EXPECT_EQ(t.front(), exam.sOrganize + " - " + LangStr(242));
    // The time column's header is missing, which shows that not even the header row is drawn.
    EXPECT_EQ(std::find(t.begin(), t.end(), LangStr(128)), t.end());
    EXPECT_EQ(rec.Of("line").size(), 1U);  // the footer's rule only
    EXPECT_TRUE(rec.Of("box").empty());
}

}  // namespace
}  // namespace printtest
