// The print surface on a fake printer list and a recording target: the printer choice and its
// fallbacks, the paper and print area, and the primitives' units, alignments, zoom and pens.
#include <gtest/gtest.h>

#include "Viewer/printing/clsPrnRpt.h"
#include "common/funlib/Settings.h"
#include "tests/Viewer/printing/PrintWorld.h"
#include "tests/support/QStringPrint.h"

namespace printtest {
namespace {

class PrintSurface : public PrintWorld {};

// Which printer a request selects, from the installed list and the system's current printer.
TEST_F(PrintSurface, CompatiblePrinterAndFallback) {
    const QString xps = QStringLiteral("Microsoft XPS Document Writer");
    struct Case {
        QStringList names;
        QString current, asked;
        bool bOK;
        QString chosen;
    } cases[] = {
        // The list is searched without letter case, the printer then by its exact name.
        {{"HP LaserJet", "Ward Printer"}, "HP LaserJet", "ward printer", false, "ward printer"},
        {{"HP LaserJet", "Ward Printer"}, "HP LaserJet", "Ward Printer", true, "Ward Printer"},
        {{"HP LaserJet", "Ward Printer"}, "Ward Printer", "Not Installed", true, "Ward Printer"},
        {{xps, "HP LaserJet"}, xps, xps, true, "HP LaserJet"},             // never the document writer
        {{xps, "HP LaserJet"}, xps, "Ward Printer", true, "HP LaserJet"},  // not installed: first compatible
        {{"PDF Writer", "Document Centre"}, "PDF Writer", "", true, "PDF Writer"},  // one word alone is fine
        {{xps, "WRITER of DOCUMENTS"}, xps, "", false, ""},                         // none compatible
        {{}, "", "HP LaserJet", false, "No printer"},                               // none at all: text 237
    };
    for (const Case& c : cases) {
        printers.names = c.names;
        printers.current = c.current;
        prn::RecordingTarget rec;
        clsPrnRpt& s = Surface(rec);
        EXPECT_EQ(s.SetPrinter(c.asked), c.bOK) << c.asked;
        EXPECT_EQ(s.bPrinterOK, c.bOK) << c.asked;
        EXPECT_EQ(s.sPrinterName, c.names.isEmpty() ? LangStr(237) : c.chosen) << c.asked;
        if (c.bOK) {
            EXPECT_EQ(printers.current, c.chosen);
            EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "PrnAttr", "sPrinterName", ""), c.chosen);
        } else {
            s.nDirection = 2;
            s.SetupPaper();
            EXPECT_FLOAT_EQ(s.fPaperWidthmm, 297);  // A4 without a printer
            EXPECT_FLOAT_EQ(s.fPaperHeightmm, 210);
        }
    }
    EXPECT_FALSE(clsPrnRpt::IsCompatiblePrinter("my writer for documents"));
    EXPECT_TRUE(clsPrnRpt::IsCompatiblePrinter("Writer"));
    printers.names = {"A", "PDFCreator"};
    prn::RecordingTarget rec;
    EXPECT_EQ(Surface(rec).GetPrinterIndex("pdfcreator"), 1);
    EXPECT_EQ(gPrnRpt->GetPrinterIndex("PDF"), -1);
}

// The print area in mm: the preview's origin is the paper's corner, the printer's its printable
// area 5 mm in; the paper comes from the printer, A4 without one.
TEST_F(PrintSurface, PaperAndPrintArea) {
    struct Case {
        bool bPrinter, bPreView;
        int nDirection;
        QSizeF paper;
        int left, top, width, height;
    } cases[] = {
        {false, true, 1, {}, 10, 5, 190, 287},
        {false, false, 1, {}, 5, 0, 190, 287},
        {false, true, 2, {}, 10, 5, 277, 200},
        {false, false, 2, {}, 5, 0, 277, 200},
        {true, true, 1, {210, 297}, 10, 5, 190, 287},
        {true, false, 2, {210, 297}, 5, 0, 277, 200},
        {true, false, 1, {215.9, 279.4}, 5, 0, 196, 269},  // Letter
        {true, true, 2, {215.9, 279.4}, 10, 5, 259, 206},
    };
    for (const Case& c : cases) {
        printers.names = c.bPrinter ? QStringList{"Ward"} : QStringList{};
        printers.current = c.bPrinter ? "Ward" : "";
        if (c.bPrinter) printers.paperMm = c.paper;
        conPaperLeftMarginmm = 9;  // the constants file cannot move the printer offsets
        prn::RecordingTarget rec;
        clsPrnRpt& s = Surface(rec, c.bPreView);
        s.nDirection = c.nDirection;
        s.SetupPaper();
        EXPECT_EQ(s.nPrintLeft, c.left);
        EXPECT_EQ(s.nPrintTop, c.top);
        EXPECT_EQ(s.nPrintWidth, c.width);
        EXPECT_EQ(s.nPrintHeight, c.height);
        EXPECT_NEAR(s.fPaperWidthTwips, s.fPaperWidthmm * 56.7F, 0.01);
        if (c.bPrinter) {
            EXPECT_EQ(printers.nOrientation, c.nDirection);
        }
    }
}

