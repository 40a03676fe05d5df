#pragma once
// Writes one export file from a spooled job: the job's PDF as it is, a multi-page TIFF of all its
// pages, or a JPEG of the job's one page; pictures are drawn a page at a time at the spool's
// resolution. The folder and the name are checked again here (the values come through the settings
// store, which anyone of the user can edit), and the file is written whole (aside, then renamed),
// so a failed export never leaves half a file.
#include <QIODevice>
#include <QString>

#include "common/PrintSpool.h"

namespace tessaro {

using spool::kJpeg;
using spool::kPdf;
using spool::kTiff;

// Error numbers Tessaro reports as "Error[n]: ...".
enum ExportError {
    kOk = 0,
    kBadFolder = 1,
    kBadName = 2,
    kBadFormat = 3,
    kJpegPages = 4,
    kWriteFailed = 5,
    kBadJob = 6,
    kNoJob = 7,
};

struct ExportResult {
    int nError = kOk;
    QString sDescription;  // empty on success
    QString sFile;         // the file written
};

// job: the spooled job, open for reading.
[[nodiscard]] ExportResult WriteExport(QIODevice& job, const QString& sFolder, const QString& sName,
                                       int nFormat);

}  // namespace tessaro
