// The printed CTG chart: paging and section geometry for the papers and styles, the print palette,
// the legend, the time scale's labels, and how traces break into pieces on paper.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <functional>
#include <map>

#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/printing/clsPrnCTG.h"
#include "Viewer/recording/PeakMark.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsCTGPeak.h"
#include "Viewer/recording/clsEventList.h"
#include "common/vb/Date.h"
#include "tests/Viewer/printing/PrintWorld.h"
#include "tests/support/RealCtg.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/SyntheticCtg.h"

namespace printtest {
namespace {

class PrintedCTG : public PrintWorld {
protected:
    PrintedCTG() {
        gGUIAttr = screen.get();
        gPrnGUIAttr = paper.get();
        gCTGAttr = ctgAttr.get();
        ctgAttr->nCmPerMin = 1;
        ctgAttr->nPaperStyle = 0;
        ctgAttr->nShowUAArea = -1;
        ctgAttr->nShowGrid = -1;
        ctgAttr->nShowSafeFHR = -1;
        ctgAttr->nShowFHR1 = ctgAttr->nShowFHR2 = ctgAttr->nShowUA = ctgAttr->nShowAFM = -1;
        ctgAttr->nTimeScaleStyle = 0;
        mom->nShowMHR = mom->nShowMSpO2 = 0;
        prnAttr->nCTGWidthPerSect = 20;
        prnAttr->nCTGDirection = 0;
        prnAttr->nPrnColor = 0;
        prnAttr->nBWThickness = 1;
        printers.names = {QStringLiteral("Ward printer")};
        printers.current = QStringLiteral("Ward printer");
        chart.SetCTG(ctg, events);
    }
    ~PrintedCTG() override {
        gCTGAttr = nullptr;
        gPrnGUIAttr = nullptr;
        gGUIAttr = nullptr;
    }
    // The surface on A4 in the CTG direction, then Init with the cut.
    void Page(float fCut) {
        printers.nOrientation = prnAttr->nCTGDirection == 0 ? 1 : 2;
        // A printer's page: pen widths reach the target as the chart asks for them.
        Surface(rec, false);
        chart.InitPaper();
        gPrnRpt->SetupPaper();
        chart.Init(fCut);
    }
    void AddDots(int32_t n, uint8_t fhr1, uint8_t fhr2 = 255, uint8_t ua = 255) {
        for (int32_t i = 0; i < n; ++i) ctg.AddData(fhr1, fhr2, ua, 255, 255, 255);
    }
    // Lines of one colour and width: the pieces of a trace.
    [[nodiscard]] std::vector<std::vector<double>> Lines(int nPen) const {
        std::vector<std::vector<double>> out;
        for (const auto& l : rec.Of("line"))
            if (l.nPenWidth == nPen) out.push_back(l.args);
        return out;
    }

    // The chart drawn by draw() into a PDF on A4 as the printer gets it (draw may start further
    // pages); the surface is made for it and dropped after. CALVORA_SHOT_DIR keeps a copy as sKeep.
    void ToPdf(const QString& sPdf, const QString& sKeep, const std::function<void(prn::PdfPrinter&)>& draw) {
        {
            prn::PdfPrinter pdf(QStringLiteral("PDF"), sPdf, QPageSize::A4);
            prn::SetPrinters(&pdf);
            surface = std::make_unique<clsPrnRpt>();
            gPrnRpt = surface.get();
            chart.InitPaper();
            gPrnRpt->SetupPaper();
            draw(pdf);
            pdf.EndDoc();
            gPrnRpt->SetPrnCtrl(nullptr, false);
            surface.reset();
            gPrnRpt = nullptr;
            prn::SetPrinters(&printers);
        }
        if (!qEnvironmentVariableIsEmpty("CALVORA_SHOT_DIR"))
            QFile::copy(sPdf, qEnvironmentVariable("CALVORA_SHOT_DIR") + u'/' + sKeep);
    }
    // The PDF's pages as pictures of nDpi by pdftoppm (with its further options), in page order;
    // empty when it fails.
    static QStringList Pictures(const QString& pdftoppm, const QString& sPdf, int nDpi, QStringList options) {
        const QString sDir = QFileInfo(sPdf).absolutePath();
        options << QStringLiteral("-r") << QString::number(nDpi) << QStringLiteral("-png") << sPdf
                << sDir + QStringLiteral("/page");
        QProcess run;
        run.start(pdftoppm, options);
        if (!run.waitForFinished(120000) || run.exitCode() != 0) {
            ADD_FAILURE() << run.readAllStandardError().toStdString();
            return {};
        }
        QStringList files = QDir(sDir).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
        for (QString& f : files) f.prepend(sDir + u'/');
        return files;
    }

