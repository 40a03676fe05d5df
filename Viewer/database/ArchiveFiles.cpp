#include "Viewer/database/ArchiveFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"

namespace db {

const QStringList& ExamFileExtensions() {
    static const QStringList kExt{QStringLiteral(".trc"), QStringLiteral(".rpt1"), QStringLiteral(".rpt12"),
                                  QStringLiteral(".ptg"), QStringLiteral(".mvs"),  QStringLiteral(".nbp")};
    return kExt;
}

QString ResolvedPath(const QString& sPath) {
    if (sPath.isEmpty()) return QString();
    // Up from the name to the deepest part that exists; the missing rest is appended as written.
    // Not cleaned first: "link/.." is where the link's target's parent is, not where the link is.
    QString sHead = sPath.startsWith(u'/') ? sPath : QDir::currentPath() + u'/' + sPath;
    QStringList tail;
    while (true) {
        const QString sReal = QFileInfo(sHead).canonicalFilePath();
        if (!sReal.isEmpty()) {
            if (tail.isEmpty()) return sReal;
            return (sReal == QStringLiteral("/") ? QString() : sReal) + u'/' + tail.join(u'/');
        }
        const int nSlash = sHead.lastIndexOf(u'/');
        if (nSlash < 0) return QString();
        const QString sPart = sHead.mid(nSlash + 1);
        if (sPart == QStringLiteral("..") || sPart == QStringLiteral(".")) return QString();
        if (!sPart.isEmpty()) tail.prepend(sPart);
        sHead = nSlash == 0 ? QStringLiteral("/") : sHead.left(nSlash);
    }
}

namespace {

// sPath strictly below sFolder, at a folder boundary.
bool Below(const QString& sPath, const QString& sFolder) {
    if (sPath.isEmpty() || sFolder.isEmpty()) return false;
    if (sFolder == QStringLiteral("/")) return sPath.size() > 1 && sPath.startsWith(u'/');
    return sPath.size() > sFolder.size() + 1 && sPath.startsWith(sFolder + u'/');
}

QString RelativeTo(const QString& sPath, const QString& sFolder) {
    return sPath.mid(sFolder == QStringLiteral("/") ? 1 : sFolder.size() + 1);
}

}  // namespace

std::optional<QString> PathInArchive(const QString& sPath, const QString& sDBPath) {
    if (sDBPath.isEmpty() || sPath.isEmpty()) return std::nullopt;
    const QString sFolder = ResolvedPath(sDBPath), sReal = ResolvedPath(sPath);
    if (!Below(sReal, sFolder)) return std::nullopt;
    // The written form keeps the name the exam's row stores when a link inside the folder was
    // followed on the way to the same place.
    const QString sWritten = QDir::cleanPath(QFileInfo(sPath).absoluteFilePath()),
                  sWrittenFolder = QDir::cleanPath(QFileInfo(sDBPath).absoluteFilePath());
    if (Below(sWritten, sWrittenFolder) && ResolvedPath(sWritten) == sReal)
        return RelativeTo(sWritten, sWrittenFolder);
    return RelativeTo(sReal, sFolder);
}

bool InsideArchive(const QString& sPath, const QString& sDBPath) {
    return PathInArchive(sPath, sDBPath).has_value();
}

std::optional<QStringList> ExamFilePaths(const QString& sDBPath, const QString& sStem) {
    const bool oneName = !sDBPath.isEmpty() && !sStem.isEmpty() && !sStem.startsWith(u'/') &&
                         !sStem.contains(u'\\') && !sStem.contains(u'*') && !sStem.contains(u'?');
    if (!oneName) return std::nullopt;
    QStringList out;
    for (const QString& ext : ExamFileExtensions()) {
        out << platform::JoinPath(sDBPath, sStem + ext);
        if (!InsideArchive(out.back(), sDBPath)) return std::nullopt;
    }
    return out;
}

int CopyExamFiles(const QString& sDBPath, const QStringList& stems, const QString& sDest) {
    const QString sSource = QStringLiteral("frmArchive.mnuExamCopyTo_Click");
    // A folder of this copy's own (mode 0700): nothing left from another copy or another user
    // can join the files that go to the destination.
    QTemporaryDir staging(QDir::tempPath() + QStringLiteral("/calvora-copyto-XXXXXX"));
    if (!staging.isValid()) {
        mdlFunLib::LogError(sSource, QStringLiteral("Copy error."), 1, {0, staging.errorString()});
        return -1;
    }
    int nStaged = 0;
    for (const QString& stem : stems) {
        const std::optional<QStringList> paths = ExamFilePaths(sDBPath, stem);
        int nOwn = 0;
        for (const QString& f : paths.value_or(QStringList())) {
            const QFileInfo fi(f);
            if (!fi.isFile()) continue;
            if (mdlFunLib::CopyFile(f, platform::JoinPath(staging.path(), fi.fileName()), true)) ++nOwn;
        }
        if (nOwn == 0)
            mdlFunLib::LogError(QStringLiteral("mdlFunLib.CopyFileEx"),
                                platform::JoinPath(sDBPath, stem) + QStringLiteral(".* Copy to ") +
                                    staging.path() + QStringLiteral(" Fail!"),
                                0);
        nStaged += nOwn;
    }
    if (nStaged == 0) return 0;
    (void)mdlFunLib::CopyFileEx(platform::JoinPath(staging.path(), QStringLiteral("*.*")), sDest, false,
                                false, true);
    return nStaged;
}

}  // namespace db
