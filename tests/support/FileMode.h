#pragma once
// The permission bits of a path as the system has them (0600, 0755, ...); -1 when it is missing.
#include <sys/stat.h>
#include <QFile>
#include <QString>

namespace testsupport {

inline int FileMode(const QString& sPath) {
    struct stat st {};
    if (::lstat(QFile::encodeName(sPath).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

}  // namespace testsupport
