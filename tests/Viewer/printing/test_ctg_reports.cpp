// The CTG report (pages of chart sections under the head, the diagnosis box where the settings
// put it) and the analysis report (one landscape page: scoring table, result list, one 40 cm
// section), laid out on the papers the wards print on.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "Viewer/analysis/clsCTGExpert.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsRpt1Attr.h"
#include "Viewer/printing/PageFurniture.h"
#include "Viewer/printing/clsPrnCTG.h"
#include "Viewer/printing/clsPrnLists.h"
#include "Viewer/printing/clsPrnPTG.h"
#include "Viewer/printing/clsPrnRpt0.h"
#include "Viewer/printing/clsPrnRpt1.h"
#include "Viewer/printing/mdlReport.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsCTGExpInfo.h"
#include "Viewer/recording/clsCTGPeak.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsMVSTrend.h"
#include "Viewer/recording/clsNIBPList.h"
#include "Viewer/recording/clsPTG.h"
#include "Viewer/recording/clsRpt1.h"
#include "common/vb/Date.h"
#include "tests/Viewer/printing/PrintWorld.h"

namespace printtest {
namespace {

class Reports : public PrintWorld {
protected:
    Reports() {
        gGUIAttr = screen.get();
        gPrnGUIAttr = paper.get();
        gCTGAttr = ctgAttr.get();
        gRpt1Attr = rpt1Attr.get();
        ctgAttr->nCmPerMin = 2;
        ctgAttr->nPaperStyle = 0;
        ctgAttr->nShowUAArea = -1;
        ctgAttr->nShowFHR1 = ctgAttr->nShowFHR2 = ctgAttr->nShowUA = ctgAttr->nShowAFM = -1;
        prnAttr->nCTGWidthPerSect = 20;
        prnAttr->nCTGDirection = 0;
        prnAttr->nPrnDiagnose = 0;
        prnAttr->nContents = 0;
        printers.names = {QStringLiteral("Ward printer")};
        printers.current = QStringLiteral("Ward printer");
        gPrnCTG = &chart;
        gPrnRpt0 = &rpt0;
        chart.SetCTG(ctg, events);
        rpt0.SetCTG(ctg, exam);
        exam.sDiagnose = QStringLiteral("Reactive trace");
    }
    ~Reports() override {
        gRptKind.clear();
        gPrnRpt1 = nullptr;
        gPrnRpt0 = nullptr;
        gPrnCTG = nullptr;
        gCTGExpert = nullptr;
        gRpt1Attr = nullptr;
        gCTGAttr = nullptr;
        gPrnGUIAttr = nullptr;
        gGUIAttr = nullptr;
    }
    void AddDots(int32_t n, uint8_t fhr = 140) {
        for (int32_t i = 0; i < n; ++i) ctg.AddData(fhr, 255, 20, 255, 255, 255);
    }
    // The page list of the kind through the dispatch, as the print dialog asks for it.
    QStringList Pages(const QString& sKind) {
        if (!surface) Surface(rec);
        gRptKind = sKind;
        QStringList names;
        gPrnRpt->CurrentPage = 0;
        gPrnRpt->TotalPages = 0;
        mdlReport::Report_InitPageList(names);
        return names;
    }
    void PrintPage(int32_t p) {
        gPrnRpt->CurrentPage = p;
        mdlReport::Report_InitPaper(QString::number(p));
        rec.Clear();
        mdlReport::Report_PrintMain(QString::number(p));
    }
    [[nodiscard]] const prn::RecordingTarget::Prim* FindText(const QString& s) const {
        for (const auto& p : rec.prims)
            if (p.sKind == u"text" && p.sText == s) return &p;
        return nullptr;
    }
    // The footer's rule: the last black line across the whole print area.
    [[nodiscard]] double FooterY() const {
        double y = -1;
        const double l = gPrnRpt->nPrintLeft, r = l + gPrnRpt->nPrintWidth;
        for (const auto& p : rec.Of("line"))
            if (p.args[0] == l && p.args[2] == r && p.args[1] == p.args[3]) y = p.args[1];
        return y;
    }

