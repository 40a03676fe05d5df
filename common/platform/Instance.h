#pragma once
// The runtime folder of this settings store, and the lock that keeps one instance of a program
// running. Programs that share a settings store (the same user, or the same $CALVORA_CONFIG_DIR)
// share one runtime folder; a test with a settings folder of its own gets a runtime folder of its
// own and never meets a running program.
#include <QByteArray>
#include <QString>
#include <memory>

class QLockFile;

namespace platform {

// $CALVORA_RUNTIME_DIR; else, with a settings folder given by $CALVORA_CONFIG_DIR, its subfolder
// .runtime; else a folder named after the settings folder inside the user's runtime folder
// ($XDG_RUNTIME_DIR). Created (owner-only) when missing; empty when the folder there is not this
// user's own owner-only folder (a link, another user's, or open to others), which is then not used.
[[nodiscard]] QString RuntimeFolder();
// Why the runtime folder is not used, in words for whoever looks after the PC (which folder, why,
// what it must be and what does not work meanwhile); empty when it is used.
[[nodiscard]] QString RuntimeFolderRefusal();

// The path of a program's lock in the runtime folder ("<name>.lock"); empty without a runtime folder.
[[nodiscard]] QString LockFilePath(const QString& sProgram);

// Who a lock file's bytes name as its holder (its lines: process id, program, host); a process id
// of 0 when they name none.
struct LockHolder {
    qint64 nPid = 0;
    QString sApp;
    QString sHost;
};
[[nodiscard]] LockHolder ReadLockHolder(const QByteArray& bytes);

// The lock of one program in the runtime folder ("<name>.lock").
class InstanceLock {
public:
    explicit InstanceLock(const QString& sProgram);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result { Acquired, HeldByOther, Unavailable };
    // Takes the lock without waiting. HeldByOther only when a running process holds it; a lock
    // left behind by a process that ended is taken over. Unavailable when the lock file cannot be
    // written at all (the program then runs without the guard rather than not at all).
    [[nodiscard]] Result TryLock();
    void Unlock();
    [[nodiscard]] QString FileName() const { return m_sFile; }

private:
    QString m_sFile;
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace platform
