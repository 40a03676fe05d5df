/*
 * Turns a spooled print job into one PDF, TIFF or JPEG file and reports the outcome as an error
 * number with a text. WriteExport checks the folder, name and format first, then opens the job,
 * and creates the output after all of these have passed. One of three writers fills the file, and
 * Commit makes it final.
 */
#include "pdfexport/ExportFile.h"

#include <QDir>

#include "common/funlib/WholeFile.h"
#include "pdfexport/SpooledJob.h"
#include "pdfexport/TiffWriter.h"

namespace tessaro {

namespace {

// Leaves sFile empty, so a failed result never names a file.
ExportResult Failed(int n, const QString& s) {
    return {n, s, {}};
}

bool WriteTiff(const SpooledJob& job, QIODevice& out) {
    TiffStream tif(out);
    for (int i = 0; i < job.Pages() && tif.Ok(); ++i) {
        const QImage page = job.Picture(i, spool::kDpi);
        if (page.isNull() || !tif.AddPage(page, spool::kDpi, spool::kDpi)) return false;
    }
    // A failed header write in the TiffStream constructor skips the loop altogether, so the state
    // is asked once more here.
    return tif.Ok() && tif.Pages() == job.Pages();
}

bool WriteJpeg(const SpooledJob& job, QIODevice& out) {
    const QImage page = job.Picture(0, spool::kDpi);
    return !page.isNull() && page.save(&out, "JPG", 90);
}

}  // namespace

ExportResult WriteExport(QIODevice& jobFile, const QString& sFolder, const QString& sName, int nFormat) {
    if (!spool::IsSafeExportFolder(sFolder))
        return Failed(kBadFolder,
                      QStringLiteral("The folder \"%1\" is not an existing absolute folder.").arg(sFolder));
    if (!spool::IsSafeExportName(sName))
        return Failed(kBadName, QStringLiteral("The file name \"%1\" is not allowed.").arg(sName));
    // An empty extension marks an unknown format. The last branch below, the JPEG one, therefore
    // sees no number that failed here.
    const QString sExt = spool::ExportExtension(nFormat);
    if (sExt.isEmpty()) return Failed(kBadFormat, QStringLiteral("Unknown export format %1.").arg(nFormat));
    SpooledJob job;
    QString sWhy;
    if (!job.Open(jobFile, &sWhy))
        return Failed(kBadJob, QStringLiteral("The print job cannot be read: %1.").arg(sWhy));
    // WriteJpeg draws page 0 alone; a job of three pages would lose two, so it is refused before a
    // file is opened.
    if (nFormat == kJpeg && job.Pages() != 1)
        return Failed(kJpegPages,
                      QStringLiteral("A JPEG file holds one page; the print job has %1.").arg(job.Pages()));

    const QString sFile = QDir(sFolder).filePath(sName + sExt);
    // The export folder may be written by others: a link planted at the name is replaced whole,
    // never written through, and a file not made whole is removed.
    mdlFunLib::WholeFile f(sFile);
    if (!f.Open())
        return Failed(
            kWriteFailed,
            QStringLiteral("The file \"%1\" could not be written: %2.").arg(sFile, f.ErrorString()));
    bool bMade = false;
    if (nFormat == kPdf)
        bMade = job.CopyPdf(f.Device());
    else if (nFormat == kTiff)
        bMade = WriteTiff(job, f.Device());
    else
        bMade = WriteJpeg(job, f.Device());
    // Returning without Commit gives up the file, including whatever the writer had already put
    // into it.
    if (!bMade) return Failed(kWriteFailed, QStringLiteral("The file \"%1\" could not be made.").arg(sFile));
    if (!f.Commit())
        return Failed(
            kWriteFailed,
            QStringLiteral("The file \"%1\" could not be written: %2.").arg(sFile, f.ErrorString()));
    return {kOk, {}, sFile};
}

}  // namespace tessaro