    std::unique_ptr<clsGUIAttr> screen = std::make_unique<clsGUIAttr>();
    std::unique_ptr<clsGUIAttr> paper = std::make_unique<clsGUIAttr>();
    std::unique_ptr<clsCTGAttr> ctgAttr = std::make_unique<clsCTGAttr>();
    std::unique_ptr<clsRpt1Attr> rpt1Attr = std::make_unique<clsRpt1Attr>();
    prn::RecordingTarget rec = FixedWidthTarget();
    clsCTG ctg{100000};
    clsEventList events;
    clsPrnCTG chart;
    clsPrnRpt0 rpt0;
};

// A4 portrait at 2 cm/min: two 10-minute sections a page, so a page holds 20 minutes. A remainder
// of a minute or less after the last full page is not printed; an empty span still has its page.
TEST_F(Reports, CtgReportPageCount) {
    AddDots(3 * 3600);
    const struct {
        int32_t nLen;
        int32_t nPages;
    } cases[] = {
        {0, 1},    {1, 1},    {600, 1},  {1200, 1}, {1260, 1},
        {1261, 2}, {2400, 2}, {2460, 2}, {2461, 3}, {3 * 3600, 9},
    };
    for (const auto& c : cases) {
        rpt0.nSelectStart = 120;
        rpt0.nSelectLen = c.nLen;
        const QStringList names = Pages(QStringLiteral("Rpt0"));
        ASSERT_EQ(chart.nCTGCountPerPage, 1200);
        EXPECT_EQ(gPrnRpt->TotalPages, c.nPages) << c.nLen;
        QStringList want;
        for (int32_t p = 1; p <= c.nPages; ++p) want << QString::number(p);
        EXPECT_EQ(names, want) << c.nLen;
        // The end is exclusive: the span's last dot is printed.
        EXPECT_EQ(chart.nEndPtr, 120 + c.nLen) << c.nLen;
    }
}

// The same at the worked 1 cm/min: a page of two 20-minute sections holds 40 minutes.
TEST_F(Reports, CtgReportPageCountFollowsTheChartSpeed) {
    ctgAttr->nCmPerMin = 1;
    AddDots(3600);
    rpt0.nSelectLen = 2400 + 61;
    (void)Pages(QStringLiteral("Rpt0"));
    EXPECT_EQ(chart.nCTGCountPerPage, 2400);
    EXPECT_EQ(gPrnRpt->TotalPages, 2);
    EXPECT_EQ(clsPrnRpt0::PageCount(2460, 2400, 60), 1);
}

// With the box anywhere, 20 mm are reserved on every page, which can cost a section; the whole
// trace replaces the selection when the settings ask for everything.
TEST_F(Reports, CtgReportHeadAndSpan) {
    AddDots(5000);
    ctgAttr->nPaperStyle = 2;  // 126 mm sections on A4 portrait
    const struct {
        int32_t nDiagnose, nContents;
        float fHead;
        int32_t nSections, nFirst, nLen;
    } cases[] = {
        {0, 0, 23, 2, 600, 1800},
        {1, 0, 43, 1, 600, 1800},
        {3, 0, 43, 1, 600, 1800},
        {0, 1, 23, 2, 0, 5000},
    };
    for (const auto& c : cases) {
        prnAttr->nPrnDiagnose = c.nDiagnose;
        prnAttr->nContents = c.nContents;
        rpt0.nSelectStart = 600;
        rpt0.nSelectLen = 1800;
        (void)Pages(QStringLiteral("Rpt0"));
        EXPECT_FLOAT_EQ(rpt0.HeadHeight(), c.fHead) << c.nDiagnose;
        EXPECT_EQ(chart.Geometry().nSectPerPage, c.nSections) << c.nDiagnose;
        EXPECT_EQ(rpt0.FirstDot(), c.nFirst);
        EXPECT_EQ(rpt0.SpanLength(), c.nLen);
        EXPECT_EQ(chart.nEndPtr, c.nFirst + c.nLen);
    }
}

// A three-page report with the box on the last page: the title row, the sections centred, page
// 2 starting a page of dots after the span's first, and the footer under the chart or the box.
TEST_F(Reports, CtgReportPages) {
    AddDots(4000);
    prnAttr->nPrnDiagnose = 2;
    rpt0.nSelectStart = 60;
    rpt0.nSelectLen = 3000;
    ASSERT_EQ(Pages(QStringLiteral("Rpt0")).size(), 3);
    // 287 - 43 - (2 x 97.5 + 5) = 44 mm free: the block stands in the middle.
    const double T = chart.fTotalCTGHeight;
    ASSERT_NEAR(T, 200, 1e-3);
    const double Y = 5 + 44.0 / 2;
    for (int32_t p = 1; p <= 3; ++p) {
        PrintPage(p);
        const auto* title = FindText(exam.sOrganize + " - " + LangStr(241));
        ASSERT_NE(title, nullptr) << p;
        EXPECT_NEAR(title->args[1], Y, 1e-3);
        EXPECT_EQ(chart.nShowPtr, 60 + (p - 1) * 1200);
        const bool bBox = FindText(LangStr(327)) != nullptr;
        EXPECT_EQ(bBox, p == 3) << p;
        EXPECT_NEAR(FooterY(), Y + 16 + T + 2 + (p == 3 ? 20 : 0), 1e-3) << p;
    }
    // Every page: mode 3; only the first: mode 1.
    for (const int32_t nMode : {1, 3}) {
        prnAttr->nPrnDiagnose = nMode;
        (void)Pages(QStringLiteral("Rpt0"));
        PrintPage(2);
        EXPECT_EQ(FindText(LangStr(327)) != nullptr, nMode == 3);
        PrintPage(1);
        EXPECT_NE(FindText(LangStr(327)), nullptr);
    }
}

// A diagnosis of 600 characters (a trace file holds 800; the dialog takes 60) stays in its box on
// portrait and landscape pages: its lines end above the box's foot and the footer, the last one
// marked as cut; one that fits is printed whole.
TEST_F(Reports, ALongDiagnosisStaysInItsBox) {
    AddDots(1300);
    prnAttr->nPrnDiagnose = 3;
    rpt0.nSelectLen = 1200;
    QString sLong;
    for (int32_t i = 0; sLong.size() < 600; ++i) sLong += QStringLiteral("finding%1 ").arg(i);
    sLong = sLong.left(600);
    for (const int32_t nDirection : {0, 1}) {
        for (const QString& sDiag : {sLong, QStringLiteral("Reactive trace")}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 characters").arg(nDirection).arg(sDiag.size()).toStdString());
            prnAttr->nCTGDirection = nDirection;
            exam.sDiagnose = sDiag;
            (void)Pages(QStringLiteral("Rpt0"));
            PrintPage(1);
            const auto* caption = FindText(LangStr(327));
            ASSERT_NE(caption, nullptr);
            const double fTop = caption->args[1], fFoot = FooterY();
            EXPECT_NEAR(fFoot, fTop + 20, 1e-3);
            QString sPrinted;
            int nLines = 0;
            for (const auto& p : rec.Of("text")) {
                if (std::abs(p.args[0] - caption->args[0]) > 1e-3 || p.args[1] <= fTop) continue;
                ++nLines;
                EXPECT_LE(p.args[1] + gPrnRpt->GetLineHeight(p.sText), fTop + 20 + 1e-3)
                    << p.sText.toStdString();
                EXPECT_LE(gPrnRpt->GetTextWidth(p.sText) / gPrnRpt->fRatio,
                          chart.nCTGWidthPerSect - 70 + 1e-3);
                sPrinted += p.sText;
            }
            EXPECT_GE(nLines, 1);
            if (sDiag.size() < 100) {
                EXPECT_EQ(sPrinted, sDiag);
            } else {
                ASSERT_TRUE(sPrinted.endsWith(mdlApp::kCutMark));
                sPrinted.chop(mdlApp::kCutMark.size());
                EXPECT_TRUE(QString(sDiag).remove(u' ').startsWith(sPrinted.remove(u' ')));
            }
        }
    }
}

// A head and one section taller than the print area: logged once per page, title at the top.
TEST_F(Reports, CtgReportOverfullPage) {
    AddDots(1000);
    printers.paperMm = {210, 140};
    rpt0.nSelectLen = 600;
    prnAttr->nPrnDiagnose = 1;
    (void)Pages(QStringLiteral("Rpt0"));
    ASSERT_LT(gPrnRpt->nPrintHeight - rpt0.HeadHeight() - chart.fTotalCTGHeight, 0);
    EXPECT_TRUE(env.app.events.empty());
    PrintPage(1);
    ASSERT_EQ(env.app.events.size(), 1U);
    EXPECT_EQ(env.app.events[0].sType, "Error");
    EXPECT_EQ(env.app.events[0].sSource, "clsPrnRpt0.PrintMain");
    EXPECT_EQ(env.app.events[0].sMessage, "fMargin=0");
    const auto* title = FindText(exam.sOrganize + " - " + LangStr(241));
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->args[1], gPrnRpt->nPrintTop, 1e-3);
}

// An exam block of one, two or three lines on every document that prints it above a chart or a
// table: nothing drawn after the block reaches into its last line (4 mm a line here), and the
// footer stays on the print area (on fewer sections or rows when the block takes their room).
TEST_F(Reports, ExamBlocksOfOneTwoAndThreeLinesAreNeverPrintedOver) {
    AddDots(2400);
    rpt0.nSelectLen = 2400;
    const vb::Date t0 = vb::MakeDate(2026, 3, 14, 8, 0, 0);
    clsMVSTrend trend(100);
    clsNIBPList nibp(100);
    for (int i = 0; i < 50; ++i) {
        trend.AddData(t0 + i / 1440.0, 80, 98, 120, 80, 93, 16, 130, 255);
        nibp.AddData(t0 + i / 1440.0, 120, 80, 93);
    }
    cltPTG ptg;
    clsPTG* r = ptg.Add();
    r->tTime = t0;
    r->fDilatation = 3;
    clsPrnMVSList mvs;
    mvs.SetMVSList(trend, exam);
    clsPrnNIBPList nibpDoc;
    nibpDoc.SetNIBPList(nibp, exam);
    clsPrnPTG partogram;
    partogram.SetPTGList(ptg, exam);
    struct Doc {
        const char* name;
        PrnDocument* doc;  // null: the CTG report through the dispatch
    };
    const Doc docs[] = {
        {"CTG report", nullptr}, {"trend list", &mvs}, {"NIBP list", &nibpDoc}, {"partogram", &partogram}};
    for (const Doc& d : docs) {
        std::set<qsizetype> counts;
        for (const auto& [nName, nReason] : {std::pair{0, 0}, {0, 250}, {250, 250}}) {
            exam.sName = QString(nName, u'N');
            exam.sReason = QString(nReason, u'R');
            if (d.doc == nullptr) {
                (void)Pages(QStringLiteral("Rpt0"));
                PrintPage(1);
            } else {
                QStringList names;
                gPrnRpt->CurrentPage = 0;
                d.doc->InitPageList(names);
                gPrnRpt->CurrentPage = 1;
                rec.Clear();
                d.doc->PrintMain(QStringLiteral("1"));
            }
            const float fWidth = d.doc == nullptr ? static_cast<float>(chart.nCTGWidthPerSect)
                                                  : static_cast<float>(gPrnRpt->nPrintWidth);
            const QStringList lines =
                mdlApp::WrapText(exam.ShowMatInfo(), fWidth, QString(8, u' ')).split(u'\n');
            SCOPED_TRACE(testing::Message() << d.name << ", " << lines.size() << " lines");
            counts.insert(lines.size());
            size_t nLast = rec.prims.size();
            for (size_t i = 0; i < rec.prims.size(); ++i)
                if (rec.prims[i].sKind == u"text" && rec.prims[i].sText == lines.last()) nLast = i;
            ASSERT_LT(nLast, rec.prims.size());
            const double fBlockFoot = rec.prims[nLast].args[1] + 4;
            double fNext = 1e9;
            for (size_t i = nLast + 1; i < rec.prims.size(); ++i) {
                const auto& p = rec.prims[i];
                if (p.args.size() < 2 || p.sKind == u"font" || p.sKind == u"fontsize" || p.sKind == u"pen")
                    continue;
                for (size_t k = 1; k < p.args.size() && (k < 4 || p.sKind == u"polyline"); k += 2)
                    fNext = std::min(fNext, p.args[k]);
            }
            EXPECT_GE(fNext, fBlockFoot - 1e-3);
            // The footer's rule and its 7-point line on the print area.
            EXPECT_LE(FooterY(), gPrnRpt->nPrintTop + gPrnRpt->nPrintHeight - 3 + 1e-3);
        }
        EXPECT_EQ(counts, (std::set<qsizetype>{1, 2, 3})) << d.name;
        // CALVORA_SHOT_DIR keeps the three-line page as a printer gets it, for looking at.
        if (qEnvironmentVariableIsEmpty("CALVORA_SHOT_DIR")) continue;
        prn::PdfPrinter pdf(
            QStringLiteral("PDF"),
            qEnvironmentVariable("CALVORA_SHOT_DIR") +
                QStringLiteral("/exam-block-%1.pdf").arg(QString::fromLatin1(d.name)).replace(u' ', u'-'),
            QPageSize::A4);
        prn::SetPrinters(&pdf);
        Surface(rec);
        PrnDocument& doc = d.doc != nullptr ? *d.doc : static_cast<PrnDocument&>(rpt0);
        gRptKind = QStringLiteral("Rpt0");
        QStringList names;
        gPrnRpt->CurrentPage = 0;
        doc.InitPageList(names);
        gPrnRpt->CurrentPage = 1;
        doc.InitPaper();
        gPrnRpt->SetPrnCtrl(pdf.Target(), false);
        doc.InitPaper();
        doc.PrintMain(QStringLiteral("1"));
        pdf.EndDoc();
        prn::SetPrinters(&printers);
        Surface(rec);
    }
}

class AnalysisReport : public Reports {
protected:
    AnalysisReport() {
        expert = std::make_unique<clsCTGExpert>();
        gCTGExpert = expert.get();
        gPrnRpt1 = &rpt1;
        rpt.Init(QStringLiteral("rec.rpt1"));
        rpt.SetCTGExpInfo(info);
        rpt.SetCTGPeakList(peaks);
        info.nFHRBaseline = 140;
        info.nUABaseline = 20;
        info.nTotalGrade = 9;
        info.nGradeStandard = 2;
        info.sExamStyle = QStringLiteral("NST");
        exam.sDoctor = QStringLiteral("Dr. Lind");
        rpt1Attr->nAutoFillDiagnose = 0;
        // Off the baseline, so that only the overlay draws there.
        AddDots(3600, 150);
        rpt1.SetCTG(ctg, events, exam, rpt);
        chart.nShowPtr = 600;
        chart.nEndPtr = 600 + 1200;
    }
    void Print() {
        ASSERT_EQ(Pages(QStringLiteral("Rpt1")), QStringList{"1"});
        PrintPage(1);
    }
    // The scoring table's level lines: those starting at the print area's left and ending at its
    // 6/11.
    [[nodiscard]] std::vector<double> TableRows() const {
        std::vector<double> ys;
        const double l = gPrnRpt->nPrintLeft, r = l + gPrnRpt->nPrintWidth * 6.0 / 11;
        for (const auto& p : rec.Of("line"))
            if (std::abs(p.args[0] - l) < 1e-3 && std::abs(p.args[2] - r) < 1e-3 && p.args[1] == p.args[3])
                ys.push_back(p.args[1]);
        return ys;
    }

