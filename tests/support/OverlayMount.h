#pragma once
// An overlay whose upper layer is a folder: the same files and inodes under another device number,
// as a second mount of a share or a FUSE mount beside a kernel one shows them. Needs root; ended
// also when the test fails.
#include <sys/mount.h>

#include <QDir>
#include <QString>
#include <cerrno>
#include <cstring>

#include "common/funlib/FolderWalk.h"

namespace testsupport {

class OverlayMount {
public:
    // upper shown at at; scratch holds the overlay's own empty lower layer and work folder.
    OverlayMount(const QString& upper, const QString& scratch, const QString& at)
        : m_at(mdlFunLib::PathBytes(at)) {
        (void)QDir().mkpath(at);
        (void)QDir().mkpath(scratch + QStringLiteral("/lower"));
        (void)QDir().mkpath(scratch + QStringLiteral("/work"));
        const QByteArray options = "lowerdir=" + mdlFunLib::PathBytes(scratch + QStringLiteral("/lower")) +
                                   ",upperdir=" + mdlFunLib::PathBytes(upper) +
                                   ",workdir=" + mdlFunLib::PathBytes(scratch + QStringLiteral("/work"));
        if (::mount("overlay", m_at.constData(), "overlay", 0, options.constData()) == 0)
            m_bMounted = true;
        else
            m_sWhy = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~OverlayMount() {
        if (m_bMounted) (void)::umount2(m_at.constData(), MNT_DETACH);
    }
    OverlayMount(const OverlayMount&) = delete;
    OverlayMount& operator=(const OverlayMount&) = delete;
    [[nodiscard]] bool Mounted() const { return m_bMounted; }
    [[nodiscard]] QString Why() const { return m_sWhy; }

private:
    QByteArray m_at;
    bool m_bMounted = false;
    QString m_sWhy;
};

}  // namespace testsupport

#define OVERLAY_OR_SKIP(m)                                                                \
    if (!(m).Mounted())                                                                   \
    GTEST_SKIP() << "an overlay mount is not permitted here (" << (m).Why().toStdString() \
                 << "); run as root to hold this check"
