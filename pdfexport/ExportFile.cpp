#include "pdfexport/ExportFile.h"

#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "pdfexport/TiffWriter.h"

namespace tessaro {

namespace {

ExportResult Failed(int n, const QString& s) {
    return {n, s, {}};
}

QByteArray PdfOf(const std::vector<spool::Page>& pages) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buf);
    pdf.setCreator(QStringLiteral("Tessaro"));
    pdf.setResolution(spool::kDpi);
    QPainter painter;
    for (size_t i = 0; i < pages.size(); ++i) {
        const spool::Page& p = pages[i];
        const QPageLayout layout(QPageSize(QSizeF(p.fWidthMm, p.fHeightMm), QPageSize::Millimeter),
                                 QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter, QMarginsF());
        pdf.setPageLayout(layout);
        if (i == 0) {
            if (!painter.begin(&pdf)) return {};
        } else if (!pdf.newPage()) {
            return {};
        }
        const QRect full = pdf.pageLayout().fullRectPixels(pdf.resolution());
        painter.drawImage(QRectF(full), p.picture);
    }
    painter.end();
    return bytes;
}

}  // namespace

ExportResult WriteExport(const std::vector<spool::Page>& pages, const QString& sFolder, const QString& sName,
                         int nFormat) {
    if (!spool::IsSafeExportFolder(sFolder))
        return Failed(kBadFolder,
                      QStringLiteral("The folder \"%1\" is not an existing absolute folder.").arg(sFolder));
    if (!spool::IsSafeExportName(sName))
        return Failed(kBadName, QStringLiteral("The file name \"%1\" is not allowed.").arg(sName));
    const QString sExt = spool::ExportExtension(nFormat);
    if (sExt.isEmpty()) return Failed(kBadFormat, QStringLiteral("Unknown export format %1.").arg(nFormat));
    if (pages.empty()) return Failed(kNoJob, QStringLiteral("The print job holds no page."));
    if (nFormat == kJpeg && pages.size() != 1)
        return Failed(kJpegPages,
                      QStringLiteral("A JPEG file holds one page; the print job has %1.").arg(pages.size()));

    QByteArray bytes;
    if (nFormat == kPdf) {
        bytes = PdfOf(pages);
    } else if (nFormat == kTiff) {
        std::vector<TiffPage> tif;
        for (const spool::Page& p : pages)
            tif.push_back(
                {p.picture, p.picture.width() * 25.4 / p.fWidthMm, p.picture.height() * 25.4 / p.fHeightMm});
        bytes = EncodeTiff(tif);
    } else {
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        QImage img = pages.front().picture.convertToFormat(QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(img.width() * 1000.0 / pages.front().fWidthMm));
        img.setDotsPerMeterY(qRound(img.height() * 1000.0 / pages.front().fHeightMm));
        if (!img.save(&buf, "JPG", 90)) bytes.clear();
    }
    const QString sFile = QDir(sFolder).filePath(sName + sExt);
    if (bytes.isEmpty())
        return Failed(kWriteFailed, QStringLiteral("The file \"%1\" could not be made.").arg(sFile));
    QSaveFile f(sFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return Failed(kWriteFailed, QStringLiteral("The file \"%1\" could not be written.").arg(sFile));
    return {kOk, {}, sFile};
}

}  // namespace tessaro
