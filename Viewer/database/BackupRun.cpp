#include "Viewer/database/BackupRun.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

#include "Viewer/database/ArchiveFiles.h"
#include "Viewer/database/clsDB.h"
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
    const QString sFolder = ResolvedPath(sSource);
    return db::InsideArchive(sDest, sSource) || (!sFolder.isEmpty() && ResolvedPath(sDest) == sFolder);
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
    for (const QFileInfo& fi : dir.entryInfoList(kFiles, QDir::NoSort)) {
        const QString name = fi.fileName();
        if (!name.startsWith(u'.') && !IsDatabaseCompanion(name)) {
            const QString s = fi.absoluteFilePath();
            const QString d = Counterpart(s);
            const QFileInfo di(d);
            if (!di.exists() || di.lastModified() != fi.lastModified()) {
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
        if (!QFileInfo(counterpart).isDir() && !QDir().mkdir(counterpart)) {
            // Its files cannot go anywhere; the other folders still can.
            Failed(counterpart, LangStr(845));
            continue;
        }
        SearchFiles(sub);
        if (m_bStop) return;
    }
}

}  // namespace db
