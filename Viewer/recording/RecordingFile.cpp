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

#include "Viewer/recording/RecordingIO.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/FolderWalk.h"
#include "common/funlib/PlainFile.h"
#include "common/funlib/Tick.h"
#include "common/funlib/WholeFile.h"
#include "common/vb/Format.h"

namespace recording {

namespace {

using mdlFunLib::PathBytes;
using mdlFunLib::PathText;
using mdlFunLib::ReadablePath;

bool Fail(const QString& sFile, const QString& sSource, const QString& sWhy) {
    mdlFunLib::LogError(sSource, ReadablePath(sFile) + QStringLiteral(" : write fail!"), 0, {0, sWhy});
    return false;
}

// The last change of a file to the millisecond (what decides which copy is newer); nothing when
// the file is not there.
std::optional<int64_t> ChangedAt(const QString& sFile) {
    const std::optional<struct stat> st = StatusOf(sFile);
    if (!st) return std::nullopt;
    return static_cast<int64_t>(st->st_mtim.tv_sec) * 1000 + st->st_mtim.tv_nsec / 1000000;
}

QString NameOf(const QString& sPath) {
    return sPath.mid(sPath.lastIndexOf(u'/') + 1);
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
    QString sWhy;
    const QString sAside = mdlFunLib::MoveAside(sFile, sMark, &sWhy);
    if (!sAside.isEmpty()) return sAside;
    mdlFunLib::LogError(sSource,
                        ReadablePath(sFile) + QStringLiteral(" cannot be kept aside as ") +
                            ReadablePath(sFile) + u'.' + sMark + QStringLiteral("-yyyymmdd-hhmmss"),
                        0, {0, sWhy});
    return QString();
}

bool RewriteFile(const QString& sFile, const QByteArray& bytes, const QString& sSource) {
    if (sFile.isEmpty()) return Fail(sFile, sSource, QStringLiteral("no file name"));
    const QString why = WriteAndReplace(sFile, bytes);
    return why.isEmpty() || Fail(sFile, sSource, why);
}

bool CopyRecordingFile(const QString& sSrc, const QString& sDst, const QString& sSource) {
    QFile in;
    QString why;
    if (!IsPlainFile(sSrc) || !OpenForRead(sSrc, in)) {
        why = IsPlainFile(sSrc) ? SystemReason(errno) : QStringLiteral("no such file");
    } else {
        const QByteArray bytes = in.readAll();
        why = in.error() != QFileDevice::NoError ? in.errorString() : WriteAndReplace(sDst, bytes);
    }
    if (why.isEmpty()) return true;
    mdlFunLib::LogError(
        sSource,
        ReadablePath(sSrc) + QStringLiteral(" Copy to ") + ReadablePath(sDst) + QStringLiteral(" Fail!"), 0,
        {0, why});
    return false;
}

bool DeleteRecordingFile(const QString& sFile, const QString& sSource) {
    if (sFile.isEmpty() || !IsPlainFile(sFile)) return true;
    if (::unlink(PathBytes(sFile).constData()) != 0)
        mdlFunLib::LogError(sSource, ReadablePath(sFile) + QStringLiteral(" Delete Fail!"), 0,
                            {0, SystemReason(errno)});
    return true;
}

FolderNames::FolderNames(const QString& sStem) {
    m_sFolder = QFileInfo(sStem).absolutePath();
    // Compared as the system's bytes: a name may hold characters a pattern would take for wildcards.
    m_prefix = PathBytes(NameOf(sStem));
    if (m_prefix.isEmpty()) return;
    DIR* dir = ::opendir(PathBytes(m_sFolder).constData());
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
    return !m_prefix.isEmpty() && QFileInfo(sFile).absolutePath() == m_sFolder &&
           PathBytes(NameOf(sFile)).startsWith(m_prefix);
}

QStringList SpareCopies(const QString& sFile, const FolderNames* pNames) {
    if (sFile.isEmpty()) return {};
    std::optional<FolderNames> own;
    if (pNames == nullptr || !pNames->Covers(sFile)) pNames = &own.emplace(sFile);
    const QString& sFolder = pNames->Folder();
    const QByteArray prefix = PathBytes(NameOf(sFile) + u'.');
    const QByteArray temp = PathBytes(TempName(NameOf(sFile)));
    // "hh-mm-ss" after the prefix: a backup copy's time of day.
    const auto isBackup = [&prefix](const QByteArray& name) {
        if (name.size() != prefix.size() + 8) return false;
        const char* t = name.constData() + prefix.size();
        const auto in = [](char c, char lo, char hi) { return c >= lo && c <= hi; };
        return in(t[0], '0', '2') && in(t[1], '0', '9') && t[2] == '-' && in(t[3], '0', '5') &&
               in(t[4], '0', '9') && t[5] == '-' && in(t[6], '0', '5') && in(t[7], '0', '9');
    };
    struct Copy {
        QString sPath;
        QByteArray name;
        int64_t nChanged;
    };
    std::vector<Copy> found;
    for (const QByteArray& name : pNames->Names()) {
        if (!name.startsWith(prefix) || (name != temp && !isBackup(name))) continue;
        // A plain file (or a link to one), as the folder listing took it.
        const QString c = sFolder + u'/' + PathText(name);
        const std::optional<int64_t> t = ChangedAt(c);
        if (t && IsPlainFile(c)) found.push_back({c, name, *t});
    }
    std::stable_sort(found.begin(), found.end(), [](const Copy& a, const Copy& b) {
        if (a.nChanged != b.nChanged) return a.nChanged > b.nChanged;
        return PathText(a.name) < PathText(b.name);
    });
    QStringList out;
    for (const Copy& c : found) out << c.sPath;
    return out;
}

void DeleteSpareCopies(const QString& sFile, const FolderNames* pNames) {
    for (const QString& c : SpareCopies(sFile, pNames))
        if (::unlink(PathBytes(c).constData()) != 0)
            mdlFunLib::LogError(QStringLiteral("recording.DeleteSpareCopies"),
                                ReadablePath(c) + QStringLiteral(" Delete Fail!"), 0);
}

QString LoadNewestReadable(const QString& sFile, const std::function<bool(const QString&)>& load,
                           const QString& sSource, bool* pFileRefused, const FolderNames* pNames) {
    // An empty file is what a save cut short by an older program leaves: nothing to read there.
    const auto present = [](const QString& f) {
        const std::optional<struct stat> st = StatusOf(f);
        return st && S_ISREG(st->st_mode) && st->st_size > 0;
    };
    // A save killed after its temporary file was complete but before the rename leaves that file
    // newer than the file itself: the newest copy that reads whole wins. The file is only ever
    // replaced by renaming its temporary file over it, so a temporary file still there comes from
    // a later save even when the file system's coarse clock gave both the same time: it wins that
    // tie; an older copy loses it.
    QStringList candidates = SpareCopies(sFile, pNames);
    const std::optional<int64_t> tFile = ChangedAt(sFile);
    const QString tempName = TempName(NameOf(sFile));
    const auto newer = [&](const QString& c) {
        const std::optional<int64_t> t = ChangedAt(c);
        if (!tFile) return t.has_value();
        return t && (*t > *tFile || (*t == *tFile && NameOf(c) == tempName));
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
        mdlFunLib::LogError(sSource,
                            ReadablePath(sFile) + (bNewer ? QStringLiteral(" : older than its copy")
                                                          : QStringLiteral(" : read fail!")),
                            0, {0, QStringLiteral("the recording was read from ") + ReadablePath(c)});
        from = c;
        break;
    }
    if (pFileRefused) *pFileRefused = bPresent && fileLoads.has_value() && !*fileLoads;
    return from;
}

bool TakeTempFile(const QString& sFile, const QString& sSource) {
    const QString sTemp = TempName(sFile);
    if (std::rename(PathBytes(sTemp).constData(), PathBytes(sFile).constData()) == 0) {
        SyncFolder(QFileInfo(sFile).absolutePath());
        return true;
    }
    mdlFunLib::LogError(sSource,
                        ReadablePath(sTemp) + QStringLiteral(" cannot be renamed to ") + ReadablePath(sFile),
                        0, {0, SystemReason(errno)});
    return false;
}

}  // namespace recording
