/*
 * Holds the state and actions behind the print preview window: selections, enabled flags, scroll
 * steps and printing. A chosen printer or option rebuilds the page list, which selects the first
 * page, sets up its paper and recomputes the view. That only raises bRefresh; the refresh timer
 * does the drawing. Preview and printing share gPrnRpt with its ratio, page and target, so
 * printing stops the timer and puts the preview's values back afterwards. gPrnRpt and gPrnAttr
 * must exist before Form_Load runs.
 */
#include "Viewer/printing/ReportDialog.h"

#include <cmath>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/Printers.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/printing/mdlReport.h"
#include "common/PrintSpool.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "common/platform/StartedProgram.h"
#include "common/platform/WindowTitles.h"
#include "common/vb/Convert.h"

namespace report {

namespace {

const QString kTessaro = QString::fromLatin1(spool::kTessaro);
const QString kPDFPrinter = QString::fromLatin1(spool::kPrinterName);

int32_t Whole(const QString& s) {
    return vb::CLng(vb::Val(s));
}

// The number at the start of a zoom entry ("75%" -> 75).
int RatioNumber(const QString& s) {
    return static_cast<int>(vb::Val(s));
}

}  // namespace

// The order matters: fraInfo_Init starts at index 2, which has to stay "75%" to agree with the
// fallback in PrintToPrinter.
const QStringList ReportDialog::kRatios = {QStringLiteral("25%"),  QStringLiteral("50%"),
                                           QStringLiteral("75%"),  QStringLiteral("100%"),
                                           QStringLiteral("150%"), QStringLiteral("200%")};
// The loop in fraCTGOptions_Init and the range check in cboCTGWidthPerSect_Click both count on
// exactly five entries.
const int ReportDialog::kWidths[5] = {20, 30, 40, 50, 60};

namespace {

// The Tessaro this viewer started last: ended through its process when its window cannot be found
// (it may have none yet, or no runtime folder to register it in), so none is left running.
platform::StartedProgram& StartedTessaro() {
    static platform::StartedProgram started;
    return started;
}

}  // namespace

// Sets only the three ports that deal with other programs. The methods below test a port for being
// empty before they call it, so a caller may leave the rest unset.
Ports RealPorts() {
    Ports p;
    p.startTessaro = [] {
        return StartedTessaro().Start(platform::JoinPath(platform::ProgramFolder(), kTessaro), {}, QString());
    };
    p.windowExists = [](const QString& sTitle) { return !platform::FindWindowWithTitle(sTitle).isEmpty(); };
    p.closeWindow = [](const QString& sTitle) {
        const platform::WindowHandle hWnd = platform::FindWindowWithTitle(sTitle);
        const bool bAsked =
            !hWnd.isEmpty() && platform::PostWindowRequest(hWnd, platform::WindowRequest::Close);
        // Reached when no window was found and also when the close request could not be posted.
        // Only Tessaro can then be ended through its process; other titles are left alone.
        if (!bAsked && sTitle == kTessaro) (void)StartedTessaro().RequestEnd();
    };
    return p;
}

ReportDialog::ReportDialog(Ports ports) : m_ports(std::move(ports)) {}

ReportDialog::~ReportDialog() = default;

void ReportDialog::Changed() const {
    if (m_ports.changed) m_ports.changed();
}

void ReportDialog::DoEvents() const {
    if (m_ports.doEvents) m_ports.doEvents();
}

float ReportDialog::Ratio() const {
    return gPrnRpt ? gPrnRpt->fRatio : 1.0F;
}

// --- settings ---

void ReportDialog::LoadAttr() {
    const QString app = QStringLiteral("Calvora"), sec = QStringLiteral("AppAttr");
    // The fallback texts here repeat the numbers in DefaultAttr, so change both together.
    nPDFInitDelay = Whole(mdlFunLib::MyGetSetting(app, sec, QStringLiteral("nPDFInitDelay"), "10"));
    nPDFBaseDelay = Whole(mdlFunLib::MyGetSetting(app, sec, QStringLiteral("nPDFBaseDelay"), "20"));
    fPDFSecPerPage =
        static_cast<float>(vb::Val(mdlFunLib::MyGetSetting(app, sec, QStringLiteral("fPDFSecPerPage"), "5")));
}

// Changes only the members; the stored settings keep their values until SaveAttr runs.
void ReportDialog::DefaultAttr() {
    nPDFInitDelay = 10;
    nPDFBaseDelay = 20;
    fPDFSecPerPage = 5;
}

void ReportDialog::SaveAttr() const {
    const QString app = QStringLiteral("Calvora"), sec = QStringLiteral("AppAttr");
    mdlFunLib::MySaveSetting(app, sec, QStringLiteral("nPDFInitDelay"), QString::number(nPDFInitDelay));
    mdlFunLib::MySaveSetting(app, sec, QStringLiteral("nPDFBaseDelay"), QString::number(nPDFBaseDelay));
    mdlFunLib::MySaveSetting(app, sec, QStringLiteral("fPDFSecPerPage"),
                             QString::number(static_cast<double>(fPDFSecPerPage)));
}

// --- load and show ---

void ReportDialog::Form_Load() {
    LoadAttr();
    gPrnRpt->SetPrnCtrl(nullptr, true);
    gPrnRpt->SetXYUnit(6);
    fraInfo_Init();
    fraCTGOptions_Init();
    bExporting = false;
    // Filling the page list above may have raised bRefresh through Preview_Resize. Clearing it
    // means the first drawing waits for the next resize, scroll or selection.
    bRefresh = false;
    tmrRefresh = true;
    tmrTessaroInit = false;
    tmrTessaroTimeOut = false;
    Changed();
}

void ReportDialog::Form_ShowEx(clsDevice* NewDevice, bool bFixContents) {
    bCTGOptionsVisible = !bFixContents;
    Device = NewDevice;
    Changed();
}

// Returns false to keep the window open. The attributes are saved even when closing is refused.
bool ReportDialog::Form_QueryUnload() {
    if (gPrnAttr) gPrnAttr->SaveAttr();
    // An export waits for Tessaro; at the system's end request Tessaro is closed with the window.
    if (bExporting && !mdlFunLib::BoxesAfterStep::NobodyAnswers()) return false;
    if (m_ports.closeWindow) m_ports.closeWindow(kTessaro);
    return true;
}

void ReportDialog::fraInfo_Init() {
    try {
        nRatioIndex = 2;
        // Index 2 gives 75 / 100 = 0.75. It is set before Printer_Refresh, which reaches
        // Preview_Resize and scales the paper by it.
        gPrnRpt->fRatio = static_cast<float>(RatioNumber(kRatios[nRatioIndex])) / 100.0F;
        nRangeIndex = gPrnAttr->nRange == 1 ? 1 : 0;
        cboPrinter.clear();
        for (const QString& s : prn::Printers().Names())
            if (clsPrnRpt::IsCompatiblePrinter(s)) cboPrinter << s;
        nPrinterIndex = -1;
        // The current printer may be missing from the filtered list. The index is then -1 and
        // Printer_Refresh passes an empty name to SetPrinter.
        if (!cboPrinter.isEmpty()) nPrinterIndex = cboPrinter.indexOf(prn::Printers().CurrentName());
        Printer_Refresh();
    } catch (const std::exception& e) {
        mdlFunLib::LogError(QStringLiteral("frmReport.fraInfo_Init"), QString(), 1,
                            {0, QString::fromLocal8Bit(e.what())});
    }
}

void ReportDialog::fraCTGOptions_Init() {
    nDirectionIndex = gPrnAttr->nCTGDirection == 0 ? 0 : 1;
    // A stored width that is not in kWidths leaves -1, no selection: 30 gives index 1, 35 gives
    // -1.
    nWidthIndex = -1;
    for (int i = 0; i < 5; ++i)
        if (kWidths[i] == gPrnAttr->nCTGWidthPerSect) nWidthIndex = i;
    nContentsIndex = gPrnAttr->nContents == 0 ? 0 : 1;
}

// The index counts in the full printer list, not in cboPrinter, which holds compatible printers
// only. A failure while reading the list gives -1, just like an unknown name.
int32_t ReportDialog::GetPrinterIndex(const QString& sPrinterName) {
    try {
        const QStringList names = prn::Printers().Names();
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(sPrinterName, Qt::CaseInsensitive) == 0) return i;
    } catch (...) {
    }
    return -1;
}

