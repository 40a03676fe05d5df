#include "common/platform/StartedProgram.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <csignal>
#include <limits>
#include <utility>

namespace platform {

namespace {

int OpenProcess(qint64 nPid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(nPid), 0U));
}

}  // namespace

StartedProgram::~StartedProgram() {
    Release();
}

StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_nPid(std::exchange(other.m_nPid, 0)) {}

StartedProgram& StartedProgram::operator=(StartedProgram&& other) noexcept {
    if (this != &other) {
        Release();
        m_fd = std::exchange(other.m_fd, -1);
        m_nPid = std::exchange(other.m_nPid, 0);
    }
    return *this;
}

bool StartedProgram::Start(const QString& sFile, const QStringList& args, const QString& sFolder) {
    Release();
    qint64 nPid = 0;
    if (!QProcess::startDetached(sFile, args, sFolder, &nPid) || nPid <= 0) return false;
    m_nPid = nPid;
    // Taken at once, while the program is still running what it was started with; one that has
    // already ended leaves no handle, and nothing is left to end.
    m_fd = OpenProcess(nPid);
    return true;
}

bool StartedProgram::Adopt(qint64 nPid, const QString& sFile) {
    Release();
    if (nPid <= 0 || nPid > std::numeric_limits<pid_t>::max()) return false;
    const int fd = OpenProcess(nPid);
    if (fd < 0) return false;
    // The process's program file as the system keeps it open, not the path it was started by: a
    // file replaced since, or another copy of the program, is another file.
    struct stat proc {};
    struct stat exe {};
    struct stat file {};
    const QByteArray sProc = QByteArrayLiteral("/proc/") + QByteArray::number(nPid);
    const bool bOurs = ::stat(sProc.constData(), &proc) == 0 && proc.st_uid == ::geteuid() &&
                       ::stat((sProc + "/exe").constData(), &exe) == 0 &&
                       ::stat(QFile::encodeName(sFile).constData(), &file) == 0 && S_ISREG(file.st_mode) &&
                       exe.st_dev == file.st_dev && exe.st_ino == file.st_ino;
    m_fd = fd;
    m_nPid = nPid;
    if (bOurs && Running()) return true;
    Release();
    return false;
}

bool StartedProgram::Running() const {
    if (m_fd < 0) return false;
    pollfd p{m_fd, POLLIN, 0};
    // The handle becomes readable when the process has ended.
    return ::poll(&p, 1, 0) == 0;
}

bool StartedProgram::RequestEnd() {
    if (!Running()) return false;
    return ::syscall(SYS_pidfd_send_signal, m_fd, SIGTERM, nullptr, 0U) == 0;
}

bool StartedProgram::Kill() {
    if (!Running()) return false;
    return ::syscall(SYS_pidfd_send_signal, m_fd, SIGKILL, nullptr, 0U) == 0;
}

bool StartedProgram::WaitEnded(int ms) const {
    if (m_fd < 0) return true;
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

void StartedProgram::Release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_nPid = 0;
}

}  // namespace platform