    std::unique_ptr<clsCTGExpert> expert;
    clsCTGExpInfo info;
    cltCTGPeak peaks;
    clsRpt1 rpt;
    clsPrnRpt1 rpt1;
};

// A4 landscape, style 0 with the UA area: chart 79.325 mm, table 77 mm, 22.675 mm free, the
// title 20 mm below the area's top; the table 151.1 mm wide, the result list 156.1 mm in. The
// print setting's section length is left as it was.
TEST_F(AnalysisReport, LayoutOnA4Landscape) {
    expert->SetGradeStandard(0);
    Print();
    EXPECT_EQ(prnAttr->nCTGWidthPerSect, 20);
    EXPECT_EQ(chart.nCTGWidthPerSect, 277);
    EXPECT_NEAR(chart.fTotalCTGHeight, 79.325, 1e-3);
    EXPECT_EQ(gPrnRpt->nPrintWidth, 277);
    EXPECT_EQ(gPrnRpt->nPrintHeight, 200);
    EXPECT_FLOAT_EQ(clsPrnRpt1::GradeTableHeight(), 77);
    const double top = gPrnRpt->nPrintTop, left = gPrnRpt->nPrintLeft;
    const auto* title = FindText(exam.sOrganize + " - " + LangStr(244));
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->args[1], top + 20, 1e-3);
    // Six items and the head: seven rows of 11 mm from 11 mm under the title row.
    const std::vector<double> rows = TableRows();
    ASSERT_EQ(rows.size(), 8U);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(rows[i], top + 31 + 11.0 * i, 1e-3) << i;
    const auto* channel = FindText(LangStr(360));
    ASSERT_NE(channel, nullptr);
    EXPECT_NEAR(channel->args[0], left + 277.0 * 6 / 11 + 5, 1e-3);
    EXPECT_NEAR(channel->args[1], top + 31, 1e-3);
    // The footer 2 mm under the chart.
    EXPECT_NEAR(FooterY(), top + 31 + 77 + 79.325 + 2, 1e-3);
    EXPECT_TRUE(env.app.events.empty());
}