// --- the combos ---

void ReportDialog::cboRatio_Click(int nIndex) {
    if (nIndex < 0 || nIndex >= kRatios.size()) return;
    nRatioIndex = nIndex;
    const int n = RatioNumber(kRatios[nIndex]);
    // The cast cuts off decimals, so the small addition keeps a product such as 74.99995 from
    // becoming 74. When the ratio is unchanged the resize is skipped and the scroll position
    // stays.
    if (n != static_cast<int>(gPrnRpt->fRatio * 100.0F + 0.0001F)) {
        gPrnRpt->fRatio = static_cast<float>(n) / 100.0F;
        Preview_Resize();
    }
    Changed();
}

void ReportDialog::cboPage_Click(int nIndex) {
    if (nIndex < 0 || nIndex >= cboPage.size()) return;
    nPageIndex = nIndex;
    // CurrentPage counts from 1 and the list from 0. Choosing the page already shown skips the
    // resize and so keeps the scroll position.
    if (gPrnRpt->CurrentPage != nIndex + 1) {
        gPrnRpt->CurrentPage = nIndex + 1;
        mdlReport::Report_InitPaper(cboPage[nIndex]);
        Preview_Resize();
    }
    Changed();
}

void ReportDialog::cboRange_Click(int nIndex) {
    if (nIndex < 0 || nIndex > 1) return;
    nRangeIndex = nIndex;
    // PrintToPrinter reads this: 0 prints the current page, 1 prints them all. The preview does
    // not depend on it, so the page list is left alone.
    gPrnAttr->nRange = nIndex;
    Changed();
}

