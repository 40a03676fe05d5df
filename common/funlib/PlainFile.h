#pragma once
// Reading a file of the programs' own folders (program folder, settings, archive, the runtime
// folder): a user can write these folders, so only a regular file standing at the name itself is
// read. A link is never followed (it would bring a file from elsewhere in under this name), and a
// named pipe, socket or device is refused at once instead of holding the program until someone
// writes into it. Whatever else stands at a name a program must write can be moved aside whole.
#include <QByteArray>
#include <QString>
#include <optional>

class QFile;

namespace mdlFunLib {

// What stands at sPath when it is no regular file, as a person says it ("a folder", "a named pipe",
// "a socket", "a device", "a link to a file", "a link to nothing", ...): the entry itself is
// looked at, a link only to name what it leads to. Empty for a regular file and for nothing at all.
[[nodiscard]] QString NotAFile(const QString& sPath);

// Opens sPath for reading into f only when the entry is a regular file: never through a link,
// never waiting. False (f closed, errno set: ELOOP for a link, EISDIR, ENXIO for the other kinds)
// otherwise.
[[nodiscard]] bool OpenPlainFile(const QString& sPath, QFile& f);

// The whole regular file at sPath, opened as above; nothing when it cannot be opened or read.
[[nodiscard]] std::optional<QByteArray> ReadPlainFile(const QString& sPath);

// Logs once in the program's run, under sSource, that the file sPath was not read because of what
// stands there (NotAFile's text); later reads of the same name stay quiet.
void TellNotAFileOnce(const QString& sSource, const QString& sPath, const QString& sKind);

// Makes a lock file's name (a lock the system's lock file class makes with an exclusive create and
// reads back, and its ".rmlock" companion) safe to take without waiting: an entry there that is no
// regular file (a folder, a named pipe, a link, one to nothing) is moved aside and told under
// sSource; an empty file that has stood a while (a crash between the lock's create and its
// write) is removed as the stale lock it is. False when something no lock still stands there.
bool ClearLockName(const QString& sLock, const QString& sSource);

// Renames the entry at sFile itself (whatever it is, a link too) to
// "<sFile>.<sMark>-yyyymmdd-hhmmss", a number added where that name is taken; never over another
// entry. The new name, or an empty text with the system's reason in *sWhy (may be null).
[[nodiscard]] QString MoveAside(const QString& sFile, const QString& sMark, QString* sWhy = nullptr);

}  // namespace mdlFunLib
