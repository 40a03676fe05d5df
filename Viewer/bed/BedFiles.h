#pragma once
// What the bed's files share: the companion files of a file stem, the part of a file name that
// comes from typed patient data, and whose lock file a lock is.
#include <QString>
#include <QStringList>

namespace mdlBedFiles {

// The extensions of a bed's files beside its stem (the bed's configuration file is not one).
[[nodiscard]] const QStringList& CompanionExtensions();

// The file of a stem with this extension: stem + sExt, or, when that does not exist, the file
// beside it whose name differs only in the extension's letter case (a recording made on a
// system that ignores case, such as "BED.TRC" with "BED.MVS"); stem + sExt again when neither is
// there, so a new file gets the usual name. Beside traces whose names differ only in the
// extension's case (two recordings), only the companion in the case of the trace the stem opens.
[[nodiscard]] QString CompanionFile(const QString& sStem, const QString& sExt);

// The file of a stem with this extension spelled in the letter case of a trace's own extension
// sTraceExt (".TRC": "X.MVS"; ".Trc": "X.Mvs"), whether it exists or not: the files of a trace its
// stem does not open (a case twin, "X.TRC" beside "X.trc"), never the other recording's. With
// sTraceExt empty, CompanionFile.
[[nodiscard]] QString SpelledFile(const QString& sStem, const QString& sExt, const QString& sTraceExt);

// A typed text made safe as part of a file name: path separators, ".." and control characters
// are removed.
[[nodiscard]] QString SafeFilePart(const QString& s);
// A character no file name takes from typed text: the control characters, and the bidirectional
// controls, which would show a file name in another order than it has.
[[nodiscard]] bool IsFileNameControl(QChar c);

// The name this station writes into its lock files.
[[nodiscard]] QString ComputerName();
// True when a lock file's first line names this station.
[[nodiscard]] bool IsOwnLock(const QString& sFirstLine);

}  // namespace mdlBedFiles
