// One printed document of a trace file and its companions (.mvs, .nbp, .ptg beside it) rendered
// into a PDF through the print surface, as the print dialog prints it, for looking at the pages
// (pdftoppm turns them into pictures) and for checks from outside. The CTG report prints a span of
// the trace; the analysis report scores one as the scoring report does and prints the result.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <algorithm>
#include <memory>

#include "Viewer/analysis/clsCTGExpert.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsRpt1Attr.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/Printers.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/printing/clsPrnCTG.h"
#include "Viewer/printing/clsPrnLists.h"
#include "Viewer/printing/clsPrnPTG.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/printing/clsPrnRpt0.h"
#include "Viewer/printing/clsPrnRpt1.h"
#include "Viewer/printing/mdlReport.h"
#include "Viewer/recording/clsMVSTrend.h"
#include "Viewer/recording/clsNIBPList.h"
#include "Viewer/recording/clsPTG.h"
#include "Viewer/recording/clsRpt1.h"
#include "common/mdlDefine.h"
#include "tests/support/ChartSettings.h"
#include "tests/tools/probe.h"
#include "tests/tools/probe_printenv.h"
#include "tests/tools/probe_section.h"
#include "tests/tools/probe_tracefile.h"

namespace {

// Forwards to the page and counts what is drawn, by kind.
class CountingTarget final : public prn::PrintTarget {
public:
    // The wrapped page is held by reference, so it must outlive this object. The print loop below
    // makes one of these for each page and drops it before the next page begins.
    explicit CountingTarget(prn::PrintTarget& to) : m_to(to) {}
    // Fonts and pens are passed on without counting because they draw nothing. They must still
    // reach the real page, since TextWidth and TextHeight answer from that page and the layout
    // would otherwise be measured with another font.
    void SetFont(const prn::FontSpec& f) override { m_to.SetFont(f); }
    void SetFontSize(double s) override { m_to.SetFontSize(s); }
    [[nodiscard]] double TextWidth(const QString& s) const override { return m_to.TextWidth(s); }
    [[nodiscard]] double TextHeight(const QString& s) const override { return m_to.TextHeight(s); }
    // The map creates a zero entry on the first use of a key, so a kind that was not drawn on a
    // page has no key at all, rather than a zero.
    void Text(double x, double y, const QString& s) override {
        ++counts["text"];
        m_to.Text(x, y, s);
    }
    void SetPen(int w, int s) override { m_to.SetPen(w, s); }
    void Line(double x0, double y0, double x1, double y1, int32_t c) override {
        ++counts["line"];
        m_to.Line(x0, y0, x1, y1, c);
    }
    void Polyline(const QPolygonF& p, int32_t c) override {
        ++counts["polyline"];
        m_to.Polyline(p, c);
    }
    void FilledBox(double x0, double y0, double x1, double y1, int32_t c) override {
        ++counts["box"];
        m_to.FilledBox(x0, y0, x1, y1, c);
    }
    void FillRect(double x0, double y0, double x1, double y1, int32_t c, int s) override {
        ++counts["fillrect"];
        m_to.FillRect(x0, y0, x1, y1, c, s);
    }
    void Circle(double x, double y, double r, int32_t c, bool f, int32_t fc) override {
        ++counts["circle"];
        m_to.Circle(x, y, r, c, f, fc);
    }
    // Unlike the other drawing calls this one has a result, which goes back to the caller
    // unchanged. The call is counted whatever the result is.
    int Polygon(const QPolygonF& p, int32_t c, bool f, int32_t fc) override {
        ++counts["polygon"];
        return m_to.Polygon(p, c, f, fc);
    }
    void Picture(const QImage& i, double x, double y, double w, double h) override {
        ++counts["picture"];
        m_to.Picture(i, x, y, w, h);
    }
    [[nodiscard]] double TwipsPerPixel() const override { return m_to.TwipsPerPixel(); }
    [[nodiscard]] QPointF ScaleOrigin() const override { return m_to.ScaleOrigin(); }

    QMap<QString, int> counts;

private:
    prn::PrintTarget& m_to;
};


}  // namespace

