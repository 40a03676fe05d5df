#include "Viewer/recording/RecordingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Tick.h"
#include "common/funlib/WholeFile.h"
#include "common/vb/Format.h"

namespace recording {

namespace {

// A file counts as present only as a plain file: a folder of that name is not one to replace.
bool IsPlainFile(const QString& sFile) {
    return QFileInfo(sFile).isFile();
}

bool Fail(const QString& sFile, const QString& sSource, const QString& sWhy) {
    mdlFunLib::LogError(sSource, sFile + QStringLiteral(" : write fail!"), 0, {0, sWhy});
    return false;
}

using mdlFunLib::SyncFolder;
using mdlFunLib::SystemReason;

// Writes bytes into the temporary file of sFile and puts it in sFile's place. The text of the
// failure, or an empty text.
QString WriteAndReplace(const QString& sFile, const QByteArray& bytes) {
    QString why;
    // The temporary file has the name a load looks for when a save was killed before its rename.
    return mdlFunLib::WriteWhole(sFile, bytes, &why, -1, TempName(sFile)) ? QString() : why;
}

}  // namespace

QString BackupName(const QString& sFile) {
    // Fixed digits and "-" whatever the user's time separator: the name must be the same on every
    // station.
    const vb::Date t = mdlFunLib::Now();
    return sFile + u'.' +
           QStringLiteral("%1-%2-%3")
               .arg(vb::Hour(t), 2, 10, QLatin1Char('0'))
               .arg(vb::Minute(t), 2, 10, QLatin1Char('0'))
               .arg(vb::Second(t), 2, 10, QLatin1Char('0'));
}

QString TempName(const QString& sFile) {
    return sFile + QStringLiteral(".saving");
}

QString KeepAside(const QString& sFile, const QString& sSource, const QString& sMark) {
    const QString sBase =
        sFile + u'.' + sMark + u'-' + vb::FormatDate(mdlFunLib::Now(), QStringLiteral("yyyymmdd-hhmmss"));
    QString sAside = sBase;
    // Taken is whatever stands there, a link to nothing too.
    const auto taken = [](const QString& p) {
        struct stat st {};
        return ::lstat(QFile::encodeName(p).constData(), &st) == 0;
    };
    for (int n = 2; taken(sAside) && n < 1000; ++n) sAside = sBase + u'-' + QString::number(n);
    // Never renamed over another entry.
    if (!taken(sAside) &&
        ::rename(QFile::encodeName(sFile).constData(), QFile::encodeName(sAside).constData()) == 0) {
        SyncFolder(QFileInfo(sFile).absolutePath());
        return sAside;
    }
    mdlFunLib::LogError(sSource, sFile + QStringLiteral(" cannot be kept aside as ") + sAside, 0,
                        {0, SystemReason(errno)});
    return QString();
}

bool RewriteFile(const QString& sFile, const QByteArray& bytes, const QString& sSource) {
    if (sFile.isEmpty()) return Fail(sFile, sSource, QStringLiteral("no file name"));
    const QString why = WriteAndReplace(sFile, bytes);
    return why.isEmpty() || Fail(sFile, sSource, why);
}

bool CopyRecordingFile(const QString& sSrc, const QString& sDst, const QString& sSource) {
    QFile in(sSrc);
    QString why;
    if (!IsPlainFile(sSrc) || !in.open(QIODevice::ReadOnly)) {
        why = IsPlainFile(sSrc) ? in.errorString() : QStringLiteral("no such file");
    } else {
        const QByteArray bytes = in.readAll();
        why = in.error() != QFileDevice::NoError ? in.errorString() : WriteAndReplace(sDst, bytes);
    }
    if (why.isEmpty()) return true;
    mdlFunLib::LogError(sSource, sSrc + QStringLiteral(" Copy to ") + sDst + QStringLiteral(" Fail!"), 0,
                        {0, why});
    return false;
}

bool DeleteRecordingFile(const QString& sFile, const QString& sSource) {
    if (sFile.isEmpty() || !IsPlainFile(sFile)) return true;
    QFile f(sFile);
    if (!f.remove())
        mdlFunLib::LogError(sSource, sFile + QStringLiteral(" Delete Fail!"), 0, {0, f.errorString()});
    return true;
}

FolderNames::FolderNames(const QString& sStem) {
    const QFileInfo fi(sStem);
    m_sFolder = fi.absolutePath();
    // Compared as the system's bytes: a name may hold characters a pattern would take for wildcards.
    m_prefix = QFile::encodeName(fi.fileName());
    if (m_prefix.isEmpty()) return;
    DIR* dir = ::opendir(QFile::encodeName(m_sFolder).constData());
    if (dir == nullptr) return;
    const auto nPrefix = static_cast<size_t>(m_prefix.size());
    while (const dirent* e = ::readdir(dir)) {
        const size_t n = std::strlen(e->d_name);
        if (n >= nPrefix && std::memcmp(e->d_name, m_prefix.constData(), nPrefix) == 0)
            m_names.emplace_back(e->d_name, static_cast<qsizetype>(n));
    }
    ::closedir(dir);
}

bool FolderNames::Covers(const QString& sFile) const {
    const QFileInfo fi(sFile);
    return !m_prefix.isEmpty() && fi.absolutePath() == m_sFolder &&
           QFile::encodeName(fi.fileName()).startsWith(m_prefix);
}

QStringList SpareCopies(const QString& sFile, const FolderNames* pNames) {
    if (sFile.isEmpty()) return {};
    const QFileInfo fi(sFile);
    std::optional<FolderNames> own;
    if (pNames == nullptr || !pNames->Covers(sFile)) pNames = &own.emplace(sFile);
    const QString& sFolder = pNames->Folder();
    const QByteArray prefix = QFile::encodeName(fi.fileName() + u'.');
    const QByteArray temp = QFile::encodeName(TempName(fi.fileName()));
    // "hh-mm-ss" after the prefix: a backup copy's time of day.
    const auto isBackup = [&prefix](const QByteArray& name) {
        if (name.size() != prefix.size() + 8) return false;
        const char* t = name.constData() + prefix.size();
        const auto in = [](char c, char lo, char hi) { return c >= lo && c <= hi; };
        return in(t[0], '0', '2') && in(t[1], '0', '9') && t[2] == '-' && in(t[3], '0', '5') &&
               in(t[4], '0', '9') && t[5] == '-' && in(t[6], '0', '5') && in(t[7], '0', '9');
    };
    QFileInfoList found;
    for (const QByteArray& name : pNames->Names()) {
        if (!name.startsWith(prefix) || (name != temp && !isBackup(name))) continue;
        // A plain file (or a link to one), as the folder listing took it.
        const QFileInfo c(sFolder + u'/' + QFile::decodeName(name));
        if (c.isFile()) found << c;
    }
    std::stable_sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        if (a.lastModified() != b.lastModified()) return a.lastModified() > b.lastModified();
        return a.fileName() < b.fileName();
    });
    QStringList out;
    for (const QFileInfo& c : found) out << c.absoluteFilePath();
    return out;
}