void ReportDialog::cboPrinter_Click(int nIndex) {
    if (nIndex < 0 || nIndex >= cboPrinter.size()) return;
    nPrinterIndex = nIndex;
    // A full refresh rebuilds the page list and returns to the first page, so it is done only when
    // the printer really differs.
    if (cboPrinter[nIndex] != prn::Printers().CurrentName()) Printer_Refresh();
    // Choosing the printer again also gives the export back after a failed one.
    else if (!bExporting && gPrnRpt->bPrinterOK)
        bExportEnabled = (nPDFPrinterIndex = GetPrinterIndex(kPDFPrinter)) != -1;
    Changed();
}

void ReportDialog::cboRrnCTGDirection_Click(int nIndex) {
    // Choosing the stored value again returns early, because PageList_Refresh would throw the user
    // back to the first page.
    if (nIndex < 0 || nIndex > 1 || gPrnAttr->nCTGDirection == nIndex) return;
    nDirectionIndex = nIndex;
    gPrnAttr->nCTGDirection = nIndex;
    PageList_Refresh();
}

void ReportDialog::cboCTGWidthPerSect_Click(int nIndex) {
    if (nIndex < 0 || nIndex > 4 || gPrnAttr->nCTGWidthPerSect == kWidths[nIndex]) return;
    nWidthIndex = nIndex;
    gPrnAttr->nCTGWidthPerSect = kWidths[nIndex];
    PageList_Refresh();
}

void ReportDialog::cboContents_Click(int nIndex) {
    if (nIndex < 0 || nIndex > 1 || gPrnAttr->nContents == nIndex) return;
    nContentsIndex = nIndex;
    gPrnAttr->nContents = nIndex;
    PageList_Refresh();
}

// --- printer and pages ---

void ReportDialog::Printer_Refresh() {
    try {
        gPrnRpt->SetPrinter(
            nPrinterIndex >= 0 && nPrinterIndex < cboPrinter.size() ? cboPrinter[nPrinterIndex] : QString());
        if (gPrnRpt->bPrinterOK) {
            prn::Printers().SetColorMode(gPrnAttr->nPrnColor != 0);
            // The selection follows the name gPrnRpt holds after SetPrinter rather than the one
            // asked for, and becomes -1 if that name is not in the list.
            nPrinterIndex = cboPrinter.indexOf(gPrnRpt->sPrinterName);
            bPrintEnabled = true;
            nPDFPrinterIndex = GetPrinterIndex(kPDFPrinter);
            bExportEnabled = nPDFPrinterIndex != -1;
            PageList_Refresh();
        } else {
            bPrintEnabled = false;
            bExportEnabled = false;
            // The preview still shows the document on the paper assumed without a printer.
            PageList_Refresh();
        }
    } catch (const std::exception& e) {
        mdlFunLib::LogError(QStringLiteral("frmReport.Printer_Refresh"), QString(), 1,
                            {0, QString::fromLocal8Bit(e.what())});
    }
    Changed();
}