    std::unique_ptr<clsGUIAttr> screen = std::make_unique<clsGUIAttr>();
    std::unique_ptr<clsGUIAttr> paper = std::make_unique<clsGUIAttr>();
    std::unique_ptr<clsCTGAttr> ctgAttr = std::make_unique<clsCTGAttr>();
    prn::RecordingTarget rec = FixedWidthTarget();
    clsCTG ctg{20000};
    clsEventList events;
    clsPrnCTG chart;
};

TEST_F(PrintedCTG, InitPagesTheWorkedPapersAndStyles) {
    struct Case {
        int dir, style, width, showUA;
        float cut;
        int wantWidth;
        double scale, sect;
        int dots, sects;
    };
    const Case cases[] = {
        {0, 0, 20, -1, 43, 190, 0.95, 97.5, 1200, 2},
        {0, 0, 20, -1, 23, 190, 0.95, 97.5, 1200, 2},
        {0, 1, 20, -1, 43, 190, 0.95, 116.5, 1200, 2},
        {0, 2, 20, -1, 23, 190, 0.95, 126, 1200, 2},
        {0, 2, 20, -1, 43, 190, 0.95, 126, 1200, 1},
        {0, 7, 20, -1, 43, 190, 0.95, 126, 1200, 1},
        {0, 0, 20, 0, 23, 190, 0.95, 59.5, 1200, 4},
        {0, 0, 20, 0, 43, 190, 0.95, 59.5, 1200, 4},
        {1, 0, 20, -1, 23, 200, 1, 102, 1200, 1},
        {1, 0, 40, -1, -1, 277, 277.0 / 400, 74.325, 2400, 1},
        {0, 0, 30, -1, 23, 190, 190.0 / 300, 69, 1800, 3},
        {0, 0, 20, -1, 0, 190, 0.95, 97.5, 1200, 1},
        {0, 0, 20, -1, 900, 190, 0.95, 97.5, 1200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << c.dir << " style " << c.style << " width " << c.width
                                        << " UA " << c.showUA << " cut " << c.cut);
        prnAttr->nCTGDirection = c.dir;
        ctgAttr->nPaperStyle = c.style;
        ctgAttr->nShowUAArea = c.showUA;
        prnAttr->nCTGWidthPerSect = c.width;
        Page(c.cut);
        const PrnCTGGeometry& g = chart.Geometry();
        EXPECT_EQ(chart.nCTGWidthPerSect, c.wantWidth);
        EXPECT_NEAR(g.fScale, c.scale, 1e-4);
        EXPECT_NEAR(g.fSectHeight, c.sect, 1e-3);
        EXPECT_EQ(g.nDotPerSect, c.dots);
        EXPECT_EQ(g.nSectPerPage, c.sects);
        EXPECT_EQ(chart.nCTGCountPerPage, c.dots * c.sects);
        EXPECT_NEAR(chart.fTotalCTGHeight, c.sect * c.sects + 5, 1e-3);
    }
    // The default paper speed covers the same 20 cm with half the minutes.
    prnAttr->nCTGDirection = 0;
    ctgAttr->nPaperStyle = 0;
    ctgAttr->nShowUAArea = -1;
    prnAttr->nCTGWidthPerSect = 20;
    ctgAttr->nCmPerMin = 2;
    Page(43);
    EXPECT_EQ(chart.Geometry().nDotPerSect, 600);
}

TEST_F(PrintedCTG, GridTablesAndPositionsFollowTheStyle) {
    ctgAttr->nPaperStyle = 2;
    Page(23);
    const PrnCTGGeometry& g = chart.Geometry();
    EXPECT_EQ(g.FHRBold, (std::vector<int32_t>{120, 160}));
    EXPECT_EQ(g.FHRLabels, (std::vector<int32_t>{60, 80, 100, 120, 140, 160, 180, 200}));
    EXPECT_EQ(g.UABold, (std::vector<int32_t>{20}));
    EXPECT_EQ(g.nFHRThinStep, 5);
    // 80 mm x 0.95 for 160 bpm: the scale fills the area exactly.
    EXPECT_NEAR(chart.FHRToY(210), 2, 1e-4);
    EXPECT_NEAR(chart.FHRToY(50), 2 + 76, 1e-4);
    EXPECT_EQ(chart.FHRToY(49), 0);
    EXPECT_EQ(chart.FHRToY(211), 0);
    EXPECT_NEAR(chart.UAToY(100), g.fUATop, 1e-4);
    EXPECT_NEAR(chart.UAToY(0), g.fUABottom, 1e-4);
    EXPECT_NEAR(chart.AFMToY(100), g.fUATop, 1e-4);
    EXPECT_NEAR(chart.AFMToY(0), g.fUATop + g.fUAHeight / 10, 1e-4);
    EXPECT_NEAR(g.fSafeTop, 2 + 0.475 * 50, 1e-4);
    EXPECT_NEAR(g.fSafeBottom, 2 + 0.475 * 90, 1e-4);
}

TEST_F(PrintedCTG, BlackAndWhitePaletteAndWhenColourApplies) {
    struct Case {
        int thick;
        int32_t grid, safe;
        int thin, medium, thickW;
    };
    const Case cases[] = {{0, prn::RGB(160, 160, 160), prn::RGB(232, 232, 232), 1, 3, 6},
                          {1, prn::RGB(128, 128, 128), prn::RGB(224, 224, 224), 2, 4, 8},
                          {2, prn::RGB(96, 96, 96), prn::RGB(216, 216, 216), 3, 5, 10}};
    screen->nFHR1Col = prn::RGB(0, 0, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thick);
        prnAttr->nBWThickness = c.thick;
        Page(23);
        EXPECT_EQ(paper->nThinGridCol, c.grid);
        EXPECT_EQ(paper->nBoldGridCol, c.grid);
        EXPECT_EQ(paper->nScaleTextCol, c.grid);
        EXPECT_EQ(paper->nFHRSafeCol, c.safe);
        EXPECT_EQ(paper->nFHR1Col, 0);
        EXPECT_EQ(chart.TraceWidth(PrnTrace::FHR1), c.medium);
        EXPECT_EQ(chart.TraceWidth(PrnTrace::FHR2), c.thickW);
        EXPECT_EQ(chart.TraceWidth(PrnTrace::UA), c.medium);
        EXPECT_EQ(chart.TraceWidth(PrnTrace::AFM), c.medium);
        EXPECT_EQ(chart.TraceWidth(PrnTrace::MHR), c.thin);
        EXPECT_EQ(chart.TraceWidth(PrnTrace::MSpO2), c.thin);
        EXPECT_EQ(chart.OverlayWidth(), c.thickW);
        EXPECT_EQ(chart.OverlayColor(), 0);
    }
    // Colour is asked for but the screen background is not white: still black and white.
    prnAttr->nPrnColor = 1;
    screen->nBackColor = prn::RGB(0, 0, 0);
    Page(23);
    EXPECT_EQ(paper->nFHR1Col, 0);
    screen->nBackColor = prn::RGB(255, 255, 255);
    Page(23);
    EXPECT_EQ(paper->nFHR1Col, prn::RGB(0, 0, 255));
    EXPECT_EQ(chart.TraceWidth(PrnTrace::FHR2), 3);
    EXPECT_EQ(chart.OverlayColor(), prn::RGB(255, 0, 0));
}

TEST_F(PrintedCTG, LegendNamesSpeedOffsetScaleAndTheTracesOfThisPage) {
    Page(43);
    ctgAttr->nFHR2Offset = 0;
    QStringList t = chart.LegendTexts();
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0], QStringLiteral("1cm/min"));
    EXPECT_EQ(t[1], LangStr(361) + QStringLiteral(" -0"));
    EXPECT_EQ(t[2], LangStr(234) + QStringLiteral("=95%"));
    ctgAttr->nFHR2Offset = 20;
    EXPECT_EQ(chart.LegendTexts()[1], LangStr(361) + QStringLiteral(" +20"));

    // Page one has FHR1 only on its second section; page two has FHR2 only.
    AddDots(1200, 255, 255);
    AddDots(1200, 140, 255);
    AddDots(2400, 255, 140);
    chart.nShowPtr = 0;
    chart.PrintMain(10, 10);
    EXPECT_TRUE(chart.Drawn(PrnTrace::FHR1));
    EXPECT_FALSE(chart.Drawn(PrnTrace::FHR2));
    chart.nShowPtr = 2400;
    chart.PrintMain(10, 10);
    EXPECT_FALSE(chart.Drawn(PrnTrace::FHR1));
    EXPECT_TRUE(chart.Drawn(PrnTrace::FHR2));
    t = chart.LegendTexts();
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t[3], gBioValueList->Item("FHR2")->ShowCaption(false));
}

