#include "common/funlib/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/FolderWalk.h"
#include "common/funlib/Text.h"
#include "common/funlib/Tick.h"
#include "common/funlib/WholeFile.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"
#include "common/platform/Ports.h"
#include "common/vb/Format.h"

namespace mdlFunLib {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool HasWildcard(const QString& s) {
    return s.contains(u'*') || s.contains(u'?');
}

// A plain, visible file: what a file search finds.
bool IsListedFile(const QFileInfo& fi) {
    return fi.isFile() && !fi.fileName().startsWith(u'.');
}

// "*" and "?" as wildcards, everything else literal, letter case significant.
QRegularExpression WildcardRegex(const QString& pattern) {
    QString rx;
    for (const QChar c : pattern) {
        if (c == u'*')
            rx += QStringLiteral(".*");
        else if (c == u'?')
            rx += u'.';
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(rx));
}

std::filesystem::path FsPath(const QString& s) {
    return {PathBytes(s).toStdString()};
}

QString CopyFailText(const QString& sSrc, const QString& sDst) {
    return sSrc + QStringLiteral(" Copy to ") + sDst + QStringLiteral(" Fail!");
}

// Copies one file over another. A file is never copied onto itself: replacing the target would
// empty the source.
bool CopyOne(const QString& sSrc, const QString& sDst) {
    std::error_code ec;
    const auto from = FsPath(sSrc);
    const auto to = FsPath(sDst);
    if (std::filesystem::exists(to, ec) && std::filesystem::equivalent(from, to, ec)) return false;
    return ReplaceWithCopy(sSrc, sDst, false, nullptr);
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

QStringList MatchFiles(const QString& sPattern) {
    if (sPattern.isEmpty()) return {};
    const qsizetype sep = sPattern.lastIndexOf(u'/');
    const QString name = sPattern.mid(sep + 1);
    if (!HasWildcard(name)) return IsListedFile(QFileInfo(sPattern)) ? QStringList{sPattern} : QStringList{};
    const QString dirPath = sep < 0 ? QString() : (sep == 0 ? QStringLiteral("/") : sPattern.left(sep));
    const QRegularExpression rx = WildcardRegex(name);
    // "stem.*" also finds "stem" itself, and "*.*" every file.
    const bool bAnyExt = name.endsWith(QStringLiteral(".*"));
    const QRegularExpression rxBare =
        bAnyExt ? WildcardRegex(name.left(name.size() - 2)) : QRegularExpression();
    QStringList out;
    const QDir dir(dirPath.isEmpty() ? QStringLiteral(".") : dirPath);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::System, QDir::Name)) {
        if (!IsListedFile(fi)) continue;
        const QString n = fi.fileName();
        if (rx.match(n).hasMatch() || (bAnyExt && rxBare.match(n).hasMatch()))
            out << platform::JoinPath(dirPath, n);
    }
    return out;
}

int32_t CheckFile(const QString& sFile, bool bShowMsg) {
    const QString name = TrimEx(sFile);
    int32_t result = kFileOK;
    QString msg;
    const QFileInfo fi(name);
    if (name.isEmpty()) {
        result = kFileNoName;
        msg = LangStr(20);
    } else if (!IsListedFile(fi)) {
        result = kFileNotFound;
        msg = name + kCrLf + LangStr(21);
    } else if (fi.size() == 0) {
        result = kFileEmpty;
        msg = name + kCrLf + LangStr(22);
    } else if (!fi.isReadable()) {
        LogError(QStringLiteral("mdlFunLib.CheckFile"), name + QStringLiteral(" Check Fail!"),
                 bShowMsg ? 1 : 0);
        return kFileCheckFail;
    }
    if (result != kFileOK && bShowMsg) MyMsgBox(msg, msgbox::kCritical, QString());
    return result;
}

