/*
 * Lets a test run the report dialog from opening to the end of an export, with printers, export
 * program, clock and user answers all under its control. The dialog and FakeTessaro talk only
 * through the settings store: the fake writes Ready, Success or Fail under Info, and starts its
 * work when it finds Go there. Nothing runs by itself; Pass moves the clock and then gives each
 * side its turn in a fixed order. A test fills scripts and the answers first, calls Open, passes
 * time, and then reads the recorded pages, runs, messages and counters.
 */
#pragma once
// The print dialog's world without its window: a printer list of the ward's printers with the
// export printer beside them (both record what they print), a trend list document of 100 records
// (three pages with "whole recording", one with "selection"), the fake clock, and Tessaro played
// by a script over the real settings store.
#include <QFile>
#include <functional>
#include <memory>

#include "Viewer/printing/ExportPrinter.h"
#include "Viewer/printing/ReportDialog.h"
#include "Viewer/printing/clsPrnLists.h"
#include "Viewer/recording/clsMVSTrend.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "tests/Viewer/printing/PrintWorld.h"
#include "tests/support/FakeClock.h"

namespace printtest {

// A printer that keeps each printed page and counts the document's steps; it can refuse a page.
class RecordingPrinter final : public prn::PrinterSystem {
public:
    // The current printer is read from names, which works because names is declared, and so
    // initialised, before current. An empty list gives an empty current name.
    explicit RecordingPrinter(QStringList list) : names(std::move(list)), current(names.value(0)) {}
    [[nodiscard]] QStringList Names() const override { return names; }
    [[nodiscard]] QString CurrentName() const override { return current; }
    bool MakeCurrent(const QString& sName) override {
        if (!names.contains(sName) || refuseSwitch) return false;
        current = sName;
        return true;
    }
    void SetOrientation(int nDirection) override { nOrientation = nDirection; }
    [[nodiscard]] QSizeF PaperTwips() const override {
        const QSizeF p = QSizeF(210, 297) * prn::kTwipsPerMm;
        return nOrientation == 2 ? p.transposed() : p;
    }
    [[nodiscard]] int PaperSizeCode() const override { return 9; }
    // Opens a page only when none is open, so repeated calls draw on the same one. With failOnPage
    // 2, page 1 opens, and after NewPage the size 1 plus 1 matches and null is returned; nothing
    // changes, so a retry fails too. Adding a page may move the vector's contents, so a target
    // must be fetched again after NewPage.
    prn::PrintTarget* Target() override {
        if (pages.empty() || !bPageOpen) {
            if (static_cast<int>(pages.size()) + 1 == failOnPage) return nullptr;
            pages.emplace_back();
            bPageOpen = true;
            bDoc = true;
        }
        return &pages.back();
    }
    // Only closes the page; the next Target call adds the new one. A NewPage right before EndDoc
    // therefore leaves no blank page in pages.
    void NewPage() override {
        ++newPages;
        bPageOpen = false;
    }
    void EndDoc() override {
        ++docs;
        bDoc = bPageOpen = false;
    }
    void AbortDoc() override {
        ++aborts;
        bDoc = bPageOpen = false;
    }
    [[nodiscard]] bool Printing() const override { return bDoc; }