TEST_F(PrintedCTG, TracesBreakAtGapsOffScaleValuesAndJumps) {
    prnAttr->nBWThickness = 1;  // FHR1 pen 4, FHR2 pen 8, UA pen 4 (UA drawn first)
    using Sizes = std::vector<size_t>;
    struct Case {
        const char* name;
        std::vector<uint8_t> fhr1, fhr2, ua;
        int offset, maxUA;
        // The points of each continuous piece, per trace.
        Sizes fhr1Pieces, fhr2Pieces, uaPieces;
        double fhr2Value, uaFirstValue;  // where the first point of FHR2 and UA lies
    };
    const Case cases[] = {
        {"gap", {140, 255, 141}, {}, {}, 0, 100, {1, 1}, {}, {}, 0, 0},
        {"step 32 joins", {140, 172, 150}, {}, {}, 0, 100, {3}, {}, {}, 0, 0},
        {"step 35 breaks", {140, 175, 170}, {}, {}, 0, 100, {1, 2}, {}, {}, 0, 0},
        {"FHR2 50 -20 is off the scale", {}, {50}, {}, -20, 100, {}, {}, {}, 0, 0},
        {"FHR2 50 +20 plots at 70", {}, {50, 60}, {}, 20, 100, {}, {2}, {}, 70, 0},
        {"UA 101 is off the scale", {}, {}, {101, 50}, 0, 100, {}, {}, {1}, 0, 50},
        {"UA 101 within a wider range is held at 100", {}, {}, {101, 50}, 0, 120, {}, {}, {2}, 0, 100},
    };
    const testsupport::ScopedGlobal keepMaxUA(conMaxUA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctg.SetCount(0);
        const size_t n = std::max({c.fhr1.size(), c.fhr2.size(), c.ua.size()});
        for (size_t i = 0; i < n; ++i)
            ctg.AddData(i < c.fhr1.size() ? c.fhr1[i] : 255, i < c.fhr2.size() ? c.fhr2[i] : 255,
                        i < c.ua.size() ? c.ua[i] : 255, 255, 255, 255);
        ctgAttr->nFHR2Offset = c.offset;
        conMaxUA = c.maxUA;
        ctgAttr->nShowGrid = 0;
        ctgAttr->nShowSafeFHR = 0;
        Page(43);
        rec.Clear();
        chart.nShowPtr = 0;
        chart.PrintMain(10, 10);
        const PrnCTGGeometry& g = chart.Geometry();
        const double top = 15;
        Sizes fhr1, fhr2, ua;
        double fhr2Y = 0, uaY = 0;
        for (const auto& l : rec.prims) {
            // A piece is one polyline, or a line of no length for a single point; the legend's
            // underlines lie above the section.
            const bool bDot =
                l.sKind == QStringLiteral("line") && l.args[0] == l.args[2] && l.args[1] == l.args[3];
            if ((!bDot && l.sKind != QStringLiteral("polyline")) || l.args[1] < top) continue;
            const size_t points = bDot ? 1 : l.args.size() / 2;
            // Every piece starts at the left edge or one dot further on per point before it.
            EXPECT_LT(l.args[0], 10 + 3 * g.fMMPerDot);
            if (l.nPenWidth == 8) {
                fhr2.push_back(points);
                fhr2Y = l.args[1];
            } else if (l.nPenWidth == 4 && l.args[1] < top + g.fFHRBottom + 1e-3) {
                fhr1.push_back(points);
            } else if (l.nPenWidth == 4) {
                if (ua.empty()) uaY = l.args[1];
                ua.push_back(points);
            }
        }
        EXPECT_EQ(fhr1, c.fhr1Pieces);
        EXPECT_EQ(fhr2, c.fhr2Pieces);
        EXPECT_EQ(ua, c.uaPieces);
        if (c.fhr2Value > 0) {
            EXPECT_NEAR(fhr2Y, top + chart.FHRToY(static_cast<int32_t>(c.fhr2Value)), 1e-3);
        }
        if (c.uaFirstValue > 0) {
            EXPECT_NEAR(uaY, top + chart.UAToY(static_cast<int32_t>(c.uaFirstValue)), 1e-3);
        }
    }
}

