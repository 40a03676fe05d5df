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

std::optional<QStringList> ExamFilePaths(const QString& sDBPath, const QString& sStem) {
    const bool inside = !sDBPath.isEmpty() && !sStem.isEmpty() && !sStem.startsWith(u'/') &&
                        !sStem.contains(QStringLiteral("..")) && !sStem.contains(u'\\') &&
                        !sStem.contains(u'*') && !sStem.contains(u'?');
    if (!inside) return std::nullopt;
    QStringList out;
    for (const QString& ext : ExamFileExtensions()) out << platform::JoinPath(sDBPath, sStem + ext);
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