// Paper under 200 mm high: the table is at most 68 mm; five items give six rows of a sixth.
TEST_F(AnalysisReport, LayoutOnShortPaper) {
    printers.paperMm = {190, 297};  // 190 mm high in landscape
    expert->SetGradeStandard(1);
    ASSERT_EQ(expert->nGradeItemCount, 5);
    Print();
    ASSERT_LT(gPrnRpt->fPaperHeightmm, 200);
    const double fTable = std::min(gPrnRpt->nPrintHeight - 21 - chart.fTotalCTGHeight, 68.0F);
    EXPECT_FLOAT_EQ(clsPrnRpt1::GradeTableHeight(), fTable);
    EXPECT_FLOAT_EQ(clsPrnRpt1::GradeTableHeight(), 68);
    const std::vector<double> rows = TableRows();
    ASSERT_EQ(rows.size(), 7U);
    EXPECT_NEAR(rows[1] - rows[0], 68.0 / 6, 1e-3);
}

// A page too short for the chart: no room for the table, the overflow logged once, the title at
// the print area's top.
TEST_F(AnalysisReport, PageTooShortForTheChart) {
    printers.paperMm = {90, 297};
    expert->SetGradeStandard(0);
    Print();
    ASSERT_LT(gPrnRpt->nPrintHeight - 21 - chart.fTotalCTGHeight, 0);
    EXPECT_FLOAT_EQ(clsPrnRpt1::GradeTableHeight(), 0);
    const std::vector<double> rows = TableRows();
    ASSERT_EQ(rows.size(), 8U);
    EXPECT_EQ(rows.front(), rows.back());
    ASSERT_EQ(env.app.events.size(), 1U);
    EXPECT_EQ(env.app.events[0].sSource, "clsPrnRpt1.PrintMain");
    EXPECT_EQ(env.app.events[0].sMessage, "fMargin=0");
    const auto* title = FindText(exam.sOrganize + " - " + LangStr(244));
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->args[1], gPrnRpt->nPrintTop, 1e-3);
}

