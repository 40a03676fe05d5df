#pragma once
// An archived exam's own files and the work on them as a whole: which files belong to an exam
// (its stored stem with each of the recording's extensions, by exact name), deleting them with the
// row, and copying the files of chosen exams to another folder (a stick, a share). Deleting and
// copying take the same list, so they agree on what an exam's files are.
#include <QString>
#include <QStringList>
#include <optional>

namespace db {

// Whether a file lies inside the archive folder is decided here alone, by resolved paths: every
// link followed, "." and ".." taken as the system takes them, and the folder's boundary respected
// (/archive-old/x is not inside /archive). A name that does not exist yet is resolved up to its
// deepest existing folder; after a missing part a ".." could only be taken literally, so such a
// path is never inside.

// The path as the system resolves it (absolute, no link, no "." or ".."), also for a name that
// does not exist yet; empty when a missing part is followed by "." or "..".
[[nodiscard]] QString ResolvedPath(const QString& sPath);

// Where sPath lies inside the archive folder sDBPath, relative to it: the name as given when it
// lies below the folder also by its written form, else the resolved one (a link into the folder).
// Nothing when its resolved path is not below the folder's, or sDBPath is empty.
[[nodiscard]] std::optional<QString> PathInArchive(const QString& sPath, const QString& sDBPath);

// sPath lies inside the archive folder sDBPath (see PathInArchive).
[[nodiscard]] bool InsideArchive(const QString& sPath, const QString& sDBPath);

// The extensions of an exam's files beside its stem: trace, trend, NIBP list, analysis results,
// partogram.
[[nodiscard]] const QStringList& ExamFileExtensions();

// The text an exam's row keeps for its stem sRel (relative to the archive folder, every byte kept):
// a byte that is no text the way a person reads it (mdlFunLib::ReadablePath: "Ren\xE9e"), and a
// backslash that would read as such an escape (or as "\x5C") written "\x5C". So two names are
// never one row text: "Ren\xE9e" written with those four characters is "Ren\x5CxE9e".
[[nodiscard]] QString RowStem(const QString& sRel);

// The text an exam's row keeps for its trace at sRel (relative to the archive folder): the stem
// (RowStem of the name without ".trc") for every trace its stem opens; for a trace its stem does not
// open (a case twin: "X.TRC" beside "X.trc", two recordings) the trace's own name with its
// extension, so each twin has a row that names exactly its file. Empty when that name, taken as a
// stem, has a trace of its own ("X.TRC.trc"): no row could name the twin unambiguously. A name that
// is no trace's keeps its RowStem whole.
[[nodiscard]] QString RowPath(const QString& sDBPath, const QString& sRel);

// The path of an exam's files without their extension, for the stem stored in its row: the bytes
// its text stands for (RowStem's inverse). A row an older rebuild wrote for a name holding the
// characters themselves reaches them when no file stands under the bytes. The path holds every
// byte (mdlFunLib::PathText). For a row that names its trace itself ("X.TRC"), that name without
// the extension.
[[nodiscard]] QString ExamBase(const QString& sDBPath, const QString& sStem);

// The extension as the trace of a row that names its trace itself (RowPath: "X.TRC") spells it,
// in whose letter case the exam's other files are named ("X.MVS"); empty for a row's stem.
[[nodiscard]] QString TraceSpelling(const QString& sDBPath, const QString& sStem);

// When files stand under both readings of a row's text (the bytes it stands for and its
// characters as written, which an older rebuild gave the same text), the written one's base path:
// such a row may be either exam's.
[[nodiscard]] std::optional<QString> OtherReading(const QString& sDBPath, const QString& sStem);

// The trace an exam's row opens: under ExamBase, its extension in whatever letter case it stands
// ("X.TRC" copied from FAT media); for a row that names its trace itself, exactly that file.
[[nodiscard]] QString ExamTrace(const QString& sDBPath, const QString& sStem);

// The full paths an exam's files may have (whether they exist or not), for the stem stored in its
// row (relative to the archive folder, found as ExamBase finds it), each as it stands whatever its
// extension's letter case ("X.TRC"), for a row that names its trace itself each spelled in that
// trace's case (TraceSpelling); a "*" or "?" is a character of the name. Empty for a Windows
// text (backslashes and no "/") under which no file of the exam stands at the archive's top: it
// names no file here. Nothing when the stem is empty or absolute, or its files' folder lies outside
// the archive folder (".."); a link standing at one of the names is that entry, not its target.
[[nodiscard]] std::optional<QStringList> ExamFilePaths(const QString& sDBPath, const QString& sStem);

// The exam number a file's name begins with ("<number>-..."): its ASCII digits before the first
// "-", read from the name's bytes whatever the rest holds, as far as the row's number holds them
// (a 32-bit column: up to 2147483647, leading zeros allowed). 0 for any other name.
[[nodiscard]] int32_t NumberOfName(const QString& sName);

// Copies the files of the exams with these stored stems into sDest: each exam's files are staged
// in a private temporary folder first, then all of them go into sDest together (an existing file
// there is replaced only after a Yes). A file that cannot be staged, or an exam without any file,
// is logged as "<source> Copy to <destination> Fail!" and the others still go. Returns the number
// of files that arrived in sDest (0: nothing was copied), or -1 when the staging folder could not
// be made.
int CopyExamFiles(const QString& sDBPath, const QStringList& stems, const QString& sDest);

}  // namespace db
