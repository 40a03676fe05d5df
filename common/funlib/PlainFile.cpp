/*
 * Opens and reads regular files without following a link at the name or waiting on a pipe, and
 * clears names where a lock file is to stand. OpenPlainFile decides on the opened descriptor,
 * while NotAFile looks at the name separately and supplies the wording for the log. ClearLockName
 * handles a lock name and its ".rmlock" companion: an old empty file is removed, an entry of
 * another kind is renamed through MoveAside. The one lasting state is the set of messages already
 * logged.
 */
#include "common/funlib/PlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSet>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/FolderWalk.h"
#include "common/funlib/Tick.h"
#include "common/funlib/WholeFile.h"
#include "common/vb/Format.h"

namespace mdlFunLib {

namespace {

QString KindOf(mode_t m) {
    if (S_ISREG(m)) return QStringLiteral("a file");
    if (S_ISDIR(m)) return QStringLiteral("a folder");
    if (S_ISFIFO(m)) return QStringLiteral("a named pipe");
    if (S_ISSOCK(m)) return QStringLiteral("a socket");
    if (S_ISCHR(m) || S_ISBLK(m)) return QStringLiteral("a device");
    return QStringLiteral("an entry of an unknown kind");
}

}  // namespace

// An empty result means a regular file, a missing entry or an empty path, so callers can take it
// as nothing to report. A link is named with its target's kind, even when that is a plain file.
QString NotAFile(const QString& sPath) {
    const QByteArray path = PathBytes(sPath);
    struct stat st {};
    if (sPath.isEmpty() || ::lstat(path.constData(), &st) != 0 || S_ISREG(st.st_mode)) return QString();
    if (!S_ISLNK(st.st_mode)) return KindOf(st.st_mode);
    if (::stat(path.constData(), &st) != 0) return QStringLiteral("a link to nothing");
    return QStringLiteral("a link to ") + KindOf(st.st_mode);
}

bool OpenPlainFile(const QString& sPath, QFile& f) {
    if (sPath.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    // O_NONBLOCK lets the open of a pipe without a writer return at once, so the check below can
    // refuse it; O_NOFOLLOW makes the open fail on a link.
    const int fd = ::open(PathBytes(sPath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // The reason is put in a variable because close may change errno, which callers can read.
        // When fstat failed, st is still zero and the result is ENXIO.
        const int err = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        ::close(fd);
        errno = err;
        return false;
    }
    // With AutoCloseHandle the descriptor belongs to f once this succeeds, and closes with it.
    if (!f.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errno = EIO;
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadPlainFile(const QString& sPath) {
    QFile f;
    if (!OpenPlainFile(sPath, f)) return std::nullopt;
    QByteArray bytes = f.readAll();
    // readAll returns what it got before an error, so this keeps a partial read from passing as
    // the file. An empty file gives an empty array, not nullopt.
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

void TellNotAFileOnce(const QString& sSource, const QString& sPath, const QString& sKind) {
    static QSet<QString> told;
    // The kind is part of the key: a path that turns from a pipe into a folder is logged once
    // more.
    if (sKind.isEmpty() || told.contains(sPath + u'\n' + sKind)) return;
    told.insert(sPath + u'\n' + sKind);
    LogError(sSource, ReadablePath(sPath) + QStringLiteral(" is ") + sKind + QStringLiteral(", not a file"),
             0, {0, QStringLiteral("it is not read; only a file standing under this name itself is")});
}

QString MoveAside(const QString& sFile, const QString& sMark, QString* sWhy) {
    const QString sBase =
        sFile + u'.' + sMark + u'-' + vb::FormatDate(Now(), QStringLiteral("yyyymmdd-hhmmss"));
    const QByteArray from = PathBytes(sFile);
    QString sAside = sBase;
    for (int n = 2; n < 1000; ++n) {
        // Never renamed over another entry, a link to nothing too.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, PathBytes(sAside).constData(),
                        RENAME_NOREPLACE) == 0) {
            SyncFolder(GetParentPath(sFile).isEmpty() ? QStringLiteral(".") : GetParentPath(sFile));
            return sAside;
        }
        // Only a taken name is worth another try, with "-2", "-3" and so on added. Any other error
        // leaves the loop with errno still telling why.
        if (errno != EEXIST) break;
        sAside = sBase + u'-' + QString::number(n);
    }
    if (sWhy) *sWhy = SystemReason(errno);
    return QString();
}

namespace {

// An empty lock younger than this may be one being written right now.
constexpr int64_t kEmptyLockStaleNs = 2'000'000'000;

bool ClearOneLockName(const QString& sLock, const QString& sSource) {
    const QByteArray path = PathBytes(sLock);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return true;
    if (S_ISREG(st.st_mode)) {
        // A lock with content is left as it is; true means that no entry of a wrong kind blocks
        // the name.
        if (st.st_size != 0) return true;
        struct timespec now {};
        (void)::clock_gettime(CLOCK_REALTIME, &now);
        // Seconds and nanoseconds are joined before comparing: 10.1 s now and 8.9 s then give
        // 2'000'000'000 - 800'000'000 = 1.2 s, still young. A time in the future gives a negative
        // age and counts as young too.
        const int64_t age = (static_cast<int64_t>(now.tv_sec) - st.st_mtim.tv_sec) * 1'000'000'000 +
                            (now.tv_nsec - st.st_mtim.tv_nsec);
        if (age < kEmptyLockStaleNs) return true;
        // Only the empty file that was looked at goes: one written since holds a lock.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat again {};
        const bool bSame = fd >= 0 && ::fstat(fd, &again) == 0 && again.st_ino == st.st_ino &&
                           again.st_dev == st.st_dev && again.st_size == 0;
        if (fd >= 0) ::close(fd);
        if (!bSame || ::unlink(path.constData()) != 0) return true;
        LogError(
            sSource, ReadablePath(sLock) + QStringLiteral(" was an empty lock file"), 0,
            {0, QStringLiteral("a lock its program never wrote (a crash while it was made); taken over")});
        return true;
    }
    // The kind is read before the move, since afterwards nothing stands under the name to
    // describe.
    const QString sKind = NotAFile(sLock);
    QString sWhy;
    const QString sAside = MoveAside(sLock, QStringLiteral("not-a-lock"), &sWhy);
    LogError(sSource,
             ReadablePath(sLock) + QStringLiteral(" is ") + sKind + QStringLiteral(", not a lock file"), 0,
             {0, sAside.isEmpty() ? QStringLiteral("it could not be moved aside (") + sWhy + u')'
                                  : QStringLiteral("moved aside unchanged to ") + ReadablePath(sAside)});
    return !sAside.isEmpty();
}

}  // namespace

bool ClearLockName(const QString& sLock, const QString& sSource) {
    if (sLock.isEmpty()) return true;
    // Stored first so that the second name is cleared even when the first could not be; the result
    // is true only if both succeeded.
    const bool bLock = ClearOneLockName(sLock, sSource);
    return ClearOneLockName(sLock + QStringLiteral(".rmlock"), sSource) && bLock;
}

}  // namespace mdlFunLib