// The automatic-analysis line moves the patient block from 6 to 11 mm under the title row; the
// diagnosis line is left out only for -1; the overlays follow their print switch.
TEST_F(AnalysisReport, OptionalLines) {
    const QString sDiag = LangStr(327) + " : " + exam.sDiagnose;
    const struct {
        int32_t nEnabled, nAutoFill, nOverlay;
        double fBlock;
        bool bDiag;
    } cases[] = {{0, 0, 0, 6, true}, {1, 0, 0, 11, true}, {0, -1, -1, 6, false}, {1, -1, -1, 11, false}};
    for (const auto& c : cases) {
        expert->nEnabled = c.nEnabled;
        rpt1Attr->nAutoFillDiagnose = c.nAutoFill;
        prnAttr->nPrnCTGExpInfo = c.nOverlay;
        Print();
        const auto* title = FindText(exam.sOrganize + " - " + LangStr(244));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(FindText(LangStr(222)) != nullptr, c.nEnabled != 0);
        const QString sBlockStart = exam.ShowMatInfo().left(5);
        double fBlockY = -1;
        for (const auto& p : rec.prims)
            if (p.sKind == u"text" && p.sText.startsWith(sBlockStart)) {
                fBlockY = p.args[1];
                break;
            }
        EXPECT_NEAR(fBlockY - title->args[1], c.fBlock, 1e-3) << c.nEnabled;
        EXPECT_EQ(FindText(sDiag) != nullptr, c.bDiag) << c.nAutoFill;
        // The FHR baseline: a line in the overlay colour level at 140 bpm across the section.
        const double yBase = fBlockY + 5 + 77 + 5 + chart.FHRToY(140);
        bool bBaseline = false;
        for (const auto& p : rec.Of("line"))
            if (p.nColor == chart.OverlayColor() && std::abs(p.args[1] - yBase) < 1e-3 &&
                std::abs(p.args[3] - yBase) < 1e-3 && p.args[2] - p.args[0] > 100)
                bBaseline = true;
        EXPECT_EQ(bBaseline, c.nOverlay != 0) << c.nOverlay;
    }
}

