// The print dialog without its window: the option lists and the page they return to, the preview's
// paper, zoom and scroll ranges, printing all pages, and the export's handshake with a scripted
// Tessaro on the fake clock.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "tests/Viewer/printing/ReportWorld.h"
#include "tests/support/EndRequest.h"
#include "tests/support/QStringPrint.h"

namespace printtest {
namespace {

// Drives the dialog by calling its click and timer handlers as a user or the clock would. Each
// test calls Open(), triggers handlers, then compares the dialog's fields, the global print
// attributes and what the recording printers received. An export goes on after its click only
// while Pass or UntilIdle moves the fake clock on, so checks placed between the click and
// UntilIdle see it half done. Tests that loop over cases share one world, so they set the
// attributes, Tessaro's script or the recorded pages and messages again before a case that depends
// on them.
class ReportDialogTest : public ReportWorld {};

TEST_F(ReportDialogTest, PrinterListShowsTheCompatiblePrintersAndTheExportPrinter) {
    auto& d = Open();
    // PDFCreator stands at position 2 here while nPDFPrinterIndex below is 3: the list leaves a
    // system printer out, so an index into one list is not valid in the other.
    EXPECT_EQ(d.cboPrinter, (QStringList{"Ward Laser", "Station Inkjet", "PDFCreator"}));
    EXPECT_EQ(d.nPrinterIndex, 0);
    EXPECT_TRUE(d.bPrintEnabled);
    EXPECT_TRUE(d.bExportEnabled);
    EXPECT_EQ(d.nPDFPrinterIndex, 3);  // its place among all the system's printers
    EXPECT_EQ(d.cboPage, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(gPrnRpt->CurrentPage, 1);
    // The zoom list counts from 0: index 2 is 75 %, and the zoom test below uses 0 for 25 %, 3 for
    // 100 % and 5 for 200 %.
    EXPECT_EQ(d.nRatioIndex, 2);
    EXPECT_FLOAT_EQ(gPrnRpt->fRatio, 0.75F);
    EXPECT_TRUE(d.tmrRefresh);

    // Without the export printer in the list, Export stays off.
    prn::SetPrinters(&ward);
    // Opening again reads the new printer list. With no export printer found, the index is -1 and
    // ordinary printing stays available.
    auto& plain = Open();
    EXPECT_TRUE(plain.bPrintEnabled);
    EXPECT_FALSE(plain.bExportEnabled);
    EXPECT_EQ(plain.nPDFPrinterIndex, -1);
}

TEST_F(ReportDialogTest, EveryChangeOfWhatIsPrintedReturnsToPageOneButTheRangeKeepsThePage) {
    // nPageAfter counts pages from 1 and nPagesAfter is the length of the page list. Switching the
    // contents to 0 leaves a single page, while the other changes keep all three.
    const struct {
        const char* what;
        std::function<void(report::ReportDialog&)> change;
        int nPageAfter;
        int nPagesAfter;
    } cases[] = {
        {"printer", [](auto& d) { d.cboPrinter_Click(1); }, 1, 3},
        {"direction", [](auto& d) { d.cboRrnCTGDirection_Click(1); }, 1, 3},
        {"width", [](auto& d) { d.cboCTGWidthPerSect_Click(3); }, 1, 3},
        {"contents", [](auto& d) { d.cboContents_Click(0); }, 1, 1},
        {"range", [](auto& d) { d.cboRange_Click(1); }, 3, 3},
        {"same zoom", [](auto& d) { d.cboRatio_Click(2); }, 3, 3},
    };
    for (const auto& c : cases) {
        // The attributes are global and outlive a dialog, so they are set back before each Open;
        // otherwise one case's change would be the next case's starting point.
        gPrnAttr->nContents = 1;
        gPrnAttr->nCTGDirection = 0;
        gPrnAttr->nCTGWidthPerSect = 20;
        gPrnAttr->nRange = 0;
        auto& d = Open();
        // Index 2 is page 3. Starting away from page 1 is what makes a return to page 1 visible,
        // hence the assertion before the change is made.
        d.cboPage_Click(2);
        ASSERT_EQ(gPrnRpt->CurrentPage, 3) << c.what;
        c.change(d);
        EXPECT_EQ(gPrnRpt->CurrentPage, c.nPageAfter) << c.what;
        EXPECT_EQ(d.nPageIndex, c.nPageAfter - 1) << c.what;
        EXPECT_EQ(d.cboPage.size(), c.nPagesAfter) << c.what;
    }
    // The first case chose this printer, and the five dialogs opened after it did not undo the
    // choice.
    EXPECT_EQ(ward.current, QStringLiteral("Station Inkjet"));  // the printer chosen stays chosen
}

TEST_F(ReportDialogTest, ZoomSizesThePaperAndSmallPaperIsCentredWithoutScrolling) {
    auto& d = Open();
    // View and paper are measured in the same unit, twips, so scroll ranges and margins come from
    // plain division and subtraction.
    d.SetViewSize(6000, 8000);
    d.cboRatio_Click(3);
    const float w100 = d.fPaperWidth, h100 = d.fPaperHeight;
    EXPECT_NEAR(w100, 210 * prn::kTwipsPerMm, 1);
    EXPECT_EQ(d.VScrollMax, static_cast<int>(std::nearbyint(h100)) / 8000);
    // Cleared by hand, so that a redraw requested by the next click would show up as true.
    d.bRefresh = false;
    d.cboRatio_Click(3);  // the zoom shown: nothing happens
    EXPECT_FALSE(d.bRefresh);
    d.cboRatio_Click(5);
    EXPECT_FLOAT_EQ(d.fPaperWidth, 2 * w100);
    // The range is a whole number of view widths, with the remainder dropped. A 210 mm sheet is
    // about 11906 twips wide; at 200 % that is 23811, and 23811 / 6000 gives 3.
    EXPECT_EQ(d.HScrollMax, static_cast<int>(std::nearbyint(2 * w100)) / 6000);
    EXPECT_EQ(d.VScrollMax, static_cast<int>(std::nearbyint(2 * h100)) / 8000);
    EXPECT_TRUE(d.bRefresh);
    // The last step shows the paper's bottom edge at the view's bottom.
    d.VScroll_Change(d.VScrollMax);
    EXPECT_DOUBLE_EQ(d.PaperTop(), -(2 * h100 - 8000.0));

    d.cboRatio_Click(0);  // 25 %: the paper is smaller than the view
    EXPECT_EQ(d.HScrollMax, 0);
    EXPECT_EQ(d.VScrollMax, 0);
    // The view's left edge is the paper's left edge with the sign turned. At 25 % the sheet is
    // about 2976 twips wide, so half of the remaining 3024 puts the paper at 1512 and fViewLeft at
    // -1512.
    EXPECT_DOUBLE_EQ(d.fViewLeft, -(6000.0 - d.fPaperWidth) / 2);
    EXPECT_DOUBLE_EQ(d.PaperLeft(), (6000.0 - d.fPaperWidth) / 2);
    EXPECT_DOUBLE_EQ(d.PaperTop(), (8000.0 - d.fPaperHeight) / 2);

    // The refresh timer draws once per request, the frame first and then the page.
    preview.Clear();
    d.tmrRefresh_Timer();
    EXPECT_FALSE(d.bRefresh);
    // The timer itself keeps running after it has drawn; bRefresh alone decides whether a tick
    // draws, which is why the second tick leaves the preview empty.
    EXPECT_TRUE(d.tmrRefresh);
    EXPECT_FALSE(preview.prims.empty());
    preview.Clear();
    d.tmrRefresh_Timer();
    EXPECT_TRUE(preview.prims.empty());
}

TEST_F(ReportDialogTest, PrintingAllPagesMakesOneDocumentAndKeepsTheShownPageAlsoAfterAFailure) {
    auto& d = Open();
    // Back to the preview: the page shown, its zoom, the refresh timer and the controls.
    auto previewIsBack = [&d] {
        // Page 2 is the one chosen by cboPage_Click(1) below. Printing all pages moves through 1
        // to 3, so the shown page has to be put back afterwards, after a failed job too.
        EXPECT_EQ(gPrnRpt->CurrentPage, 2);
        EXPECT_FLOAT_EQ(gPrnRpt->fRatio, 0.75F);
        EXPECT_TRUE(gPrnRpt->PreView());
        EXPECT_TRUE(d.tmrRefresh);
        EXPECT_TRUE(d.bControlsEnabled);
    };
    d.cboRange_Click(1);
    d.cboPage_Click(1);
    d.cmdPrint_Click();
    EXPECT_EQ(ward.pages.size(), 3U);
    // A new page is started between pages and not before the first one: three pages need two.
    EXPECT_EQ(ward.newPages, 2);
    EXPECT_EQ(ward.docs, 1);
    previewIsBack();
    EXPECT_TRUE(Messages().empty());
    // Each page carries its own page's rows, every page at the printer's own origin.
    EXPECT_NE(ward.pages[0].Texts(), ward.pages[2].Texts());
    for (size_t p = 1; p < 3; ++p)
        EXPECT_EQ(ward.pages[p].Of("line").at(0).args, ward.pages[0].Of("line").at(0).args) << p;
    // The current page alone lands where it does in a job of all pages.
    const auto firstLine = ward.pages[1].Of("line").at(0).args;
    ward.pages.clear();
    // Changing the range keeps page 2 as the current page, so the single page printed now can be
    // compared with the second page of the earlier job.
    d.cboRange_Click(0);
    d.cmdPrint_Click();
    ASSERT_EQ(ward.pages.size(), 1U);
    EXPECT_EQ(ward.pages[0].Of("line").at(0).args, firstLine);
    d.cboRange_Click(1);

    ward.pages.clear();
    // The first page goes through and the second fails, so the job has to be aborted in the middle
    // of a document.
    ward.failOnPage = 2;
    d.cmdPrint_Click();
    EXPECT_EQ(ward.aborts, 1);
    // The count runs on from the earlier jobs: all pages made one document and the single page
    // another. The aborted job adds none.
    EXPECT_EQ(ward.docs, 2);
    previewIsBack();
    ASSERT_EQ(Messages().size(), 1U);
    EXPECT_TRUE(ErrorLog().contains(QStringLiteral("frmReport.PrintToPrinter")));
}

TEST_F(ReportDialogTest, OnePageFilePerPageOnlyForJpegOfAllPagesOfALongerDocument) {
    // Each row after the first changes one value of it: the range, the format twice, then the
    // contents. All the conditions must hold together for three runs; if one is missing, a single
    // run does the whole export.
    const struct {
        int nRange, nFormat, nContents;
        bool bPerPage;
        int nRuns;
    } cases[] = {
        {1, 2, 1, true, 3},  {0, 2, 1, false, 1}, {1, 0, 1, false, 1},
        {1, 5, 1, false, 1}, {1, 2, 0, false, 1},  // one page only
    };
    for (const auto& c : cases) {
        tessaro = FakeTessaro();
        gPrnAttr->nRange = c.nRange;
        gPrnAttr->nContents = c.nContents;
        gAppAttr->nExportFormat = c.nFormat;
        auto& d = Open();
        d.cmdExport_Click();
        // The choice is already made when the click returns, before the first run has finished.
        EXPECT_EQ(d.bPagePerFile, c.bPerPage) << c.nRange << c.nFormat << c.nContents;
        UntilIdle();
        EXPECT_EQ(tessaro.runs.size(), static_cast<size_t>(c.nRuns)) << c.nRange << c.nFormat << c.nContents;
        // Exporting page by page must not leave the user's range changed once the runs are over.
        EXPECT_EQ(gPrnAttr->nRange, c.nRange);
    }
}

TEST_F(ReportDialogTest, AnExportEndsWithTheMessageOfItsOutcome) {
    const QString sRunning = LangStr(853), sNoAnswer = LangStr(854), sDone = LangStr(855),
                  sFailed = LangStr(856);
    using S = TessaroScript::Start;
    using G = TessaroScript::AfterGo;
    // The script's last number is the wait in milliseconds before Tessaro's answer to the release:
    // 2000 ends the export after 2 to 3 seconds. One page has a limit of 25 seconds, so an answer
    // after 24600 still counts as success at 25, while silence is given up at 26.
    const struct {
        const char* what;
        TessaroScript script;
        QString sMessage;
        int nMinSeconds, nMaxSeconds;  // how long the export ran (fake time)
        bool bGo;                      // the job was printed and released
        const char* sLogged;
    } cases[] = {
        {"success", {S::Ready, G::Success, 300, 2000}, sDone, 2, 3, true, nullptr},
        {"silence", {S::Silent, G::Success, 300, 0}, sNoAnswer, 11, 11, false, nullptr},
        {"printer program runs", {S::ProgramIsRunning, G::Success, 300, 0}, sRunning, 0, 1, false, nullptr},
        {"fail before ready", {S::FailBeforeReady, G::Success, 300, 0}, sFailed, 0, 1, false, "Error[9]"},
        {"fail after go", {S::Ready, G::Fail, 300, 1000}, sFailed, 1, 2, true, "Error[5]"},
        {"no success in time", {S::Ready, G::Silent, 300, 0}, sNoAnswer, 26, 26, true, nullptr},
        {"success on the last second", {S::Ready, G::Success, 300, 24600}, sDone, 25, 25, true, nullptr},
    };
    for (const auto& c : cases) {
        env.msgBox.shown.clear();
        tessaro = FakeTessaro();
        tessaro.scripts = {c.script};
        exportPrinter.pages.clear();
        // A failed case leaves Export off in its dialog, so a fresh one is opened for each case;
        // without it the next click could not start an export.
        auto& d = Open();
        const QDateTime t0 = clock.Now();
        d.cmdExport_Click();
        ASSERT_TRUE(d.bExporting) << c.what;
        EXPECT_FALSE(d.bControlsEnabled) << c.what;
        // The export printer becomes the current one within the click, before Tessaro has
        // answered, so every outcome has to switch back, even one where nothing was printed.
        EXPECT_EQ(all.CurrentName(), QStringLiteral("PDFCreator")) << c.what;
        UntilIdle();
        const auto secs = t0.secsTo(clock.Now());
        EXPECT_GE(secs, c.nMinSeconds) << c.what;
        EXPECT_LE(secs, c.nMaxSeconds) << c.what;
        ASSERT_EQ(Messages().size(), 1U) << c.what;
        EXPECT_EQ(Messages()[0], c.sMessage) << c.what;
        // The job is printed only after Tessaro has reported ready. Silence, a running printer
        // program or an early failure must leave the export printer without a page.
        EXPECT_EQ(!exportPrinter.pages.empty(), c.bGo) << c.what;
        if (c.sLogged) {
            EXPECT_TRUE(ErrorLog().contains(QString::fromLatin1(c.sLogged))) << c.what;
        }
        // Tessaro is told to close, the user's printer and the controls are back.
        EXPECT_GE(tessaro.closes, 1) << c.what;
        EXPECT_FALSE(tessaro.bRunning) << c.what;
        EXPECT_EQ(all.CurrentName(), QStringLiteral("Ward Laser")) << c.what;
        EXPECT_TRUE(ward.pages.empty()) << c.what;
        EXPECT_TRUE(d.bControlsEnabled) << c.what;
        EXPECT_FALSE(d.tmrTessaroInit || d.tmrTessaroTimeOut) << c.what;
        // Any outcome but success turns Export off, the missing answers included.
        EXPECT_EQ(d.bExportEnabled, c.sMessage == sDone) << c.what;
        ASSERT_EQ(tessaro.runs.size(), 1U) << c.what;
        EXPECT_EQ(tessaro.runs[0].sFileName, QStringLiteral("Berg#P-17")) << c.what;
        EXPECT_EQ(tessaro.runs[0].sExportPath, env.Root()) << c.what;
    }
    // After a failure, choosing the printer again gives Export back.
    dlg->cboPrinter_Click(0);
    EXPECT_TRUE(dlg->bExportEnabled);
}

TEST_F(ReportDialogTest, TimeLimitsGrowWithThePagesOfOneJob) {
    // Two more pages add ten seconds, from 25 to 35, which is five seconds for each page. Format 5
    // puts all three pages into one job, as format 0 does, so it gets the same limit.
    const struct {
        int nRange, nFormat;
        int nLimit;
        size_t nJobPages;
    } cases[] = {{0, 0, 25, 1}, {1, 0, 35, 3}, {1, 5, 35, 3}};
    for (const auto& c : cases) {
        tessaro = FakeTessaro();
        exportPrinter.pages.clear();
        gPrnAttr->nRange = c.nRange;
        gAppAttr->nExportFormat = c.nFormat;
        auto& d = Open();
        d.cmdExport_Click();
        // One second brings the export to where its limit is set, and still leaves it unfinished.
        Pass(1000);
        EXPECT_EQ(d.nPDFTimeLimit, c.nLimit);
        UntilIdle();
        EXPECT_EQ(tessaro.runs.size(), 1U);
        EXPECT_EQ(exportPrinter.pages.size(), c.nJobPages);
        EXPECT_EQ(exportPrinter.docs >= 1, true);
    }
}

TEST_F(ReportDialogTest, JpegPerPageRunsNameEachFileAndAFailureOnPageTwoRestoresPageAndRange) {
    gPrnAttr->nRange = 1;
    gAppAttr->nExportFormat = 2;
    auto& d = Open();
    // Page 2 is neither the first nor the last of the runs, so finding it again at the end shows
    // it was restored and not just left over from the loop.
    d.cboPage_Click(1);
    d.cmdExport_Click();
    UntilIdle();
    ASSERT_EQ(tessaro.runs.size(), 3U);
    EXPECT_EQ(tessaro.runs[0].sFileName, QStringLiteral("Berg#P-17-1"));
    EXPECT_EQ(tessaro.runs[1].sFileName, QStringLiteral("Berg#P-17-2"));
    EXPECT_EQ(tessaro.runs[2].sFileName, QStringLiteral("Berg#P-17-3"));
    EXPECT_EQ(exportPrinter.docs, 3);
    EXPECT_EQ(exportPrinter.pages.size(), 3U);
    // Three runs end in one message: success is reported for the whole export and not for each
    // file.
    EXPECT_EQ(Messages(), std::vector<QString>{LangStr(855)});
    EXPECT_EQ(gPrnAttr->nRange, 1);
    EXPECT_EQ(gPrnRpt->CurrentPage, 2);
    EXPECT_EQ(d.nPageIndex, 1);

    env.msgBox.shown.clear();
    tessaro = FakeTessaro();
    // The first script is the default one and succeeds, the second fails after the release. Two
    // runs in total show that page 3 is not tried after the failure.
    tessaro.scripts = {{}, {TessaroScript::Start::Ready, TessaroScript::AfterGo::Fail, 300, 500}};
    d.cboPrinter_Click(0);
    d.cmdExport_Click();
    UntilIdle();
    EXPECT_EQ(tessaro.runs.size(), 2U);
    EXPECT_EQ(Messages(), std::vector<QString>{LangStr(856)});
    EXPECT_EQ(gPrnAttr->nRange, 1);
    EXPECT_EQ(gPrnRpt->CurrentPage, 2);
    EXPECT_FALSE(d.bExportEnabled);
}

TEST_F(ReportDialogTest, TheExportNeverFallsBackToTheUsersPrinter) {
    // The switch to the export printer fails: a message, no Tessaro, nothing printed anywhere.
    auto& d = Open();
    // The dialog was opened while PDFCreator was still listed, so Export is on. The list is
    // replaced only afterwards, and the click itself has to notice that the printer is gone.
    RecordingPrinter noExport{{QStringLiteral("Ward Laser")}};
    prn::SetPrinters(&noExport);
    d.cmdExport_Click();
    EXPECT_FALSE(d.bExporting);
    EXPECT_TRUE(tessaro.runs.empty());
    EXPECT_TRUE(noExport.pages.empty());
    EXPECT_EQ(Messages(), std::vector<QString>{LangStr(1160)});
    EXPECT_FALSE(d.bExportEnabled);
    // The replacement printer is a local object, and SetPrinters was given its address. The shared
    // list goes back in before the next Open uses it.
    prn::SetPrinters(&all);

    // The export printer is listed but the printer system refuses the switch: the same.
    env.msgBox.shown.clear();
    auto& r = Open();
    RecordingPrinter refusing{{QStringLiteral("Ward Laser"), QStringLiteral("PDFCreator")}};
    refusing.refuseSwitch = true;
    prn::SetPrinters(&refusing);
    r.cmdExport_Click();
    UntilIdle();
    EXPECT_FALSE(r.bExporting);
    EXPECT_TRUE(tessaro.runs.empty());
    EXPECT_TRUE(refusing.pages.empty());
    EXPECT_EQ(refusing.CurrentName(), QStringLiteral("Ward Laser"));
    EXPECT_TRUE(r.bControlsEnabled);
    prn::SetPrinters(&all);

    // The export printer fails while the job prints: the printing's message, the state back, no "Go".
    env.msgBox.shown.clear();
    auto& e = Open();
    exportPrinter.failOnPage = 1;
    e.cmdExport_Click();
    UntilIdle();
    EXPECT_EQ(Messages().size(), 1U);
    EXPECT_TRUE(ErrorLog().contains(QStringLiteral("frmReport.PrintToPrinter")));
    // "Go" tells Tessaro that the job is complete. After a failed print it must not be sent, or
    // Tessaro would go on with a job that never arrived.
    EXPECT_EQ(tessaro.goTicks, 0);
    EXPECT_NE(FakeTessaro::Get(QStringLiteral("Info")), QStringLiteral("Go"));
    EXPECT_EQ(all.CurrentName(), QStringLiteral("Ward Laser"));
    EXPECT_TRUE(e.bControlsEnabled);
    EXPECT_FLOAT_EQ(gPrnRpt->fRatio, 0.75F);
    EXPECT_TRUE(ward.pages.empty());
}

// The system's end request during an export closes the dialog and Tessaro with it: the export is
// not waited for.
TEST_F(ReportDialogTest, TheSystemsEndRequestDuringAnExportClosesTessaro) {
    auto& d = Open();
    d.cmdExport_Click();
    Pass(500);
    ASSERT_TRUE(tessaro.bRunning);
    // The end request holds for as long as this object lives. With it Form_QueryUnload answers
    // true in the middle of an export, where the next test gets false.
    const testsupport::ScopedEndRequest ending;
    EXPECT_TRUE(d.Form_QueryUnload());
    EXPECT_EQ(tessaro.closes, 1);
}

TEST_F(ReportDialogTest, ClosingDuringAnExportIsRefusedAndLeavesTessaroRunning) {
    auto& d = Open();
    d.cmdExport_Click();
    Pass(500);
    ASSERT_TRUE(tessaro.bRunning);
    // False means the dialog stays open. The refusal must not disturb the export either, which
    // then runs to its success message.
    EXPECT_FALSE(d.Form_QueryUnload());
    EXPECT_TRUE(tessaro.bRunning);
    EXPECT_EQ(tessaro.closes, 0);
    UntilIdle();
    EXPECT_EQ(Messages(), std::vector<QString>{LangStr(855)});
    EXPECT_TRUE(d.Form_QueryUnload());

    // Cancelling the export dialog leaves the printer and the controls as they were.
    exportAnswer.reset();
    env.msgBox.shown.clear();
    auto& e = Open();
    e.cmdExport_Click();
    EXPECT_FALSE(e.bExporting);
    EXPECT_TRUE(e.bControlsEnabled);
    EXPECT_EQ(all.CurrentName(), QStringLiteral("Ward Laser"));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ReportDialogTest, TheExportNameLosesWhatWouldLeaveTheFolderAndAStrangeFolderIsRefused) {
    exportAnswer = QStringLiteral("../../home/Berg/..#P-17");
    auto& d = Open();
    d.cmdExport_Click();
    UntilIdle();
    ASSERT_EQ(tessaro.runs.size(), 1U);
    // Both slashes inside the path and the leading dots are gone, and the two dots before # have
    // become one, so the name can no longer climb out of the export folder.
    EXPECT_EQ(tessaro.runs[0].sFileName, QStringLiteral("homeBerg.#P-17"));

    exportAnswer = QStringLiteral("Berg");
    // The first folder leads back to the root, which other tests export to without trouble, so it
    // is refused for the ".." in it and not for where it ends. The others are a relative path and
    // a folder that does not exist.
    for (const QString& folder :
         {env.Root() + QStringLiteral("/../") + QDir(env.Root()).dirName(), QStringLiteral("relative/folder"),
          env.Root() + QStringLiteral("/missing")}) {
        env.msgBox.shown.clear();
        tessaro = FakeTessaro();
        gAppAttr->sExportPath = folder;
        // The same dialog serves all three refusals and the successful export after them, so a
        // refused folder must not turn Export off as a failed export does.
        d.cmdExport_Click();
        EXPECT_FALSE(d.bExporting) << folder;
        EXPECT_TRUE(tessaro.runs.empty()) << folder;
        ASSERT_EQ(Messages().size(), 1U) << folder;
        EXPECT_TRUE(Messages()[0].endsWith(LangStr(846))) << folder;
        EXPECT_EQ(all.CurrentName(), QStringLiteral("Ward Laser")) << folder;
    }
    // The stored default is a Windows text: it stands for its folder under the data root, where
    // the export goes and where Tessaro is told to save.
    env.msgBox.shown.clear();
    tessaro = FakeTessaro();
    gAppAttr->sExportPath = QStringLiteral("C:\\fmExport");
    const QString sMapped = env.DataDir() + QStringLiteral("/fmExport");
    // The folder has to exist before the click, since a missing one is refused as above.
    ASSERT_TRUE(QDir().mkpath(sMapped));
    d.cmdExport_Click();
    EXPECT_TRUE(d.bExporting) << Messages().size();
    UntilIdle();
    ASSERT_EQ(tessaro.runs.size(), 1U);
    EXPECT_EQ(tessaro.runs[0].sExportPath, sMapped);
}

TEST_F(ReportDialogTest, AnExportUnderAnExistingNameAsksBeforeReplacingIt) {
    // The question depends on the exact file names the export would write. Format 5 writes
    // Berg.tif, so an existing Berg.pdf raises no question, and a JPEG export of all pages must
    // also find Berg-2.jpg, the file of a later page.
    struct Case {
        int nFormat;
        int nRange;
        const char* sExisting;  // empty: no earlier file; "@name": a link there that points nowhere
        int nAnswer;            // the user's answer to the question
        bool bAsked, bRuns;
    } cases[] = {
        {0, 0, "", msgbox::kNo, false, true},           {0, 0, "Berg.pdf", msgbox::kNo, true, false},
        {0, 0, "Berg.pdf", msgbox::kYes, true, true},   {5, 1, "Berg.pdf", msgbox::kNo, false, true},
        {5, 1, "Berg.tif", msgbox::kNo, true, false},   {2, 1, "Berg-2.jpg", msgbox::kNo, true, false},
        {2, 1, "Berg-2.jpg", msgbox::kYes, true, true}, {0, 0, "@Berg.pdf", msgbox::kNo, true, false},
    };
    exportAnswer = QStringLiteral("Berg");
    auto& d = Open();
    // Berg-2.jpg is one of the export's files only if the document has a second page.
    ASSERT_GT(d.cboPage.size(), 2U);
    for (const Case& c : cases) {
        const QString what =
            QStringLiteral("%1/%2/%3").arg(c.nFormat).arg(c.nRange).arg(QLatin1String(c.sExisting));
        // A new folder for each case, deleted with its contents at the end of the turn, keeps one
        // case's file from raising the question in the next.
        QTemporaryDir folder(env.Root() + QStringLiteral("/export-XXXXXX"));
        gAppAttr->sExportPath = folder.path();
        const bool bLink = *c.sExisting == '@';
        // Adding 1 to the pointer skips the "@" mark. For an empty name the path is just the
        // folder with a slash, and no file is made.
        const QString sExisting = folder.path() + u'/' + QLatin1String(c.sExisting + (bLink ? 1 : 0));
        // QFile::exists follows a link and reports false when its target is missing, so that check
        // alone would take this name for free.
        if (bLink) {
            // The export would replace the link: the user is asked as for a file.
            ASSERT_TRUE(QFile::link(folder.path() + QStringLiteral("/nowhere"), sExisting));
        } else if (*c.sExisting) {
            QFile f(sExisting);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        gAppAttr->nExportFormat = c.nFormat;
        gPrnAttr->nRange = c.nRange;
        env.msgBox.shown.clear();
        env.msgBox.answer = c.nAnswer;
        tessaro = FakeTessaro();
        d.cmdExport_Click();
        // Taken before UntilIdle, which can add the message of the outcome. The whole text is
        // compared, so that another message is not mistaken for the question.
        const bool bAsked =
            !env.msgBox.shown.empty() && Messages()[0] == sExisting + QStringLiteral("\r\n") + LangStr(900);
        EXPECT_EQ(bAsked, c.bAsked) << what.toStdString();
        EXPECT_EQ(!tessaro.runs.empty(), c.bRuns) << what.toStdString();
        UntilIdle();
        EXPECT_FALSE(d.bExporting) << what.toStdString();
        EXPECT_EQ(all.CurrentName(), QStringLiteral("Ward Laser")) << what.toStdString();
    }
}

TEST_F(ReportDialogTest, TimeSettingsAreReadAsTextsUnderEveryLocale) {
    // The settings are stored before Open, because the dialog reads them while opening. The
    // fractions are written with a decimal point and have to be read that way whatever the
    // locale's own sign is.
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nPDFInitDelay", "12.5");
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nPDFBaseDelay", "30");
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "fPDFSecPerPage", "2.5");
    auto& d = Open();
    EXPECT_EQ(d.nPDFInitDelay, 12);  // to the even neighbour
    EXPECT_EQ(d.nPDFBaseDelay, 30);
    EXPECT_FLOAT_EQ(d.fPDFSecPerPage, 2.5F);
    // The defaults replace the values just read, and saving writes them over the stored ones: 2.5
    // seconds per page becomes the text "5", without decimals.
    d.DefaultAttr();
    d.SaveAttr();
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "AppAttr", "fPDFSecPerPage", ""), QStringLiteral("5"));
}

}  // namespace
}  // namespace printtest
