#include "Viewer/recording/RecordingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Tick.h"
#include "common/vb/Format.h"

namespace recording {

namespace {

// A file counts as present only as a plain file: a folder of that name is not one to replace.
bool IsPlainFile(const QString& sFile) {
    return QFileInfo(sFile).isFile();
}

bool Fail(const QString& sFile, const QString& sSource, const QString& sWhy) {
    mdlFunLib::LogError(sSource, sFile + QStringLiteral(" : write fail!"), 0, {0, sWhy});
    return false;
}

// Makes a rename in the folder survive a power cut; a file system that cannot do it is left as it is.
void SyncFolder(const QString& sFolder) {
    const int fd = ::open(QFile::encodeName(sFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// Writes bytes into the temporary file of sFile and puts it in sFile's place. The text of the
// failure, or an empty text.
QString WriteAndReplace(const QString& sFile, const QByteArray& bytes) {
    if (QFileInfo(sFile).isDir()) return QStringLiteral("a folder has this name");
    const QString sTemp = TempName(sFile);
    QFile f(sTemp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return f.errorString();
    QString why;
    if (f.write(bytes) != bytes.size() || !f.flush())
        why = f.errorString();
    else if (::fsync(f.handle()) != 0)
        why = QStringLiteral("the file could not be flushed to the disk");
    f.close();
    if (why.isEmpty() && f.error() != QFileDevice::NoError) why = f.errorString();
    // One step that replaces the old file whole (QFile::rename would not replace it).
    if (why.isEmpty() &&
        std::rename(QFile::encodeName(sTemp).constData(), QFile::encodeName(sFile).constData()) != 0)
        why = QStringLiteral("the new file could not take the old one's place");
    if (!why.isEmpty()) {
        QFile::remove(sTemp);
        return why;
    }
    SyncFolder(QFileInfo(sFile).absolutePath());
    return QString();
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

QString TempName(const QString& sFile) {
    return sFile + QStringLiteral(".saving");
}

bool RewriteFile(const QString& sFile, const QByteArray& bytes, const QString& sSource) {
    if (sFile.isEmpty()) return Fail(sFile, sSource, QStringLiteral("no file name"));
    const QString why = WriteAndReplace(sFile, bytes);
    return why.isEmpty() || Fail(sFile, sSource, why);
}

bool CopyRecordingFile(const QString& sSrc, const QString& sDst, const QString& sSource) {
    QFile in(sSrc);
    QString why;
    if (!IsPlainFile(sSrc) || !in.open(QIODevice::ReadOnly)) {
        why = IsPlainFile(sSrc) ? in.errorString() : QStringLiteral("no such file");
    } else {
        const QByteArray bytes = in.readAll();
        why = in.error() != QFileDevice::NoError ? in.errorString() : WriteAndReplace(sDst, bytes);
    }
    if (why.isEmpty()) return true;
    mdlFunLib::LogError(sSource, sSrc + QStringLiteral(" Copy to ") + sDst + QStringLiteral(" Fail!"), 0,
                        {0, why});
    return false;
}

bool DeleteRecordingFile(const QString& sFile, const QString& sSource) {
    if (sFile.isEmpty() || !IsPlainFile(sFile)) return true;
    QFile f(sFile);
    if (!f.remove())
        mdlFunLib::LogError(sSource, sFile + QStringLiteral(" Delete Fail!"), 0, {0, f.errorString()});
    return true;
}

QStringList SpareCopies(const QString& sFile) {
    if (sFile.isEmpty()) return {};
    const QFileInfo fi(sFile);
    const QString name = fi.fileName();
    // Matched literally: a name may hold characters a pattern would take for wildcards.
    const QRegularExpression backup(QStringLiteral("^") + QRegularExpression::escape(name) +
                                    QStringLiteral("\\.[0-2][0-9]-[0-5][0-9]-[0-5][0-9]$"));
    QFileInfoList found;
    for (const QFileInfo& c : fi.dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (c.fileName() == TempName(name) || backup.match(c.fileName()).hasMatch()) found << c;
    std::stable_sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
    });
    QStringList out;
    for (const QFileInfo& c : found) out << c.absoluteFilePath();
    return out;
}

void DeleteSpareCopies(const QString& sFile) {
    for (const QString& c : SpareCopies(sFile))
        if (!QFile::remove(c))
            mdlFunLib::LogError(QStringLiteral("recording.DeleteSpareCopies"), c + QStringLiteral(" Delete Fail!"),
                                0);
}

QString LoadNewestReadable(const QString& sFile, const std::function<bool(const QString&)>& load,
                           const QString& sSource) {
    // An empty file is what a save cut short by an older program leaves: nothing to read there.
    const auto present = [](const QString& f) { return IsPlainFile(f) && QFileInfo(f).size() > 0; };
    if (present(sFile) && load(sFile)) return sFile;
    for (const QString& c : SpareCopies(sFile)) {
        if (!present(c) || !load(c)) continue;
        mdlFunLib::LogError(sSource, sFile + QStringLiteral(" : read fail!"), 0,
                            {0, QStringLiteral("the recording was read from ") + c});
        return c;
    }
    return QString();
}

}  // namespace recording