// The result list's texts; unset values print empty after their " : ", the right column's groups
// follow their switches, and a cell text with "@" prints as centred lines.
TEST_F(AnalysisReport, ResultListAndCells) {
    expert->SetGradeStandard(2);
    info.SetResult(0, QStringLiteral("137"));
    info.SetGrade(0, 2);
    rpt1Attr->nCervix = -1;
    rpt1Attr->nUC = -1;
    info.nUCCount = 4;
    Print();
    for (const QString& s : {
             LangStr(196) + " : " + LangStr(181),
             LangStr(198) + " : 9",
             LangStr(249) + " : Dr. Lind",
             LangStr(199) + " : NST",
             LangStr(169) + " : ",
             LangStr(320) + " : ",
             LangStr(215) + "[cm] : ",
             LangStr(210) + " : 4",
         })
        EXPECT_NE(FindText(s), nullptr) << s;
    // The measured result and the grade in the last two columns, centred on their cells (every
    // character 1 mm wide).
    const double cw = gPrnRpt->nPrintWidth * 6.0 / 11 / 6;
    auto centredOn = [&](const QString& s, double fCol) {
        for (const auto& p : rec.Of("text"))
            if (p.sText == s &&
                std::abs(p.args[0] + s.size() / 2.0 - (gPrnRpt->nPrintLeft + cw * fCol)) < 1e-3)
                return true;
        return false;
    };
    EXPECT_TRUE(centredOn("137", 4.5));
    EXPECT_TRUE(centredOn("2", 5.5));
    EXPECT_EQ(FindText(LangStr(216) + "[ms] : "), nullptr);
    EXPECT_EQ(FindText(LangStr(207) + " : "), nullptr);
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t r = 0; r < expert->nGradeItemCount; ++r) {
            const QString s = expert->GetGradeItem(c, r);
            if (!s.contains('@')) continue;
            EXPECT_EQ(FindText(s), nullptr) << s;
            for (const QString& part : s.split('@')) EXPECT_NE(FindText(part), nullptr) << part;
        }
}

