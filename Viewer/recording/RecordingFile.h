#pragma once
// How every recording file (trace, trend, NIBP list, analysis result, partogram) is rewritten.
// A file is never cut before a copy of it is safe: the old file is copied to its name followed by
// "." and the time as "hh-mm-ss", cut to zero length and written anew; the copy is removed after a
// good write and kept after a failure, beside the damaged file. A store without items deletes its
// file instead of writing an empty one.
#include <QByteArray>
#include <QString>

namespace recording {

// sFile followed by "." and the current time of the clock in use as "hh-mm-ss" (24-hour clock).
[[nodiscard]] QString BackupName(const QString& sFile);

// Rewrites sFile with bytes under the rule above. On any failure logs "<file> : write fail!" under
// sSource (log only) and returns false; a backup made before the failure stays on disk, and when
// the backup itself cannot be made the old file is left as it was.
[[nodiscard]] bool RewriteFile(const QString& sFile, const QByteArray& bytes, const QString& sSource);

// The save of a store without items: deletes sFile when a file of that name exists. A failed
// delete is only logged (source sSource, "<file> Delete Fail!"); the save still counts as done,
// so the result is always true.
bool DeleteRecordingFile(const QString& sFile, const QString& sSource);

}  // namespace recording
