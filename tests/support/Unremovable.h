#pragma once
// A file that no delete can remove while this lives: immutable for root (whom no mode stops),
// else its folder made unwritable. Put back also when the test fails.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>

namespace testsupport {

class Unremovable {
public:
    explicit Unremovable(const QByteArray& file) : m_file(file), m_folder(file.left(file.lastIndexOf('/'))) {
        if (::geteuid() == 0) {
            m_bFlag = SetImmutable(true);
        } else {
            struct stat st {};
            if (::stat(m_folder.constData(), &st) == 0 &&
                ::chmod(m_folder.constData(), st.st_mode & 0555) == 0) {
                m_mode = st.st_mode & 07777;
                m_bMode = true;
            }
        }
    }
    ~Unremovable() {
        if (m_bFlag) (void)SetImmutable(false);
        if (m_bMode) (void)::chmod(m_folder.constData(), m_mode);
    }
    Unremovable(const Unremovable&) = delete;
    Unremovable& operator=(const Unremovable&) = delete;
    // Whether the file is held (a file system without the immutable flag cannot, for root).
    [[nodiscard]] bool Held() const { return m_bFlag || m_bMode; }

private:
    bool SetImmutable(bool bOn) const {
        const int fd = ::open(m_file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = bOn ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }

    QByteArray m_file, m_folder;
    bool m_bFlag = false, m_bMode = false;
    mode_t m_mode = 0;
};

}  // namespace testsupport
