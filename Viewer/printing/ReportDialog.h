#pragma once
// What the print dialog does, without its window: the printer, zoom, page, range and CTG option
// lists and their rules, the preview's paper, scroll ranges and centring, printing the document,
// and the export through Tessaro (the handshake over the settings store, application "Tessaro",
// section "PDFCreator"). The window (frmReport) shows this state and forwards its events; tests
// drive it directly with a fake printer list and the fake clock.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "common/vb/Date.h"

class clsDevice;

namespace prn {
class PrintTarget;
}

namespace report {

// The export dialog's answer: the name without folder and extension (the folder and format are
// in gAppAttr once it was confirmed). nPages: the document's pages when every page is exported, else 1.
using ExportAsk = std::function<std::optional<QString>(const QString& sProposedName, int nPages)>;

struct Ports {
    // The export dialog (frmExport); empty: the export stops at that step.
    ExportAsk askExport;
    // Starts Tessaro from the program folder, not waiting; false when it could not start.
    std::function<bool()> startTessaro;
    // A window of exactly this title exists / is asked to close.
    std::function<bool(const QString& sTitle)> windowExists;
    std::function<void(const QString& sTitle)> closeWindow;
    // Lets pending window events run.
    std::function<void()> doEvents;
    // The hourglass (true) or the default cursor.
    std::function<void(bool)> busyCursor;
    // After any change of the state below that the window shows.
    std::function<void()> changed;
    // The preview's target: made for Preview_Draw, null when the window cannot draw.
    std::function<prn::PrintTarget*()> previewTarget;
};

// The real ports: Tessaro as its own process, titles through the platform layer.
[[nodiscard]] Ports RealPorts();

class ReportDialog {
public:
    explicit ReportDialog(Ports ports);
    ~ReportDialog();
    ReportDialog(const ReportDialog&) = delete;
    ReportDialog& operator=(const ReportDialog&) = delete;

    // --- the combos (entries and the selected index, -1 none) ---
    static const QStringList kRatios;  // "25%" ... "200%"
    QStringList cboPrinter;
    int nPrinterIndex = -1;
    QStringList cboPage;
    int nPageIndex = -1;
    int nRatioIndex = -1;
    int nRangeIndex = -1;
    int nDirectionIndex = -1;
    int nWidthIndex = -1;  // into kWidths
    int nContentsIndex = -1;
    static const int kWidths[5];

    // --- what the window shows ---
    bool bPrintEnabled = false;
    bool bExportEnabled = false;
    bool bControlsEnabled = true;
    bool bCTGOptionsVisible = true;
    bool tmrRefresh = false;
    bool tmrTessaroInit = false;
    bool tmrTessaroTimeOut = false;
    // Scroll bars: position and maximum; the visible part in twips; the paper's offset in the
    // view (negative: the paper is centred with that much spare on its left or top).
    int VScroll = 0, VScrollMax = 0;
    int HScroll = 0, HScrollMax = 0;
    double fViewWidth = 0, fViewHeight = 0;
    double fViewLeft = 0, fViewTop = 0;

    // --- the dialog's state ---
    bool bRefresh = false;
    float fPaperWidth = 0, fPaperHeight = 0;
    clsDevice* Device = nullptr;
    int32_t nSavePage = 0;
    QString sExportFileName;
    int32_t nOldPrinterIndex = -1;
    int32_t nPDFPrinterIndex = -1;
    bool bExporting = false;
    vb::Date tPDFStart = 0;
    int32_t nPDFTimeLimit = 0;
    bool bPagePerFile = false;
    bool bWaitClose = false;
    int32_t nPDFInitDelay = 10;
    int32_t nPDFBaseDelay = 20;
    float fPDFSecPerPage = 5;

    // --- procedures ---
    void Form_Load();
    void Form_ShowEx(clsDevice* NewDevice, bool bFixContents);
    // False: the close is refused (an export runs). Tessaro is asked to close only when no export
    // runs, so an export that runs on is not cut off (the print settings are saved either way).
    bool Form_QueryUnload();
    void LoadAttr();
    void DefaultAttr();
    void SaveAttr() const;
    [[nodiscard]] static int32_t GetPrinterIndex(const QString& sPrinterName);

    void cboRatio_Click(int nIndex);
    void cboPage_Click(int nIndex);
    void cboRange_Click(int nIndex);
    void cboPrinter_Click(int nIndex);
    void cboRrnCTGDirection_Click(int nIndex);
    void cboCTGWidthPerSect_Click(int nIndex);
    void cboContents_Click(int nIndex);
    void VScroll_Change(int v);
    void HScroll_Change(int v);
    // The view's visible size in twips (the window's resize).
    void SetViewSize(double fWidth, double fHeight);

    void Printer_Refresh();
    void PageList_Refresh();
    void Preview_Resize();
    void tmrRefresh_Timer();
    void Preview_Draw();
    // False when printing failed (it was logged and shown, and the dialog's state is back).
    bool PrintToPrinter();
    void cmdPrint_Click();
    void cmdExport_Click();
    void EnableControls(bool bEnable);

    // The export handshake.
    void Tessaro_Init();
    void Tessaro_Start(const QString& sFileName);
    void Tessaro_InitCheck();
    void Tessaro_Print();
    void Tessaro_TimeOutCheck();
    void Tessaro_End(bool bSuccess);
    static void Tessaro_SetInfo(const QString& sKey, const QString& sValue);
    [[nodiscard]] static QString Tessaro_GetInfo(const QString& sKey, const QString& sDefault);

    // The paper's left and top edges in the view's twips (the preview draws from there).
    [[nodiscard]] double PaperLeft() const;
    [[nodiscard]] double PaperTop() const;
    [[nodiscard]] float Ratio() const;

private:
    void Changed() const;
    void fraInfo_Init();
    void fraCTGOptions_Init();
    [[nodiscard]] int32_t Elapsed() const;
    void RestorePrinter();
    void DoEvents() const;

    Ports m_ports;
};

}  // namespace report
