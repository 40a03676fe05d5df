#pragma once
// Reading a recording file into memory for the pure readers, bounded so that a damaged or foreign
// file of any size cannot exhaust memory.
#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

class QFile;

namespace recording {

// A recording's path may hold bytes that are no text (mdlFunLib::PathText): Qt's file classes
// cannot name such a file, so every reader reaches it through these.

// The status of the entry at sFile itself, a link not followed: no reader opens a recording
// through a link, which would bring in a file from elsewhere under this bed's or exam's name.
// Nothing when it is not there.
[[nodiscard]] std::optional<struct stat> StatusOf(const QString& sFile);
// sFile is a plain file (a link to one does not count).
[[nodiscard]] bool IsPlainFile(const QString& sFile);
// Opens sFile for reading into f; false (f closed) when it cannot be opened or is no plain file
// standing at the name itself (mdlFunLib::OpenPlainFile). A FIFO planted under the name does not
// hold the caller.
[[nodiscard]] bool OpenForRead(const QString& sFile, QFile& f);

// The first nLimit bytes of the file (all of it when shorter) and its full length; false when it
// cannot be opened or read. Nothing is logged: the caller logs with its own text.
bool ReadPrefix(const QString& sFile, int64_t nLimit, QByteArray* out, int64_t* nLength);

// Reads the whole file when the file check passes (a name, an existing file, not empty); false
// without a log entry otherwise. A file that cannot be read, or is longer than nMaxBytes, logs
// under sSource with an empty extra text (mode 0) and gives false.
bool ReadUsableFile(const QString& sFile, int64_t nMaxBytes, QByteArray* out, const QString& sSource);

// Logs a file that ends before what its head announces under sSource, with an empty extra text
// (log only), and gives false.
bool PastEnd(const QString& sSource);

}  // namespace recording
