#include "Viewer/setup/SignaturePicture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>

#include "common/mdlFunLib.h"

namespace signature {

namespace {

// Qt's own ceiling on one decoded image, in megabytes: the pixel check below comes first, this
// catches a format that does not tell its size before decoding.
constexpr int kAllocationLimitMB = 64;

}  // namespace

QImage ReadBounded(const QString& sFile, QString* sWhy) {
    const auto refuse = [sWhy](const QString& why) {
        if (sWhy) *sWhy = why;
        return QImage();
    };
    const QFileInfo fi(sFile);
    if (!fi.isFile()) return refuse(sFile + QStringLiteral(" not found"));
    if (fi.size() > kMaxFileBytes) return refuse(sFile + QStringLiteral(" too large"));
    QImageReader reader(sFile);
    reader.setAllocationLimit(kAllocationLimitMB);
    const QSize size = reader.size();
    if (size.isValid() && static_cast<int64_t>(size.width()) * size.height() > kMaxPixels)
        return refuse(sFile + QStringLiteral(" has too many pixels"));
    QImage image = reader.read();
    if (image.isNull()) return refuse(sFile + QStringLiteral(" ") + reader.errorString());
    // A format that did not tell its size before decoding is held to the same limit after it.
    if (static_cast<int64_t>(image.width()) * image.height() > kMaxPixels)
        return refuse(sFile + QStringLiteral(" has too many pixels"));
    return image;
}

bool Convert(const QString& sSource, const QString& sTarget, QSize size, const QString& sLogSource) {
    // A file over the limit is the caller's message alone; nothing to log.
    if (QFileInfo(sSource).size() > kMaxFileBytes) return false;
    QString why;
    const QImage source = ReadBounded(sSource, &why);
    if (source.isNull() || sTarget.isEmpty() || size.isEmpty()) {
        mdlFunLib::LogError(sLogSource, why.isEmpty() ? QStringLiteral("no target") : why, 0);
        return false;
    }
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), size), source);
    }
    QSaveFile file(sTarget);
    if (!file.open(QIODevice::WriteOnly) || !out.save(&file, "BMP") || !file.commit()) {
        mdlFunLib::LogError(sLogSource, sTarget + QStringLiteral(" Write Fail!"), 0);
        return false;
    }
    return true;
}

}  // namespace signature
