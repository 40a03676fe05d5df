#include "Viewer/database/BackupRun.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <utility>

#include "Viewer/database/ArchiveFiles.h"
#include "Viewer/database/clsDB.h"
#include "common/funlib/OwnerOnly.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace db {

namespace {

QString Trimmed(QString s) {
    while (s.size() > 1 && s.endsWith(u'/')) s.chop(1);
    return s;
}

// Regular files only (no links, FIFOs, sockets or devices), hidden ones too.
constexpr QDir::Filters kFiles = QDir::Files | QDir::Hidden | QDir::NoSymLinks;

// The files a live connection of the embedded database keeps beside it: copied apart from the
// database they would not match it (a journal would be played over the copy when it is opened).
bool IsDatabaseCompanion(const QString& sName) {
    const QString base = clsDB::EmbeddedFileName();
    return sName == base + QStringLiteral("-journal") || sName == base + QStringLiteral("-wal") ||
           sName == base + QStringLiteral("-shm");
}

// The copy at d is up to date: a regular file (not a link standing there) with the original's time.
bool UpToDate(const QFileInfo& original, const QString& d) {
    struct stat st {};
    if (::lstat(QFile::encodeName(d).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return QFileInfo(d).lastModified() == original.lastModified();
}

// Makes the folder sCopy for the archive's folder sFolder with its mode, so a folder only its owner
// may list stays so in the backup. A link standing there is replaced by the folder, never entered.
QString MakeFolderCopy(const QString& sFolder, const QString& sCopy) {
    struct stat src {};
    struct stat dst {};
    if (::lstat(QFile::encodeName(sFolder).constData(), &src) != 0) return mdlFunLib::SystemReason(errno);
    const mode_t mode = src.st_mode & 0777;
    const QByteArray copy = QFile::encodeName(sCopy);
    if (::lstat(copy.constData(), &dst) == 0 && S_ISLNK(dst.st_mode) && ::unlink(copy.constData()) != 0)
        return mdlFunLib::SystemReason(errno);
    // Made private first, then given the original's mode (mkdir's mode is cut by the umask).
    if (::mkdir(copy.constData(), 0700) != 0 && errno != EEXIST) return mdlFunLib::SystemReason(errno);
    if (!mdlFunLib::SetFolderMode(sCopy, static_cast<int>(mode))) return mdlFunLib::SystemReason(ENOTDIR);
    return {};
}

}  // namespace

BackupRun::BackupRun(QString sSourceRoot, QString sDestRoot)
    : m_sSource(Trimmed(QDir(sSourceRoot).absolutePath())),
      m_sDest(Trimmed(QDir(sDestRoot).absolutePath())) {}

void BackupRun::CopyDatabaseThrough(clsDB& d) {
    if (d.nDBType != 0 || !d.bInitOK) return;
    m_database = &d;
    m_sDatabaseFile = QFileInfo(d.EmbeddedFile()).canonicalFilePath();
}

bool BackupRun::InsideArchive(const QString& sSource, const QString& sDest) {
    const QString sTarget = ResolvedPath(sDest);
    // A target that cannot be resolved (".." after a folder that is missing) may lie anywhere, the
    // archive included: making it could make folders there.
    if (sTarget.isEmpty()) return true;
    const QString sFolder = ResolvedPath(sSource);
    return db::InsideArchive(sDest, sSource) || (!sFolder.isEmpty() && sTarget == sFolder);
}

int64_t BackupRun::CountIn(const QString& sFolder) const {
    const QDir dir(sFolder);
    auto n = static_cast<int64_t>(dir.entryList(kFiles, QDir::NoSort).size());
    for (const QFileInfo& fi :
         dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort))
        n += CountIn(fi.absoluteFilePath());
    return n;
}

int64_t BackupRun::CountTotal() const {
    return CountIn(m_sSource);
}

BackupRun::Outcome BackupRun::Run() {
    m_bStop = false;
    m_nDone = 0;
    m_nCopied = 0;
    m_nFailed = 0;
    m_sFirstFailure.clear();
    if (InsideArchive(m_sSource, m_sDest)) {
        m_nTotal = 0;
        return Outcome::kRefused;
    }
    if (!QFileInfo(m_sSource).isDir() || !mdlFunLib::MakeDirEx(m_sDest)) {
        m_nTotal = 0;
        Failed(m_sSource + QStringLiteral(" -> ") + m_sDest, LangStr(845));
        return Outcome::kFailed;
    }
    m_nTotal = CountTotal();
    SearchFiles(m_sSource);
    if (m_bStop) return Outcome::kStopped;
    return m_nFailed > 0 ? Outcome::kFailed : Outcome::kDone;
}

QString BackupRun::Counterpart(const QString& sPath) const {
    return m_sDest + sPath.mid(m_sSource.size());
}

void BackupRun::Failed(const QString& sWhat, const QString& sWhy, const QString& sSource,
                       const QString& sLogText) {
    ++m_nFailed;
    if (m_sFirstFailure.isEmpty()) m_sFirstFailure = sWhat + QStringLiteral(": ") + sWhy;
    // Each one stays in the error log; the user is told once, when the run ends.
    mdlFunLib::LogError(sSource, sLogText.isEmpty() ? sWhat : sLogText, 0, {0, sWhy});
}

QString BackupRun::FailureText() const {
    return LangStr(826) + QStringLiteral(" %1\r\n").arg(m_nFailed) + m_sFirstFailure;
}

bool BackupRun::CopyWhole(const QString& sSrc, const QString& sDst, QString* sWhy) {
    return mdlFunLib::ReplaceWithCopy(sSrc, sDst, true, sWhy);
}

bool BackupRun::CopyFile(const QString& s, const QString& d, QString* sWhy) const {
    if (!m_database || QFileInfo(s).canonicalFilePath() != m_sDatabaseFile) return CopyWhole(s, d, sWhy);
    clsDB* database = m_database;
    return mdlFunLib::ReplaceWithCopy(s, d, true, sWhy, [database](const QString& sNew, QString* sFillWhy) {
        return database->CopyEmbeddedTo(sNew, sFillWhy);
    });
}

void BackupRun::SearchFiles(const QString& sFolder) {
    const QDir dir(sFolder);
    if (!dir.isReadable()) {
        Failed(sFolder, LangStr(845));
        return;
    }
    // What an earlier run left when it was killed in the middle of a copy.
    (void)mdlFunLib::RemoveLeftovers(Counterpart(sFolder));
    for (const QFileInfo& fi : dir.entryInfoList(kFiles, QDir::NoSort)) {
        const QString name = fi.fileName();
        if (!name.startsWith(u'.') && !IsDatabaseCompanion(name)) {
            const QString s = fi.absoluteFilePath();
            const QString d = Counterpart(s);
            if (!UpToDate(fi, d)) {
                QString sWhy;
                if (CopyFile(s, d, &sWhy)) {
                    ++m_nCopied;
                } else {
                    Failed(s, sWhy, QStringLiteral("mdlFunLib.CopyFileEx"),
                           s + QStringLiteral(" Copy to ") + d + QStringLiteral(" Fail!"));
                }
            }
        }
        ++m_nDone;
        if (progress) progress(m_nDone, m_nTotal);
        if (m_bStop) return;
    }
    for (const QFileInfo& fi :
         dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort)) {
        const QString sub = fi.absoluteFilePath();
        const QString counterpart = Counterpart(sub);
        if (const QString sWhy = MakeFolderCopy(sub, counterpart); !sWhy.isEmpty()) {
            // Its files cannot go anywhere; the other folders still can.
            Failed(counterpart, LangStr(845) + QStringLiteral(" ") + sWhy);
            continue;
        }
        SearchFiles(sub);
        if (m_bStop) return;
    }
}

}  // namespace db