TEST_F(PrintedCTG, TimeLabelsStartAtTheNextMinuteSkipCollisionsAndCarryTheDate) {
    gAppAttr->sDateFormat = QStringLiteral("yyyy-mm-dd");
    ctgAttr->nShowGrid = 0;
    AddDots(3600, 140);
    events.AddData(clsEventList::kMarkRecordStart, vb::MakeDate(2026, 3, 14, 8, 0, 0), 0, QString());
    Page(43);
    auto labels = [&] {
        std::vector<std::pair<double, QString>> out;
        for (const auto& p : rec.Of("text"))
            if (p.sText.contains(QStringLiteral(":"))) out.emplace_back(p.args[0], p.sText);
        return out;
    };
    // 30 s into the recording: the first label is minute 1, 0.5 min into the section, with the date.
    rec.Clear();
    chart.nShowPtr = 30;
    chart.PrintMain(10, 10);
    auto l = labels();
    ASSERT_FALSE(l.empty());
    EXPECT_NEAR(l[0].first, 10 + 0.5 * 9.5, 1e-3);
    EXPECT_EQ(l[0].second, QStringLiteral("08:01:00   2026-03-14"));
    // 21 characters (21 mm) + 5 mm overlap the next minutes' labels, 9.5 mm apart: minutes 2 and 3
    // are skipped, minute 4 is printed without the date.
    ASSERT_GE(l.size(), 2U);
    EXPECT_EQ(l[1].second, QStringLiteral("08:04:00"));
    // No time anchor: no clock labels at all.
    const clsEventList none;
    chart.SetCTG(ctg, none);
    rec.Clear();
    chart.PrintMain(10, 10);
    EXPECT_TRUE(labels().empty());
    // Minutes since the first dot, the first with clock time and date even without an anchor
    // showing only the minutes.
    ctgAttr->nTimeScaleStyle = 1;
    rec.Clear();
    chart.PrintMain(10, 10);
    bool bMinute = false;
    for (const auto& p : rec.Of("text")) bMinute = bMinute || p.sText == QStringLiteral("1'");
    EXPECT_TRUE(bMinute);
}

TEST_F(PrintedCTG, EmptyRecordingPrintsOneSectionFrame) {
    Page(43);
    chart.PrintMain(10, 10);
    int frames = 0;
    for (const auto& l : rec.Of("line"))
        if (l.nPenWidth == 4 && l.nColor == 0 && std::abs(l.args[0] - 10) < 1e-3 &&
            std::abs(l.args[1] - 15) < 1e-3 && std::abs(l.args[2] - 200) < 1e-3)
            ++frames;
    EXPECT_EQ(frames, 1);
}

TEST_F(PrintedCTG, EventTextsAndVitalSignBlocks) {
    ctgAttr->nShowGrid = 0;
    AddDots(2400, 140);
    const vb::Date t0 = vb::MakeDate(2026, 3, 14, 8, 0, 0);
    events.AddData(clsEventList::kMarkRecordStart, t0, 0, QString());
    events.AddData(clsEventList::kMarkVitalText, t0, 100, QStringLiteral("8C61785A6414FF000000"));
    events.AddData(clsEventList::kMarkVitalCodes, t0, 300, QStringLiteral(" e08C g0785A64 "));
    events.AddData(clsEventList::kMarkVitalCodes, t0, 300, QStringLiteral("f061zz"));
    events.AddData(clsEventList::kMarkVitalCodes, t0, 400, QStringLiteral("e0"));     // cut off: no value
    events.AddData(clsEventList::kMarkVitalText, t0, 500, QStringLiteral("XY\x01"));  // damaged: no values
    events.AddData(clsEventList::kMarkText, t0, 1199, QStringLiteral("Note at the edge"));
    events.AddData(clsEventList::kMarkBedMove, t0, 1200, QStringLiteral("  next section  "));
    Page(43);
    chart.nShowPtr = 0;
    chart.PrintMain(10, 10);
    const PrnCTGGeometry& g = chart.Geometry();
    const double top = 15, row = top + g.fUATop + 0.5;
    std::map<QString, std::pair<double, double>> at;
    for (const auto& p : rec.Of("text")) at.emplace(p.sText, std::make_pair(p.args[0], p.args[1]));
    auto show = [&](const char* key, int v, bool b) { return gBioValueList->Item(key)->ShowText(v, b, b); };
    const QString nibp = gBioValueList->Item("NIBP")->ShowCaption(false) + QStringLiteral(" : ") +
                         show("SYS", 120, false) + "/" + show("DIA", 90, false) + "(" +
                         show("MAP", 100, false) + ") " + gBioValueList->Item("NIBP")->sUnit;
    const QStringList block{show("MHR", 140, true), show("MSpO2", 97, true), nibp, show("RR", 20, true),
                            show("Temp1", 255, true)};
    for (int i = 0; i < block.size(); ++i) {
        SCOPED_TRACE(block[i]);
        ASSERT_TRUE(at.count(block[i]));
        EXPECT_NEAR(at[block[i]].first, 10 + 100 * g.fMMPerDot + 1, 1e-3);
        EXPECT_NEAR(at[block[i]].second, row + 4 * i, 1e-3);
    }
    // Two code marks on one dot stack into one list.
    EXPECT_NEAR(at[show("MSpO2", 97, true)].second, row + 4, 1e-3) << "from the value row";
    // The damaged row prints the parameters' no-value texts, the cut-off code one no-value line.
    EXPECT_TRUE(at.count(show("MHR", 255, true)));
    // The note on the section's last dot ends at its icon's left edge; the mark on the next dot
    // belongs to the next section.
    ASSERT_TRUE(at.count(QStringLiteral("Note at the edge")));
    EXPECT_NEAR(at[QStringLiteral("Note at the edge")].first, 10 + 1199 * g.fMMPerDot - 16, 1e-3);
    ASSERT_TRUE(at.count(QStringLiteral("next section")));
    EXPECT_NEAR(at[QStringLiteral("next section")].second, top + g.fSectHeight + g.fEventRow, 1e-3);

    // Without the UA area no vital-sign block is printed.
    ctgAttr->nShowUAArea = 0;
    Page(43);
    rec.Clear();
    chart.PrintMain(10, 10);
    for (const auto& p : rec.Of("text")) EXPECT_NE(p.sText, block[0]);
}

