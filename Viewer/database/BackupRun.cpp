#include "Viewer/database/BackupRun.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <utility>

#include "Viewer/database/ArchiveFiles.h"
#include "Viewer/database/FolderMark.h"
#include "Viewer/database/clsDB.h"
#include "common/funlib/OwnerOnly.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace db {

namespace {

using mdlFunLib::FolderEntry;
using mdlFunLib::PathBytes;
using mdlFunLib::ReadablePath;

QString Trimmed(QString s) {
    while (s.size() > 1 && s.endsWith(u'/')) s.chop(1);
    return s;
}

QString Join(const QString& sFolder, const QString& sName) {
    return sFolder == QStringLiteral("/") ? sFolder + sName : sFolder + u'/' + sName;
}

std::pair<dev_t, ino_t> Key(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}

// The files a live connection of the embedded database keeps beside it: copied apart from the
// database they would not match it (a journal would be played over the copy when it is opened).
bool IsDatabaseCompanion(const QString& sName) {
    const QString base = clsDB::EmbeddedFileName();
    return sName == base + QStringLiteral("-journal") || sName == base + QStringLiteral("-wal") ||
           sName == base + QStringLiteral("-shm");
}

// The copy at d is up to date: a regular file (not a link standing there) with the original's
// modification time, to the millisecond (what every file system the backup may go to keeps).
bool UpToDate(const struct stat& original, const QString& d) {
    struct stat st {};
    if (::lstat(PathBytes(d).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return st.st_mtim.tv_sec == original.st_mtim.tv_sec &&
           st.st_mtim.tv_nsec / 1000000 == original.st_mtim.tv_nsec / 1000000;
}

// Makes the folder sCopy for the archive's folder with its mode, so a folder only its owner may
// list stays so in the backup. A link standing there is replaced by the folder, never entered.
QString MakeFolderCopy(mode_t mode, const QString& sCopy) {
    struct stat dst {};
    const QByteArray copy = PathBytes(sCopy);
    if (::lstat(copy.constData(), &dst) == 0 && S_ISLNK(dst.st_mode) && ::unlink(copy.constData()) != 0)
        return mdlFunLib::SystemReason(errno);
    // Made private first, then given the original's mode (mkdir's mode is cut by the umask).
    if (::mkdir(copy.constData(), 0700) != 0 && errno != EEXIST) return mdlFunLib::SystemReason(errno);
    if (!mdlFunLib::SetFolderMode(sCopy, static_cast<int>(mode & 0777)))
        return mdlFunLib::SystemReason(ENOTDIR);
    return {};
}

// The identities of the existing folders on the way to sPath (a resolved path), sPath's own
// included when it exists.
std::vector<mdlFunLib::FolderId> FoldersOnTheWay(const QString& sPath) {
    std::vector<mdlFunLib::FolderId> ids;
    for (QString at = sPath;; at = at.left(std::max<qsizetype>(at.lastIndexOf(u'/'), 1))) {
        if (const auto id = mdlFunLib::IdOf(at, true)) ids.push_back(*id);
        if (at == QStringLiteral("/") || !at.contains(u'/')) break;
    }
    return ids;
}

}  // namespace

BackupRun::BackupRun(QString sSourceRoot, QString sDestRoot)
    : m_sSource(Trimmed(QDir(sSourceRoot).absolutePath())),
      m_sDest(Trimmed(QDir(sDestRoot).absolutePath())) {}

void BackupRun::CopyDatabaseThrough(clsDB& d) {
    if (d.nDBType != 0 || !d.bInitOK) return;
    m_database = &d;
    m_databaseFile = mdlFunLib::IdOf(d.EmbeddedFile(), true);
}

void BackupRun::CollectFolders(const QString& sFolder, Ids& ids) {
    std::vector<FolderEntry> entries;
    if (!mdlFunLib::ListFolder(sFolder, entries)) return;
    for (const FolderEntry& e : entries)
        if (e.IsFolder() && ids.insert(Key(e.st)).second) CollectFolders(Join(sFolder, e.sName), ids);
}

bool BackupRun::InsideByIds(const QString& sSource, const QString& sDest) {
    const QString sTarget = ResolvedPath(sDest);
    // A target that cannot be resolved (".." after a folder that is missing) may lie anywhere, the
    // archive included: making it could make folders there.
    if (sTarget.isEmpty()) return true;
    const QString sFolder = ResolvedPath(sSource);
    if (db::InsideArchive(sDest, sSource) || (!sFolder.isEmpty() && sTarget == sFolder)) return true;
    struct stat root {};
    if (sFolder.isEmpty() || ::stat(PathBytes(sFolder).constData(), &root) != 0 || !S_ISDIR(root.st_mode))
        return false;
    // Inside: a folder on the target's way is one of the archive's, reached by another path (a
    // second mount of the share, a bind mount of the archive or of a folder in it).
    Ids archive{Key(root)};
    CollectFolders(sFolder, archive);
    const std::vector<mdlFunLib::FolderId> way = FoldersOnTheWay(sTarget);
    for (const mdlFunLib::FolderId& id : way)
        if (archive.count({id.dev, id.ino}) != 0) return true;
    // Around: the target is a folder above the archive, by whatever path.
    if (way.empty() || mdlFunLib::IdOf(sTarget, true) != way.front()) return false;
    for (const mdlFunLib::FolderId& above : FoldersOnTheWay(sFolder))
        if (above == way.front()) return true;
    return false;
}

bool BackupRun::MarkSeen(const std::vector<const FolderMark*>& marks, const QString& sTarget) {
    // Inside: a folder on the target's way is the archive or one of its folders.
    for (QString at = sTarget;; at = at.left(std::max<qsizetype>(at.lastIndexOf(u'/'), 1))) {
        for (const FolderMark* m : marks)
            if (m->In(at)) return true;
        if (at == QStringLiteral("/") || !at.contains(u'/')) break;
    }
    // Around: a folder anywhere in the target shows the archive or one of its folders, under
    // whatever mount (an overlay whose upper layer is the archive's parent shows it at
    // <target>/<archive's name>; a copy of the archive standing in it, reached back through the
    // target). The walk would write into it, or copy the archive into the folders that hold it.
    std::map<QString, const FolderMark*> byName;
    for (const FolderMark* m : marks) byName[m->Name()] = m;
    Ids seen;
    std::function<bool(const QString&)> holds = [&](const QString& at) {
        std::vector<FolderEntry> entries;
        if (!mdlFunLib::ListFolder(at, entries)) return false;
        for (const FolderEntry& e : entries)
            if (const auto m = byName.find(e.sName); e.IsFile() && m != byName.end() && m->second->In(at))
                return true;
        for (const FolderEntry& e : entries)
            if (e.IsFolder() && seen.insert(Key(e.st)).second && holds(Join(at, e.sName))) return true;
        return false;
    };
    return holds(sTarget);
}

bool BackupRun::ArchiveShown(const QString& sFrom, const FolderMark& top, const QString& sTarget) {
    // The run's marks in the archive's folders below its top, held while the target is looked at:
    // a mount that shows only a folder below the archive (its year folder, under another device)
    // shows one of them. Folders of other mounts standing inside the archive are not the archive's
    // own (the backup's disk may be one of them) and are left unmarked.
    std::vector<std::unique_ptr<FolderMark>> below;
    struct stat root {};
    if (::stat(PathBytes(sFrom).constData(), &root) != 0) return MarkSeen({&top}, sTarget);
    Ids seen;
    std::function<void(const QString&)> markBelow = [&](const QString& at) {
        std::vector<FolderEntry> entries;
        if (!mdlFunLib::ListFolder(at, entries)) return;
        for (const FolderEntry& e : entries) {
            if (!e.IsFolder() || e.st.st_dev != root.st_dev || !seen.insert(Key(e.st)).second) continue;
            const QString sub = Join(at, e.sName);
            // Another mount of the archive inside it: its folders are marked already.
            if (top.In(sub)) continue;
            auto m = std::make_unique<FolderMark>(sub);
            if (m->Made()) below.push_back(std::move(m));
            markBelow(sub);
        }
    };
    markBelow(sFrom);
    std::vector<const FolderMark*> marks{&top};
    for (const auto& m : below) marks.push_back(m.get());
    return MarkSeen(marks, sTarget);
}

bool BackupRun::TargetStands() {
    if (m_bLost) return false;
    if (m_backupMark->In(m_sTop)) return true;
    // A disk pulled or a share dropped leaves its bare mount point, on the disk beneath: nothing
    // more is written there, and the run is not complete.
    m_bLost = true;
    Failed(m_sDest, LangStr(845) + QStringLiteral(" ") +
                        QStringLiteral("The backup folder is no longer the one the run began in (its disk or "
                                       "share went away); nothing more was written."));
    return false;
}

bool BackupRun::InsideArchive(const QString& sSource, const QString& sDest) {
    if (InsideByIds(sSource, sDest)) return true;
    const QString sFolder = ResolvedPath(sSource);
    if (sFolder.isEmpty()) return false;
    const FolderMark mark(sFolder);
    return mark.Made() && ArchiveShown(sFolder, mark, ResolvedPath(sDest));
}

int64_t BackupRun::CountIn(const QString& sFolder, Ids& seen) const {
    std::vector<FolderEntry> entries;
    (void)mdlFunLib::ListFolder(sFolder, entries);
    int64_t n = 0;
    for (const FolderEntry& e : entries) {
        if (e.IsFile() && !FolderMark::IsMarkName(e.sName)) ++n;
        if (e.IsFolder() && seen.insert(Key(e.st)).second && !Marked(Join(sFolder, e.sName)))
            n += CountIn(Join(sFolder, e.sName), seen);
    }
    return n;
}

bool BackupRun::Marked(const QString& sFolder) const {
    return (m_archiveMark != nullptr && m_archiveMark->In(sFolder)) ||
           (m_backupMark != nullptr && m_backupMark->In(sFolder));
}

int64_t BackupRun::CountTotal() const {
    const QString sFrom = ResolvedPath(m_sSource);
    const std::optional<mdlFunLib::FolderId> root = mdlFunLib::IdOf(sFrom, true);
    if (!root) return 0;
    Ids seen{{root->dev, root->ino}};
    return CountIn(sFrom, seen);
}

BackupRun::Outcome BackupRun::Run() {
    m_bStop = false;
    m_nDone = 0;
    m_nCopied = 0;
    m_nFailed = 0;
    m_sFirstFailure.clear();
    m_nTotal = 0;
    if (InsideByIds(m_sSource, m_sDest)) return Outcome::kRefused;
    struct stat root {};
    if (::stat(PathBytes(m_sSource).constData(), &root) != 0 || !S_ISDIR(root.st_mode)) {
        Failed(m_sSource + QStringLiteral(" -> ") + m_sDest, LangStr(845));
        return Outcome::kFailed;
    }
    // The walk starts at the folders themselves: the archive setting or the backup folder may be
    // a link to a share, which is followed there and nowhere below.
    const QString sFrom = ResolvedPath(m_sSource);
    // The archive is known by its mark however it is reached; an archive that cannot take it
    // cannot be told from another mount of itself, and is not walked.
    const FolderMark archiveMark(sFrom);
    if (!archiveMark.Made()) {
        Failed(m_sSource, LangStr(845) + QStringLiteral(" ") + archiveMark.Why());
        return Outcome::kFailed;
    }
    if (markMade) markMade(archiveMark.Path());
    if (ArchiveShown(sFrom, archiveMark, ResolvedPath(m_sDest))) return Outcome::kRefused;
    if (!mdlFunLib::MakeDirEx(m_sDest)) {
        Failed(m_sSource + QStringLiteral(" -> ") + m_sDest, LangStr(845));
        return Outcome::kFailed;
    }
    const QString sTop = ResolvedPath(m_sDest);
    // The backup's own mark: a folder of the archive that shows the backup (a mount of the backup
    // disk inside the archive) is never walked, which would copy the backup into itself.
    const FolderMark backupMark(sTop);
    if (!backupMark.Made()) {
        Failed(m_sDest, LangStr(845) + QStringLiteral(" ") + backupMark.Why());
        return Outcome::kFailed;
    }
    m_archiveMark = &archiveMark;
    m_backupMark = &backupMark;
    m_sTop = sTop;
    m_bLost = false;
    m_archiveFolders = {Key(root)};
    CollectFolders(sFrom, m_archiveFolders);
    // The backup's top folder is never more open than the archive's: what only its owner may list
    // stays so in the copy, also when the folder was there before.
    struct stat top {};
    if (::stat(PathBytes(sTop).constData(), &top) == 0 && (top.st_mode & 0777 & ~root.st_mode) != 0)
        (void)mdlFunLib::SetFolderMode(sTop, static_cast<int>(top.st_mode & root.st_mode & 0777));
    m_nTotal = CountTotal();
    m_walked = {Key(root)};
    SearchFiles(sFrom, sTop);
    m_archiveMark = nullptr;
    m_backupMark = nullptr;
    if (m_bLost) return Outcome::kFailed;
    if (m_bStop) return Outcome::kStopped;
    return m_nFailed > 0 ? Outcome::kFailed : Outcome::kDone;
}

void BackupRun::Failed(const QString& sWhat, const QString& sWhy, const QString& sSource,
                       const QString& sLogText) {
    ++m_nFailed;
    const QString sShown = ReadablePath(sWhat);
    if (m_sFirstFailure.isEmpty()) m_sFirstFailure = sShown + QStringLiteral(": ") + sWhy;
    // Each one stays in the error log; the user is told once, when the run ends.
    mdlFunLib::LogError(sSource, sLogText.isEmpty() ? sShown : ReadablePath(sLogText), 0, {0, sWhy});
}

QString BackupRun::FailureText() const {
    return LangStr(826) + QStringLiteral(" %1\r\n").arg(m_nFailed) + m_sFirstFailure;
}

bool BackupRun::CopyWhole(const QString& sSrc, const QString& sDst, QString* sWhy) {
    return mdlFunLib::ReplaceWithCopy(sSrc, sDst, true, sWhy);
}

bool BackupRun::CopyFile(const QString& s, const struct stat& st, const QString& d, QString* sWhy) const {
    if (!m_database || !m_databaseFile || mdlFunLib::IdOf(st) != *m_databaseFile)
        return CopyWhole(s, d, sWhy);
    clsDB* database = m_database;
    return mdlFunLib::ReplaceWithCopy(s, d, true, sWhy, [database](const QString& sNew, QString* sFillWhy) {
        return database->CopyEmbeddedTo(sNew, sFillWhy);
    });
}

void BackupRun::SearchFiles(const QString& sFolder, const QString& sCopy) {
    std::vector<FolderEntry> entries;
    QString sListWhy;
    if (!mdlFunLib::ListFolder(sFolder, entries, &sListWhy)) {
        Failed(sFolder, LangStr(845) + QStringLiteral(" ") + sListWhy);
        return;
    }
    // Whatever path led here, a folder of the archive takes no copy: it would be written over.
    struct stat copy {};
    if (::stat(PathBytes(sCopy).constData(), &copy) != 0 || m_archiveFolders.count(Key(copy)) != 0 ||
        m_archiveMark->In(sCopy)) {
        Failed(sCopy, LangStr(968));
        return;
    }
    // What an earlier run left when it was killed in the middle of a copy.
    (void)mdlFunLib::RemoveLeftovers(sCopy);
    for (const FolderEntry& e : entries) {
        // A run's mark is no file of the archive (it counts neither in the total nor as done).
        if (!e.IsFile() || FolderMark::IsMarkName(e.sName)) continue;
        if (!e.IsHidden() && !IsDatabaseCompanion(e.sName)) {
            const QString s = Join(sFolder, e.sName);
            const QString d = Join(sCopy, e.sName);
            if (!UpToDate(e.st, d)) {
                if (!TargetStands()) return;
                QString sWhy;
                if (CopyFile(s, e.st, d, &sWhy)) {
                    ++m_nCopied;
                } else {
                    Failed(s, sWhy, QStringLiteral("mdlFunLib.CopyFileEx"),
                           s + QStringLiteral(" Copy to ") + d + QStringLiteral(" Fail!"));
                }
            }
        }
        if (m_bLost) return;
        ++m_nDone;
        if (progress) progress(m_nDone, m_nTotal);
        if (m_bStop) return;
    }
    for (const FolderEntry& e : entries) {
        // Another mount of a folder already walked (a bind mount inside the archive) is not
        // walked again: it would copy the archive into itself without end.
        if (!e.IsFolder() || e.IsHidden() || !m_walked.insert(Key(e.st)).second) continue;
        const QString sub = Join(sFolder, e.sName);
        // Another mount of the archive, or of the backup, that device and inode do not reveal.
        // What it holds is not in the backup: the run is not complete.
        if (Marked(sub)) {
            Failed(sub, m_archiveMark->In(sub)
                            ? QStringLiteral("another mount of the archive folder, not walked again")
                            : QStringLiteral("another mount of the backup folder, not walked"));
            continue;
        }
        if (!TargetStands()) return;
        const QString counterpart = Join(sCopy, e.sName);
        if (const QString sWhy = MakeFolderCopy(e.st.st_mode, counterpart); !sWhy.isEmpty()) {
            // Its files cannot go anywhere; the other folders still can.
            Failed(counterpart, LangStr(845) + QStringLiteral(" ") + sWhy);
            continue;
        }
        SearchFiles(sub, counterpart);
        if (m_bStop || m_bLost) return;
    }
}

}  // namespace db
