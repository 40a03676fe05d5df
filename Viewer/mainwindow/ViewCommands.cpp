// The sections the bed view prints and scores, the archive drive's free space, and the openers of
// the windows its commands reach.
#include "Viewer/mainwindow/ViewCommands.h"

#include <QApplication>
#include <QProcess>
#include <QStorageInfo>
#include <algorithm>

#include "Viewer/analysis/forms/frmDiagnose.h"
#include "Viewer/analysis/forms/frmRpt1.h"
#include "Viewer/database/forms/frmExport.h"
#include "Viewer/mainwindow/PrintBinding.h"
#include "Viewer/mainwindow/frmMoveBed.h"
#include "Viewer/mainwindow/frmPartogram.h"
#include "Viewer/mainwindow/frmPatient.h"
#include "Viewer/mainwindow/frmView.h"
#include "Viewer/printing/forms/frmReport.h"

namespace viewcmd {

namespace {

// Without a complete selection: the span from the first shown dot, moved back to end at the
// recording's end, never before dot 0.
Section ShownSection(int32_t nCount, int32_t nShowPtr, int32_t nSpan) {
    Section s{nShowPtr, nSpan};
    if (nCount - s.nStart < s.nLen) s.nStart = std::max(0, nCount - s.nLen);
    s.nLen = std::min(nCount, s.nLen);
    return s;
}

// The main window, whichever window is active when a command opens its dialog.
QWidget* Main() {
    return ViewHost() != nullptr ? ViewHost()->MainWindow() : nullptr;
}

// A window laid over the main window's rectangle.
void OverMain(QWidget& w) {
    if (const QWidget* main = Main()) w.setGeometry(main->geometry());
}

// A dialog at its own size centred over the main window.
void CentreOverMain(QWidget& dlg) {
    const QWidget* main = Main();
    if (main == nullptr) return;
    const QRect r = main->frameGeometry();
    dlg.move(r.left() + (r.width() - dlg.width()) / 2, r.top() + (r.height() - dlg.height()) / 2);
}

bool HasSelection(int32_t nSelectStart, int32_t nSelectEnd) {
    return nSelectStart != -1 && nSelectEnd != -1;
}

int32_t ToMinute(int32_t nDot, int32_t dpm) {
    return nDot - nDot % dpm;
}

}  // namespace

Section PrintSection(int32_t nCount, int32_t nShowPtr, int32_t nSelectStart, int32_t nSelectEnd,
                     int32_t nSpan, int32_t dpm) {
    if (!HasSelection(nSelectStart, nSelectEnd)) return AssistSection(nCount, nShowPtr, -1, -1, nSpan, dpm);
    // Starting earlier at the whole minute, the section still reaches the selection's last dot.
    const int32_t nStart = ToMinute(nSelectStart, dpm);
    return Section{nStart, nSelectEnd - nStart};
}

Section AssistSection(int32_t nCount, int32_t nShowPtr, int32_t nSelectStart, int32_t nSelectEnd,
                      int32_t nSpan, int32_t dpm) {
    if (!HasSelection(nSelectStart, nSelectEnd)) {
        Section s = ShownSection(nCount, nShowPtr, nSpan);
        s.nStart = ToMinute(s.nStart, dpm);
        return s;
    }
    const int32_t nStart = ToMinute(nSelectStart, dpm);
    return Section{nStart, std::min(nSelectEnd - nStart, nSpan)};
}

std::optional<int64_t> FixedDriveFree(const QString& sFolder) {
    const QStorageInfo si(sFolder);
    if (!si.isValid() || !si.isReady()) return std::nullopt;
    // A drive of the network is not this station's to watch.
    const QByteArray fs = si.fileSystemType().toLower();
    for (const char* net : {"nfs", "cifs", "smb", "sshfs", "9p"})
        if (fs.startsWith(net) || fs.contains(QByteArray(".") + net)) return std::nullopt;
    return si.bytesAvailable();
}

Openers& ViewOpeners() {
    static Openers openers = [] {
        Openers o;
        o.startProgram = [](const QString& sProgram, const QStringList& args) {
            return QProcess::startDetached(sProgram, args);
        };
        o.fixedDriveFree = &FixedDriveFree;
        o.patient = [](clsExamInfo& exam, const QString& sCaption, bool bWritable, int32_t nAutoCreateID,
                       int32_t nDataType, QWidget* over) {
            frmPatient dlg(over);
            // Centred over the window the command came from.
            if (over) {
                const QRect r = over->frameGeometry();
                dlg.move(r.left() + (r.width() - dlg.width()) / 2, r.top() + (r.height() - dlg.height()) / 2);
            }
            dlg.ShowEx(exam, sCaption, bWritable, nAutoCreateID, nDataType);
            return dlg.bUpdateFlag;
        };
        o.diagnose = [](clsExamInfo& exam, const QString& sCaption, bool bWritable) {
            frmDiagnose dlg(Main());
            dlg.Form_ShowEx(exam, sCaption, bWritable);
            return dlg.bOK;
        };
        o.scoringReport = [](clsDevice& bed, Section section, const QString& sCaption, bool bWritable) {
            frmRpt1 dlg(Main());
            // Over the main window, as large as it is.
            OverMain(dlg);
            dlg.Printer = [&dlg](clsDevice& b, int32_t nShowPtr, int32_t nEndPtr, const clsRpt1& rpt,
                                 const QString& sCap) {
                const auto& print = ViewOpeners().print;
                if (!print) return;
                PrintJob job;
                job.sKind = QStringLiteral("Rpt1");
                job.nSelectStart = nShowPtr;
                job.nSelectLen = nEndPtr - nShowPtr;
                job.pRpt1 = &rpt;
                job.over = dlg.frameGeometry();  // the print dialog lies over the report
                print(b, job, sCap);
            };
            dlg.Form_ShowEx(bed, section.nStart, section.nLen, sCaption, bWritable);
            return dlg.bSave;
        };
        o.print = [](clsDevice& bed, const PrintJob& job, const QString& sCaption) {
            if (!BindPrintJob(bed, job)) return;
            report::Ports ports = report::RealPorts();
            ports.askExport = [](const QString& sProposed, int nPages) -> std::optional<QString> {
                frmExport dlg(QApplication::activeWindow());
                dlg.Form_ShowEx(sProposed, nPages);
                if (!dlg.bOK) return std::nullopt;
                return dlg.sFileName;
            };
            frmReport dlg(std::move(ports), Main());
            // Over the window it was asked from, else over the main window's area.
            if (!job.over.isEmpty())
                dlg.setGeometry(job.over);
            else
                OverMain(dlg);
            dlg.Form_ShowEx(sCaption, &bed, job.sKind == u"Partogram" || job.sKind == u"Rpt1");
        };
        o.partogram = [](clsDevice& bed, const QString& sCaption, bool bWritable) {
            frmPartogram dlg(Main());
            OverMain(dlg);
            dlg.Form_ShowEx(bed, sCaption, bWritable);
        };
        o.moveBed = [](int32_t nDeviceNo, const QString& sCaption) {
            frmMoveBed dlg(Main());
            CentreOverMain(dlg);
            dlg.ShowEx(nDeviceNo, sCaption);
            return dlg.bMoveBed;
        };
        return o;
    }();
    return openers;
}

}  // namespace viewcmd
