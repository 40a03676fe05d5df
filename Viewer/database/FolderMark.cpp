/*
 * Marks a folder with a locked file named by a random token, so the same folder can be recognised
 * through another path. The constructor clears marks nobody holds locked, then creates, locks,
 * writes and commits its own. m_fd is set only when all of that succeeded, and both In and the
 * destructor depend on it.
 */
#include "Viewer/database/FolderMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <array>
#include <cerrno>
#include <vector>

#include "common/funlib/FolderWalk.h"
#include "common/funlib/PlainFile.h"
#include "common/funlib/WholeFile.h"

namespace db {

namespace {

using mdlFunLib::PathBytes;

QString Join(const QString& sFolder, const QString& sName) {
    return sFolder.endsWith(u'/') ? sFolder + sName : sFolder + u'/' + sName;
}

// The marks that killed runs left in sFolder: no running one holds them.
void RemoveStaleMarks(const QString& sFolder) {
    std::vector<mdlFunLib::FolderEntry> entries;
    if (!mdlFunLib::ListFolder(sFolder, entries)) return;
    for (const mdlFunLib::FolderEntry& e : entries) {
        if (!e.IsFile() || !FolderMark::IsMarkName(e.sName)) continue;
        const QString path = Join(sFolder, e.sName);
        QFile f;
        if (!mdlFunLib::OpenPlainFile(path, f)) continue;
        // A live run's lock makes this non-blocking attempt fail at once, so its mark stays.
        if (::flock(f.handle(), LOCK_EX | LOCK_NB) == 0) (void)mdlFunLib::RemoveEntry(path);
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
    // Four 32-bit numbers are 16 bytes, hence the 32 hex digits IsMarkName expects.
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
    // The lock is taken before Commit, so another run clearing stale marks cannot find the
    // committed file unlocked.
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
    // A mark that was not made leaves nothing to undo. Otherwise the file is removed while still
    // locked, and the lock is released last.
    if (m_fd < 0) return;
    (void)mdlFunLib::RemoveEntry(m_sPath);
    ::close(m_fd);
}

bool FolderMark::In(const QString& sFolder) const {
    if (m_fd < 0) return false;
    QFile f;
    // Asking for one byte more than the content (53 for its 52) makes a longer file compare
    // unequal.
    return mdlFunLib::OpenPlainFile(Join(sFolder, m_sName), f) && f.read(m_content.size() + 1) == m_content;
}

}  // namespace db
