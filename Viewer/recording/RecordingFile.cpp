#include "Viewer/recording/RecordingFile.h"

#include <QFile>
#include <QFileInfo>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Tick.h"
#include "common/vb/Format.h"

namespace recording {

namespace {

// A file counts as present only as a plain file: a folder of that name is not one to back up.
bool IsPlainFile(const QString& sFile) {
    return QFileInfo(sFile).isFile();
}

bool Fail(const QString& sFile, const QString& sSource, const QString& sWhy) {
    mdlFunLib::LogError(sSource, sFile + QStringLiteral(" : write fail!"), 0, {0, sWhy});
    return false;
}

}  // namespace

QString BackupName(const QString& sFile) {
    // Fixed digits and "-" whatever the user's time separator: the name must be the same on every
    // station.
    const vb::Date t = mdlFunLib::Now();
    return sFile + u'.' +
           QStringLiteral("%1-%2-%3")
               .arg(vb::Hour(t), 2, 10, QLatin1Char('0'))
               .arg(vb::Minute(t), 2, 10, QLatin1Char('0'))
               .arg(vb::Second(t), 2, 10, QLatin1Char('0'));
}

bool RewriteFile(const QString& sFile, const QByteArray& bytes, const QString& sSource) {
    if (sFile.isEmpty()) return Fail(sFile, sSource, QStringLiteral("no file name"));
    const QString sBackup = BackupName(sFile);
    if (IsPlainFile(sFile)) {
        // Two saves within one second share the backup name: the older copy is replaced.
        if (QFileInfo::exists(sBackup) && !QFile::remove(sBackup))
            return Fail(sFile, sSource, QStringLiteral("cannot replace ") + sBackup);
        QFile old(sFile);
        if (!old.copy(sBackup)) return Fail(sFile, sSource, old.errorString());
        if (!old.resize(0)) return Fail(sFile, sSource, old.errorString());
    }
    QFile f(sFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return Fail(sFile, sSource, f.errorString());
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        const QString why = f.errorString();
        f.close();
        return Fail(sFile, sSource, why);
    }
    f.close();
    if (f.error() != QFileDevice::NoError) return Fail(sFile, sSource, f.errorString());
    if (QFileInfo::exists(sBackup)) QFile::remove(sBackup);
    return true;
}

bool DeleteRecordingFile(const QString& sFile, const QString& sSource) {
    if (sFile.isEmpty() || !IsPlainFile(sFile)) return true;
    QFile f(sFile);
    if (!f.remove())
        mdlFunLib::LogError(sSource, sFile + QStringLiteral(" Delete Fail!"), 0, {0, f.errorString()});
    return true;
}

}  // namespace recording
