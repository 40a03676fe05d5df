#pragma once
// One run of the archive backup, without a window: walks the archive folder tree and copies every
// visible file whose copy in the backup folder is missing or has another modification time.
// Nothing is ever deleted from the backup folder. File names keep their letter case (on Linux
// another case is another file); each copy is written under a new private name beside its place,
// given the original's permission bits and modification time, and renamed over the entry when whole
// (a link standing there is replaced, not written through), so that an unchanged file is not copied
// again by the next run and a stopped or killed run leaves no half file under a real name (its
// temporary files, named by mdlFunLib::IsLeftoverName, are removed by the next run). Folders are
// made with the mode of the archive's folder; a link standing in the backup folder where a file or
// folder goes is replaced, never written through or entered.
// Hidden files and folders (a leading ".") are counted for the progress but not copied; links and
// special files (FIFOs, sockets, devices) are neither opened nor counted. Every entry is taken
// whatever bytes its name holds (mdlFunLib::ListFolder); the log names it readably. A backup folder
// that is the archive folder, lies inside it or holds it is refused before anything is made: a copy
// inside what it saves is no backup, and a copy around it would map a copy of the archive standing
// inside it onto the archive's own files. Folders are compared by device and inode, so another
// mount of the archive (a share mounted twice, a bind mount) is met as the archive; a mount that
// reports another device (an overlay, a FUSE mount beside a kernel one) is met by the run's mark
// (FolderMark) in the archive (and, while the target is checked, in every folder below it on the
// archive's device), looked for on the target's way, in every folder the target holds,
// in every folder the walk writes into and in every folder it walks; nothing is written into a
// folder of the archive, and no folder of it, nor the backup itself, is walked (a folder left out
// so makes the run not complete). The backup's own mark stands in its top folder: a top folder
// that lost it (a disk pulled, a share dropped, leaving the bare mount point) ends the run, not
// complete, before anything more is written. A file that cannot be copied is logged and counted,
// and the run goes on with the others.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "common/funlib/FolderWalk.h"

class clsDB;

namespace db {

class FolderMark;

class BackupRun {
public:
    // kDone: every file is in the backup; kFailed: the walk ended, some files are not; kRefused:
    // the backup folder lies inside the archive folder, nothing was done.
    enum class Outcome { kDone, kStopped, kFailed, kRefused };

    // Whether sDest is the archive folder sSource, lies inside it or holds it, compared as folders
    // (device and inode: the target's existing folders against every folder of the archive, and the
    // archive's folders above it against the target; then by a mark left in the archive for the
    // check, for a mount that reports another device), or cannot be resolved and so might.
    [[nodiscard]] static bool InsideArchive(const QString& sSource, const QString& sDest);

    BackupRun(QString sSourceRoot, QString sDestRoot);

    // Called after every file (hidden ones too) with the files done and the total counted at the
    // start; the window moves its bar there and lets pending events run (a click on Stop).
    std::function<void(int64_t nDone, int64_t nTotal)> progress;

    // The embedded database file of d, when it lies in the source tree, is copied through d's own
    // connection (one consistent state, whatever the viewer writes meanwhile) instead of byte by
    // byte; its journal files are left out.
    void CopyDatabaseThrough(clsDB& d);

    // Regular files in the source tree, hidden ones and those in hidden folders included.
    [[nodiscard]] int64_t CountTotal() const;

    // The walk. Stop (from the progress callback) ends it after the file in hand.
    Outcome Run();
    void Stop() { m_bStop = true; }

    [[nodiscard]] int64_t FilesDone() const { return m_nDone; }
    [[nodiscard]] int64_t FilesCopied() const { return m_nCopied; }
    [[nodiscard]] int64_t FilesTotal() const { return m_nTotal; }
    // Files (or folders) that could not be copied or made, and the first of them with its reason.
    [[nodiscard]] int64_t FilesFailed() const { return m_nFailed; }
    [[nodiscard]] QString FirstFailure() const { return m_sFirstFailure; }
    // What the user is told of a run that could not copy every file: how many failed, and the
    // first of them with its reason (each one is in the error log).
    [[nodiscard]] QString FailureText() const;

    // Copies one file to sDst whole, with sSrc's permission bits and modification time.
    static bool CopyWhole(const QString& sSrc, const QString& sDst, QString* sWhy = nullptr);

    // Called once the run's mark stands in the archive, with its path (a test puts a copy of it
    // where another mount would show the archive).
    std::function<void(const QString& sMark)> markMade;

private:
    using Ids = std::set<std::pair<dev_t, ino_t>>;
    // The folders of the archive's tree (the archive's own included), each once.
    static void CollectFolders(const QString& sFolder, Ids& ids);
    // InsideArchive by resolved paths and by device and inode alone.
    [[nodiscard]] static bool InsideByIds(const QString& sSource, const QString& sDest);
    // Whether one of the marks shows on the target's way (resolved paths), or in any folder the
    // target holds.
    [[nodiscard]] static bool MarkSeen(const std::vector<const FolderMark*>& marks, const QString& sTarget);
    // Whether the archive sFrom (holding the run's mark top), or any folder below it, shows there.
    [[nodiscard]] static bool ArchiveShown(const QString& sFrom, const FolderMark& top,
                                           const QString& sTarget);
    // The backup's top folder still holds the run's mark (its disk or share has not gone); when it
    // does not, the run is failed once and writes nothing more.
    bool TargetStands();
    void SearchFiles(const QString& sFolder, const QString& sCopy);
    [[nodiscard]] int64_t CountIn(const QString& sFolder, Ids& seen) const;
    // The folder shows the archive or the backup by the run's marks (another mount of either).
    [[nodiscard]] bool Marked(const QString& sFolder) const;
    // Counts a file or folder that could not be copied or made and logs it (sLogText, or sWhat).
    void Failed(const QString& sWhat, const QString& sWhy,
                const QString& sSource = QStringLiteral("frmBackup.SearchFiles"),
                const QString& sLogText = {});
    bool CopyFile(const QString& s, const struct stat& st, const QString& d, QString* sWhy) const;

    QString m_sSource;
    QString m_sDest;
    clsDB* m_database = nullptr;
    std::optional<mdlFunLib::FolderId> m_databaseFile;
    Ids m_archiveFolders;
    Ids m_walked;
    const FolderMark* m_archiveMark = nullptr;
    const FolderMark* m_backupMark = nullptr;
    bool m_bStop = false;
    QString m_sTop;        // the backup's top folder as the walk writes into it
    bool m_bLost = false;  // the top folder lost the run's mark
    int64_t m_nDone = 0;
    int64_t m_nCopied = 0;
    int64_t m_nTotal = 0;
    int64_t m_nFailed = 0;
    QString m_sFirstFailure;
};

}  // namespace db
