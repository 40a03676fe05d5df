#pragma once
// An archived exam's own files and the work on them as a whole: which files belong to an exam
// (its stored stem with each of the recording's extensions, by exact name), deleting them with the
// row, and copying the files of chosen exams to another folder (a stick, a share). Deleting and
// copying take the same list, so they agree on what an exam's files are.
#include <QString>
#include <QStringList>
#include <optional>

namespace db {

// The extensions of an exam's files beside its stem: trace, trend, NIBP list, analysis results,
// partogram.
[[nodiscard]] const QStringList& ExamFileExtensions();

// The full paths an exam's files may have (whether they exist or not), for the stem stored in its
// row (relative to the archive folder). Nothing when the stem would lead out of the archive folder
// or names more than one file (empty, absolute, "..", a backslash or a wildcard).
[[nodiscard]] std::optional<QStringList> ExamFilePaths(const QString& sDBPath, const QString& sStem);

// Copies the files of the exams with these stored stems into sDest: each exam's files are staged
// in a private temporary folder first, then all of them go into sDest together (an existing file
// there is replaced only after a Yes). A file that cannot be staged, or an exam without any file,
// is logged as "<source> Copy to <destination> Fail!" and the others still go. Returns the number
// of files staged (0: sDest was not touched), or -1 when the staging folder could not be made.
int CopyExamFiles(const QString& sDBPath, const QStringList& stems, const QString& sDest);

}  // namespace db