    QStringList names;
    QString current;
    int nOrientation = 1;
    // Kept across EndDoc and AbortDoc, so page numbers, including failOnPage, run on over several
    // documents.
    std::vector<prn::RecordingTarget> pages;
    bool bPageOpen = false, bDoc = false;
    int newPages = 0, docs = 0, aborts = 0;
    int failOnPage = 0;  // 1-based page whose target cannot open; 0 none
    bool refuseSwitch = false;
};

// Tessaro played by the test: each start runs the next script; a script answers through the
// settings store as the program does and holds its window until closed.
struct TessaroScript {
    enum class Start { Ready, Silent, ProgramIsRunning, FailBeforeReady };
    enum class AfterGo { Success, Fail, Silent };
    Start start = Start::Ready;
    AfterGo afterGo = AfterGo::Success;
    // Compared for equality with a time that grows by 100, so it must be a positive multiple of
    // 100: 300 answers on the third step, 250 would never answer.
    int nReadyAfterMs = 300;
    // Counted from the first step that sees Go, and reached with at least, so 2050 would answer at
    // 2100.
    int nSuccessAfterMs = 2000;
};

class FakeTessaro {
public:
    static QString Get(const QString& k) {
        return mdlFunLib::MyGetSetting(QStringLiteral("Tessaro"), QStringLiteral("PDFCreator"), k, QString());
    }
    static void Set(const QString& k, const QString& v) {
        mdlFunLib::MySaveSetting(QStringLiteral("Tessaro"), QStringLiteral("PDFCreator"), k, v);
    }
    bool Start() {
        if (bRunning) return true;  // a second copy ends at once
        script = scripts.empty() ? TessaroScript{} : scripts.front();
        if (!scripts.empty()) scripts.erase(scripts.begin());
        // Takes down the settings as they stand at the start, so a test can check what the dialog
        // had stored by then.
        runs.push_back({Get(QStringLiteral("sFileName")), Get(QStringLiteral("sExportPath")),
                        Get(QStringLiteral("nExportFormat"))});
        bRunning = true;
        nMs = 0;
        nGoMs = -1;
        // Clears what an earlier run left, so an old Success or Go is not taken for this run's.
        Set(QStringLiteral("Info"), QString());
        Set(QStringLiteral("Error"), QString());
        return true;
    }
    // Tessaro's own 100 ms.
    void Step() {
        if (!bRunning) return;
        nMs += 100;
        using S = TessaroScript::Start;
        if (nMs == script.nReadyAfterMs) {
            if (script.start == S::Ready) Set(QStringLiteral("Info"), QStringLiteral("Ready"));
            if (script.start == S::ProgramIsRunning || script.start == S::FailBeforeReady) {
                // The reason is written before Fail, so whoever sees Fail can already read it.
                Set(QStringLiteral("Error"), script.start == S::ProgramIsRunning
                                                 ? QStringLiteral("ProgramIsRunning")
                                                 : QStringLiteral("Error[9]: no spool"));
                Set(QStringLiteral("Info"), QStringLiteral("Fail"));
            }
        }
        if (Get(QStringLiteral("Info")) == u"Go") {
            // Fixes the time of the first step that sees Go. Seen at 400 with the default 2000,
            // Success comes at 2400, and goTicks reaches 21 because both ends count. The answer
            // replaces Go, which ends this branch; a Silent script leaves Go and keeps counting.
            if (nGoMs < 0) nGoMs = nMs;
            ++goTicks;
            if (nMs - nGoMs >= script.nSuccessAfterMs) {
                if (script.afterGo == TessaroScript::AfterGo::Success)
                    Set(QStringLiteral("Info"), QStringLiteral("Success"));
                if (script.afterGo == TessaroScript::AfterGo::Fail) {
                    Set(QStringLiteral("Error"), QStringLiteral("Error[5]: The file could not be written."));
                    Set(QStringLiteral("Info"), QStringLiteral("Fail"));
                }
            }
        }
    }
    void Close() {
        // Counts every request to close, even when nothing is running; the store is cleared only
        // for a running program.
        ++closes;
        if (!bRunning) return;
        bRunning = false;
        Set(QStringLiteral("Info"), QString());
        Set(QStringLiteral("Error"), QString());
    }

    struct Run {
        QString sFileName, sExportPath, sFormat;
    };
    std::vector<TessaroScript> scripts;
    TessaroScript script;
    std::vector<Run> runs;
    bool bRunning = false;
    int nMs = 0, nGoMs = -1, goTicks = 0, closes = 0;
};

class ReportWorld : public PrintWorld {
protected:
    ReportWorld() {
        // Replaces the base's printers before the surface is made, since the surface picks its
        // printer at that moment.
        prn::SetPrinters(&all);
        surfaceOwn = std::make_unique<clsPrnRpt>();
        gPrnRpt = surfaceOwn.get();
        trend = std::make_unique<clsMVSTrend>(2000);
        // One record a minute, from 08:00 to 09:39.
        for (int i = 0; i < 100; ++i)
            trend->AddData(vb::FromQDateTime(QDateTime(QDate(2026, 3, 14), QTime(8, 0)).addSecs(60LL * i)),
                           120, 98, 120, 80, 93, 16, 130, 255);
        doc.SetMVSList(*trend, exam);
        gPrnMVSList = &doc;
        gRptKind = QStringLiteral("MVSList");
        gPrnAttr->nContents = 1;
        gPrnAttr->nRange = 0;
        gAppAttr->sExportPath = env.Root();
        gAppAttr->nExportFormat = 0;
    }
    ~ReportWorld() override {
        // The dialog goes first, while the document, surface and printers it was opened with still
        // exist.
        dlg.reset();
        gRptKind.clear();
        gPrnMVSList = nullptr;
        gPrnRpt = nullptr;
        surfaceOwn.reset();
        // The base clears this too, but only after the members here are destroyed, so the pointer
        // to all must go now.
        prn::SetPrinters(nullptr);
    }

