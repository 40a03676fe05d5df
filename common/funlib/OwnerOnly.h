#pragma once
// Owner-only modes for the files that hold secrets or personal data (connection strings, signature
// pictures, the login log): no other account on the station reads them.
#include <QFileDevice>
#include <QString>

namespace mdlFunLib {

inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;

// Sets the file owner-only unless it is already; false when it is not and cannot be made so.
bool OwnerOnlyFile(const QString& sFile);
// Makes the folder and every file directly in it owner-only (links are left alone); false when
// something could not be changed.
bool OwnerOnlyFolder(const QString& sFolder);

}  // namespace mdlFunLib