struct At {
    double x, y;
};

void ExpectArgs(const prn::RecordingTarget::Prim& p, const std::vector<double>& want) {
    ASSERT_EQ(p.args.size(), want.size()) << p.sKind.toStdString();
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(p.args[i], want[i], 1e-9) << p.sKind.toStdString() << i;
}

// Where a 10 mm wide, 4 mm high text lands for each alignment at (50, 100).
TEST_F(PrintSurface, TextAlignments) {
    prn::RecordingTarget rec = FixedWidthTarget();
    clsPrnRpt& s = Surface(rec);
    const struct {
        int h, v;
        At at;
    } cases[] = {{0, 0, {50, 100}}, {1, 0, {40, 100}}, {2, 0, {45, 100}}, {0, 1, {50, 98}},
                 {0, 2, {50, 96}},  {2, 1, {45, 98}},  {7, 0, {0, 100}},  {0, 9, {50, 0}}};
    for (const auto& c : cases) {
        rec.Clear();
        s.PrintText("0123456789", 50, 100, c.h, c.v);
        ASSERT_EQ(rec.prims.size(), 1U);
        EXPECT_NEAR(rec.prims[0].args[0], c.at.x, 1e-6) << c.h << "/" << c.v;
        EXPECT_NEAR(rec.prims[0].args[1], c.at.y, 1e-6) << c.h << "/" << c.v;
    }
}

// Three lines bottom-aligned put the last line's bottom at Y0; spreading fills its width exactly;
// Simplified Chinese prints each character where the previous one's width ends.
TEST_F(PrintSurface, MultiLineSpreadAndCharacterWiseText) {
    prn::RecordingTarget rec = FixedWidthTarget();
    clsPrnRpt& s = Surface(rec);
    s.PrintTextEx("ab|cde|f", "|", 30, 50, 1, 2);
    ASSERT_EQ(rec.prims.size(), 3U);
    EXPECT_EQ(rec.Texts(), (std::vector<QString>{"ab", "cde", "f"}));
    EXPECT_NEAR(rec.prims[0].args[1], 38, 1e-6);
    EXPECT_NEAR(rec.prims[2].args[1] + 4, 50, 1e-6);
    EXPECT_NEAR(rec.prims[1].args[0], 27, 1e-6);  // right-aligned at 30

    rec.Clear();
    s.PrintText("ABCD", 10, 0, 0, 0, 60);
    ASSERT_EQ(rec.prims.size(), 4U);
    EXPECT_NEAR(rec.prims[3].args[0] + 1, 70, 1e-6);  // the last character ends at 10 + 60
    EXPECT_NEAR(rec.prims[1].args[0], 10 + 1 + 56.0 / 3, 1e-6);
    rec.Clear();
    s.PrintText("A", 10, 0, 0, 0, 60);
    EXPECT_EQ(rec.Texts(), std::vector<QString>{"A"});

    rec.Clear();
    app.nLangID = 2052;
    s.PrintText("xyz", 10, 0, 0, 0);
    ASSERT_EQ(rec.prims.size(), 3U);
    EXPECT_NEAR(rec.prims[2].args[0], 12, 1e-6);
}