    report::ReportDialog& Open(bool bFixContents = false) {
        report::Ports p;
        // Notes the proposed name and page count, then answers with exportAnswer; a test resets
        // that to return no name.
        p.askExport = [this](const QString& s, int nPages) -> std::optional<QString> {
            proposed = s;
            askedPages = nPages;
            return exportAnswer;
        };
        p.startTessaro = [this] { return tessaro.Start(); };
        // The window exists exactly as long as the fake runs, so Close makes it disappear at once.
        p.windowExists = [this](const QString& t) { return t == u"Tessaro" && tessaro.bRunning; };
        p.closeWindow = [this](const QString& t) {
            if (t == u"Tessaro") tessaro.Close();
        };
        p.previewTarget = [this] { return &preview; };
        dlg = std::make_unique<report::ReportDialog>(p);
        dlg->Form_Load();
        dlg->SetViewSize(9000, 12000);
        dlg->Form_ShowEx(nullptr, bFixContents);
        return *dlg;
    }

    // Runs the dialog's two handshake timers and Tessaro's for ms of fake time.
    void Pass(int ms) {
        // Time moves in whole steps of 100 ms, so Pass(250) runs three. Tessaro steps before the
        // dialog's checks, which can therefore see its answer in the same step.
        for (int t = 0; t < ms; t += 100) {
            clock.AdvanceMs(100);
            tessaro.Step();
            if (dlg->tmrTessaroInit) dlg->Tessaro_InitCheck();
            // Due on whole seconds of the clock, not a second after the timer starts: a timer
            // started at 400 is first checked at 1000.
            if (dlg->tmrTessaroTimeOut && (clock.Ms() % 1000) == 0) dlg->Tessaro_TimeOutCheck();
        }
    }
    // Runs until the export ends (at most a minute of fake time).
    void UntilIdle() {
        // Also returns when the minute runs out, so bExporting tells whether the export really
        // ended.
        for (int t = 0; t < 60000 && dlg->bExporting; t += 100) Pass(100);
    }
    [[nodiscard]] std::vector<QString> Messages() const {
        std::vector<QString> v;
        for (const auto& m : env.msgBox.shown) v.push_back(m.sPrompt);
        return v;
    }
    // Gives an empty text when the log cannot be opened, the same as for an empty log.
    [[nodiscard]] static QString ErrorLog() {
        QFile f(mdlFunLib::ErrorLogFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    testsupport::FakeClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0, 0)), 0};
    RecordingPrinter ward{{QStringLiteral("Ward Laser"), QStringLiteral("Microsoft XPS Document Writer"),
                           QStringLiteral("Station Inkjet")}};
    RecordingPrinter exportPrinter{{QStringLiteral("PDFCreator")}};
    // Built from the two printers above, so it has to be declared after them.
    prn::WithExportPrinter all{ward, exportPrinter};
    std::unique_ptr<clsPrnRpt> surfaceOwn;
    std::unique_ptr<clsMVSTrend> trend;
    clsPrnMVSList doc;
    prn::RecordingTarget preview = FixedWidthTarget();
    FakeTessaro tessaro;
    std::optional<QString> exportAnswer = QStringLiteral("Berg#P-17");
    QString proposed;
    int askedPages = 0;
    std::unique_ptr<report::ReportDialog> dlg;
};

}  // namespace printtest
