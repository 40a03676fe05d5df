// One printed document of a trace file and its companions (.mvs, .nbp, .ptg beside it) rendered
// into a PDF through the print surface, as the print dialog prints it, for looking at the pages
// (pdftoppm turns them into pictures) and for checks from outside; and the print dialog's export
// of such a document through the export printer and Tessaro, the program beside the probe.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/printing/ExportPrinter.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/Printers.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/printing/clsPrnLists.h"
#include "Viewer/printing/clsPrnPTG.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/printing/ReportDialog.h"
#include "Viewer/printing/forms/frmReport.h"
#include "Viewer/printing/mdlReport.h"
#include "Viewer/recording/clsMVSTrend.h"
#include "Viewer/recording/clsNIBPList.h"
#include "Viewer/recording/clsPTG.h"
#include "common/platform/Ports.h"
#include "tests/tools/probe.h"
#include "tests/tools/probe_tracefile.h"

namespace {

// Forwards to the page and counts what is drawn, by kind.
class CountingTarget final : public prn::PrintTarget {
public:
    explicit CountingTarget(prn::PrintTarget& to) : m_to(to) {}
    void SetFont(const prn::FontSpec& f) override { m_to.SetFont(f); }
    void SetFontSize(double s) override { m_to.SetFontSize(s); }
    [[nodiscard]] double TextWidth(const QString& s) const override { return m_to.TextWidth(s); }
    [[nodiscard]] double TextHeight(const QString& s) const override { return m_to.TextHeight(s); }
    void Text(double x, double y, const QString& s) override {
        ++counts["text"];
        m_to.Text(x, y, s);
    }
    void SetPen(int w, int s) override { m_to.SetPen(w, s); }
    void Line(double x0, double y0, double x1, double y1, int32_t c) override {
        ++counts["line"];
        m_to.Line(x0, y0, x1, y1, c);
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

// The settings objects and print globals a document reads, released in reverse.
struct PrintGlobals {
    std::unique_ptr<clsAppAttr> appAttr = std::make_unique<clsAppAttr>();
    std::unique_ptr<cltBioValue> bio;
    std::unique_ptr<clsMOMAttr> mom;
    std::unique_ptr<clsPrnAttr> prnAttr;
    PrintGlobals() {
        gAppAttr = appAttr.get();
        bio = std::make_unique<cltBioValue>();
        gBioValueList = bio.get();
        mom = std::make_unique<clsMOMAttr>();
        gMOMAttr = mom.get();
        prnAttr = std::make_unique<clsPrnAttr>();
        gPrnAttr = prnAttr.get();
    }
    ~PrintGlobals() {
        gPrnAttr = nullptr;
        gMOMAttr = nullptr;
        gBioValueList = nullptr;
        gAppAttr = nullptr;
    }
    PrintGlobals(const PrintGlobals&) = delete;
    PrintGlobals& operator=(const PrintGlobals&) = delete;
};

// A trace file's printable documents: the trace and the companions beside it (.mvs, .nbp, .ptg),
// each document pointed at its store from row nFrom and registered for the dispatch.
struct PrintedDocs {
    probe::LoadedTrace trace;
    clsMVSTrend trend;
    clsNIBPList nibp;
    cltPTG ptg;
    clsPrnMVSList mvsDoc;
    clsPrnNIBPList nibpDoc;
    clsPrnPTG ptgDoc;

    PrintedDocs(const QString& sTrc, int32_t nFrom) {
        trace.Load(sTrc);
        const QString stem = QFileInfo(sTrc).path() + u'/' + QFileInfo(sTrc).completeBaseName();
        trend.SetFileName(stem + QStringLiteral(".mvs"));
        if (QFileInfo::exists(trend.sFileName)) (void)trend.LoadFile(false);
        nibp.SetFileName(stem + QStringLiteral(".nbp"));
        if (QFileInfo::exists(nibp.sFileName)) (void)nibp.LoadFile(false);
        ptg.sFileName = stem + QStringLiteral(".ptg");
        if (QFileInfo::exists(ptg.sFileName)) (void)ptg.LoadFile();
        gPrnMVSList = &mvsDoc;
        gPrnNIBPList = &nibpDoc;
        gPrnPTG = &ptgDoc;
        mvsDoc.SetMVSList(trend, trace.exam);
        mvsDoc.nSelectStart = nFrom;
        nibpDoc.SetNIBPList(nibp, trace.exam);
        nibpDoc.nSelectStart = nFrom;
        ptgDoc.SetPTGList(ptg, trace.exam);
    }
    ~PrintedDocs() {
        gPrnPTG = nullptr;
        gPrnNIBPList = nullptr;
        gPrnMVSList = nullptr;
    }
    PrintedDocs(const PrintedDocs&) = delete;
    PrintedDocs& operator=(const PrintedDocs&) = delete;
};

}  // namespace

PROBE_COMMAND(
    "print", -1,
    "PROGDIR KIND TRCFILE OUT.pdf [--paper A4|Letter] [--landscape] [--from N --len N] [--all] [--fit]",
    .nProgDirArg = 0, .bGui = true) {
    if (args.size() < 4) throw probe::Error("PROGDIR KIND TRCFILE OUT.pdf are needed");
    const QString sKind = args[1], sTrc = args[2], sOut = args[3];
    QPageSize::PageSizeId paper = QPageSize::A4;
    bool bLandscape = false, bAll = false, bFit = false;
    int32_t nFrom = 0;
    for (qsizetype i = 4; i < args.size(); ++i) {
        const QString& o = args[i];
        if (o == u"--landscape") {
            bLandscape = true;
        } else if (o == u"--all") {
            bAll = true;
        } else if (o == u"--fit") {
            bFit = true;
        } else if (i + 1 < args.size() && o == u"--paper") {
            const QString p = args[++i];
            if (p == u"A4")
                paper = QPageSize::A4;
            else if (p == u"Letter")
                paper = QPageSize::Letter;
            else
                throw probe::Error("--paper is A4 or Letter");
        } else if (i + 1 < args.size() && (o == u"--from" || o == u"--len")) {
            const int32_t v = probe::ParseInt32(args[++i]);
            if (v < 0) throw probe::Error("--from and --len must not be negative");
            if (o == u"--from") nFrom = v;
        } else {
            throw probe::Error("unknown option " + o.toStdString());
        }
    }
    const QStringList printable = {"MVSList", "NIBPList", "Partogram"};
    if (!printable.contains(sKind))
        throw probe::Error("KIND is one of " + printable.join(", ").toStdString() +
                           " (the CTG and analysis "
                           "reports are not printable yet)");

    const PrintGlobals globals;
    PrintedDocs docs(sTrc, nFrom);

    if (QFileInfo::exists(sOut) && !QFile::remove(sOut))
        throw probe::Error("cannot replace " + sOut.toStdString());
    prn::PdfPrinter pdf(QStringLiteral("PDF"), sOut, paper);
    prn::SetPrinters(&pdf);
    clsPrnRpt surface;
    gPrnRpt = &surface;
    gPrnAttr->nCTGDirection = bLandscape ? 1 : 0;
    if (bAll) gPrnAttr->nContents = 1;
    if (bFit) gPrnAttr->nFitTrendForOnePage = -1;
    gRptKind = sKind;

    QJsonArray pages;
    QJsonObject out;
    {
        QStringList names;
        gPrnRpt->CurrentPage = 0;
        gPrnRpt->TotalPages = 0;
        mdlReport::Report_InitPageList(names);
        for (int32_t p = 1; p <= gPrnRpt->TotalPages; ++p) {
            gPrnRpt->CurrentPage = p;
            mdlReport::Report_InitPaper(names.value(p - 1));
            if (p > 1) pdf.NewPage();
            prn::PrintTarget* page = pdf.Target();
            if (page == nullptr) throw probe::Error("cannot write " + sOut.toStdString());
            CountingTarget counting(*page);
            gPrnRpt->SetPrnCtrl(&counting, false);
            mdlReport::Report_InitPaper(names.value(p - 1));  // the printer's offsets
            mdlReport::Report_PrintMain(names.value(p - 1));
            gPrnRpt->SetPrnCtrl(nullptr, false);
            QJsonObject kinds;
            for (auto it = counting.counts.cbegin(); it != counting.counts.cend(); ++it)
                kinds.insert(it.key(), it.value());
            pages.append(kinds);
        }
        pdf.EndDoc();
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
    }
    gRptKind.clear();
    gPrnRpt = nullptr;
    prn::SetPrinters(nullptr);
    return out;
}

namespace {

// Keeps the prompts of the message boxes the dialog shows, answering OK.
class KeptBoxes final : public platform::MsgBoxPort {
public:
    KeptBoxes() : m_old(platform::GetMsgBoxPort()) { platform::SetMsgBoxPort(this); }
    ~KeptBoxes() override { platform::SetMsgBoxPort(m_old); }
    KeptBoxes(const KeptBoxes&) = delete;
    KeptBoxes& operator=(const KeptBoxes&) = delete;
    int MsgBoxEx(const QString& sPrompt, int, const QString&) override {
        prompts.append(sPrompt);
        return 1;
    }
    QJsonArray prompts;

private:
    platform::MsgBoxPort* m_old;
};

// The export's state as the handshake names them.
QString ExportState(const report::ReportDialog& d) {
    if (!d.bExporting) return QStringLiteral("Idle");
    if (d.tmrTessaroInit) return QStringLiteral("Starting");
    if (d.bWaitClose) return QStringLiteral("Waiting");
    if (d.tmrTessaroTimeOut) return QStringLiteral("Printing");
    return QStringLiteral("Switching");
}

}  // namespace

PROBE_COMMAND("export", -1, "PROGDIR KIND TRCFILE FOLDER NAME pdf|jpg|tif [--all-pages]", .nProgDirArg = 0,
              .bGui = true, .bWidgets = true) {
    if (args.size() < 6) throw probe::Error("PROGDIR KIND TRCFILE FOLDER NAME pdf|jpg|tif are needed");
    const QString sKind = args[1], sTrc = args[2], sFolder = args[3], sName = args[4], sFormat = args[5];
    bool bAll = false;
    for (qsizetype i = 6; i < args.size(); ++i) {
        if (args[i] != u"--all-pages") throw probe::Error("unknown option " + args[i].toStdString());
        bAll = true;
    }
    const QStringList printable = {"MVSList", "NIBPList", "Partogram"};
    if (!printable.contains(sKind)) throw probe::Error("KIND is one of " + printable.join(", ").toStdString());
    const QMap<QString, int> formats = {{"pdf", 0}, {"jpg", 2}, {"tif", 5}};
    if (!formats.contains(sFormat)) throw probe::Error("the format is pdf, jpg or tif");

    const PrintGlobals globals;
    PrintedDocs docs(sTrc, 0);
    gPrnAttr->nContents = 1;
    gPrnAttr->nRange = bAll ? 1 : 0;
    gAppAttr->sExportPath = sFolder;
    gAppAttr->nExportFormat = formats.value(sFormat);
    // The user's own printer writes nowhere the check looks; the export printer spools for Tessaro.
    const QTemporaryDir scratch;
    prn::PdfPrinter own(QStringLiteral("Ward printer"), scratch.path() + QStringLiteral("/own.pdf"), QPageSize::A4);
    prn::SpoolPrinter exportPrinter;
    prn::WithExportPrinter printers(own, exportPrinter);
    prn::SetPrinters(&printers);
    clsPrnRpt surface;
    gPrnRpt = &surface;
    gRptKind = sKind;
    KeptBoxes boxes;

    QJsonObject out;
    {
        report::Ports ports = report::RealPorts();
        ports.askExport = [sName](const QString&) { return std::optional<QString>(sName); };
        frmReport dlg(std::move(ports));
        dlg.Prepare(sKind, nullptr, false);
        const report::ReportDialog& d = dlg.Logic();
        out.insert(QStringLiteral("pages"), static_cast<int>(d.cboPage.size()));
        QJsonArray states{ExportState(d)};
        dlg.cmdExport->click();
        QElapsedTimer t;
        t.start();
        do {
            const QString s = ExportState(d);
            if (states.last().toString() != s) states.append(s);
            if (!d.bExporting) break;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        } while (t.elapsed() < 180000);
        out.insert(QStringLiteral("states"), states);
        out.insert(QStringLiteral("exporting"), d.bExporting);
    }
    out.insert(QStringLiteral("messages"), boxes.prompts);
    QJsonArray files;
    for (const QString& f : QDir(sFolder).entryList(QDir::Files, QDir::Name)) files.append(f);
    out.insert(QStringLiteral("files"), files);
    gRptKind.clear();
    gPrnRpt = nullptr;
    prn::SetPrinters(nullptr);
    return out;
}
