// The print dialog's export of a document of a trace file, run offscreen as a user's click would
// run it: the export printer spools the job and Tessaro, the program of the program folder, writes
// the file. Prints the states the export passed, the messages shown and the files in the folder.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <optional>

#include "Viewer/printing/ExportPrinter.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/ReportDialog.h"
#include "Viewer/printing/clsPrnCTG.h"
#include "Viewer/printing/clsPrnLists.h"
#include "Viewer/printing/clsPrnPTG.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/printing/clsPrnRpt0.h"
#include "Viewer/printing/forms/frmReport.h"
#include "common/platform/Ports.h"
#include "tests/tools/probe.h"
#include "tests/tools/probe_boxes.h"
#include "tests/tools/probe_printenv.h"
#include "tests/tools/probe_tracefile.h"

namespace {

using probe::KeptBoxes;

// The export's state as the handshake names them.
QString ExportState(const report::ReportDialog& d) {
    // The tests run from the top and the first that holds names the state: with bWaitClose and
    // tmrTessaroTimeOut both set the answer is Waiting. Switching is what remains while bExporting
    // is set and none of the other three is, so a new phase needs its test above that last line.
    if (!d.bExporting) return QStringLiteral("Idle");
    if (d.tmrTessaroInit) return QStringLiteral("Starting");
    if (d.bWaitClose) return QStringLiteral("Waiting");
    if (d.tmrTessaroTimeOut) return QStringLiteral("Printing");
    return QStringLiteral("Switching");
}

}  // namespace

// The argument count is given as -1 because options may follow, so the body itself checks for the
// six fixed arguments.
PROBE_COMMAND("export", -1, "PROGDIR KIND TRCFILE FOLDER NAME pdf|jpg|tif [--all-pages]", .nProgDirArg = 0,
              .bGui = true, .bWidgets = true) {
    if (args.size() < 6) throw probe::Error("PROGDIR KIND TRCFILE FOLDER NAME pdf|jpg|tif are needed");
    const QString sKind = args[1], sTrc = args[2], sFolder = args[3], sName = args[4], sFormat = args[5];
    bool bAll = false;
    for (qsizetype i = 6; i < args.size(); ++i) {
        if (args[i] != u"--all-pages") throw probe::Error("unknown option " + args[i].toStdString());
        bAll = true;
    }
    const QStringList exportable = {"Rpt0", "MVSList", "NIBPList", "Partogram"};
    if (!exportable.contains(sKind))
        throw probe::Error("KIND is one of " + exportable.join(", ").toStdString());
    // The numbers go into nExportFormat as they are and have gaps, so tif stores 5 and not its
    // place in the list.
    const QMap<QString, int> formats = {{"pdf", 0}, {"jpg", 2}, {"tif", 5}};
    if (!formats.contains(sFormat)) throw probe::Error("the format is pdf, jpg or tif");

    // Declared ahead of the documents and the printers, so it is destroyed after them.
    const probe::PrintGlobals globals;
    probe::LoadedTrace trace;
    trace.Load(sTrc);
    const probe::Companions companions(sTrc);
    clsPrnMVSList mvsDoc;
    clsPrnNIBPList nibpDoc;
    clsPrnPTG ptgDoc;
    clsPrnCTG chart;
    clsPrnRpt0 rpt0Doc;
    // All the documents are filled whatever KIND is; the choice between them is made later,
    // through gRptKind and Prepare.
    mvsDoc.SetMVSList(companions.trend, trace.exam);
    nibpDoc.SetNIBPList(companions.nibp, trace.exam);
    ptgDoc.SetPTGList(companions.ptg, trace.exam);
    // The CTG report of the whole trace.
    chart.SetCTG(trace.ctg, trace.events);
    // The end is the count and not the last index: a trace of 1200 dots gives 0 and 1200 here, and
    // start 0 with length 1200 for rpt0Doc.
    chart.nShowPtr = 0;
    chart.nEndPtr = trace.ctg.Count();
    rpt0Doc.SetCTG(trace.ctg, trace.exam);
    rpt0Doc.nSelectStart = 0;
    rpt0Doc.nSelectLen = trace.ctg.Count();
    // These globals point at locals of this function, so they are set back to null before it
    // returns.
    gPrnMVSList = &mvsDoc;
    gPrnNIBPList = &nibpDoc;
    gPrnPTG = &ptgDoc;
    gPrnCTG = &chart;
    gPrnRpt0 = &rpt0Doc;
    gPrnAttr->nContents = 1;
    gPrnAttr->nRange = bAll ? 1 : 0;
    gAppAttr->sExportPath = sFolder;
    // value() gives 0, which is pdf, for a key it lacks, so the check of sFormat has to come
    // before this.
    gAppAttr->nExportFormat = formats.value(sFormat);
    // The user's own printer writes nowhere the check looks; the export printer spools for Tessaro.
    const QTemporaryDir scratch;
    prn::PdfPrinter own(QStringLiteral("Ward printer"), scratch.path() + QStringLiteral("/own.pdf"),
                        QPageSize::A4);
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
        // Answers the question for a file name at once, as no user is there to do it. It must be
        // replaced before ports is moved into the dialog.
        ports.askExport = [sName](const QString&, int) { return std::optional<QString>(sName); };
        frmReport dlg(std::move(ports));
        dlg.Prepare(sKind, nullptr, false);
        const report::ReportDialog& d = dlg.Logic();
        out.insert(QStringLiteral("pages"), static_cast<int>(d.cboPage.size()));
        // The state before the click opens the list, and the loop adds one only when it differs
        // from the last: Idle, Starting, Starting, Printing is kept as Idle, Starting, Printing. A
        // state that begins and ends within one round of event processing is not seen.
        QJsonArray states{ExportState(d)};
        dlg.cmdExport->click();
        QElapsedTimer t;
        t.start();
        do {
            // The state is recorded before the test for the end, so the closing Idle gets into the
            // list too.
            const QString s = ExportState(d);
            if (states.last().toString() != s) states.append(s);
            if (!d.bExporting) break;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        } while (t.elapsed() < 180000);
        out.insert(QStringLiteral("states"), states);
        // Still true here means that the 180 seconds ran out before the export ended.
        out.insert(QStringLiteral("exporting"), d.bExporting);
    }
    out.insert(QStringLiteral("messages"), boxes.prompts);
    QJsonArray files;
    // Lists the whole folder by name, so files that lay there before the run appear as well.
    for (const QString& f : QDir(sFolder).entryList(QDir::Files, QDir::Name)) files.append(f);
    out.insert(QStringLiteral("files"), files);
    gRptKind.clear();
    gPrnRpt = nullptr;
    gPrnRpt0 = nullptr;
    gPrnCTG = nullptr;
    gPrnPTG = nullptr;
    gPrnNIBPList = nullptr;
    gPrnMVSList = nullptr;
    // Must come before the return, since printers and the two printers it joins are locals.
    prn::SetPrinters(nullptr);
    return out;
}
