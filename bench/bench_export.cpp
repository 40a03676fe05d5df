// The export of a day's CTG report beside printing the same report to a PDF. The print dialog's own
// logic runs both: Print writes the PDF through the ward's printer, Export sends the report to the
// export printer "PDFCreator" and lets Tessaro, started as a child of this process, write a PDF, a
// TIFF of every page or one JPEG per page, over the handshake of the settings store with the dialog's
// own timer cadence (100 ms while Tessaro starts, 1 s while it works).
//
// Reported per run: the pages, the file's size, and the peak resident memory of each program: the
// viewer's side (this process, VmHWM of /proc/self/status, reset before each run through
// /proc/self/clear_refs) and Tessaro's (VmHWM of each Tessaro process read just before the dialog
// asks it to close, the largest of the run). getrusage's RUSAGE_CHILDREN is no measure here: a
// child's ru_maxrss counts the copy of this process it was between fork and exec. Targets: the PDF
// export in at most three times the print's time, and every program's peak below 200 MB.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <memory>
#include <vector>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/printing/ExportPrinter.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/Printers.h"
#include "Viewer/printing/ReportDialog.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/printing/clsPrnCTG.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/printing/clsPrnRpt0.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "bench/ChartBenchMain.h"
#include "common/PrintSpool.h"
#include "common/mdlDefine.h"
#include "common/platform/Ports.h"
#include "common/platform/WindowTitles.h"
#include "common/vb/Date.h"