TEST_F(PrintedCTG, EventMarksHaveTheirPictureRowAndSize) {
    ctgAttr->nShowGrid = 0;
    AddDots(1200, 140);
    Page(43);
    const PrnCTGGeometry& g = chart.Geometry();
    struct Case {
        int32_t nID;
        float PrnCTGGeometry::*row;
        double w, h;
    };
    const Case cases[] = {
        {1, &PrnCTGGeometry::fUAEventRow, 3, 3},   {2, &PrnCTGGeometry::fFMovRow, 1.875, 5},
        {3, &PrnCTGGeometry::fEventRow, 3, 3},     {4, &PrnCTGGeometry::fTopEventRow, 3, 3},
        {5, &PrnCTGGeometry::fEventRow, 3, 3},     {6, &PrnCTGGeometry::fEventRow, 3, 3},
        {7, &PrnCTGGeometry::fEventRow, 3, 3},     {8, &PrnCTGGeometry::fEventRow, 3, 3},
        {10, &PrnCTGGeometry::fTopEventRow, 3, 3},
    };
    const vb::Date t0 = vb::MakeDate(2026, 3, 14, 8, 0, 0);
    int32_t nDot = 0;
    for (const Case& c : cases) events.AddData(c.nID, t0, nDot += 60, QString());
    events.AddData(clsEventList::kMarkGap, t0, nDot += 60, QString());  // no mark
    events.AddData(42, t0, nDot += 60, QString());                      // unknown kind: no mark
    rec.Clear();
    chart.PrintMain(10, 10);
    const auto pictures = rec.Of("picture");
    ASSERT_EQ(pictures.size(), std::size(cases)) << "every kind's picture is in the program";
    nDot = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.nID);
        nDot += 60;
        EXPECT_NEAR(pictures[i].args[0], 10 + nDot * g.fMMPerDot, 1e-3);
        EXPECT_NEAR(pictures[i].args[1], 15 + g.*c.row, 1e-3);
        EXPECT_NEAR(pictures[i].args[2], c.w, 1e-3);
        EXPECT_NEAR(pictures[i].args[3], c.h, 1e-3);
    }
    // The peaks' marks come with the printing library, without the screen's.
    for (const int32_t nStyle : {1, 2, 4}) EXPECT_FALSE(chart::PeakPicture(nStyle).isNull()) << nStyle;
}

TEST_F(PrintedCTG, OverlaysLieOverTheFirstSection) {
    ctgAttr->nShowGrid = 0;
    AddDots(3000, 140);
    Page(43);
    chart.nShowPtr = 0;
    chart.nEndPtr = 600;  // 10 minutes: the baseline is 95 mm long
    rec.Clear();
    chart.PrnBaseline(10, 10, 140, -1);
    auto lines = rec.Of("line");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NEAR(lines[0].args[1], 15 + chart.FHRToY(140), 1e-3);
    EXPECT_NEAR(lines[0].args[2] - lines[0].args[0], 95, 1e-3);
    EXPECT_EQ(lines[0].nPenWidth, 8);

    cltCTGPeak peaks;
    const int32_t n = chart.Geometry().nDotPerSect;
    auto add = [&](int style, int32_t at, int32_t v) {
        clsCTGPeak* p = peaks.Add();
        p->nStyle = style;
        p->nMidValPtr = at;
        p->nMidVal = v;
    };
    add(1, 60, 160);   // acceleration: above the curve
    add(2, 120, 100);  // deceleration: below it
    add(4, 180, 50);   // contraction on the UA scale
    add(2, n, 100);    // beyond the first section
    add(2, 240, 20);   // off the FHR scale
    rec.Clear();
    chart.PrnCTGPeakList(10, 10, peaks);
    const auto texts = rec.Of("text");
    ASSERT_EQ(texts.size(), 3U);
    const double h = 4;  // the fixed-width target's line height
    EXPECT_NEAR(texts[0].args[0], 10 + 60 * 9.5 / 60 - 1.5 + 3, 1e-3);  // 9.5 mm a minute
    EXPECT_NEAR(texts[0].args[1], 15 + chart.FHRToY(160) - 3 + 1.5 - h / 2, 1e-3);
    EXPECT_NEAR(texts[1].args[1], 15 + chart.FHRToY(100) + 1.5 - h / 2, 1e-3);
    EXPECT_NEAR(texts[2].args[1], 15 + chart.UAToY(50) - 3 + 1.5 - h / 2, 1e-3);
}

