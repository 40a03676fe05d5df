#include "Viewer/database/FolderMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <array>
#include <cerrno>
#include <vector>

#include "common/funlib/FolderWalk.h"
#include "common/funlib/WholeFile.h"

namespace db {

namespace {

using mdlFunLib::PathBytes;

QString Join(const QString& sFolder, const QString& sName) {
    return sFolder.endsWith(u'/') ? sFolder + sName : sFolder + u'/' + sName;
}

// Opens a plain file without following a link or waiting (a FIFO planted there); -1 otherwise.
int OpenPlain(const QString& sPath) {
    const int fd = ::open(PathBytes(sPath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The marks that killed runs left in sFolder: no running one holds them.
void RemoveStaleMarks(const QString& sFolder) {
    std::vector<mdlFunLib::FolderEntry> entries;
    if (!mdlFunLib::ListFolder(sFolder, entries)) return;
    for (const mdlFunLib::FolderEntry& e : entries) {
        if (!e.IsFile() || !FolderMark::IsMarkName(e.sName)) continue;
        const QString path = Join(sFolder, e.sName);
        const int fd = OpenPlain(path);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) (void)mdlFunLib::RemoveEntry(path);
        ::close(fd);
    }
}

}  // namespace

bool FolderMark::IsMarkName(const QString& sName) {
    static const QRegularExpression rx(QStringLiteral("^\\.calvora-mark-[0-9a-f]{32}$"));
    return rx.match(sName).hasMatch();
}

FolderMark::FolderMark(const QString& sFolder) {
    RemoveStaleMarks(sFolder);
    std::array<quint32, 4> random{};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    const QByteArray token = QByteArray(reinterpret_cast<const char*>(random.data()), sizeof(random)).toHex();
    m_sName = QStringLiteral(".calvora-mark-") + QString::fromLatin1(token);
    m_sPath = Join(sFolder, m_sName);
    m_content = QByteArrayLiteral("Calvora backup run ") + token + '\n';
    mdlFunLib::WholeFile file(m_sPath);
    if (!file.Open(0600)) {
        m_sWhy = file.ErrorString();
        return;
    }
    QString sWhy;
    // The writer's lock stays on the file for as long as this descriptor holds it.
    const int fd = ::fcntl(file.Handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        !mdlFunLib::WriteAll(fd, m_content.constData(), static_cast<size_t>(m_content.size()), &sWhy) ||
        !file.Commit(true)) {
        m_sWhy = sWhy.isEmpty()
                     ? (file.ErrorString().isEmpty() ? mdlFunLib::SystemReason(errno) : file.ErrorString())
                     : sWhy;
        if (fd >= 0) ::close(fd);
        return;
    }
    m_fd = fd;
}

FolderMark::~FolderMark() {
    if (m_fd < 0) return;
    (void)mdlFunLib::RemoveEntry(m_sPath);
    ::close(m_fd);
}

bool FolderMark::In(const QString& sFolder) const {
    if (m_fd < 0) return false;
    const int fd = OpenPlain(Join(sFolder, m_sName));
    if (fd < 0) return false;
    QByteArray read(m_content.size() + 1, '\0');
    const ssize_t n = ::read(fd, read.data(), static_cast<size_t>(read.size()));
    ::close(fd);
    return n == m_content.size() && read.left(n) == m_content;
}

}  // namespace db