namespace {

constexpr int32_t kDay = 86400;

// Peak resident memory in MB of a process's status file; 0 when it cannot be read.
double PeakMb(const QString& sStatus) {
    QFile f(sStatus);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void ResetOwnPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Heart rates wandering around 140 with decelerations, contractions every three minutes.
void Record(clsCTG& ctg) {
    for (int32_t i = 0; i < kDay; ++i) {
        const double t = i / 60.0;
        const auto fhr = static_cast<uint8_t>(140 + 12 * std::sin(t * 1.7) + 6 * std::sin(i * 0.9));
        const auto ua = static_cast<uint8_t>(15 + 60 * std::pow(std::max(0.0, std::sin(t * 2.1)), 4));
        ctg.AddData(i % 600 < 5 ? 255 : fhr, static_cast<uint8_t>(fhr - 10), ua, 255, 255, 255);
    }
}

// The messages the dialog shows, answered OK.
class KeptBoxes final : public platform::MsgBoxPort {
public:
    int MsgBoxEx(const QString& sPrompt, int, const QString&) override {
        prompts << sPrompt;
        return 1;
    }
    QStringList prompts;
};

// A day's CTG report in the print dialog, with the ward's printer writing a PDF and the export
// printer beside it; Tessaro is this build's program.
class World {
public:
    World() {
        gPrnAttr = &attr;
        gPrnGUIAttr = &paper;
        attr.nCTGWidthPerSect = 20;
        attr.nPrnColor = 0;
        attr.nContents = 1;
        attr.nRange = 1;
        gCTGAttr->nCmPerMin = 2;
        gCTGAttr->nShowFHR1 = gCTGAttr->nShowFHR2 = gCTGAttr->nShowUA = -1;
        exam.sOrganize = QStringLiteral("Delivery ward");
        exam.sName = QStringLiteral("Berg");
        events.AddData(clsEventList::kMarkRecordStart, vb::MakeDate(2026, 3, 14, 8, 0, 0), 0, QString());
        Record(ctg);
        chart.SetCTG(ctg, events);
        doc.SetCTG(ctg, exam);
        gPrnCTG = &chart;
        gPrnRpt0 = &doc;
        gPrnRpt = &surface;
        gRptKind = QStringLiteral("Rpt0");
        prn::SetPrinters(&printers);
        m_oldBoxes = platform::GetMsgBoxPort();
        platform::SetMsgBoxPort(&boxes);
        gAppAttr->sExportPath = out.path();
    }
    ~World() {
        platform::SetMsgBoxPort(m_oldBoxes);
        prn::SetPrinters(nullptr);
        gRptKind.clear();
        gPrnRpt = nullptr;
        gPrnRpt0 = nullptr;
        gPrnCTG = nullptr;
        gPrnGUIAttr = nullptr;
        gPrnAttr = nullptr;
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The dialog as the window opens it, its two handshake timers following its flags.
    std::unique_ptr<report::ReportDialog> Dialog() {
        report::Ports p;
        p.askExport = [](const QString&, int) { return std::optional<QString>(QStringLiteral("Berg#P-17")); };
        p.startTessaro = [this] {
            auto proc = std::make_unique<QProcess>();
            proc->setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Tessaro"));
            proc->setProcessChannelMode(QProcess::ForwardedChannels);
            proc->start();
            const bool bStarted = proc->waitForStarted(10000);
            tessaros.push_back(std::move(proc));
            return bStarted;
        };
        p.windowExists = [](const QString& t) { return !platform::FindWindowWithTitle(t).isEmpty(); };
        p.closeWindow = [this](const QString& t) {
            // Tessaro's peak so far, before it goes.
            for (const auto& proc : tessaros)
                if (proc->state() == QProcess::Running)
                    tessaroPeakMb = std::max(
                        tessaroPeakMb, PeakMb(QStringLiteral("/proc/%1/status").arg(proc->processId())));
            platform::CloseWindowByTitle(t);
        };
        p.changed = [this] {
            if (!dlg) return;
            Follow(init, dlg->tmrTessaroInit);
            Follow(timeOut, dlg->tmrTessaroTimeOut);
        };
        auto d = std::make_unique<report::ReportDialog>(p);
        dlg = d.get();
        init.setInterval(100);
        timeOut.setInterval(1000);
        QObject::disconnect(&init, nullptr, nullptr, nullptr);
        QObject::disconnect(&timeOut, nullptr, nullptr, nullptr);
        QObject::connect(&init, &QTimer::timeout, [this] { dlg->Tessaro_InitCheck(); });
        QObject::connect(&timeOut, &QTimer::timeout, [this] { dlg->Tessaro_TimeOutCheck(); });
        d->Form_Load();
        d->Form_ShowEx(nullptr, false);
        return d;
    }
    static void Follow(QTimer& t, bool bOn) {
        if (bOn && !t.isActive()) t.start();
        if (!bOn && t.isActive()) t.stop();
    }
    // Runs the export until the dialog is idle again and every Tessaro has ended.
    bool Export(report::ReportDialog& d) {
        boxes.prompts.clear();
        d.cmdExport_Click();
        QElapsedTimer t;
        t.start();
        while (d.bExporting && t.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        for (const auto& proc : tessaros) (void)proc->waitForFinished(20000);
        tessaros.clear();
        init.stop();
        timeOut.stop();
        return !d.bExporting && boxes.prompts == QStringList{LangStr(855)};
    }
    void ClearOut() const {
        for (const QString& f : QDir(out.path()).entryList(QDir::Files)) QFile::remove(out.filePath(f));
    }
    [[nodiscard]] qint64 OutBytes() const {
        qint64 n = 0;
        for (const QFileInfo& f : QDir(out.path()).entryInfoList(QDir::Files)) n += f.size();
        return n;
    }

    clsPrnAttr attr;
    clsGUIAttr paper;
    clsExamInfo exam;
    clsCTG ctg{kDay};
    clsEventList events;
    clsPrnCTG chart;
    clsPrnRpt0 doc;
    clsPrnRpt surface;
    QTemporaryDir scratch;
    QTemporaryDir out;
    prn::PdfPrinter ward{QStringLiteral("Ward PDF"), scratch.filePath(QStringLiteral("print.pdf")),
                         QPageSize::A4};
    prn::SpoolPrinter spooler;
    prn::WithExportPrinter printers{ward, spooler};
    KeptBoxes boxes;
    std::vector<std::unique_ptr<QProcess>> tessaros;
    report::ReportDialog* dlg = nullptr;
    QTimer init, timeOut;
    double tessaroPeakMb = 0;

private:
    platform::MsgBoxPort* m_oldBoxes = nullptr;
};

// Printing every page of the day's report to the ward's PDF printer.
void BM_Print24HourCtgReportToPdf(benchmark::State& state) {
    World w;
    auto d = w.Dialog();
    d->cboPrinter_Click(static_cast<int>(d->cboPrinter.indexOf(QStringLiteral("Ward PDF"))));
    ResetOwnPeak();
    for (auto _ : state) d->cmdPrint_Click();
    state.counters["pages"] = static_cast<double>(d->cboPage.size());
    state.counters["kB"] =
        static_cast<double>(QFileInfo(w.scratch.filePath(QStringLiteral("print.pdf"))).size()) / 1024;
    state.counters["viewer_MB"] = PeakMb(QStringLiteral("/proc/self/status"));
}
BENCHMARK(BM_Print24HourCtgReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// Exporting the day's report through Tessaro in the format given (0 PDF, 5 TIFF, 2 JPEG per page).
void BM_Export24HourCtgReport(benchmark::State& state) {
    World w;
    gAppAttr->nExportFormat = static_cast<int32_t>(state.range(0));
    auto d = w.Dialog();
    d->cboPrinter_Click(static_cast<int>(d->cboPrinter.indexOf(QStringLiteral("Ward PDF"))));
    ResetOwnPeak();
    for (auto _ : state) {
        state.PauseTiming();
        w.ClearOut();
        state.ResumeTiming();
        if (!w.Export(*d)) state.SkipWithError("the export did not finish with its message");
    }
    state.counters["pages"] = static_cast<double>(d->cboPage.size());
    state.counters["kB"] = static_cast<double>(w.OutBytes()) / 1024;
    state.counters["viewer_MB"] = PeakMb(QStringLiteral("/proc/self/status"));
    state.counters["tessaro_MB"] = w.tessaroPeakMb;
}
BENCHMARK(BM_Export24HourCtgReport)
    ->ArgName("format")
    ->Arg(0)
    ->Arg(5)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Settings, runtime folder and spool of their own, which the Tessaro children inherit.
    return ChartBenchMain(argc, argv);
}
