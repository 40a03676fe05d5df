#pragma once
// Mounts made for a check and ended also when it fails: a bind mount (the share mounted a second
// time, or a folder of it) and an overlay whose upper layer is a folder (the same files and inodes
// under another device number, as a second mount of a share or a FUSE mount beside a kernel one
// shows them). Both need root; a check that cannot mount skips with MOUNT_OR_SKIP.
#include <sys/mount.h>

#include <QDir>
#include <QString>
#include <cerrno>
#include <cstring>

#include "common/funlib/FolderWalk.h"

namespace testsupport {

class ScopedMount {
public:
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    ~ScopedMount() {
        if (m_bMounted) (void)::umount2(m_at.constData(), MNT_DETACH);
    }
    [[nodiscard]] bool Mounted() const { return m_bMounted; }
    [[nodiscard]] QString Why() const { return m_sWhy; }
    [[nodiscard]] const char* Kind() const { return m_kind; }

protected:
    ScopedMount(const char* kind, const QString& at) : m_at(mdlFunLib::PathBytes(at)), m_kind(kind) {
        (void)QDir().mkpath(at);
    }
    void Mount(const char* source, const char* type, unsigned long flags, const char* options) {
        if (::mount(source, m_at.constData(), type, flags, options) == 0)
            m_bMounted = true;
        else
            m_sWhy = QString::fromLocal8Bit(std::strerror(errno));
    }

private:
    QByteArray m_at;
    const char* m_kind;
    bool m_bMounted = false;
    QString m_sWhy;
};

// from shown again at at.
class BindMount : public ScopedMount {
public:
    BindMount(const QString& from, const QString& at) : ScopedMount("a bind", at) {
        Mount(mdlFunLib::PathBytes(from).constData(), nullptr, MS_BIND, nullptr);
    }
};

class OverlayMount : public ScopedMount {
public:
    // upper shown at at; scratch holds the overlay's own empty lower layer and work folder.
    OverlayMount(const QString& upper, const QString& scratch, const QString& at)
        : ScopedMount("an overlay", at) {
        (void)QDir().mkpath(scratch + QStringLiteral("/lower"));
        (void)QDir().mkpath(scratch + QStringLiteral("/work"));
        const QByteArray options = "lowerdir=" + mdlFunLib::PathBytes(scratch + QStringLiteral("/lower")) +
                                   ",upperdir=" + mdlFunLib::PathBytes(upper) +
                                   ",workdir=" + mdlFunLib::PathBytes(scratch + QStringLiteral("/work"));
        Mount("overlay", "overlay", 0, options.constData());
    }
};

}  // namespace testsupport

#define MOUNT_OR_SKIP(m)                                                                      \
    if (!(m).Mounted())                                                                       \
    GTEST_SKIP() << (m).Kind() << " mount is not permitted here (" << (m).Why().toStdString() \
                 << "); run as root to hold this check"