// Zoom: fonts, coordinates and measured widths scale by fRatio; pens follow their own rules.
TEST_F(PrintSurface, ZoomFontsAndPens) {
    prn::RecordingTarget rec;
    clsPrnRpt& s = Surface(rec);
    clsPrnFont f;
    f.Init(0, "Tahoma", 9, false, false, false, false, true);
    s.fRatio = 0.5F;
    s.SetPrnFont(f);
    ASSERT_EQ(rec.prims.size(), 2U);
    EXPECT_EQ(rec.prims[0].sKind, "fontsize");  // below 8 points: size first, then the whole font
    EXPECT_DOUBLE_EQ(rec.prims[0].font.fSize, 4.5);
    EXPECT_DOUBLE_EQ(rec.prims[1].font.fSize, 4.5);
    s.fRatio = 1;
    rec.Clear();
    s.SetPrnFont(f);
    EXPECT_EQ(rec.prims.size(), 1U);

    // (zoom, preview, width, style) -> pixels
    const struct {
        float fRatio;
        bool bPreView;
        int nWidth, nStyle, nPen;
    } pens[] = {{0.5F, true, 2, 0, 1}, {1, false, 6, 0, 6},    {1, true, 6, 0, 2}, {2, false, 3, 0, 6},
                {1, false, 6, 2, 1},   {0.5F, false, 1, 0, 1}, {1, true, 1, 0, 1}};
    for (const auto& p : pens) {
        s.SetPrnCtrl(&rec, p.bPreView);
        s.fRatio = p.fRatio;
        rec.Clear();
        s.PrintLine(0, 0, 10, 10, 0, p.nWidth, p.nStyle);
        ASSERT_EQ(rec.Of("line").size(), 1U);
        EXPECT_EQ(rec.Of("line")[0].nPenWidth, p.nPen) << p.fRatio << " " << p.nWidth;
        EXPECT_EQ(rec.Of("line")[0].nPenStyle, p.nStyle);
        EXPECT_NEAR(rec.Of("line")[0].args[2], 10 * p.fRatio, 1e-5);
    }

    s.fRatio = 1;
    s.SetPrnFont(f);
    const float w1 = s.GetTextWidth("Fetal heart rate");
    s.fRatio = 2;
    s.SetPrnFont(f);
    EXPECT_FLOAT_EQ(s.GetTextWidth("Fetal heart rate"), 2 * w1);
}

// A border draws four lines (top, right, left, bottom); a fill draws one filled box in the colour.
TEST_F(PrintSurface, BordersAndFills) {
    prn::RecordingTarget rec;
    clsPrnRpt& s = Surface(rec);
    s.PrintLine(1, 2, 11, 22, 0x00FF00, 1, 0, true);
    const auto lines = rec.Of("line");
    ASSERT_EQ(lines.size(), 4U);
    ExpectArgs(lines[0], {1, 2, 11, 2});
    ExpectArgs(lines[1], {11, 2, 11, 22});
    ExpectArgs(lines[2], {1, 2, 1, 22});
    ExpectArgs(lines[3], {1, 22, 11, 22});
    rec.Clear();
    s.PrintLine(1, 2, 11, 22, 0x00FF00, 1, 0, true, true);
    ASSERT_EQ(rec.prims.size(), 1U);
    EXPECT_EQ(rec.prims[0].sKind, "box");
    EXPECT_EQ(rec.prims[0].nColor, 0x00FF00);
    rec.Clear();
    const float xs[] = {0, 10, 10}, ys[] = {0, 0, 10};
    EXPECT_EQ(s.PrintPolygon(xs, ys, 3, 0, 1, true, 0xFF), 3);
    ExpectArgs(rec.Of("polygon")[0], {0, 0, 10, 0, 10, 10});
}

// Releasing the surface aborts a document still open on the printer.
TEST_F(PrintSurface, ReleaseAbortsAnOpenDocument) {
    printers.names = {"Ward"};
    printers.current = "Ward";
    prn::RecordingTarget rec;
    Surface(rec);
    ASSERT_NE(printers.Target(), nullptr);
    surface.reset();
    gPrnRpt = nullptr;
    EXPECT_EQ(printers.aborts, 1);
    EXPECT_FALSE(printers.Printing());
}

}  // namespace
}  // namespace printtest
