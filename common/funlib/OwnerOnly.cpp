#include "common/funlib/OwnerOnly.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace mdlFunLib {

namespace {

bool SetMode(const QString& sPath, QFileDevice::Permissions mode) {
    // Only the permission bits of the owner, group and others count; Qt's user bits mirror them.
    constexpr QFileDevice::Permissions kCounted =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
        QFileDevice::ExeOther;
    const QFileInfo fi(sPath);
    if (fi.isSymLink() || !fi.exists()) return false;
    if ((fi.permissions() & kCounted) == mode) return true;
    return QFile::setPermissions(sPath, mode);
}

}  // namespace

bool OwnerOnlyFile(const QString& sFile) {
    return SetMode(sFile, kOwnerOnlyFile);
}

bool OwnerOnlyFolder(const QString& sFolder) {
    if (!QFileInfo(sFolder).isDir()) return false;
    bool ok = SetMode(sFolder, kOwnerOnlyFolder);
    QDirIterator it(sFolder, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext()) ok = SetMode(it.next(), kOwnerOnlyFile) && ok;
    return ok;
}

}  // namespace mdlFunLib