bool DelFileEx(const QString& sFile, bool bLogOnly) {
    if (sFile.isEmpty()) return true;
    const QStringList files = MatchFiles(sFile);
    if (files.isEmpty()) return true;
    bool ok = true;
    for (const QString& f : files) ok = QFile::remove(f) && ok;
    if (!ok) {
        LogError(QStringLiteral("mdlFunLib.DelFileEx"), sFile + QStringLiteral(" Delete Fail!"),
                 bLogOnly ? 0 : 1);
        return false;
    }
    if (platform::AppPort* app = platform::GetAppPort(); app && app->DebugLevel() != 0)
        app->LogEvent(QStringLiteral("Event"), QStringLiteral("mdlFunLib.DelFileEx"),
                      QStringLiteral("Delete: ") + sFile);
    return true;
}

bool CopyFileEx(const QString& sSrc, const QString& sDst, bool bNoConfirm, [[maybe_unused]] bool bSilent,
                bool bLogOnly) {
    const QString source = QStringLiteral("mdlFunLib.CopyFileEx");
    const QStringList files = MatchFiles(sSrc);
    if (files.isEmpty() || sDst.isEmpty()) {
        LogError(source, CopyFailText(sSrc, sDst), bLogOnly ? 0 : 1);
        return false;
    }
    // A pattern always copies into a folder; one named file goes into an existing folder, or else
    // becomes the named target file.
    const bool bIntoFolder = HasWildcard(sSrc.mid(sSrc.lastIndexOf(u'/') + 1)) || QFileInfo(sDst).isDir();
    const QString folder = bIntoFolder ? sDst : GetParentPath(sDst);
    if (!folder.isEmpty() && !MakeDirEx(folder)) {
        LogError(source, CopyFailText(sSrc, sDst), bLogOnly ? 0 : 1);
        return false;
    }
    bool bFailed = false, bDeclined = false;
    for (const QString& f : files) {
        const QString target = bIntoFolder ? platform::JoinPath(sDst, QFileInfo(f).fileName()) : sDst;
        if (!bNoConfirm && EntryExists(target) &&
            MyMsgBox(target + kCrLf + LangStr(900), msgbox::kYesNoQuestion, QString()) != msgbox::kYes) {
            bDeclined = true;
            continue;
        }
        if (!CopyOne(f, target)) bFailed = true;
    }
    if (bFailed || bDeclined) {
        // A refused replacement is the user's own choice: it is logged, not shown back to them.
        LogError(source, CopyFailText(sSrc, sDst), (bFailed && !bLogOnly) ? 1 : 0);
        return false;
    }
    return true;
}

bool CopyFile(const QString& sSrc, const QString& sDst, bool bLogOnly) {
    if (IsListedFile(QFileInfo(sSrc)) && CopyOne(sSrc, sDst)) return true;
    LogError(QStringLiteral("mdlFunLib.CopyFile"), CopyFailText(sSrc, sDst), bLogOnly ? 0 : 1);
    return false;
}

bool EntryExists(const QString& sPath) {
    struct stat st {};
    return !sPath.isEmpty() && ::lstat(PathBytes(sPath).constData(), &st) == 0;
}