void ReportDialog::PageList_Refresh() {
    // Page 0 matches no entry, so the cboPage_Click(0) below, which compares with page 1, sees a
    // change and sets up the paper and the view.
    gPrnRpt->CurrentPage = 0;
    gPrnRpt->TotalPages = 0;
    cboPage.clear();
    nPageIndex = -1;
    mdlReport::Report_InitPageList(cboPage);
    // With no pages nPageIndex stays -1, and Preview_Draw then draws nothing.
    if (!cboPage.isEmpty()) cboPage_Click(0);
    Changed();
}

void ReportDialog::SetViewSize(double fWidth, double fHeight) {
    fViewWidth = std::max(0.0, fWidth);
    fViewHeight = std::max(0.0, fHeight);
    Preview_Resize();
}

void ReportDialog::Preview_Resize() {
    fPaperWidth = gPrnRpt->fRatio * gPrnRpt->fPaperWidthTwips;
    fPaperHeight = gPrnRpt->fRatio * gPrnRpt->fPaperHeightTwips;
    // Every resize goes back to the top-left corner, since the old steps may not exist for the new
    // paper or view size.
    VScroll = 0;
    HScroll = 0;
    const auto w = static_cast<int64_t>(std::nearbyint(fPaperWidth)),
               h = static_cast<int64_t>(std::nearbyint(fPaperHeight));
    const auto vw = static_cast<int64_t>(std::nearbyint(fViewWidth)),
               vh = static_cast<int64_t>(std::nearbyint(fViewHeight));
    // One scroll step is a whole view height. Paper 12630 high in a view of 5000 gives 12630 /
    // 5000 = 2, so steps 0 to 2. A view without height gets 0 instead of a division by zero.
    VScrollMax = vh > 0 ? static_cast<int>(h / vh) : 0;
    HScrollMax = vw > 0 ? static_cast<int>(w / vw) : 0;
    // Paper narrower than the view is centred, with the offset kept negative: 6000 in a view of
    // 10000 gives -2000, which PaperLeft turns into a left edge at +2000.
    fViewLeft = fPaperWidth < fViewWidth ? -(fViewWidth - fPaperWidth) / 2 : 0;
    fViewTop = fPaperHeight < fViewHeight ? -(fViewHeight - fPaperHeight) / 2 : 0;
    bRefresh = true;
    Changed();
}

void ReportDialog::VScroll_Change(int v) {
    // Steps outside the range are clamped. Only bRefresh is raised, so several changes between two
    // timer ticks cost one drawing.
    VScroll = std::clamp(v, 0, VScrollMax);
    bRefresh = true;
    Changed();
}

void ReportDialog::HScroll_Change(int v) {
    HScroll = std::clamp(v, 0, HScrollMax);
    bRefresh = true;
    Changed();
}

double ReportDialog::PaperLeft() const {
    if (fPaperWidth < fViewWidth) return -fViewLeft;
    // The last step shows the paper's right edge at the view's right edge.
    return -std::min(HScroll * fViewWidth, std::max(0.0, fPaperWidth - fViewWidth));
}

double ReportDialog::PaperTop() const {
    if (fPaperHeight < fViewHeight) return -fViewTop;
    // The smaller value stops the last step at the paper's bottom: with paper 12630 and view 5000,
    // step 2 would be 10000 but is held at 7630, so the result is -7630.
    return -std::min(VScroll * fViewHeight, std::max(0.0, fPaperHeight - fViewHeight));
}

void ReportDialog::tmrRefresh_Timer() {
    if (!bRefresh) return;
    tmrRefresh = false;
    // Cleared before drawing, so a refresh requested while the page is being drawn survives for
    // the next tick. tmrRefresh stays off meanwhile.
    bRefresh = false;
    Preview_Draw();
    tmrRefresh = true;
}

