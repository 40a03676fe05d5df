#pragma once
// The open, save and folder dialogs (Qt's own dialogs, the same on every desktop).
#include <QString>
#include <QStringList>

class QWidget;

namespace mdlFunLib {

// Where a dialog opens: sFile is usually a folder and a pattern ("<folder>/*.trc"), a folder, or a
// file to propose.
struct FileDialogStart {
    QString sFolder;
    QString sName;
};
[[nodiscard]] FileDialogStart FileDialogStartOf(const QString& sFile);
// The two filters: "*.<ext>" (chosen first) and "*.*".
[[nodiscard]] QStringList FileDialogFilters(const QString& sExt);
// The chosen paths as the callers read them: one full path, or with several the folder followed by
// the names, separated by NUL characters (SplitMultiSelect turns that into paths).
[[nodiscard]] QString FileDialogResult(const QStringList& chosen);

// The save (bSave) or open dialog, starting at sFile. True when the user chose; sFile then holds
// the choice. The open dialog takes existing files only; the save dialog needs an existing folder.
bool FileDialog(QString& sFile, const QString& sExt, bool bSave, QWidget* hWndOwner, bool bMultiSelect);

// The folder picker. sPath changes only when a folder was chosen and, with bTestWrite, passes the
// write test; a folder that does not is refused with text 846.
void BrowseFolder(QString& sPath, QWidget* hWndOwner, bool bTestWrite);

}  // namespace mdlFunLib
