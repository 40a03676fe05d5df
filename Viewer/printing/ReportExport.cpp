// The print dialog's export: the switch to the export printer and the handshake with Tessaro.
#include <cmath>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/Printers.h"
#include "Viewer/printing/ReportDialog.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/printing/mdlReport.h"
#include "common/PrintSpool.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/platform/Instance.h"
#include "common/platform/Paths.h"
#include "common/vb/Convert.h"

namespace report {

namespace {

const QString kTessaro = QString::fromLatin1(spool::kTessaro);
const QString kSection = QString::fromLatin1(spool::kHandshakeSection);
const QString kPDFPrinter = QString::fromLatin1(spool::kPrinterName);

}  // namespace

void ReportDialog::Tessaro_SetInfo(const QString& sKey, const QString& sValue) {
    mdlFunLib::MySaveSetting(kTessaro, kSection, sKey, sValue);
}

QString ReportDialog::Tessaro_GetInfo(const QString& sKey, const QString& sDefault) {
    return mdlFunLib::MyGetSetting(kTessaro, kSection, sKey, sDefault);
}

int32_t ReportDialog::Elapsed() const {
    return mdlFunLib::DateToSec(mdlFunLib::Now() - tPDFStart);
}

void ReportDialog::cmdExport_Click() {
    if (nPDFPrinterIndex == -1 || bExporting) return;
    // The job goes to Tessaro through the runtime folder: without it nothing can be spooled, and a
    // Tessaro started then could not be asked to close. Said in words that lead to the folder.
    if (platform::RuntimeFolder().isEmpty()) {
        (void)mdlFunLib::MyMsgBox(platform::RuntimeFolderRefusal(), msgbox::kCritical);
        return;
    }
    sExportFileName = Device ? Device->GetExportFilename() : QString();
    if (!m_ports.askExport) return;
    const int nAllPages = gPrnAttr->nRange == 1 ? static_cast<int>(cboPage.size()) : 1;
    const std::optional<QString> sName = m_ports.askExport(sExportFileName, nAllPages);
    if (!sName) return;
    DoEvents();
    // The name goes into a file name and through the settings store to another program: what
    // could leave the chosen folder is taken out.
    sExportFileName = spool::SafeExportName(*sName);
    if (sExportFileName.isEmpty()) {
        (void)mdlFunLib::MyMsgBox(LangStr(856), msgbox::kCritical);
        return;
    }
    // The folder comes from the settings store, which anyone of the user can edit; a stored
    // Windows text (the default) stands for its folder under the data root.
    const QString sFolder = platform::MapWindowsPath(gAppAttr->sExportPath);
    if (!spool::IsSafeExportFolder(sFolder)) {
        (void)mdlFunLib::MyMsgBox(sFolder + u'\n' + LangStr(846), msgbox::kExclamation);
        return;
    }
    // The dialog refuses a name the folder's file system cannot hold; a name that reaches here
    // otherwise would be made by Tessaro and then fail to be stored.
    const spool::NameBytes bytes =
        spool::ExportNameBytes(sFolder, sExportFileName, gAppAttr->nExportFormat, nAllPages);
    if (!bytes.Fits()) {
        (void)mdlFunLib::MyMsgBox(
            LangStr(975) + QStringLiteral("\r\n%1 / %2").arg(bytes.nBytes).arg(bytes.nLimit),
            msgbox::kExclamation);
        return;
    }
    // An earlier export of that name is replaced only after a Yes (text 900, as every copy asks).
    const bool bPerPage =
        gPrnAttr->nRange == 1 && gAppAttr->nExportFormat == spool::kJpeg && cboPage.size() > 1;
    for (const QString& sFile : spool::ExportFiles(sFolder, sExportFileName, gAppAttr->nExportFormat,
                                                   bPerPage, static_cast<int>(cboPage.size()))) {
        // A link standing there (also one that points nowhere) is replaced by the export too.
        if (!mdlFunLib::EntryExists(sFile)) continue;
        if (mdlFunLib::MyMsgBox(sFile + QStringLiteral("\r\n") + LangStr(900), msgbox::kYesNoQuestion) !=
            msgbox::kYes)
            return;
        break;
    }
    Tessaro_Init();
    if (!bExporting) return;
    bPagePerFile = bPerPage;
    if (bPagePerFile) {
        nSavePage = gPrnRpt->CurrentPage;
        gPrnAttr->nRange = 0;
        gPrnRpt->CurrentPage = 1;
        Tessaro_Start(sExportFileName + QStringLiteral("-1"));
    } else {
        Tessaro_Start(sExportFileName);
    }
}

void ReportDialog::Tessaro_Init() {
    nPDFPrinterIndex = GetPrinterIndex(kPDFPrinter);
    // Without the export printer the job would go to the user's own printer: the export stops.
    if (nPDFPrinterIndex == -1) {
        bExportEnabled = false;
        Changed();
        (void)mdlFunLib::MyMsgBox(LangStr(1160), msgbox::kCritical);
        return;
    }
    if (m_ports.busyCursor) m_ports.busyCursor(true);
    EnableControls(false);
    prn::PrinterSystem& printers = prn::Printers();
    nOldPrinterIndex = GetPrinterIndex(printers.CurrentName());
    const QStringList names = printers.Names();
    if (!printers.MakeCurrent(names.value(nPDFPrinterIndex))) {
        mdlFunLib::LogError(QStringLiteral("frmReport.Tessaro_Init"), LangStr(1160), 1);
        bExporting = true;  // so that Tessaro_End puts everything back
        Tessaro_End(false);
        return;
    }
    bExporting = true;
    Changed();
}

void ReportDialog::Tessaro_Start(const QString& sFileName) {
    Tessaro_SetInfo(QStringLiteral("Info"), QString());
    Tessaro_SetInfo(QStringLiteral("Error"), QString());
    Tessaro_SetInfo(QStringLiteral("sFileName"), sFileName);
    Tessaro_SetInfo(QStringLiteral("sExportPath"), platform::MapWindowsPath(gAppAttr->sExportPath));
    Tessaro_SetInfo(QStringLiteral("nExportFormat"), QString::number(gAppAttr->nExportFormat));
    if (m_ports.startTessaro) (void)m_ports.startTessaro();
    tmrTessaroInit = true;
    tPDFStart = mdlFunLib::Now();
    Changed();
}

void ReportDialog::Tessaro_InitCheck() {
    if (!tmrTessaroInit) return;
    if (Elapsed() > nPDFInitDelay) {
        tmrTessaroInit = false;
        Tessaro_End(false);
        (void)mdlFunLib::MyMsgBox(LangStr(854), msgbox::kCritical);
        return;
    }
    const QString sInfo = Tessaro_GetInfo(QStringLiteral("Info"), QString());
    if (sInfo == u"Fail") {
        tmrTessaroInit = false;
        const QString sError = Tessaro_GetInfo(QStringLiteral("Error"), QString());
        Tessaro_End(false);
        if (sError == u"ProgramIsRunning") {
            (void)mdlFunLib::MyMsgBox(LangStr(853), msgbox::kCritical);
        } else {
            // A failure is never silent: the user is told, and the reason is in the log.
            mdlFunLib::LogError(QStringLiteral("frmReport.Tessaro_InitCheck"), sError, 0);
            (void)mdlFunLib::MyMsgBox(LangStr(856), msgbox::kCritical);
        }
    } else if (sInfo == u"Ready") {
        tmrTessaroInit = false;
        Tessaro_Print();
    }
    Changed();
}

void ReportDialog::Tessaro_Print() {
    const int32_t nPages = gPrnAttr->nRange == 1 ? static_cast<int32_t>(cboPage.size()) : 1;
    nPDFTimeLimit = vb::CLng(static_cast<double>(fPDFSecPerPage) * nPages + nPDFBaseDelay);
    bWaitClose = false;
    tmrTessaroTimeOut = true;
    Changed();
    // A job that did not reach the spool is not released: the export ends here (the printing
    // step has told the user).
    if (!PrintToPrinter()) {
        Tessaro_End(false);
        return;
    }
    Tessaro_SetInfo(QStringLiteral("Info"), QStringLiteral("Go"));
}

void ReportDialog::Tessaro_TimeOutCheck() {
    if (!tmrTessaroTimeOut) return;
    if (Elapsed() > nPDFTimeLimit) {
        Tessaro_End(false);
        (void)mdlFunLib::MyMsgBox(LangStr(854), msgbox::kCritical);
        return;
    }
    if (bWaitClose) {
        const bool bOpen =
            m_ports.windowExists && (m_ports.windowExists(kTessaro) || m_ports.windowExists(kPDFPrinter));
        if (bOpen) return;
        tmrTessaroTimeOut = false;
        Tessaro_Start(sExportFileName + u'-' + QString::number(gPrnRpt->CurrentPage));
        return;
    }
    const QString sInfo = Tessaro_GetInfo(QStringLiteral("Info"), QString());
    if (sInfo == u"Fail") {
        const QString sError = Tessaro_GetInfo(QStringLiteral("Error"), QString());
        mdlFunLib::LogError(QStringLiteral("frmReport.Tessaro_TimeOutCheck"), sError, 0);
        Tessaro_End(false);
        (void)mdlFunLib::MyMsgBox(LangStr(856), msgbox::kCritical);
    } else if (sInfo == u"Success") {
        Tessaro_End(true);
        if (bExporting)
            bWaitClose = true;
        else
            (void)mdlFunLib::MyMsgBox(LangStr(855), msgbox::kInformation);
    }
    Changed();
}

void ReportDialog::Tessaro_End(bool bSuccess) {
    if (m_ports.closeWindow) m_ports.closeWindow(kTessaro);
    if (bSuccess) {
        if (bPagePerFile) {
            gPrnRpt->CurrentPage = gPrnRpt->CurrentPage + 1;
            if (gPrnRpt->CurrentPage > gPrnRpt->TotalPages) bExporting = false;
        } else {
            bExporting = false;
        }
    } else {
        bExportEnabled = false;
        bExporting = false;
    }
    if (bExporting) return;
    if (bPagePerFile) {
        gPrnRpt->CurrentPage = nSavePage;
        gPrnAttr->nRange = 1;
        bPagePerFile = false;
    }
    tmrTessaroInit = false;
    tmrTessaroTimeOut = false;
    RestorePrinter();
    EnableControls(true);
    if (m_ports.busyCursor) m_ports.busyCursor(false);
    Changed();
}

void ReportDialog::RestorePrinter() {
    prn::PrinterSystem& printers = prn::Printers();
    const QStringList names = printers.Names();
    if (nOldPrinterIndex >= 0 && nOldPrinterIndex < names.size())
        (void)printers.MakeCurrent(names[nOldPrinterIndex]);
    // The preview goes on with the page it showed, on the user's printer's paper.
    if (nPageIndex >= 0 && gPrnRpt->CurrentPage >= 1 && gPrnRpt->CurrentPage <= cboPage.size()) {
        nPageIndex = gPrnRpt->CurrentPage - 1;
        mdlReport::Report_InitPaper(cboPage[nPageIndex]);
    }
    bRefresh = true;
}

}  // namespace report
