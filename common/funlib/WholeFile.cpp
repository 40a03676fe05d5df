#include "common/funlib/WholeFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/funlib/Files.h"
#include "common/funlib/FolderWalk.h"
#include "common/platform/Paths.h"

namespace mdlFunLib {

namespace {

// Short, so that a target's name of the longest length the system allows still has room.
constexpr char kTempStem[] = ".calvora-";
constexpr char kTempSuffix[] = ".part";

QString FolderOf(const QString& sFile) {
    const QString folder = GetParentPath(sFile);
    if (folder.isEmpty()) return sFile.startsWith(u'/') ? QStringLiteral("/") : QStringLiteral(".");
    return folder;
}

}  // namespace

void SyncFolder(const QString& sFolder) {
    const int fd = ::open(PathBytes(sFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

QString SystemReason(int nErr) {
    return QString::fromLocal8Bit(std::strerror(nErr));
}

bool WriteAll(int fd, const char* p, size_t n, QString* sWhy) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (sWhy) *sWhy = SystemReason(w < 0 ? errno : ENOSPC);
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool CopyBytes(int in, int out, QString* sWhy) {
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (sWhy) *sWhy = SystemReason(errno);
            return false;
        }
        if (n == 0) return true;
        if (!WriteAll(out, buf, static_cast<size_t>(n), sWhy)) return false;
    }
}

WholeFile::WholeFile(QString sFile, QString sTempPath)
    : m_sFile(std::move(sFile)), m_sTemp(std::move(sTempPath)), m_bFixedTemp(!m_sTemp.isEmpty()) {}

WholeFile::~WholeFile() {
    if (m_file.isOpen()) m_file.close();
    if (m_fd >= 0) ::close(m_fd);
    if (m_fd >= 0 && !m_bDone) ::unlink(PathBytes(m_sTemp).constData());
}

bool WholeFile::Fail(int nErr) {
    if (m_sWhy.isEmpty()) m_sWhy = SystemReason(nErr);
    return false;
}

bool WholeFile::Open(int nMode) {
    if (m_fd >= 0 || m_sFile.isEmpty()) return Fail(EINVAL);
    const QByteArray file = PathBytes(m_sFile);
    struct stat st {};
    const bool bPresent = ::lstat(file.constData(), &st) == 0;
    if (bPresent && S_ISDIR(st.st_mode)) {
        m_sWhy = QStringLiteral("a folder has this name");
        return false;
    }
    // A link's mode says nothing; a hard-linked file's mode is the file's own and may be kept.
    m_nMode = nMode >= 0 ? nMode
                         : (bPresent && S_ISREG(st.st_mode) ? int(st.st_mode & 0777)
                                                            : NewModeIn(FolderOf(m_sFile), 0666));
    if (m_bFixedTemp) {
        const QByteArray temp = PathBytes(m_sTemp);
        // Whatever stands under the temporary name (a copy left by a killed save, or a link planted
        // there) is taken away as an entry: opening it in place would write through a link. What
        // cannot be taken away (a folder) must not cost the save: it is written under a name of
        // its own instead, and only a reader looking for the fixed name misses it.
        if (::unlink(temp.constData()) != 0 && errno != ENOENT) m_bFixedTemp = false;
    }
    if (m_bFixedTemp) {
        m_fd =
            ::open(PathBytes(m_sTemp).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } else {
        QByteArray temp = PathBytes(platform::JoinPath(FolderOf(m_sFile), QLatin1String(kTempStem))) +
                          "XXXXXX" + kTempSuffix;
        m_fd = ::mkostemps(temp.data(), static_cast<int>(std::strlen(kTempSuffix)), O_CLOEXEC);
        if (m_fd >= 0) m_sTemp = PathText(temp);
    }
    if (m_fd < 0) return Fail(errno);
    // Held while the file is written, so that the next run's clean-up knows it is not left over.
    (void)::flock(m_fd, LOCK_EX | LOCK_NB);
    if (!m_file.open(m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        m_sWhy = m_file.errorString();
        return false;
    }
    return true;
}

void WholeFile::KeepTimes(const struct timespec& tAccess, const struct timespec& tModify) {
    m_bTimes = true;
    m_times[0] = tAccess;
    m_times[1] = tModify;
}

bool WholeFile::Commit(bool bOnlyNew) {
    if (m_fd < 0 || m_bDone) return Fail(EBADF);
    errno = 0;
    if (!m_file.flush()) {
        m_sWhy = errno != 0 ? SystemReason(errno) : m_file.errorString();
        return false;
    }
    m_file.close();
    if (::fchmod(m_fd, static_cast<mode_t>(m_nMode)) != 0) return Fail(errno);
    if (m_bTimes && ::futimens(m_fd, m_times) != 0) return Fail(errno);
    if (::fsync(m_fd) != 0) return Fail(errno);
    // The entry renamed must still be the file written: one swapped in meanwhile is not put in place.
    struct stat mine {};
    struct stat entry {};
    const QByteArray temp = PathBytes(m_sTemp);
    if (::fstat(m_fd, &mine) != 0) return Fail(errno);
    if (::lstat(temp.constData(), &entry) != 0) return Fail(errno);
    if (mine.st_dev != entry.st_dev || mine.st_ino != entry.st_ino) return Fail(EEXIST);
    // The rename replaces the entry itself: a link standing there is not followed.
    const QByteArray file = PathBytes(m_sFile);
    const int nRenamed =
        bOnlyNew ? ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, file.constData(), RENAME_NOREPLACE)
                 : std::rename(temp.constData(), file.constData());
    if (nRenamed != 0) return Fail(errno);
    m_bDone = true;
    ::close(m_fd);
    m_fd = -1;
    SyncFolder(FolderOf(m_sFile));
    return true;
}

namespace {

// The folder an entry lies in, opened only when it is a real folder (not a link to one).
int OpenFolderOf(const QString& sPath, QString* sWhy) {
    const int fd =
        ::open(PathBytes(FolderOf(sPath)).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && sWhy) *sWhy = SystemReason(errno == ENOTDIR ? ELOOP : errno);
    return fd;
}

QByteArray EntryName(const QString& sPath) {
    return PathBytes(sPath.mid(sPath.lastIndexOf(u'/') + 1));
}

}  // namespace

bool RemoveEntry(const QString& sPath, QString* sWhy) {
    const int dir = OpenFolderOf(sPath, sWhy);
    if (dir < 0) return errno == ENOENT;
    const bool ok = ::unlinkat(dir, EntryName(sPath).constData(), 0) == 0 || errno == ENOENT;
    if (!ok && sWhy) *sWhy = SystemReason(errno);
    ::close(dir);
    return ok;
}

bool RenameEntry(const QString& sFrom, const QString& sTo, QString* sWhy) {
    const int from = OpenFolderOf(sFrom, sWhy);
    if (from < 0) return false;
    const int to = OpenFolderOf(sTo, sWhy);
    bool ok = false;
    if (to >= 0) {
        ok = ::renameat(from, EntryName(sFrom).constData(), to, EntryName(sTo).constData()) == 0;
        if (!ok && sWhy) *sWhy = SystemReason(errno);
        ::close(to);
    }
    ::close(from);
    return ok;
}

bool WriteWhole(const QString& sFile, const QByteArray& bytes, QString* sWhy, int nMode,
                const QString& sTempPath) {
    WholeFile f(sFile, sTempPath);
    bool ok = f.Open(nMode);
    if (ok) {
        // Written by the system's own call: a write the disk cut short is told by its reason ("No
        // space left on device"), which Qt's writer reports only as "Unknown error".
        if (!WriteAll(f.Handle(), bytes.constData(), static_cast<size_t>(bytes.size()), sWhy)) return false;
        ok = f.Commit();
    }
    if (!ok && sWhy) *sWhy = f.ErrorString();
    return ok;
}

bool AppendWhole(const QString& sFile, const QByteArray& bytes, QString* sWhy, int nMode) {
    QByteArray all;
    const int fd = ::open(PathBytes(sFile).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        QFile old;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && old.open(fd, QIODevice::ReadOnly))
            all = old.readAll();
        old.close();
        ::close(fd);
    }
    return WriteWhole(sFile, all + bytes, sWhy, nMode);
}

bool AppendToLog(const QString& sFile, const QByteArray& bytes, int nMode) {
    const QByteArray path = PathBytes(sFile);
    const int fd =
        ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
               static_cast<mode_t>(nMode >= 0 ? nMode : NewModeIn(FolderOf(sFile), 0666)));
    if (fd < 0) return errno == ELOOP && AppendWhole(sFile, bytes, nullptr, nMode);
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && st.st_nlink > 1) {
        // The other names keep their file: this one gets a file of its own.
        ::close(fd);
        return AppendWhole(sFile, bytes, nullptr, nMode >= 0 ? nMode : int(st.st_mode & 0777));
    }
    if (ok && nMode >= 0 && int(st.st_mode & 0777) != nMode)
        ok = ::fchmod(fd, static_cast<mode_t>(nMode)) == 0;
    ok = ok && ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

bool IsLeftoverName(const QString& sName) {
    // The temporary file, and the journal a database writes beside it while it fills it.
    static const QRegularExpression rx(QStringLiteral("^\\.calvora-[A-Za-z0-9]{6}\\.part(-journal)?$"));
    return rx.match(sName).hasMatch();
}

namespace {

// A plain file of that name (never through a link) that no writer holds, removed.
bool RemoveIfFree(const QByteArray& path, const QByteArray& holder) {
    const int fd = ::open(holder.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT && path != holder && ::unlink(path.constData()) == 0;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                    ::unlink(path.constData()) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

int RemoveLeftovers(const QString& sFolder) {
    int n = 0;
    std::vector<FolderEntry> entries;
    (void)ListFolder(sFolder, entries);
    for (const FolderEntry& entry : entries) {
        if (!IsLeftoverName(entry.sName)) continue;
        const QByteArray path = PathBytes(platform::JoinPath(sFolder, entry.sName));
        // A journal goes when the file it belongs to is gone or free; a link of that name stays.
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const QByteArray holder = path.endsWith("-journal") ? path.chopped(8) : path;
        if (RemoveIfFree(path, holder)) ++n;
    }
    return n;
}

}  // namespace mdlFunLib