void ReportDialog::Preview_Draw() {
    prn::PrintTarget* target = m_ports.previewTarget ? m_ports.previewTarget() : nullptr;
    if (target == nullptr || nPageIndex < 0) return;
    gPrnRpt->SetPrnCtrl(target, true);
    // White first, then black, over the same rectangle 1 mm inside the paper's edges. Both come
    // before the page itself, whose content has to land on top.
    gPrnRpt->PrintLine(1, 1, gPrnRpt->fPaperWidthmm - 1, gPrnRpt->fPaperHeightmm - 1, 0xFFFFFF, 1, 0, false,
                       true);
    gPrnRpt->PrintLine(1, 1, gPrnRpt->fPaperWidthmm - 1, gPrnRpt->fPaperHeightmm - 1, 0, 1, 0, true, false);
    mdlReport::Report_PrintMain(cboPage[nPageIndex]);
    gPrnRpt->SetPrnCtrl(nullptr, true);
}

// --- printing ---

bool ReportDialog::PrintToPrinter() {
    // The preview timer is held off for the whole job, because a preview drawing would replace the
    // printer's target in the shared gPrnRpt.
    tmrRefresh = false;
    Changed();
    prn::PrinterSystem& printer = prn::Printers();
    // Taken outside the try block so that the catch can restore the page wherever the failure
    // happened; an exception skips the restore at the end of the all-pages branch.
    const int32_t nPageBefore = gPrnRpt->CurrentPage;
    bool bOK = true;
    try {
        // The printed page is full size whatever the preview zoom is.
        gPrnRpt->fRatio = 1.0F;
        // The page's target after the paper is set up for it (the orientation is fixed when the
        // page opens).
        auto drawPage = [&](int nEntry) {
            mdlReport::Report_InitPaper(cboPage.value(nEntry));
            prn::PrintTarget* page = printer.Target();
            if (page == nullptr) throw std::runtime_error("the printer cannot take the page");
            gPrnRpt->SetPrnCtrl(page, false);
            // Again on the printer's page: its origin is the printable area, not the paper's edge.
            mdlReport::Report_InitPaper(cboPage.value(nEntry));
            mdlReport::Report_PrintMain(cboPage.value(nEntry));
        };
        if (gPrnAttr->nRange == 0) {
            drawPage(gPrnRpt->CurrentPage - 1);
        } else {
            nSavePage = gPrnRpt->CurrentPage;
            gPrnRpt->CurrentPage = 1;
            drawPage(0);
            // Opening the document already starts page 1, so NewPage is called only from page 2
            // on: three pages make two calls.
            for (int32_t i = 2; i <= gPrnRpt->TotalPages; ++i) {
                printer.NewPage();
                gPrnRpt->CurrentPage = i;
                drawPage(i - 1);
            }
            gPrnRpt->CurrentPage = nSavePage;
        }
        printer.EndDoc();
    } catch (const std::exception& e) {
        bOK = false;
        // A failure before the document opened leaves nothing to abort.
        if (printer.Printing()) printer.AbortDoc();
        gPrnRpt->CurrentPage = nPageBefore;
        mdlFunLib::LogError(QStringLiteral("frmReport.PrintToPrinter"), QString(), 1,
                            {0, QString::fromLocal8Bit(e.what())});
    }
    // The zoom is worked out again from the selected entry, on success and failure alike. An index
    // outside the list falls back to 75%.
    gPrnRpt->fRatio =
        static_cast<float>(RatioNumber(kRatios.value(nRatioIndex, QStringLiteral("75%")))) / 100.0F;
    gPrnRpt->SetPrnCtrl(nullptr, true);
    // The paper was last set up for the printer's page, so it is set up again for the preview once
    // the target is detached and the zoom is back.
    if (nPageIndex >= 0) mdlReport::Report_InitPaper(cboPage[nPageIndex]);
    bRefresh = true;
    tmrRefresh = true;
    Changed();
    return bOK;
}

void ReportDialog::cmdPrint_Click() {
    if (m_ports.busyCursor) m_ports.busyCursor(true);
    // The controls stay disabled during the job. PrintToPrinter catches and logs std::exception
    // itself, so after such a failure the controls and the cursor still come back.
    EnableControls(false);
    (void)PrintToPrinter();
    EnableControls(true);
    if (m_ports.busyCursor) m_ports.busyCursor(false);
}

void ReportDialog::EnableControls(bool bEnable) {
    bControlsEnabled = bEnable;
    Changed();
    // Lets the window show the new state at once; when disabling, that is before the printing
    // blocks the event loop.
    DoEvents();
}

}  // namespace report