void DeleteSpareCopies(const QString& sFile, const FolderNames* pNames) {
    for (const QString& c : SpareCopies(sFile, pNames))
        if (!QFile::remove(c))
            mdlFunLib::LogError(QStringLiteral("recording.DeleteSpareCopies"),
                                c + QStringLiteral(" Delete Fail!"), 0);
}

QString LoadNewestReadable(const QString& sFile, const std::function<bool(const QString&)>& load,
                           const QString& sSource, bool* pFileRefused, const FolderNames* pNames) {
    // An empty file is what a save cut short by an older program leaves: nothing to read there.
    const auto present = [](const QString& f) { return IsPlainFile(f) && QFileInfo(f).size() > 0; };
    // A save killed after its temporary file was complete but before the rename leaves that file
    // newer than the file itself: the newest copy that reads whole wins. The file is only ever
    // replaced by renaming its temporary file over it, so a temporary file still there comes from
    // a later save even when the file system's coarse clock gave both the same time: it wins that
    // tie; an older copy loses it.
    QStringList candidates = SpareCopies(sFile, pNames);
    const QFileInfo fileInfo(sFile);
    const QDateTime tFile = fileInfo.lastModified();
    const QString tempName = TempName(fileInfo.fileName());
    const auto newer = [&](const QString& c) {
        const QFileInfo ci(c);
        const QDateTime t = ci.lastModified();
        return t > tFile || (t == tFile && ci.fileName() == tempName);
    };
    std::stable_partition(candidates.begin(), candidates.end(), newer);
    const auto at = static_cast<qsizetype>(std::count_if(candidates.begin(), candidates.end(), newer));
    // Whether the file itself reads is asked before a newer copy is taken, so the caller knows
    // whether it may go (it is only older) or must be kept (it does not read). Only after a killed
    // save, so a load reads its file once in every other case.
    const bool bPresent = present(sFile);
    std::optional<bool> fileLoads;
    if (at > 0 && bPresent) fileLoads = load(sFile);
    candidates.insert(at, sFile);
    QString from;
    for (const QString& c : candidates) {
        if (c == sFile) {
            if (!bPresent) continue;
            // A file read before the newer copies were tried is read again: they left the store empty.
            if (!fileLoads || *fileLoads) fileLoads = load(sFile);
            if (!*fileLoads) continue;
            from = c;
            break;
        }
        if (!present(c) || !load(c)) continue;
        const bool bNewer = candidates.indexOf(c) < at;
        mdlFunLib::LogError(
            sSource,
            sFile + (bNewer ? QStringLiteral(" : older than its copy") : QStringLiteral(" : read fail!")), 0,
            {0, QStringLiteral("the recording was read from ") + c});
        from = c;
        break;
    }
    if (pFileRefused) *pFileRefused = bPresent && fileLoads.has_value() && !*fileLoads;
    return from;
}

bool TakeTempFile(const QString& sFile, const QString& sSource) {
    const QString sTemp = TempName(sFile);
    if (std::rename(QFile::encodeName(sTemp).constData(), QFile::encodeName(sFile).constData()) == 0) {
        SyncFolder(QFileInfo(sFile).absolutePath());
        return true;
    }
    mdlFunLib::LogError(sSource, sTemp + QStringLiteral(" cannot be renamed to ") + sFile, 0,
                        {0, SystemReason(errno)});
    return false;
}

}  // namespace recording
