/*
 * Opens a sealed print job, checks it, and hands out its pages as pictures or its PDF as bytes.
 * Open builds a chain: the head describes the PDF part, and Qt's reader works on that part. Pages,
 * PaperMm and Picture answer from the reader, CopyPdf from the part itself.
 */
#include "pdfexport/SpooledJob.h"

#include <QPainter>
#include <QPdfDocument>
#include <cmath>

namespace tessaro {

namespace {

// A point is 1/72 inch: a page 595 points wide gives about 209.9 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr qint64 kCopyPiece = 64 * 1024;

bool Fail(QString* sError, const QString& sWhy) {
    if (sError) *sError = sWhy;
    return false;
}

}  // namespace

// Defined here because the header only declares QPdfDocument, and unique_ptr needs the full type
// to delete it.
SpooledJob::SpooledJob() = default;

SpooledJob::~SpooledJob() {
    // The reader lets go of the PDF before the device it reads goes.
    m_doc.reset();
    m_pdf.reset();
}

bool SpooledJob::Open(QIODevice& job, QString* sError) {
    return Open(job, spool::JobKey(), sError);
}

bool SpooledJob::Open(QIODevice& job, const QByteArray& key, QString* sError) {
    // Reopening drops the old reader before the device it reads, as the destructor does.
    m_doc.reset();
    m_pdf.reset();
    m_head = spool::ReadHead(job, sError);
    if (!m_head) return false;
    m_pdf = std::make_unique<spool::PdfPart>(job, *m_head);
    if (!spool::CheckSeal(*m_pdf, *m_head, key, sError) ||
        !spool::CheckPageTree(*m_pdf, m_head->nPages, sError)) {
        m_pdf.reset();
        return false;
    }
    m_doc = std::make_unique<QPdfDocument>();
    m_doc->load(m_pdf.get());
    // Loading from a device returns no result, so the status tells whether it worked.
    if (m_doc->status() != QPdfDocument::Status::Ready) {
        m_doc.reset();
        return Fail(sError, QStringLiteral("the job's PDF cannot be read"));
    }
    if (m_doc->pageCount() != static_cast<int>(m_head->nPages)) {
        const int n = m_doc->pageCount();
        m_doc.reset();
        return Fail(sError,
                    QStringLiteral("the job's PDF holds %1 pages, its head %2").arg(n).arg(m_head->nPages));
    }
    for (int i = 0; i < Pages(); ++i) {
        const QSizeF mm = PaperMm(i);
        // Written as a negated "all in range" so that a NaN size, for which each comparison is
        // false, is refused too.
        if (!(mm.width() >= 1 && mm.height() >= 1 && mm.width() <= spool::kMaxPaperMm &&
              mm.height() <= spool::kMaxPaperMm)) {
            m_doc.reset();
            return Fail(sError, QStringLiteral("page %1 has no usable paper size").arg(i + 1));
        }
    }
    return true;
}

int SpooledJob::Pages() const {
    return m_doc ? m_doc->pageCount() : 0;
}

QSizeF SpooledJob::PaperMm(int nPage) const {
    return m_doc ? m_doc->pagePointSize(nPage) * kMmPerPoint : QSizeF();
}

QImage SpooledJob::Picture(int nPage, int nDpi) const {
    if (!m_doc || nPage < 0 || nPage >= Pages()) return {};
    const QSizeF mm = PaperMm(nPage);
    // Example: 595 points at 300 dpi are 2479.17 dots, rounded to 2479.
    const QSize dots(static_cast<int>(std::lround(mm.width() / 25.4 * nDpi)),
                     static_cast<int>(std::lround(mm.height() / 25.4 * nDpi)));
    if (dots.isEmpty()) return {};
    QImage img = m_doc->render(nPage, dots);
    if (img.isNull()) return {};
    // The reader leaves the paper transparent: white under it, in place.
    {
        QPainter p(&img);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        p.fillRect(img.rect(), Qt::white);
    }
    img.convertTo(QImage::Format_RGB32);
    // Qt keeps the resolution in dots per metre: 300 dpi becomes 11811.
    const int dpm = static_cast<int>(std::lround(nDpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
}

bool SpooledJob::CopyPdf(QIODevice& out) const {
    // Qt's reader moves the position of the same device, so copying starts with a seek.
    if (!m_pdf || !m_pdf->seek(0)) return false;
    QByteArray piece;
    while (!m_pdf->atEnd()) {
        piece = m_pdf->read(kCopyPiece);
        // An empty piece before the end is a read error; going on would loop forever.
        if (piece.isEmpty() || out.write(piece) != piece.size()) return false;
    }
    return m_pdf->pos() == m_pdf->size();
}

}  // namespace tessaro
