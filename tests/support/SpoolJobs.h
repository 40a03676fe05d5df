#pragma once
// Spooled print jobs for the checks of Tessaro and the fuzz seeds: a PDF of some pages drawn as the
// export printer draws them (a coloured block and a line of text on each page), and the job around
// it, as bytes or as a job file in the spool folder. Text needs a GUI application.
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <vector>

#include "common/PrintSpool.h"

namespace testsupport {

struct SpoolPage {
    QColor colour;
    bool bLandscape = false;
};

// Draws the pages onto a PDF writer over out (open for writing).
inline bool DrawSpoolPages(QIODevice& out, const std::vector<SpoolPage>& pages, bool bText = true) {
    QPdfWriter pdf(&out);
    pdf.setResolution(600);
    pdf.setCreator(QStringLiteral("Calvora"));
    QPainter painter;
    for (size_t i = 0; i < pages.size(); ++i) {
        (void)pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4),
                        pages[i].bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        if (i == 0 ? !painter.begin(&pdf) : !pdf.newPage()) return false;
        // A block 20 mm in from the top left, 40 x 30 mm.
        const double dpm = 600 / 25.4;
        painter.fillRect(QRectF(20 * dpm, 20 * dpm, 40 * dpm, 30 * dpm), pages[i].colour);
        if (bText) {
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
            painter.drawText(QPointF(20 * dpm, 70 * dpm),
                             QStringLiteral("Spooled page %1 of %2").arg(i + 1).arg(pages.size()));
        }
    }
    return painter.end();
}

inline QByteArray SpoolPdf(const std::vector<SpoolPage>& pages, bool bText = true) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    return DrawSpoolPages(buf, pages, bText) ? bytes : QByteArray();
}

// A job's bytes: the head for nPages pages and the PDF.
inline QByteArray SpoolJobBytes(const QByteArray& pdf, quint32 nPages) {
    return spool::EncodeHead({nPages, pdf.size()}) + pdf;
}

// A job written into the spool folder as the export printer writes it; its path, empty on failure.
inline QString SpoolJob(const std::vector<SpoolPage>& pages) {
    spool::JobFile job;
    if (!job.Begin() || !DrawSpoolPages(*job.Device(), pages)) return {};
    return job.Commit(static_cast<quint32>(pages.size()));
}

// Any bytes as the next job in the spool folder (a damaged job as Tessaro could meet one): a job
// is spooled for its place in the queue, then its file holds the bytes given.
inline QString SpoolJobOfBytes(const QByteArray& bytes) {
    const QString sPath = SpoolJob({{Qt::white}});
    QFile f(sPath);
    if (sPath.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(bytes) != bytes.size())
        return {};
    return sPath;
}

}  // namespace testsupport