bool LinkOnTheWay(const QString& sRoot, const QString& sPath) {
    QString root = sRoot;
    while (root.size() > 1 && root.endsWith(u'/')) root.chop(1);
    if (!sPath.startsWith(root + u'/')) return false;
    const QStringList parts = sPath.mid(root.size() + 1).split(u'/', Qt::SkipEmptyParts);
    QString at = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        at += u'/' + parts[i];
        struct stat st {};
        if (::lstat(PathBytes(at).constData(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
    }
    return false;
}

int NewModeIn(const QString& sFolder, int nWanted) {
    // Read, not set and set back: setting it would for a moment hold for every thread of the program.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                mask = static_cast<mode_t>(line.mid(6).trimmed().toUInt(nullptr, 8));
    struct stat st {};
    const mode_t folder = ::stat(PathBytes(sFolder).constData(), &st) == 0 ? st.st_mode & 0777 : 0755;
    // A folder's x bit lets others through it; for a file the read and write bits are what count.
    const mode_t others = nWanted & 0111 ? folder & 077 : folder & 066;
    return static_cast<int>((static_cast<mode_t>(nWanted) & ~mask) & (0700 | others));
}

bool MakeDirEx(const QString& sPath) {
    if (sPath.isEmpty()) return false;
    QString path = sPath;
    while (path.endsWith(u'/')) path.chop(1);
    if (path.isEmpty()) return true;  // the root
    if (QFileInfo(path).isDir()) return true;
    // Each missing folder is made no more open than the folder it is made in (patients' names end
    // up in them), whatever the umask; the owner keeps every right.
    const QString parent = GetParentPath(path);
    if (!parent.isEmpty() && parent != path && !MakeDirEx(parent)) return false;
    if (::mkdir(PathBytes(path).constData(),
                static_cast<mode_t>(NewModeIn(parent.isEmpty() ? QStringLiteral("/") : parent, 0777))) != 0 &&
        errno != EEXIST)
        return false;
    return QFileInfo(path).isDir();
}

bool ReplaceWithCopy(const QString& sSrc, const QString& sDst, bool bKeepTime, QString* sWhy,
                     const FillFile& fill) {
    QString sOwnWhy;
    QString& why = sWhy ? *sWhy : sOwnWhy;
    // Opened without waiting, so that a FIFO without a writer cannot hold the caller, and never
    // through a link (it would copy another file under this one's name); anything but a regular
    // file is refused before a byte is read.
    Fd in{::open(PathBytes(sSrc).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW)};
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0) {
        why = SystemReason(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = QStringLiteral("not a regular file");
        return false;
    }
    WholeFile out(sDst);
    if (!out.Open(static_cast<int>(st.st_mode & 0777))) {
        why = out.ErrorString();
        return false;
    }
    if (!(fill ? fill(out.TempPath(), &why) : CopyBytes(in.fd, out.Handle(), &why))) return false;
    if (bKeepTime) out.KeepTimes(st.st_atim, st.st_mtim);
    if (out.Commit()) return true;
    why = out.ErrorString();
    return false;
}

bool FolderWritable(const QString& sPath) {
    if (!MakeDirEx(sPath)) return false;
    const QString stem = platform::JoinPath(
        sPath, QStringLiteral("test-") + vb::FormatDate(Now(), QStringLiteral("yyyymmdd-hhmmss")) + u'-' +
                   QString::number(QCoreApplication::applicationPid()));
    // Made only where nothing stands yet, never through a link: whatever was planted under a
    // name is neither opened nor emptied, and the next name is tried.
    for (int i = 0; i < 100; ++i) {
        const QByteArray name = PathBytes(i == 0 ? stem : stem + u'-' + QString::number(i));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return false;
        ::close(fd);
        return ::unlink(name.constData()) == 0;
    }
    return false;
}

int64_t CountFiles(const QString& sPath) {
    int64_t n = 0;
    QDirIterator it(sPath, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

QString GetParentPath(const QString& sPath) {
    // A path with a "/" is the system's own, where a backslash is a character a name may hold; only a
    // text written the Windows way (C:\dir\file, no "/") is split at backslashes.
    const qsizetype sep = sPath.contains(u'/') ? sPath.lastIndexOf(u'/') : sPath.lastIndexOf(u'\\');
    return sep < 0 ? QString() : sPath.left(sep);
}

int32_t SplitMultiSelect(const QString& sResult, QStringList& sFiles) {
    sFiles.clear();
    if (!sResult.contains(QChar(0))) {
        sFiles << sResult;
        return 1;
    }
    const QStringList parts = sResult.split(QChar(0));
    QString folder = parts.first();
    if (folder.endsWith(u'/') && folder.size() > 1) folder.chop(1);
    for (qsizetype i = 1; i < parts.size() && sFiles.size() < conMaxWinCount; ++i) {
        if (parts[i].isEmpty()) continue;
        sFiles << platform::JoinPath(folder, parts[i]);
    }
    return static_cast<int32_t>(sFiles.size());
}

QString SizeToStr(double fBytes) {
    constexpr double kK = 1024.0, kM = 1048576.0, kG = 1073741824.0;
    const QString pattern = QStringLiteral("0.00");
    if (fBytes < kK) return vb::GeneralNumber(fBytes);
    if (fBytes < kM) return vb::FormatNumber(fBytes / kK, pattern) + u'K';
    if (fBytes >= kG) return vb::FormatNumber(fBytes / kG, pattern) + u'G';
    return vb::FormatNumber(fBytes / kM, pattern) + u'M';
}

}  // namespace mdlFunLib
