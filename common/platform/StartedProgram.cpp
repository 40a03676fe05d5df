#include "common/platform/StartedProgram.h"

#include "common/platform/Paths.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace platform {

namespace {

int OpenProcess(qint64 nPid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(nPid), 0U));
}

// The entries of a process's environment as it was started, by name; nothing when it cannot be
// read (another user's process, one that ended).
std::optional<std::map<QByteArray, QByteArray>> EnvironmentOf(qint64 nPid) {
    QFile f(QStringLiteral("/proc/%1/environ").arg(nPid));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return std::nullopt;
    std::map<QByteArray, QByteArray> env;
    for (const QByteArray& entry : f.readAll().split('\0')) {
        const qsizetype eq = entry.indexOf('=');
        if (eq > 0) env.emplace(entry.left(eq), entry.mid(eq + 1));
    }
    return env;
}

// The moment process nPid started, in the system's ticks since boot (the 22nd field of its stat
// line, counted after the program name's closing parenthesis); empty when it cannot be read.
QByteArray StartTicks(qint64 nPid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(nPid));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {};
    const QByteArray line = f.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return {};
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Fields from the state (the 3rd) on: the start is the 22nd.
    return fields.size() > 19 ? fields[19] : QByteArray();
}

// The same folder: the same entry on the same device when both exist, else the same clean path.
bool SameFolder(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

}  // namespace

QString StartedProgram::Identity(qint64 nPid) {
    const QByteArray start = StartTicks(nPid);
    return start.isEmpty() ? QString() : QString::number(nPid) + u':' + QString::fromLatin1(start);
}

bool StartedProgram::AdoptIdentity(const QString& sIdentity) {
    Release();
    const qsizetype colon = sIdentity.indexOf(u':');
    bool ok = false;
    const qint64 nPid = colon > 0 ? sIdentity.left(colon).toLongLong(&ok) : 0;
    if (!ok || nPid <= 0 || nPid > std::numeric_limits<pid_t>::max()) return false;
    const int fd = OpenProcess(nPid);
    if (fd < 0) return false;
    m_fd = fd;
    m_nPid = nPid;
    // Compared after the handle is taken: the process held is the one named.
    struct stat proc {};
    const bool bOurs = ::stat(QByteArray("/proc/" + QByteArray::number(nPid)).constData(), &proc) == 0 &&
                       proc.st_uid == ::geteuid() && Identity(nPid) == sIdentity;
    if (bOurs && Running()) return true;
    Release();
    return false;
}

bool StartedProgram::SharesConfigFolder() const {
    if (!Running()) return false;
    const auto env = EnvironmentOf(m_nPid);
    if (!env) return false;
    const auto value = [&](const char* name) {
        const auto it = env->find(QByteArray(name));
        return it == env->end() ? QString() : QFile::decodeName(it->second);
    };
    // Found as ConfigFolder finds it: the program's own variable, else the settings home the
    // desktop's rules name (an absolute XDG_CONFIG_HOME, else .config in the home folder).
    QString sDir = value("CALVORA_CONFIG_DIR");
    if (sDir.isEmpty()) {
        QString sBase = value("XDG_CONFIG_HOME");
        if (!QDir::isAbsolutePath(sBase)) sBase = JoinPath(value("HOME"), QStringLiteral(".config"));
        sDir = JoinPath(sBase, QStringLiteral("Calvora"));
    } else if (QDir::isRelativePath(sDir)) {
        sDir = JoinPath(QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(m_nPid)), sDir);
    }
    return Running() && SameFolder(sDir, ConfigFolder());
}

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