// The steps run in a fixed order: parse the options, load the stores, score if the kind needs it,
// wire the documents to the print globals, print page by page, and clear those globals. The
// globals are given addresses of locals of this command, so they are valid only while it runs.
PROBE_COMMAND(
    "print", -1,
    "PROGDIR KIND TRCFILE OUT.pdf [--paper A4|Letter] [--landscape] [--from N --len N] [--all] [--fit] "
    "[--standard N] [--channel 1|2] [--style N] [--colour]",
    .nProgDirArg = 0, .bGui = true) {
    if (args.size() < 4) throw probe::Error("PROGDIR KIND TRCFILE OUT.pdf are needed");
    QStringList opts = args.mid(4);
    // This must come before the loop below: it takes --standard and --channel with their values
    // out of opts, and the loop rejects what it does not know. From "--standard 2 --all" only
    // "--all" is left for the loop.
    const probe::AnalysisOptions analysis = probe::TakeAnalysisOptions(opts);
    const QString sKind = args[1], sTrc = args[2], sOut = args[3];
    QPageSize::PageSizeId paper = QPageSize::A4;
    bool bLandscape = false, bAll = false, bFit = false, bColour = false;
    // -1 means the option was not given, and the paper style in the settings then stays as it is.
    int32_t nStyle = -1;
    // The -1 keeps a missing --len apart from --len 0, which is accepted and gives an empty span.
    int32_t nFrom = 0, nLen = -1;
    // An option that takes a value is recognised only when another argument follows it. A trailing
    // "--paper" therefore ends as an unknown option instead of reading past the list.
    for (qsizetype i = 0; i < opts.size(); ++i) {
        const QString& o = opts[i];
        if (o == u"--landscape") {
            bLandscape = true;
        } else if (o == u"--all") {
            bAll = true;
        } else if (o == u"--fit") {
            bFit = true;
        } else if (o == u"--colour") {
            bColour = true;
        } else if (i + 1 < opts.size() && o == u"--style") {
            // The increment consumes the value, so the next round starts at the following option.
            // The other options with a value do the same.
            nStyle = probe::ParseInt32(opts[++i]);
            if (nStyle < 0 || nStyle > 2) throw probe::Error("--style is 0, 1 or 2");
        } else if (i + 1 < opts.size() && o == u"--paper") {
            const QString p = opts[++i];
            if (p == u"A4")
                paper = QPageSize::A4;
            else if (p == u"Letter")
                paper = QPageSize::Letter;
            else
                throw probe::Error("--paper is A4 or Letter");
        } else if (i + 1 < opts.size() && (o == u"--from" || o == u"--len")) {
            const int32_t v = probe::ParseInt32(opts[++i]);
            if (v < 0) throw probe::Error("--from and --len must not be negative");
            (o == u"--from" ? nFrom : nLen) = v;
        } else {
            throw probe::Error("unknown option " + o.toStdString());
        }
    }
    const QStringList printable = {"Rpt0", "MVSList", "NIBPList", "Rpt1", "Partogram"};
    if (!printable.contains(sKind))
        throw probe::Error("KIND is one of " + printable.join(", ").toStdString());

    // Declared ahead of the stores and documents so that it is destroyed after them. gPrnAttr,
    // which is changed further down, points into this object.
    const probe::PrintGlobals globals;
    probe::LoadedTrace trace;
    trace.Load(sTrc);
    // A companion that does not exist leaves its store as constructed, so a trace without
    // companions can still be printed.
    const probe::Companions companions(sTrc);
    const QString& stem = companions.sStem;
    const clsMVSTrend& trend = companions.trend;
    const clsNIBPList& nibp = companions.nibp;
    const cltPTG& ptg = companions.ptg;
    const int32_t nCount = trace.ctg.Count();
    // This keeps nCount - nFrom from going negative in the span below. With 5000 dots, --from 4000
    // and --len 2000 the span is min(2000, 1000) = 1000 dots. --from 5000 passes and gives a span
    // of 0.
    if (nFrom > nCount)
        throw probe::Error("--from lies past the trace's " + std::to_string(nCount) + " dots");
    // Without --len the CTG report prints to the trace's end, the analysis scores the chart's
    // selection length (at most what is left).
    const int32_t nSpan = nLen >= 0 ? std::min(nLen, nCount - nFrom)
                          : sKind == u"Rpt1"
                              ? std::min(gCTGAttr->nSelectTimeLen * conCTGDotPerMinute, nCount - nFrom)
                              : nCount - nFrom;
    // The analyser and the result are set up for every kind, because rpt1Doc and gCTGExpert are
    // given them below. For kinds other than Rpt1 they stay as constructed.
    clsCTGExpert expert;
    clsRpt1 result;
    QJsonObject scored;
    if (sKind == u"Rpt1") {
        if (nSpan <= conCTGDotPerMinute) throw probe::Error("a minute or less of CTG cannot be scored");
        int nChannel = 1;
        // nChannel comes back as the channel that was really scored, which matters when --channel
        // was not given: the choice then depends on what was recorded. The file name and the JSON
        // below use this value.
        const int32_t nResult = probe::AnalyseSection(expert, trace, nFrom, nSpan, analysis, &nChannel);
        // The span may begin in the middle of the trace, so the record gets the time of dot nFrom
        // as its start.
        expert.CTGExpInfo.tStart = trace.events.GetRealTime(nFrom, 0);
        result.Init(stem + (nChannel == 1 ? QStringLiteral(".rpt1") : QStringLiteral(".rpt12")));
        // The result works on the analyser's own record and peak list, the way the rpt1 command
        // reads its record back after a load. The analyser is therefore declared before the result
        // and outlives it.
        result.SetCTGExpInfo(expert.CTGExpInfo);
        result.SetCTGPeakList(expert.CTGPeakList);
        scored = {{QStringLiteral("result"), nResult},
                  {QStringLiteral("fhrChannel"), nChannel},
                  {QStringLiteral("standard"), expert.GradeStandard()},
                  {QStringLiteral("totalGrade"), expert.CTGExpInfo.nTotalGrade}};
    }
    gCTGExpert = &expert;

    // An earlier PDF is removed first, so that after a failure it cannot be taken for the output
    // of this run.
    if (QFileInfo::exists(sOut) && !QFile::remove(sOut))
        throw probe::Error("cannot replace " + sOut.toStdString());
    prn::PdfPrinter pdf(QStringLiteral("PDF"), sOut, paper);
    prn::SetPrinters(&pdf);
    clsPrnRpt surface;
    gPrnRpt = &surface;
    clsPrnMVSList mvsDoc;
    clsPrnNIBPList nibpDoc;
    clsPrnPTG ptgDoc;
    clsPrnCTG chart;
    clsPrnRpt0 rpt0Doc;
    clsPrnRpt1 rpt1Doc;
    gPrnCTG = &chart;
    gPrnRpt0 = &rpt0Doc;
    gPrnRpt1 = &rpt1Doc;
    gPrnMVSList = &mvsDoc;
    gPrnNIBPList = &nibpDoc;
    gPrnPTG = &ptgDoc;
    mvsDoc.SetMVSList(trend, trace.exam);
    mvsDoc.nSelectStart = nFrom;
    nibpDoc.SetNIBPList(nibp, trace.exam);
    nibpDoc.nSelectStart = nFrom;
    ptgDoc.SetPTGList(ptg, trace.exam);
    chart.SetCTG(trace.ctg, trace.events);
    rpt0Doc.SetCTG(trace.ctg, trace.exam);
    rpt0Doc.nSelectStart = nFrom;
    rpt0Doc.nSelectLen = nSpan;
    rpt1Doc.SetCTG(trace.ctg, trace.events, trace.exam, result);
    // The scored span, its end exclusive.
    chart.nShowPtr = nFrom;
    // With nFrom 100 and nSpan 2400 the chart runs from dot 100 to dot 2499, and nEndPtr is 2500.
    chart.nEndPtr = nFrom + nSpan;
    // The analysis report shows the baselines and peaks it scored.
    if (sKind == u"Rpt1") gPrnAttr->nPrnCTGExpInfo = -1;
    // The direction is written on every run, whatever the settings hold. The contents, fit, style
    // and colour settings are touched only when their option was given.
    gPrnAttr->nCTGDirection = bLandscape ? 1 : 0;
    if (bAll) gPrnAttr->nContents = 1;
    if (bFit) gPrnAttr->nFitTrendForOnePage = -1;
    if (nStyle >= 0) gCTGAttr->nPaperStyle = nStyle;
    // Colour prints the screen's palette, which needs the screen's white background.
    if (bColour) {
        gPrnAttr->nPrnColor = -1;
        gGUIAttr->nBackColor = prn::RGB(255, 255, 255);
    }
    // Set before the page list is built: the mdlReport calls below receive page names but no
    // report kind.
    gRptKind = sKind;

    QJsonArray pages;
    QJsonObject out;
    {
        QStringList names;
        // Both counters start from zero, and building the page list sets TotalPages, which bounds
        // the loop below.
        gPrnRpt->CurrentPage = 0;
        gPrnRpt->TotalPages = 0;
        mdlReport::Report_InitPageList(names);
        // Pages count from 1 and names from 0, so page 1 takes names[0]. value() yields an empty
        // string for an index beyond the list instead of failing.
        for (int32_t p = 1; p <= gPrnRpt->TotalPages; ++p) {
            gPrnRpt->CurrentPage = p;
            mdlReport::Report_InitPaper(names.value(p - 1));
            // The printer starts on its first page, so a new one is asked for only between pages:
            // three pages need two calls. A call for page 1 would put an empty page in front.
            if (p > 1) pdf.NewPage();
            prn::PrintTarget* page = pdf.Target();
            // Checked before the page is wrapped, since the counting target binds a reference and
            // cannot hold a null.
            if (page == nullptr) throw probe::Error("cannot write " + sOut.toStdString());
            CountingTarget counting(*page);
            gPrnRpt->SetPrnCtrl(&counting, false);
            mdlReport::Report_InitPaper(names.value(p - 1));  // the printer's offsets
            mdlReport::Report_PrintMain(names.value(p - 1));
            // The surface must let go of the counting target here, because that object ends with
            // this round of the loop.
            gPrnRpt->SetPrnCtrl(nullptr, false);
            QJsonObject kinds;
            for (auto it = counting.counts.cbegin(); it != counting.counts.cend(); ++it)
                kinds.insert(it.key(), it.value());
            pages.append(kinds);
        }
        pdf.EndDoc();
        // The paper and print area values below are the ones the last page left in the surface.
        out.insert(QStringLiteral("pages"), gPrnRpt->TotalPages);
        out.insert(QStringLiteral("paper"),
                   paper == QPageSize::Letter ? QStringLiteral("Letter") : QStringLiteral("A4"));
        out.insert(QStringLiteral("printer"), gPrnRpt->sPrinterName);
        out.insert(QStringLiteral("paperMm"),
                   QJsonArray{probe::Number(std::round(gPrnRpt->fPaperWidthmm * 10) / 10),
                              probe::Number(std::round(gPrnRpt->fPaperHeightmm * 10) / 10)});
        out.insert(QStringLiteral("printArea"),
                   QJsonObject{{QStringLiteral("left"), gPrnRpt->nPrintLeft},
                               {QStringLiteral("top"), gPrnRpt->nPrintTop},
                               {QStringLiteral("width"), gPrnRpt->nPrintWidth},
                               {QStringLiteral("height"), gPrnRpt->nPrintHeight}});
        out.insert(QStringLiteral("perPage"), pages);
        // Rpt0 reports the length its own document settled on, Rpt1 the span that was scored.
        // Heights are rounded to three decimals, so 80.00049 becomes 80, which keeps
        // single-precision noise out of comparisons.
        if (sKind == u"Rpt0" || sKind == u"Rpt1")
            out.insert(
                QStringLiteral("ctg"),
                QJsonObject{
                    {QStringLiteral("from"), nFrom},
                    {QStringLiteral("dots"), sKind == u"Rpt0" ? rpt0Doc.SpanLength() : nSpan},
                    {QStringLiteral("dotsPerPage"), chart.nCTGCountPerPage},
                    {QStringLiteral("sectionsPerPage"), chart.Geometry().nSectPerPage},
                    {QStringLiteral("sectionMm"), chart.nCTGWidthPerSect},
                    {QStringLiteral("chartHeightMm"),
                     probe::Number(std::round(static_cast<double>(chart.fTotalCTGHeight) * 1000) / 1000)}});
        if (sKind == u"Rpt1") out.insert(QStringLiteral("analysis"), scored);
    }
    // From here on the globals let go of the locals before these are destroyed. Everything the
    // caller needs has already been copied into the JSON.
    gRptKind.clear();
    gPrnPTG = nullptr;
    gPrnNIBPList = nullptr;
    gPrnMVSList = nullptr;
    gPrnRpt1 = nullptr;
    gPrnRpt0 = nullptr;
    gPrnCTG = nullptr;
    gCTGExpert = nullptr;
    gPrnRpt = nullptr;
    prn::SetPrinters(nullptr);
    return out;
}