// Characters as wide as half their font size: at 9 points a cell of the table holds about 15 of
// them, at 7 points 19. A longer label is printed smaller until it fits its cell, never below 7
// points; one still too wide there ("FM acceleration duration (s)" of standard 3) goes onto lines
// inside its cell. No label's text crosses its cell's lines, every word of it is printed, and the
// labels that fit keep 9 points.
TEST_F(AnalysisReport, WideLabelsAreShrunkOrWrappedIntoTheirCells) {
    rec = prn::RecordingTarget();
    for (const int32_t nStandard : {1, 3}) {
        SCOPED_TRACE(nStandard);
        expert->SetGradeStandard(nStandard);
        info.SetResult(0, QStringLiteral("137"));
        Print();
        const double ratio = gPrnRpt->fRatio > 0 ? gPrnRpt->fRatio : 1.0;
        const double cw = gPrnRpt->nPrintWidth * 6.0 / 11 / 6;
        const std::vector<double> rows = TableRows();
        ASSERT_EQ(rows.size(), static_cast<size_t>(expert->nGradeItemCount + 2));
        const double rh = rows[1] - rows[0];
        auto widthMm = [&](const QString& text, double fSize) {
            return text.size() * fSize * 0.5 * 20.0 / prn::kTwipsPerMm / ratio;
        };
        int shrunk = 0, wrapped = 0;
        for (int32_t c = 0; c < 4; ++c)
            for (int32_t r = 0; r < expert->nGradeItemCount; ++r) {
                const QString label = expert->GetGradeItem(c, r);
                SCOPED_TRACE(label.toStdString());
                const double x0 = gPrnRpt->nPrintLeft + cw * c, y0 = rows[static_cast<size_t>(r) + 1];
                // The texts whose middle lies in the cell, top to bottom.
                QString printed;
                double fBiggest = 0;
                int nPieces = 0;
                for (const auto& p : rec.Of("text")) {
                    const double w = widthMm(p.sText, p.font.fSize), mid = p.args[0] + w / 2;
                    if (mid < x0 || mid > x0 + cw || p.args[1] < y0 || p.args[1] > y0 + rh) continue;
                    EXPECT_GE(p.args[0], x0 + 0.5 - 1e-3) << p.sText;
                    EXPECT_LE(p.args[0] + w, x0 + cw - 0.5 + 1e-3) << p.sText;
                    EXPECT_GE(p.font.fSize, 7) << p.sText;
                    fBiggest = std::max(fBiggest, p.font.fSize);
                    printed += p.sText;
                    ++nPieces;
                }
                EXPECT_EQ(printed.remove(u' '), QString(label).remove(u' ').remove(u'@'));
                double fWidestAt9 = 0, fWidestAt7 = 0;
                for (const QString& line : label.split('@')) {
                    fWidestAt9 = std::max(fWidestAt9, widthMm(line, 9));
                    fWidestAt7 = std::max(fWidestAt7, widthMm(line, 7));
                }
                if (fWidestAt9 <= cw - 1) {
                    EXPECT_EQ(fBiggest, 9);
                } else if (fWidestAt7 <= cw - 1) {
                    ++shrunk;
                    EXPECT_LT(fBiggest, 9);
                } else {
                    ++wrapped;
                    EXPECT_EQ(FindText(label), nullptr);
                    // Two lines suffice for a label of this length.
                    if (label.size() < 30) {
                        EXPECT_EQ(nPieces, 2);
                    }
                }
            }
        EXPECT_GT(shrunk + wrapped, 0) << "the fixture's labels no longer test the shrinking";
        if (nStandard == 3) {
            EXPECT_GT(wrapped, 0) << "the fixture's labels no longer test the wrapping";
        }
        const auto* result = FindText(QStringLiteral("137"));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->font.fSize, 9);
    }
}

