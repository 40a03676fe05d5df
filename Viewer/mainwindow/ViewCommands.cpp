// The sections the bed view prints and scores, the archive drive's free space, and the openers of
// the windows its commands reach.
#include "Viewer/mainwindow/ViewCommands.h"

#include <QApplication>
#include <QProcess>
#include <QStorageInfo>
#include <algorithm>

#include "Viewer/mainwindow/frmMoveBed.h"
#include "Viewer/mainwindow/frmPartogram.h"
#include "Viewer/mainwindow/frmPatient.h"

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

// A dialog centred over the window that is active when it opens.
void CentreOverActive(QWidget& dlg) {
    const QWidget* over = QApplication::activeWindow();
    if (over == nullptr) return;
    const QRect r = over->frameGeometry();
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
        o.partogram = [](clsDevice& bed, const QString& sCaption, bool bWritable) {
            frmPartogram dlg(QApplication::activeWindow());
            CentreOverActive(dlg);
            dlg.Form_ShowEx(bed, sCaption, bWritable);
        };
        o.moveBed = [](int32_t nDeviceNo, const QString& sCaption) {
            frmMoveBed dlg(QApplication::activeWindow());
            CentreOverActive(dlg);
            dlg.ShowEx(nDeviceNo, sCaption);
            return dlg.bMoveBed;
        };
        return o;
    }();
    return openers;
}

}  // namespace viewcmd
