#include "tests/support/StrayGateways.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

namespace testsupport {

namespace {

const QLatin1String kDeleted(" (deleted)");

// The environment as /proc shows it (at most what a program's environment can hold).
QByteArray ReadEnviron(const QString& sPid) {
    QFile f(QStringLiteral("/proc/%1/environ").arg(sPid));
    return f.open(QIODevice::ReadOnly) ? f.read(4 * 1024 * 1024) : QByteArray();
}

}  // namespace

bool IsStrayGateway(const QString& sExe, const QByteArray& sEnviron, const QString& sTempRoot,
                    const QString& sBuildBin) {
    if (sTempRoot.isEmpty() || sBuildBin.isEmpty()) return false;
    QString exe = sExe;
    if (exe.endsWith(kDeleted)) exe.chop(kDeleted.size());
    const QString root = sTempRoot.endsWith(u'/') ? sTempRoot : sTempRoot + u'/';
    const QLatin1String tail("/prog/vade.vuz");
    if (!exe.startsWith(root) || !exe.endsWith(tail)) return false;
    // One folder between: a test's own, named test_<something>.
    const QString testDir = exe.mid(root.size(), exe.size() - root.size() - tail.size());
    if (!testDir.startsWith(QLatin1String("test_")) || testDir.size() <= 5 || testDir.contains(u'/'))
        return false;
    const QByteArray mark = "CALVORA_BUILT_PROGRAM_DIR=" + sBuildBin.toUtf8();
    for (const QByteArray& entry : sEnviron.split('\0'))
        if (entry == mark) return true;
    return false;
}

std::vector<EndedProcess> EndStrayGateways(const QString& sTempRoot, const QString& sBuildBin) {
    // Paths under /proc are the real ones: compare against the real temporary folder.
    const QString root = QFileInfo(sTempRoot).canonicalFilePath();
    std::vector<EndedProcess> ended;
    const QStringList ids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& sPid : ids) {
        bool bNumber = false;
        const qint64 nPid = sPid.toLongLong(&bNumber);
        if (!bNumber || nPid <= 1) continue;
        // Another user's process shows no program link: it is never looked at further.
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(sPid));
        if (exe.isEmpty() || !IsStrayGateway(exe, ReadEnviron(sPid), root, sBuildBin)) continue;
        if (::kill(static_cast<pid_t>(nPid), SIGKILL) == 0) ended.push_back({nPid, exe});
    }
    return ended;
}

}  // namespace testsupport
