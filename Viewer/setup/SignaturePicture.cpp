#include "Viewer/setup/SignaturePicture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "common/funlib/PlainFile.h"
#include "common/funlib/WholeFile.h"
#include "common/mdlFunLib.h"

#include <cstdio>

namespace signature {

namespace {

// Qt's own ceiling on one decoded image, in megabytes: the pixel check below comes first, this
// catches a format that does not tell its size before decoding.
constexpr int kAllocationLimitMB = 64;

}  // namespace

QImage ReadBounded(const QString& sFile, QString* sWhy, bool bOwnFolder) {
    const auto refuse = [sWhy](const QString& why) {
        if (sWhy) *sWhy = why;
        return QImage();
    };
    // Only the regular file at the name, never through a link: a link in the signature or program
    // folder would print another picture as this one (a doctor's signature).
    QFile file(sFile);
    if (bOwnFolder ? !mdlFunLib::OpenPlainFile(sFile, file)
                   : !(QFileInfo(sFile).isFile() && file.open(QIODevice::ReadOnly))) {
        const QString sKind = mdlFunLib::NotAFile(sFile);
        return refuse(sFile + (sKind.isEmpty()
                                   ? QStringLiteral(" not found")
                                   : QStringLiteral(" is ") + sKind + QStringLiteral(", not a file")));
    }
    if (file.size() > kMaxFileBytes) return refuse(sFile + QStringLiteral(" too large"));
    QImageReader reader(&file);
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

QImage Make(const QString& sSource, QSize size, const QString& sLogSource) {
    // A file over the limit is the caller's message alone; nothing to log.
    if (QFileInfo(sSource).size() > kMaxFileBytes) return {};
    QString why;
    const QImage source = ReadBounded(sSource, &why, false);
    if (source.isNull() || size.isEmpty()) {
        mdlFunLib::LogError(sLogSource, why.isEmpty() ? QStringLiteral("no size") : why, 0);
        return {};
    }
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), size), source);
    }
    return out;
}

bool Store(const QImage& picture, const QString& sTarget, const QString& sLogSource) {
    if (picture.isNull() || sTarget.isEmpty()) {
        mdlFunLib::LogError(sLogSource, QStringLiteral("no target"), 0);
        return false;
    }
    // A signature prints on reports as the person's own: only the station's account reads it. A
    // link at the target is replaced, not written through; a signature folder that is a link (the
    // archive folder may be written by others) is not written into.
    mdlFunLib::WholeFile file(sTarget);
    if (QFileInfo(mdlFunLib::GetParentPath(sTarget)).isSymLink() || !file.Open(0600) ||
        !picture.save(&file.Device(), "BMP") || !file.Commit()) {
        mdlFunLib::LogError(sLogSource, sTarget + QStringLiteral(" Write Fail!"), 0, {0, file.ErrorString()});
        return false;
    }
    return true;
}

bool Convert(const QString& sSource, const QString& sTarget, QSize size, const QString& sLogSource) {
    const QImage picture = Make(sSource, size, sLogSource);
    return !picture.isNull() && Store(picture, sTarget, sLogSource);
}

bool Move(const QString& sFrom, const QString& sTo) {
    // The signature folder lies in the archive folder, which others may write: a folder planted
    // there as a link is neither removed from nor renamed in.
    const auto removed = [](const QString& sFile) {
        QString why;
        if (sFile.isEmpty() || mdlFunLib::RemoveEntry(sFile, &why)) return true;
        mdlFunLib::LogError(QStringLiteral("signature.Move"), sFile + QStringLiteral(" Delete Fail!"), 0,
                            {0, why});
        return false;
    };
    if (sFrom == sTo) return true;
    if (sFrom.isEmpty() || !mdlFunLib::EntryExists(sFrom)) return removed(sTo);
    if (sTo.isEmpty()) return removed(sFrom);
    // The rename replaces the entry at sTo itself in one step, a link there included.
    QString why;
    if (mdlFunLib::RenameEntry(sFrom, sTo, &why)) return true;
    mdlFunLib::LogError(QStringLiteral("signature.Move"), sFrom + QStringLiteral(" -> ") + sTo, 0, {0, why});
    return false;
}

}  // namespace signature
