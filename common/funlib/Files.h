#pragma once
// Checking, deleting and copying files (also by wildcard), emptying a file before it is rewritten,
// making folder chains, testing that a folder is writable, counting files and splitting paths.
// Paths use "/"; a folder is held without a trailing "/". A file exists for these routines when it
// is a plain file that is not hidden: folders and dot-files count as missing. Wildcards "*" and "?"
// are allowed in the file-name part where said; "[" and "]" are plain characters, and a pattern
// ending in ".*" also matches the name without any extension, as file searches always did.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace mdlFunLib {

// Results of CheckFile.
inline constexpr int32_t kFileOK = 0;
inline constexpr int32_t kFileEmpty = -1;
inline constexpr int32_t kFileNotFound = -2;
inline constexpr int32_t kFileNoName = -3;
inline constexpr int32_t kFileCheckFail = -4;

// 0 when the file exists and is not empty; -3 empty name, -2 not found, -1 length 0 (each shown in a
// critical box when bShowMsg), -4 when it exists but cannot be read (logged).
int32_t CheckFile(const QString& sFile, bool bShowMsg);

// Deletes every file sFile names (wildcards allowed). True when deleted or nothing matched; false
// (logged, shown unless bLogOnly) when a file could not be deleted.
bool DelFileEx(const QString& sFile, bool bLogOnly);

// Copies sSrc (wildcards allowed) into the folder sDst, or to the file sDst when sSrc names one file
// and sDst is not a folder; missing target folders are made. An existing target is replaced after a
// Yes to the question, or at once with bNoConfirm. True only when every matching file was copied.
// bSilent is kept for the callers: the copy shows no progress window either way.
bool CopyFileEx(const QString& sSrc, const QString& sDst, bool bNoConfirm, bool bSilent, bool bLogOnly);

// Copies one file over sDst (an existing target is replaced). False (logged) when sSrc is missing or
// the copy fails.
bool CopyFile(const QString& sSrc, const QString& sDst, bool bLogOnly);

// Puts a whole copy of the regular file sSrc at sDst (through WholeFile): written under a new private
// name beside sDst,
// given sSrc's permission bits (and, with bKeepTime, its modification time), then renamed over the
// entry sDst itself. A link standing at sDst is replaced, never written through; a half copy never
// stands under the real name. A source that is no regular file (a FIFO, a socket, a device) is
// refused without being read. fill, when set, writes the new file (given as the path of an empty
// file) in place of a byte copy of sSrc: a database copies itself consistently. False with the
// reason in *sWhy (may be null).
using FillFile = std::function<bool(const QString& sNewFile, QString* sWhy)>;
bool ReplaceWithCopy(const QString& sSrc, const QString& sDst, bool bKeepTime, QString* sWhy,
                     const FillFile& fill = {});

// Whether anything stands under the name, a link (also one that points nowhere) included: a copy or
// export asks before it replaces what is there.
[[nodiscard]] bool EntryExists(const QString& sPath);

// Whether a folder between sRoot and the file sPath inside it is a link (also one that points
// nowhere): in a folder others may write, a file is not written through one.
[[nodiscard]] bool LinkOnTheWay(const QString& sRoot, const QString& sPath);

// True when the folder exists afterwards, made with all its missing parents, each no more open
// than the folder it is made in (NewModeIn).
bool MakeDirEx(const QString& sPath);

// The mode an entry made in sFolder gets: nWanted less the umask, and no bit for the group or
// others that the folder does not give them (a file of a 0700 folder is 0600, of a 0755 one 0644
// at most). The owner's bits of nWanted are kept.
[[nodiscard]] int NewModeIn(const QString& sFolder, int nWanted);

// True when the folder exists (made when missing) and a test file can be made and deleted in it. The
// test file gets a name of its own, made only when nothing stands under it (no existing file or link
// is ever opened), and is removed again.
[[nodiscard]] bool FolderWritable(const QString& sPath);

// Files in the folder and, recursively, in all its subfolders (hidden ones included).
[[nodiscard]] int64_t CountFiles(const QString& sPath);

// The text before the last "/"; a text without any "/" written the Windows way is split at its last
// "\" instead. Empty when there is none.
[[nodiscard]] QString GetParentPath(const QString& sPath);

// Full paths of a multiple-choice dialog result (the folder, then names, separated by NUL
// characters), at most conMaxWinCount of them; a result without NUL is one path. Returns the count.
int32_t SplitMultiSelect(const QString& sResult, QStringList& sFiles);

// A byte count as text: below 1024 the number, then "0.00" followed by K, M or G.
[[nodiscard]] QString SizeToStr(double fBytes);

// The plain files a name or wildcard pattern matches, in name order, as full paths.
[[nodiscard]] QStringList MatchFiles(const QString& sPattern);

}  // namespace mdlFunLib
