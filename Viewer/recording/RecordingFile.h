#pragma once
// How every recording file (trace, trend, NIBP list, analysis result, partogram) is rewritten and
// read back. The old file stays whole until the new one is completely on disk: the bytes go to a
// temporary file beside it, are flushed to the disk and then renamed over the old file in one step.
// A kill or power cut at any moment leaves either the old or the new file, and the save needs no
// free space beyond the new file. A store without items deletes its file instead of writing an
// empty one. Files damaged by an earlier program (cut to zero and rewritten in place) are read
// from the newest readable copy beside them.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace recording {

// sFile followed by "." and the current time of the clock in use as "hh-mm-ss" (24-hour clock):
// the name of the backup copies older saves left beside a file.
[[nodiscard]] QString BackupName(const QString& sFile);

// The temporary file a save writes before it takes sFile's place: sFile followed by ".saving",
// so that no check or scan for an extension (".trc", ".mvs", ...) takes it for a recording.
[[nodiscard]] QString TempName(const QString& sFile);

// Puts a file that cannot be read (nor any copy of it) aside, so that no save writes over what
// may be the only record of a monitoring: it is renamed to sFile followed by ".unreadable-" and
// the current time as "yyyymmdd-hhmmss" (and "-2", "-3", ... when that name is taken), a name that
// neither the open-file checks nor the rebuild take for a recording, nor a load for its copy.
// Returns the new name, or an empty text when the rename failed (logged under sSource). sMark
// takes the place of "unreadable" in the name (the entry is renamed whatever it is: a folder, a
// link itself, never what it points to).
[[nodiscard]] QString KeepAside(const QString& sFile, const QString& sSource,
                                const QString& sMark = QStringLiteral("unreadable"));

// Rewrites sFile with bytes under the rule above. On any failure logs "<file> : write fail!" under
// sSource (log only), removes the temporary file and returns false; sFile is then as it was.
[[nodiscard]] bool RewriteFile(const QString& sFile, const QByteArray& bytes, const QString& sSource);

// Copies sSrc to sDst under the same rule (an archive copy is complete or absent). Failures are
// logged as "<src> Copy to <dst> Fail!" under sSource.
[[nodiscard]] bool CopyRecordingFile(const QString& sSrc, const QString& sDst, const QString& sSource);

// The save of a store without items: deletes sFile when a file of that name exists. A failed
// delete is only logged (source sSource, "<file> Delete Fail!"); the save still counts as done,
// so the result is always true.
bool DeleteRecordingFile(const QString& sFile, const QString& sSource);

// The names in a folder that begin with one file name (a bed's stem, or a file), read in one
// pass of the folder: the loads of a bed's files (trace, trend, NIBP list) each look there for
// their spare copies, and a month folder of the archive holds thousands of other names.
class FolderNames {
public:
    // Lists the folder of sStem for the names that begin with sStem's own name.
    explicit FolderNames(const QString& sStem);
    [[nodiscard]] const QString& Folder() const { return m_sFolder; }
    [[nodiscard]] const std::vector<QByteArray>& Names() const { return m_names; }
    // True when every name that may be a spare copy of sFile is among these: sFile lies in this
    // folder and its name begins with the stem's.
    [[nodiscard]] bool Covers(const QString& sFile) const;

private:
    QString m_sFolder;
    QByteArray m_prefix;
    std::vector<QByteArray> m_names;
};

// The copies of sFile a load may fall back to, newest first: the temporary file of a save that
// did not finish and the backup copies "<file>.hh-mm-ss". Only names that begin with sFile's own
// name are looked at: a folder of many recordings costs one listing of names, no status of each.
// pNames: a listing already made that covers sFile (else the folder is listed now).
[[nodiscard]] QStringList SpareCopies(const QString& sFile, const FolderNames* pNames = nullptr);
// Deletes those copies (the file's recording is gone, so are its spares).
void DeleteSpareCopies(const QString& sFile, const FolderNames* pNames = nullptr);

// Reads the newest of sFile and its spare copies that loads through load(path): a copy newer than
// the file (a save killed before its rename) or, when the file does not load (a missing file
// included), the newest copy that does. The file wins a tie. Taking a copy is logged (source
// sSource). Returns the path that was loaded, or an empty text when none loaded. load must leave
// its store empty when it refuses a file. *pFileRefused (when given) tells whether sFile stands
// (not empty) and does not load, also when a newer copy was taken: what the caller must not
// write over. pNames: as for SpareCopies.
QString LoadNewestReadable(const QString& sFile, const std::function<bool(const QString&)>& load,
                           const QString& sSource, bool* pFileRefused = nullptr,
                           const FolderNames* pNames = nullptr);

// Makes the complete temporary file of sFile, which a load took, sFile itself: the rename of the
// save that was killed before it. The next save removes whatever stands under the temporary name
// before it writes, so the only readable copy must not stay there. False (logged under sSource)
// when the rename failed.
bool TakeTempFile(const QString& sFile, const QString& sSource);

}  // namespace recording
