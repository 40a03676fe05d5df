#include "Viewer/recording/RecordingIO.h"

#include <QFile>
#include <algorithm>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/Text.h"

namespace recording {

bool ReadPrefix(const QString& sFile, int64_t nLimit, QByteArray* out, int64_t* nLength) {
    QFile f(sFile);
    if (!f.open(QIODevice::ReadOnly)) return false;
    *nLength = f.size();
    const int64_t want = std::min(*nLength, nLimit);
    *out = f.read(want);
    return out->size() == want;
}

bool ReadUsableFile(const QString& sFile, int64_t nMaxBytes, QByteArray* out, const QString& sSource) {
    if (mdlFunLib::CheckFile(sFile, false) != mdlFunLib::kFileOK) return false;
    int64_t length = 0;
    if (ReadPrefix(mdlFunLib::TrimEx(sFile), nMaxBytes, out, &length) && length <= nMaxBytes) return true;
    mdlFunLib::LogError(sSource, QString(), 0, {75, sFile + QStringLiteral(" : read fail!")});
    return false;
}

bool PastEnd(const QString& sSource) {
    mdlFunLib::LogError(sSource, QString(), 0, {62, QStringLiteral("Input past end of file")});
    return false;
}

}  // namespace recording
