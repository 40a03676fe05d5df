#include "Viewer/database/BackupRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <utility>

#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace db {

namespace {

const QString kWalkSource = QStringLiteral("frmBackup.SearchFiles");

QString Trimmed(QString s) {
    while (s.size() > 1 && s.endsWith(u'/')) s.chop(1);
    return s;
}

}  // namespace

BackupRun::BackupRun(QString sSourceRoot, QString sDestRoot)
    : m_sSource(Trimmed(QDir(sSourceRoot).absolutePath())),
      m_sDest(Trimmed(QDir(sDestRoot).absolutePath())) {}

int64_t BackupRun::CountTotal() const {
    return mdlFunLib::CountFiles(m_sSource);
}

BackupRun::Outcome BackupRun::Run() {
    m_bStop = false;
    m_outcome = Outcome::kDone;
    m_nDone = 0;
    m_nCopied = 0;
    m_nTotal = CountTotal();
    if (!QFileInfo(m_sSource).isDir() || !mdlFunLib::MakeDirEx(m_sDest)) {
        mdlFunLib::LogError(kWalkSource, LangStr(845), 1, {0, m_sSource + QStringLiteral(" -> ") + m_sDest});
        return Outcome::kWalkFailed;
    }
    (void)SearchFiles(m_sSource);
    if (m_bStop && m_outcome == Outcome::kDone) m_outcome = Outcome::kStopped;
    return m_outcome;
}

QString BackupRun::Counterpart(const QString& sPath) const {
    return m_sDest + sPath.mid(m_sSource.size());
}

bool BackupRun::CopyWhole(const QString& sSrc, const QString& sDst) {
    QFile in(sSrc);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QDateTime tModified = QFileInfo(in).lastModified();
    {
        // QSaveFile writes "<name>.XXXXXX" beside the target and renames it over at commit.
        QSaveFile out(sDst);
        if (!out.open(QIODevice::WriteOnly)) return false;
        char buf[1 << 16];
        for (;;) {
            const qint64 n = in.read(buf, sizeof buf);
            if (n < 0) {
                out.cancelWriting();
                return false;
            }
            if (n == 0) break;
            if (out.write(buf, n) != n) {
                out.cancelWriting();
                return false;
            }
        }
        if (!out.commit()) return false;
    }
    QFile done(sDst);
    return done.open(QIODevice::WriteOnly | QIODevice::Append) &&
           done.setFileTime(tModified, QFileDevice::FileModificationTime);
}

bool BackupRun::SearchFiles(const QString& sFolder) {
    const QDir dir(sFolder);
    if (!dir.isReadable()) {
        m_bStop = true;
        m_outcome = Outcome::kWalkFailed;
        mdlFunLib::LogError(kWalkSource, LangStr(845), 1, {0, sFolder});
        return false;
    }
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo& fi : files) {
        if (!fi.fileName().startsWith(u'.') && !fi.isSymLink()) {
            const QString s = fi.absoluteFilePath();
            const QString d = Counterpart(s);
            const QFileInfo di(d);
            if (!di.exists() || di.lastModified() != fi.lastModified()) {
                if (CopyWhole(s, d)) {
                    ++m_nCopied;
                } else {
                    mdlFunLib::LogError(QStringLiteral("mdlFunLib.CopyFileEx"),
                                        s + QStringLiteral(" Copy to ") + d + QStringLiteral(" Fail!"), 0);
                    m_bStop = true;
                    m_outcome = Outcome::kCopyFailed;
                }
            }
        }
        ++m_nDone;
        if (progress) progress(m_nDone, m_nTotal);
        if (m_bStop) return false;
    }
    const QFileInfoList dirs =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo& fi : dirs) {
        const QString sub = fi.absoluteFilePath();
        // A backup folder inside the archive folder is not backed up into itself.
        if (sub == m_sDest) continue;
        const QString counterpart = Counterpart(sub);
        if (!QFileInfo(counterpart).isDir() && !QDir().mkdir(counterpart)) {
            m_bStop = true;
            m_outcome = Outcome::kWalkFailed;
            mdlFunLib::LogError(kWalkSource, LangStr(845), 1, {0, counterpart});
            return false;
        }
        if (!SearchFiles(sub)) return false;
    }
    return true;
}

}  // namespace db
