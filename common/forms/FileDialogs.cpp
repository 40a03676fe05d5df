/*
 * Runs Qt's file and folder dialogs and hands the choice back through the caller's string, which
 * stays as it was on cancel or refusal. FileDialog gets its starting place and filters from the
 * small helpers here and packs several chosen paths into one text; BrowseFolder picks a folder and
 * can test it for writing.
 */
#include "common/forms/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/mdlDefine.h"

namespace mdlFunLib {

FileDialogStart FileDialogStartOf(const QString& sFile) {
    if (sFile.isEmpty()) return {};
    const QFileInfo fi(sFile);
    if (fi.isDir()) return {sFile, QString()};
    const QString name = fi.fileName();
    const QString folder = GetParentPath(sFile);
    if (name.contains(u'*') || name.contains(u'?')) return {folder, QString()};
    return {folder, name};
}

QStringList FileDialogFilters(const QString& sExt) {
    const QString pattern = QStringLiteral("*.") + sExt;
    // Qt matches by the part in parentheses, so "*.* (*)" also shows names without a dot.
    return {pattern + QStringLiteral(" (") + pattern + u')', QStringLiteral("*.* (*)")};
}

QString FileDialogResult(const QStringList& chosen) {
    if (chosen.isEmpty()) return {};
    if (chosen.size() == 1) return chosen.first();
    // The first path gives the folder for all, since the choices of one dialog share it. Choosing
    // a.trc and b.trc gives the folder, NUL, a.trc, NUL, b.trc.
    QString result = GetParentPath(chosen.first());
    for (const QString& path : chosen) result += QChar(0) + QFileInfo(path).fileName();
    return result;
}

bool FileDialog(QString& sFile, const QString& sExt, bool bSave, QWidget* hWndOwner, bool bMultiSelect) {
    QFileDialog dlg(hWndOwner);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (bSave) {
        // The save dialog never asked before replacing: its callers name their own output files.
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dlg.setFileMode(bMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    const QStringList filters = FileDialogFilters(sExt);
    dlg.setNameFilters(filters);
    dlg.selectNameFilter(filters.first());
    const FileDialogStart start = FileDialogStartOf(sFile);
    // A starting folder that no longer exists is passed over, and the dialog opens at Qt's own
    // default.
    if (!start.sFolder.isEmpty() && QFileInfo(start.sFolder).isDir()) dlg.setDirectory(start.sFolder);
    if (!start.sName.isEmpty()) dlg.selectFile(start.sName);
    if (dlg.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dlg.selectedFiles();
    if (chosen.isEmpty()) return false;
    if (bSave && !QFileInfo(GetParentPath(chosen.first())).isDir()) return false;
    sFile = bMultiSelect ? FileDialogResult(chosen) : chosen.first();
    return true;
}

void BrowseFolder(QString& sPath, QWidget* hWndOwner, bool bTestWrite) {
    QFileDialog dlg(hWndOwner);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    dlg.setFileMode(QFileDialog::Directory);
    if (QFileInfo(sPath).isDir()) dlg.setDirectory(sPath);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    QString path = dlg.selectedFiles().first();
    // One trailing "/" goes; the root stays "/".
    if (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    if (bTestWrite && !FolderWritable(path)) {
        MyMsgBox(path + QStringLiteral("\r\n") + LangStr(846), msgbox::kExclamation, QString());
        return;
    }
    sPath = path;
}

}  // namespace mdlFunLib
