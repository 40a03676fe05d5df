/*
 * Reads recording files into memory under a size limit. ReadUsableFile first checks the entry's
 * status, then reads through ReadPrefix, which opens the file with OpenForRead. Names that fail
 * the status check are turned down silently, while later failures are logged.
 */
#include "Viewer/recording/RecordingIO.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/FolderWalk.h"
#include "common/funlib/PlainFile.h"
#include "common/funlib/Text.h"

namespace recording {

std::optional<struct stat> StatusOf(const QString& sFile) {
    struct stat st {};
    if (sFile.isEmpty() || ::lstat(mdlFunLib::PathBytes(sFile).constData(), &st) != 0) return std::nullopt;
    return st;
}

bool IsPlainFile(const QString& sFile) {
    const std::optional<struct stat> st = StatusOf(sFile);
    return st && S_ISREG(st->st_mode);
}

bool OpenForRead(const QString& sFile, QFile& f) {
    return mdlFunLib::OpenPlainFile(sFile, f);
}

// A result shorter than the wanted size counts as a failure. Both outputs stay untouched when the
// open fails.
bool ReadPrefix(const QString& sFile, int64_t nLimit, QByteArray* out, int64_t* nLength) {
    QFile f;
    if (!OpenForRead(sFile, f)) return false;
    *nLength = f.size();
    const int64_t want = std::min(*nLength, nLimit);
    *out = f.read(want);
    return out->size() == want;
}

bool ReadUsableFile(const QString& sFile, int64_t nMaxBytes, QByteArray* out, const QString& sSource) {
    // The file check's own rule (a visible plain file, not empty), for every name the system has.
    const QString sName = mdlFunLib::TrimEx(sFile);
    const std::optional<struct stat> st = StatusOf(sName);
    if (!st || !S_ISREG(st->st_mode) || st->st_size == 0 ||
        sName.mid(sName.lastIndexOf(u'/') + 1).startsWith(u'.'))
        return false;
    int64_t length = 0;
    // The read stops at the limit, but the full length comes back: with a limit of 100, a file of
    // 150 bytes yields 100 bytes and is refused. After a false result, out may therefore hold part
    // of the file.
    if (ReadPrefix(sName, nMaxBytes, out, &length) && length <= nMaxBytes) return true;
    mdlFunLib::LogError(sSource, QString(), 0,
                        {75, mdlFunLib::ReadablePath(sFile) + QStringLiteral(" : read fail!")});
    return false;
}

// The constant false lets a reader log and fail in one return statement.
bool PastEnd(const QString& sSource) {
    mdlFunLib::LogError(sSource, QString(), 0, {62, QStringLiteral("Input past end of file")});
    return false;
}

}  // namespace recording