// A page drawn as the printer draws it: the frame of each section lies where the geometry puts it
// on the paper. CALVORA_SHOT_DIR keeps the pictures of the three styles for looking at.
TEST_F(PrintedCTG, PagesOfTheThreeStylesOnPaper) {
    for (int i = 0; i < 2400; ++i) {
        const auto fhr = static_cast<uint8_t>(140 + 15 * std::sin(i / 40.0) - (i % 600 > 500 ? 40 : 0));
        const auto ua = static_cast<uint8_t>(10 + 60 * std::max(0.0, std::sin(i / 95.0)));
        ctg.AddData(i % 300 == 150 ? 255 : fhr, static_cast<uint8_t>(fhr - 10), ua, i % 200 < 20 ? 80 : 255,
                    255, 255);
    }
    events.AddData(clsEventList::kMarkRecordStart, vb::MakeDate(2026, 3, 14, 8, 0, 0), 0, QString());
    events.AddData(clsEventList::kMarkBedMove, vb::MakeDate(2026, 3, 14, 8, 5, 0), 300,
                   QStringLiteral("Position changed"));
    // One mark of each kind with a picture, for looking at them on paper.
    for (const int32_t nID : {1, 2, 3, 4, 5, 6, 7, 8})
        events.AddData(nID, vb::MakeDate(2026, 3, 14, 8, 6, 0), 360 + 60 * nID, QStringLiteral("Note"));
    for (int style = 0; style < 3; ++style)
        for (int colour = 0; colour < 2; ++colour) {
            SCOPED_TRACE(testing::Message() << "style " << style << " colour " << colour);
            ctgAttr->nPaperStyle = style;
            prnAttr->nPrnColor = colour;
            screen->nBackColor = prn::RGB(255, 255, 255);
            constexpr double kPxPerMm = 8;
            QImage img(static_cast<int>(210 * kPxPerMm), static_cast<int>(297 * kPxPerMm),
                       QImage::Format_RGB32);
            img.setDotsPerMeterX(static_cast<int>(kPxPerMm * 1000));
            img.setDotsPerMeterY(static_cast<int>(kPxPerMm * 1000));
            img.fill(Qt::white);
            {
                QPainter painter(&img);
                prn::PainterTarget target(painter);
                Surface(target, false);
                chart.InitPaper();
                gPrnRpt->SetupPaper();
                chart.Init(43);
                chart.nShowPtr = 0;
                chart.PrintMain(10, 10);
            }
            if (!qEnvironmentVariableIsEmpty("CALVORA_SHOT_DIR"))
                img.save(
                    qEnvironmentVariable("CALVORA_SHOT_DIR") +
                    QStringLiteral("/printed-ctg-style%1-%2.png").arg(style).arg(colour ? "colour" : "bw"));
            // The frame's left edge at x = 10 mm, half-way down the first section, is black.
            const double y = 15 + chart.Geometry().fSectHeight / 2;
            EXPECT_EQ(img.pixelColor(static_cast<int>(10 * kPxPerMm), static_cast<int>(y * kPxPerMm)),
                      Qt::black);
            // And the right edge at 10 + 190 mm.
            EXPECT_EQ(img.pixelColor(static_cast<int>(200 * kPxPerMm), static_cast<int>(y * kPxPerMm)),
                      Qt::black);
        }
}

// The centres, in mm from the picture's edge, of the runs of pixels along a row (bRow) or a
// column at position at (mm) that match the colour test, from a to b (mm).
template <class Match>
std::vector<double> Runs(const QImage& img, double pxPerMm, bool bRow, double at, double a, double b,
                         Match match) {
    std::vector<double> out;
    const int fixed = static_cast<int>(std::lround(at * pxPerMm));
    int start = -1;
    const int last =
        std::min(static_cast<int>(std::lround(b * pxPerMm)), (bRow ? img.width() : img.height()) - 1);
    for (int i = static_cast<int>(std::lround(a * pxPerMm)); i <= last + 1; ++i) {
        const bool bIn = i <= last && match(bRow ? img.pixelColor(i, fixed) : img.pixelColor(fixed, i));
        if (bIn && start < 0) start = i;
        if (!bIn && start >= 0) {
            out.push_back((start + i - 1) / 2.0 / pxPerMm);
            start = -1;
        }
    }
    return out;
}

// How many of the expected positions have a run within tol mm, and the runs that lie near none.
std::pair<size_t, size_t> Matched(const std::vector<double>& runs, const std::vector<double>& expected,
                                  double tol) {
    size_t found = 0, stray = 0;
    for (double e : expected)
        found +=
            std::any_of(runs.begin(), runs.end(), [&](double r) { return std::abs(r - e) <= tol; }) ? 1 : 0;
    for (double r : runs)
        stray +=
            std::none_of(expected.begin(), expected.end(), [&](double e) { return std::abs(r - e) <= tol; })
                ? 1
                : 0;
    return {found, stray};
}

