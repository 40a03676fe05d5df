#include "common/funlib/OwnerOnly.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "common/funlib/FolderWalk.h"
#include "common/funlib/WholeFile.h"
#include "common/platform/Paths.h"

namespace mdlFunLib {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// The entry behind an O_PATH descriptor, by the name the kernel keeps for it: a chmod there
// changes exactly the opened file, whatever was put under its path meanwhile.
QByteArray ProcPath(int fd) {
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// Replaces the hard-linked file at sPath (opened as fd) by a private copy of it.
bool PrivateCopy(int fd, const QString& sPath, const struct stat& st) {
    Fd in(::open(ProcPath(fd).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.fd < 0) return false;
    WholeFile out(sPath);
    if (!out.Open(kFileMode)) return false;
    QString sWhy;
    if (!CopyBytes(in.fd, out.Handle(), &sWhy)) return false;
    out.KeepTimes(st.st_atim, st.st_mtim);
    return out.Commit();
}

// fd: a folder itself (O_PATH, not followed).
bool FolderMode(int fd, mode_t mode) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return (st.st_mode & 07777) == mode || ::chmod(ProcPath(fd).constData(), mode) == 0;
}

// fd: the entry itself (O_PATH, not followed), sPath its name.
bool MakePrivate(int fd, const QString& sPath) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return false;  // a link, a FIFO, a device
    // Other names of the same file lie outside this folder's say: they keep their file and mode.
    if (st.st_nlink > 1) return PrivateCopy(fd, sPath, st);
    return (st.st_mode & 0777) == kFileMode || ::chmod(ProcPath(fd).constData(), kFileMode) == 0;
}

int OpenEntry(int nDirFd, const char* sName) {
    return ::openat(nDirFd, sName, O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

// A link standing at the name is not opened (not even one to a folder).
int OpenFolder(const QString& sFolder) {
    return ::open(PathBytes(sFolder).constData(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

bool OwnerOnlyFile(const QString& sFile, bool bCreate) {
    if (sFile.isEmpty()) return false;
    const QByteArray path = PathBytes(sFile);
    if (bCreate) {
        // Made only where nothing stands: O_EXCL refuses any link, also a dangling one.
        const int made =
            ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
        if (made >= 0) {
            const bool ok = ::fchmod(made, kFileMode) == 0;
            ::close(made);
            return ok;
        }
        if (errno != EEXIST) return false;
    }
    const Fd entry(OpenEntry(AT_FDCWD, path.constData()));
    return entry.fd >= 0 && MakePrivate(entry.fd, sFile);
}

bool OwnerOnlyFolder(const QString& sFolder) {
    if (sFolder.isEmpty()) return false;
    const Fd folder(OpenFolder(sFolder));
    if (folder.fd < 0 || !FolderMode(folder.fd, kFolderMode)) return false;
    // The listing is read from the folder just opened, never again through its path.
    const int list = ::openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list < 0) return false;
    DIR* dir = ::fdopendir(list);
    if (dir == nullptr) {
        ::close(list);
        return false;
    }
    bool ok = true;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const Fd entry(OpenEntry(folder.fd, e->d_name));
        struct stat st {};
        if (entry.fd < 0 || ::fstat(entry.fd, &st) != 0) {
            ok = false;
            continue;
        }
        if (!S_ISREG(st.st_mode)) continue;  // links and subfolders are left alone
        ok = MakePrivate(entry.fd, platform::JoinPath(sFolder, PathText(e->d_name))) && ok;
    }
    ::closedir(dir);
    return ok;
}

bool SetFolderMode(const QString& sFolder, int nMode) {
    if (sFolder.isEmpty() || nMode < 0) return false;
    const Fd folder(OpenFolder(sFolder));
    return folder.fd >= 0 && FolderMode(folder.fd, static_cast<mode_t>(nMode));
}

}  // namespace mdlFunLib
