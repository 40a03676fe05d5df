#include "Viewer/recording/RecordingFile.h"

#include <dirent.h>
#include <fcntl.h>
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

QString KeepAside(const QString& sFile, const QString& sSource) {
    const QString sBase = sFile + QStringLiteral(".unreadable-") +
                          vb::FormatDate(mdlFunLib::Now(), QStringLiteral("yyyymmdd-hhmmss"));
    QString sAside = sBase;
    for (int n = 2; QFileInfo::exists(sAside) && n < 1000; ++n) sAside = sBase + u'-' + QString::number(n);
    // Never renamed over another file.
    if (!QFileInfo::exists(sAside) &&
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

QStringList SpareCopies(const QString& sFile) {
    if (sFile.isEmpty()) return {};
    const QFileInfo fi(sFile);
    const QString sFolder = fi.absolutePath();
    // Compared as the system's bytes: a name may hold characters a pattern would take for wildcards.
    const QByteArray prefix = QFile::encodeName(fi.fileName() + u'.');
    const QByteArray temp = QFile::encodeName(TempName(fi.fileName()));
    // "hh-mm-ss" after the prefix: a backup copy's time of day.
    const auto isBackup = [&prefix](const char* name, size_t n) {
        if (n != static_cast<size_t>(prefix.size()) + 8) return false;
        const char* t = name + prefix.size();
        const auto in = [](char c, char lo, char hi) { return c >= lo && c <= hi; };
        return in(t[0], '0', '2') && in(t[1], '0', '9') && t[2] == '-' && in(t[3], '0', '5') &&
               in(t[4], '0', '9') && t[5] == '-' && in(t[6], '0', '5') && in(t[7], '0', '9');
    };
    QFileInfoList found;
    DIR* dir = ::opendir(QFile::encodeName(sFolder).constData());
    if (dir == nullptr) return {};
    while (const dirent* e = ::readdir(dir)) {
        const size_t n = std::strlen(e->d_name);
        if (n < static_cast<size_t>(prefix.size()) ||
            std::memcmp(e->d_name, prefix.constData(), static_cast<size_t>(prefix.size())) != 0)
            continue;
        if (!(n == static_cast<size_t>(temp.size()) && std::memcmp(e->d_name, temp.constData(), n) == 0) &&
            !isBackup(e->d_name, n))
            continue;
        // A plain file (or a link to one), as the folder listing took it.
        const QFileInfo c(sFolder + u'/' + QFile::decodeName(e->d_name));
        if (c.isFile()) found << c;
    }
    ::closedir(dir);
    std::stable_sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        if (a.lastModified() != b.lastModified()) return a.lastModified() > b.lastModified();
        return a.fileName() < b.fileName();
    });
    QStringList out;
    for (const QFileInfo& c : found) out << c.absoluteFilePath();
    return out;
}

void DeleteSpareCopies(const QString& sFile) {
    for (const QString& c : SpareCopies(sFile))
        if (!QFile::remove(c))
            mdlFunLib::LogError(QStringLiteral("recording.DeleteSpareCopies"),
                                c + QStringLiteral(" Delete Fail!"), 0);
}

QString LoadNewestReadable(const QString& sFile, const std::function<bool(const QString&)>& load,
                           const QString& sSource, bool* pFileRefused) {
    // An empty file is what a save cut short by an older program leaves: nothing to read there.
    const auto present = [](const QString& f) { return IsPlainFile(f) && QFileInfo(f).size() > 0; };
    // A save killed after its temporary file was complete but before the rename leaves that file
    // newer than the file itself: the newest copy that reads whole wins. The file is only ever
    // replaced by renaming its temporary file over it, so a temporary file still there comes from
    // a later save even when the file system's coarse clock gave both the same time: it wins that
    // tie; an older copy loses it.
    QStringList candidates = SpareCopies(sFile);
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