// A recording's first page of chart in each paper style, black and white and colour, written to a
// PDF as the printer gets it, then measured on its pictures: the paper size from the PDF, the
// section frames, margins and the grid's pitch in millimetres against what Init worked out.
// CALVORA_SHOT_DIR keeps the PDF for looking at.
TEST_F(PrintedCTG, PdfPagesOfARecordingMeasureAsInitSaysInMillimetres) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is needed to look into the PDF";
    testsupport::RealCtg real = testsupport::ReadRealCtg(QStringLiteral("train01"));
    if (real.fhr1.size() < 2400) real = monitorsim::SyntheticCtg();
    for (int i = 0; i < 2400 && i < real.fhr1.size(); ++i)
        ctg.AddData(static_cast<uint8_t>(real.fhr1[i]), static_cast<uint8_t>(real.fhr2[i]),
                    static_cast<uint8_t>(real.ua[i]), 255, 255, 255);
    events.AddData(clsEventList::kMarkRecordStart, vb::MakeDate(2026, 3, 14, 8, 0, 0), 0, QString());
    screen->nBackColor = prn::RGB(255, 255, 255);
    prnAttr->nBWThickness = 1;

    const QTemporaryDir dir;
    const QString sPdf = dir.path() + QStringLiteral("/chart.pdf");
    struct PageOf {
        int style, colour;
        PrnCTGGeometry g;
    };
    std::vector<PageOf> pages;
    ToPdf(sPdf, QStringLiteral("printed-ctg.pdf"), [&](prn::PdfPrinter& pdf) {
        for (int style = 0; style < 3; ++style)
            for (int colour = 0; colour < 2; ++colour) {
                ctgAttr->nPaperStyle = style;
                prnAttr->nPrnColor = colour;
                if (!pages.empty()) pdf.NewPage();
                gPrnRpt->SetPrnCtrl(pdf.Target(), false);
                chart.Init(43);
                chart.nShowPtr = 0;
                chart.PrintMain(static_cast<float>(gPrnRpt->nPrintLeft),
                                static_cast<float>(gPrnRpt->nPrintTop));
                pages.push_back({style, colour, chart.Geometry()});
            }
    });

    // The paper: A4 in points, every page.
    QFile f(sPdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    const QRegularExpression box(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])"));
    int nBoxes = 0;
    for (auto it = box.globalMatch(text); it.hasNext(); ++nBoxes) {
        const auto m = it.next();
        EXPECT_NEAR(m.captured(1).toDouble() * 25.4 / 72, 210, 0.1);
        EXPECT_NEAR(m.captured(2).toDouble() * 25.4 / 72, 297, 0.1);
    }
    EXPECT_EQ(nBoxes, 6);

    // Pictures without smoothing, so a thin line keeps its colour.
    constexpr double kDpi = 300, kPxPerMm = kDpi / 25.4, kTol = 0.2;
    const QStringList files = Pictures(
        pdftoppm, sPdf, static_cast<int>(kDpi),
        {QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no")});
    ASSERT_EQ(files.size(), 6);

    auto black = [](const QColor& c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; };
    // The black-and-white grid at thickness 1: RGB(128, 128, 128).
    auto grid = [](const QColor& c) {
        return std::abs(c.red() - 128) < 20 && std::abs(c.green() - 128) < 20 &&
               std::abs(c.blue() - 128) < 20;
    };
    // The print area starts 10 mm from the paper's left edge; the printer's page 5 mm from its top,
    // the chart's legend line takes 5 mm above the first section.
    const double left = 10, top = 10, width = 190;
    for (size_t p = 0; p < pages.size(); ++p) {
        const PageOf& pg = pages[p];
        const PrnCTGGeometry& g = pg.g;
        SCOPED_TRACE(testing::Message()
                     << "style " << pg.style << (pg.colour ? " colour" : " black and white"));
        const QImage img(files[static_cast<qsizetype>(p)]);
        ASSERT_FALSE(img.isNull());
        EXPECT_NEAR(img.width() / kPxPerMm, 210, 0.2);
        EXPECT_NEAR(img.height() / kPxPerMm, 297, 0.2);
        // The frame's sides: 10 mm margins left and right, across the top margin of each section.
        for (int s = 0; s < g.nSectPerPage; ++s) {
            const auto sides = Runs(img, kPxPerMm, true, top + s * g.fSectHeight + 1, 0, 210, black);
            EXPECT_EQ(sides.size(), 2U) << "section " << s << ": " << testing::PrintToString(sides);
            EXPECT_EQ(Matched(sides, {left, left + width}, kTol), std::make_pair(size_t{2}, size_t{0}));
        }
        // The sections' frames top to bottom: one edge at each section boundary, the last one's
        // bottom the chart's end.
        std::vector<double> edges;
        for (int s = 0; s <= g.nSectPerPage; ++s) edges.push_back(top + s * g.fSectHeight);
        const auto across = Runs(img, kPxPerMm, false, left + width - 0.5, 0, 297, black);
        EXPECT_EQ(Matched(across, edges, kTol).first, edges.size());
        if (pg.colour) continue;
        // Vertical grid lines fScale x 5 mm apart from the frame's left side, measured between the
        // two top labels (clear of their texts and, mostly, of the traces) and off the thin lines.
        const size_t nLabels = g.FHRLabels.size();
        double fRowValue = (g.FHRLabels[nLabels - 1] + g.FHRLabels[nLabels - 2]) / 2.0;
        if (std::fmod(fRowValue - g.nFHRMin, g.nFHRThinStep) == 0) fRowValue += g.nFHRThinStep / 2.0;
        const double yRow = top + g.fFHRTop + g.fMMPerBPM * (g.nFHRMax - fRowValue);
        std::vector<double> columns;
        const double step = g.fScale * 5;
        for (int k = 1; left + k * step < left + width - 0.5; ++k) columns.push_back(left + k * step);
        const auto vlines = Runs(img, kPxPerMm, true, yRow, left + 0.5, left + width - 0.5, grid);
        const auto [vFound, vStray] = Matched(vlines, columns, kTol);
        EXPECT_GE(vFound, columns.size() - 3) << "of " << columns.size();
        EXPECT_EQ(vStray, 0U);
        // Horizontal lines: every thin FHR step and every 10 UA units, measured half a step from
        // the left side.
        std::vector<double> rows;
        for (int32_t v = g.nFHRMin; v <= g.nFHRMax; v += g.nFHRThinStep)
            rows.push_back(top + g.fFHRBottom - g.fMMPerBPM * static_cast<float>(v - g.nFHRMin));
        for (int32_t v = 0; v <= 100; v += 10)
            rows.push_back(top + g.fUABottom - g.fUAMMPerUnit * static_cast<float>(v));
        const auto hlines =
            Runs(img, kPxPerMm, false, left + step / 2, top + 0.5, top + g.fSectHeight - 0.5, grid);
        const auto [hFound, hStray] = Matched(hlines, rows, kTol);
        EXPECT_GE(hFound, rows.size() - 3) << "of " << rows.size();
        EXPECT_EQ(hStray, 0U);
    }
}

// A value with no neighbour to join (between gaps, or cut off by jumps on both sides) prints a dot
// of ink, on every trace: looked for on the pictures of the PDF the printer gets, within half a
// millimetre of where the value lies.
TEST_F(PrintedCTG, ALoneValuePrintsADotOfInkOnEveryTrace) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is needed to look into the PDF";
    mom->nShowMHR = mom->nShowMSpO2 = -1;
    ctgAttr->nShowGrid = 0;
    ctgAttr->nShowSafeFHR = 0;
    ctgAttr->nFHR2Offset = 0;
    screen->nBackColor = prn::RGB(255, 255, 255);
    enum Kind { kHeart, kUA, kAFM };
    struct Dot {
        const char* name;
        int channel;  // FHR1, FHR2, UA, AFM, MHR, MSpO2
        int at;
        uint8_t value;
        Kind kind;
    };
    const Dot dots[] = {
        {"FHR1 between gaps", 0, 60, 140, kHeart},
        {"FHR1 cut off by jumps", 0, 91, 180, kHeart},
        {"FHR2", 1, 150, 120, kHeart},
        {"UA", 2, 200, 50, kUA},
        {"AFM", 3, 250, 60, kAFM},
        {"MHR", 4, 300, 90, kHeart},
        {"MSpO2", 5, 350, 80, kUA},
    };
    std::array<std::vector<uint8_t>, 6> ch;
    for (auto& c : ch) c.assign(400, 255);
    for (const Dot& d : dots) ch[static_cast<size_t>(d.channel)][static_cast<size_t>(d.at)] = d.value;
    // 100 bpm on both sides of the 180 at dot 91, too far to join.
    ch[0][90] = ch[0][92] = 100;
    for (size_t i = 0; i < 400; ++i) ctg.AddData(ch[0][i], ch[1][i], ch[2][i], ch[3][i], ch[4][i], ch[5][i]);

    const QTemporaryDir dir;
    const QString sPdf = dir.path() + QStringLiteral("/dots.pdf");
    // The print area starts 10 mm from the paper's left edge, the first section 10 mm from its top.
    constexpr double kLeft = 10, kTop = 10;
    ToPdf(sPdf, QStringLiteral("printed-lone-dots.pdf"), [&](prn::PdfPrinter& pdf) {
        gPrnRpt->SetPrnCtrl(pdf.Target(), false);
        chart.Init(43);
        chart.nShowPtr = 0;
        chart.PrintMain(static_cast<float>(gPrnRpt->nPrintLeft), static_cast<float>(gPrnRpt->nPrintTop));
    });
    constexpr double kPxPerMm = 300 / 25.4;
    const QStringList files = Pictures(pdftoppm, sPdf, 300, {});
    ASSERT_EQ(files.size(), 1);
    const QImage img(files.front());
    ASSERT_FALSE(img.isNull());
    const double top = kTop;
    auto inked = [&](double xMm, double yMm, double rMm) {
        int n = 0;
        for (int y = static_cast<int>((yMm - rMm) * kPxPerMm); y <= static_cast<int>((yMm + rMm) * kPxPerMm);
             ++y)
            for (int x = static_cast<int>((xMm - rMm) * kPxPerMm);
                 x <= static_cast<int>((xMm + rMm) * kPxPerMm); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() < 160 && c.green() < 160 && c.blue() < 160 ? 1 : 0;
            }
        return n;
    };
    for (const Dot& d : dots) {
        SCOPED_TRACE(d.name);
        const double x = kLeft + chart.DotToMM(d.at);
        const double y = top + (d.kind == kHeart ? chart.FHRToY(d.value)
                                : d.kind == kUA  ? chart.UAToY(d.value)
                                                 : chart.AFMToY(d.value));
        EXPECT_GT(inked(x, y, 0.5), 0);
        // And nothing a millimetre and a half to either side: the dot stands alone.
        EXPECT_EQ(inked(x - 1.5, y, 0.4) + inked(x + 1.5, y, 0.4), 0);
    }
}

}  // namespace
}  // namespace printtest
