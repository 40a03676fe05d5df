#pragma once
// Owner-only modes for the files that hold secrets or personal data (connection strings, signature
// pictures, the login log, the user mirror, the embedded database): no other account on the
// station reads them. These files lie in folders other accounts may write, so a mode is set on the
// entry itself, never through a link: a symbolic link (also one that points nowhere) is refused and
// left as it is. A file that has other names (a hard link) is first replaced by a private copy of
// itself under its own name, so the other names keep their file and its mode, and nothing written
// to this name later reaches them.
#include <QFileDevice>
#include <QString>

namespace mdlFunLib {

inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;

// Makes the regular file owner-only unless it is already. With bCreate a missing file is made,
// empty and owner-only (never through a link standing under the name). False when the name is a
// link or no regular file, or when it cannot be made so.
bool OwnerOnlyFile(const QString& sFile, bool bCreate = false);
// Makes the folder and every regular file directly in it owner-only. A folder that is a link is
// neither changed nor entered; links in it are left alone. False when something could not be
// changed.
bool OwnerOnlyFolder(const QString& sFolder);

// Sets the mode of the folder entry itself (never through a link standing there). False when sFolder
// is no folder, is a link, or cannot be changed.
bool SetFolderMode(const QString& sFolder, int nMode);

}  // namespace mdlFunLib
