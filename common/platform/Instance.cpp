#include "common/platform/Instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include "common/funlib/PlainFile.h"
#include "common/platform/Paths.h"

namespace platform {

namespace {

struct CheckedFolder {
    QString sDir;
    // Why it is not used; empty when it is.
    QString sWhy;
};

CheckedFolder CheckRuntimeFolder() {
    QString dir = qEnvironmentVariable("CALVORA_RUNTIME_DIR");
    if (dir.isEmpty() && !qEnvironmentVariableIsEmpty("CALVORA_CONFIG_DIR")) {
        // A settings folder of its own (a test's, a second installation's) keeps its runtime files
        // with it, and they go when it goes.
        dir = JoinPath(ConfigFolder(), QStringLiteral(".runtime"));
    }
    if (dir.isEmpty()) {
        QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (base.isEmpty()) base = QDir::tempPath();
        const QByteArray store = QFileInfo(ConfigFolder()).absoluteFilePath().toUtf8();
        const QByteArray hash = QCryptographicHash::hash(store, QCryptographicHash::Sha1).toHex().left(12);
        dir = JoinPath(base, QStringLiteral("calvora-") + QString::fromLatin1(hash));
    }
    // Made owner-only from the start; an existing one is used only when it is this user's own
    // folder (not a link) that no one else can enter: locks, window servers and print jobs lie
    // there, and Tessaro trusts the spool key in it.
    const QByteArray path = QFile::encodeName(dir);
    if (!QFileInfo::exists(dir)) {
        QDir().mkpath(QFileInfo(dir).absolutePath());
        (void)::mkdir(path.constData(), 0700);
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return {dir, QStringLiteral("it cannot be made")};
    if (S_ISLNK(st.st_mode)) return {dir, QStringLiteral("it is a link to another place")};
    if (!S_ISDIR(st.st_mode)) return {dir, QStringLiteral("it is not a folder")};
    if (st.st_uid != ::geteuid())
        return {dir, QStringLiteral("it belongs to the user with id %1, not to this user (id %2)")
                         .arg(st.st_uid)
                         .arg(::geteuid())};
    if ((st.st_mode & 077) != 0)
        return {dir, QStringLiteral("other users may enter it (its mode is %1)")
                         .arg(static_cast<uint>(st.st_mode & 07777), 4, 8, QLatin1Char('0'))};
    return {dir, QString()};
}

}  // namespace

QString RuntimeFolder() {
    const CheckedFolder c = CheckRuntimeFolder();
    return c.sWhy.isEmpty() ? c.sDir : QString();
}

QString RuntimeFolderRefusal() {
    const CheckedFolder c = CheckRuntimeFolder();
    if (c.sWhy.isEmpty()) return {};
    return QStringLiteral(
               "The runtime folder %1 is not used: %2. It must be a folder of this user's own "
               "that no other user may enter (mode 0700; remove it and it is made so, or set "
               "CALVORA_RUNTIME_DIR to such a folder). Until then the programs cannot be asked "
               "to close by their windows, a second start is not kept out, and no print export "
               "can run.")
        .arg(c.sDir, c.sWhy);
}

QString LockFilePath(const QString& sProgram) {
    const QString sDir = RuntimeFolder();
    return sDir.isEmpty() ? QString() : JoinPath(sDir, sProgram + QStringLiteral(".lock"));
}

LockHolder ReadLockHolder(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.left(4096).split('\n');
    LockHolder h;
    if (lines.size() < 3) return h;
    bool ok = false;
    const qint64 nPid = lines[0].trimmed().toLongLong(&ok);
    if (!ok || nPid <= 0) return h;
    h.nPid = nPid;
    h.sApp = QString::fromUtf8(lines[1]);
    h.sHost = QString::fromUtf8(lines[2]);
    return h;
}

InstanceLock::InstanceLock(const QString& sProgram)
    : m_sFile(LockFilePath(sProgram)), m_lock(std::make_unique<QLockFile>(m_sFile)) {
    // A running program holds its lock for hours: only a lock whose process has gone is stale.
    m_lock->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

InstanceLock::Result InstanceLock::TryLock() {
    if (m_sFile.isEmpty()) return Result::Unavailable;
    if (m_lock->isLocked()) return Result::Acquired;
    // The lock class reads an entry at its name to judge it, waiting on a named pipe for good and
    // taking a folder, a link or an empty file for a lock held: what is no lock of ours goes aside
    // first, an empty one is taken over. One that cannot go leaves the program without the guard.
    if (!mdlFunLib::ClearLockName(m_sFile, QStringLiteral("InstanceLock"))) return Result::Unavailable;
    if (m_lock->tryLock(0)) return Result::Acquired;
    return m_lock->error() == QLockFile::LockFailedError ? Result::HeldByOther : Result::Unavailable;
}

void InstanceLock::Unlock() {
    if (m_lock->isLocked()) m_lock->unlock();
}

}  // namespace platform