// A patient block of several lines: the table starts under its last line, the extra lines come
// out of the free height and then out of the table, and the footer stays on the page.
TEST_F(AnalysisReport, PatientBlockOfSeveralLines) {
    expert->SetGradeStandard(0);
    const struct {
        double fPaperHigh;
        int32_t nName, nReason, nLines;
        double fTable;
    } cases[] = {
        {210, 0, 0, 1, 77},     {210, 0, 250, 2, 77},     {210, 250, 250, 3, 77},
        {190, 250, 250, 3, 68}, {170, 0, 250, 2, 56.675},
    };
    for (const auto& c : cases) {
        printers.paperMm = {c.fPaperHigh, 297};
        exam.sName = QString(c.nName, u'N');
        exam.sReason = QString(c.nReason, u'R');
        Print();
        const QStringList lines =
            mdlApp::WrapText(exam.ShowMatInfo(), gPrnRpt->nPrintWidth, QString(8, u' ')).split(u'\n');
        ASSERT_EQ(lines.size(), c.nLines) << c.nReason;
        const auto* last = FindText(lines.last());
        ASSERT_NE(last, nullptr) << c.nReason;
        const std::vector<double> rows = TableRows();
        ASSERT_FALSE(rows.empty());
        // Each line 4 mm high; a single line keeps its 5 mm.
        EXPECT_GE(rows.front() + 1e-3, last->args[1] + 4) << c.nReason;
        if (c.nLines == 1) {
            EXPECT_NEAR(rows.front(), last->args[1] + 5, 1e-3);
        }
        EXPECT_NEAR(rows.back() - rows.front(), c.fTable, 1e-3) << c.nReason;
        EXPECT_LE(FooterY(), gPrnRpt->nPrintTop + gPrnRpt->nPrintHeight - 5 + 1e-3) << c.nReason;
    }
    EXPECT_TRUE(env.app.events.empty());
}

// A long diagnosis wraps at the print area's right edge, 5 mm a line, and keeps every character:
// running words, one word cut hard many times, and a long word near the end.
TEST_F(AnalysisReport, LongDiagnosisStaysOnThePage) {
    expert->SetGradeStandard(0);
    QString sWords;
    for (int32_t i = 0; sWords.size() < 300; ++i)
        sWords += QStringLiteral("word%1 ").arg(i % 7 == 0 ? 123456 : i);
    const QString sCaption = LangStr(327) + " : ";
    for (const QString& sDiag : {sWords.left(300), QString(300, u'x'),
                                 QString(250, u'y') + QStringLiteral(" ab ") + QString(46, u'z')}) {
        exam.sDiagnose = sDiag;
        Print();
        const auto* first = FindText(LangStr(249) + " : Dr. Lind");
        ASSERT_NE(first, nullptr);
        const double x = first->args[0], right = gPrnRpt->nPrintLeft + gPrnRpt->nPrintWidth;
        const std::vector<double> rows = TableRows();
        std::vector<prn::RecordingTarget::Prim> found;
        for (const auto& p : rec.Of("text"))
            if (std::abs(p.args[0] - x) < 1e-3 && p.args[1] > first->args[1] + 1 && p.args[1] < rows.back())
                found.push_back(p);
        ASSERT_GE(found.size(), 3U);
        QString sAll;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].args[1], first->args[1] + 7 + 5.0 * i, 1e-3) << i;
            EXPECT_LE(x + found[i].sText.size(), right + 1e-3) << found[i].sText.toStdString();
            sAll += found[i].sText;
        }
        EXPECT_TRUE(found.front().sText.startsWith(sCaption));
        // Only blanks at the breaks are dropped.
        EXPECT_EQ(sAll.remove(u' '), QString(sCaption + sDiag).remove(u' '));
    }
}

// A diagnosis of 600 characters on the analysis report ends above the chart, its last line
// marked as cut; nothing of it is printed into the chart.
TEST_F(AnalysisReport, ADiagnosisOf600CharactersEndsAboveTheChart) {
    expert->SetGradeStandard(0);
    QString sDiag;
    for (int32_t i = 0; sDiag.size() < 600; ++i) sDiag += QStringLiteral("finding%1 ").arg(i);
    exam.sDiagnose = sDiag.left(600);
    Print();
    const auto* doctor = FindText(LangStr(249) + " : Dr. Lind");
    ASSERT_NE(doctor, nullptr);
    const std::vector<double> rows = TableRows();
    ASSERT_FALSE(rows.empty());
    const double fChartTop = rows.back();
    std::vector<prn::RecordingTarget::Prim> found;
    for (const auto& p : rec.Of("text"))
        if (std::abs(p.args[0] - doctor->args[0]) < 1e-3 && p.args[1] > doctor->args[1] + 1)
            found.push_back(p);
    ASSERT_GE(found.size(), 2U);
    for (const auto& p : found)
        EXPECT_LE(p.args[1] + gPrnRpt->GetLineHeight(p.sText), fChartTop + 1e-3) << p.sText.toStdString();
    EXPECT_TRUE(found.front().sText.startsWith(LangStr(327) + " : "));
    EXPECT_TRUE(found.back().sText.endsWith(mdlApp::kCutMark)) << found.back().sText.toStdString();
}

}  // namespace
}  // namespace printtest
