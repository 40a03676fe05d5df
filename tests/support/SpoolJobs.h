#pragma once
// Spooled print jobs for the checks of Tessaro and the fuzz seeds: a PDF of some pages drawn as the
// export printer draws them (a coloured block and a line of text on each page), and the job around
// it, as bytes or as a job file in the spool folder. Text needs a GUI application.
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <utility>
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

// A fixed spool key for jobs read without a runtime folder (the fuzz harness and its seeds).
inline QByteArray SeedKey() {
    return QByteArray(spool::kSealBytes, '\x5a');
}

// A job's bytes: the head for nPages pages, sealed under key, and the PDF.
inline QByteArray SpoolJobBytes(const QByteArray& pdf, quint32 nPages, const QByteArray& key) {
    spool::JobHead head{nPages, pdf.size(), {}};
    spool::Sealer sealer(key);
    sealer.Add(pdf);
    head.seal = sealer.Finish(head);
    return spool::EncodeHead(head) + pdf;
}
// The same under the user's spool key (in the test's runtime folder).
inline QByteArray SpoolJobBytes(const QByteArray& pdf, quint32 nPages) {
    return SpoolJobBytes(pdf, nPages, spool::JobKey());
}

// The PDF with the dictionary of object n replaced by dict, padded with blanks to the old length so
// that the cross-reference table still holds; empty when dict does not fit.
inline QByteArray ReplaceObject(const QByteArray& pdf, int n, const QByteArray& dict) {
    const QByteArray start = "\n" + QByteArray::number(n) + " 0 obj";
    const qsizetype at = pdf.indexOf(start);
    const qsizetype end = at < 0 ? -1 : pdf.indexOf("endobj", at);
    if (end < 0) return {};
    const qsizetype from = at + start.size(), room = end - from;
    const QByteArray text = "\n" + dict;
    if (text.size() + 1 > room) return {};
    QByteArray out = pdf;
    out.replace(from, room, text + QByteArray(room - text.size() - 1, ' ') + "\n");
    return out;
}

// The object number of the page node and of its first kid.
inline std::pair<int, int> PageNodeAndFirstKid(const QByteArray& pdf) {
    const auto node = QRegularExpression(QStringLiteral("/Pages (\\d+) 0 R")).match(QString::fromLatin1(pdf));
    const auto kid =
        QRegularExpression(QStringLiteral("/Kids\\s*\\[\\s*(\\d+) 0 R")).match(QString::fromLatin1(pdf));
    return {node.captured(1).toInt(), kid.captured(1).toInt()};
}

// The damaged jobs that once crashed or hung Qt's PDF reader, as real jobs of two pages: their PDF,
// to be sealed by the caller.
// The first entry of the cross-reference table with five bytes damaged.
inline QByteArray PdfWithDamagedTable(const QByteArray& pdf) {
    const qsizetype at = pdf.lastIndexOf("\nxref\n");
    const qsizetype entry = at < 0 ? -1 : pdf.indexOf('\n', at + 6) + 1;
    if (entry <= 0) return {};
    QByteArray out = pdf;
    out.replace(entry + 3, 5, "7 R\n ");
    return out;
}
// The first page made a page node of its own whose only kid is the tree's node, with a nested
// dictionary saying "/Type /Page" ahead of its real type: a reader walking the tree never ends.
inline QByteArray PdfWithLoopingPageTree(const QByteArray& pdf) {
    const auto [node, kid] = PageNodeAndFirstKid(pdf);
    if (node <= 0 || kid <= 0) return {};
    const QByteArray ref = QByteArray::number(node) + " 0 R";
    return ReplaceObject(
        pdf, kid, "<< /X << /Type /Page >> /Type /Pages /Kids [" + ref + "] /Count 2 /Parent " + ref + " >>");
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
