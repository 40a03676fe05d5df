#pragma once
// A spooled print job as Tessaro reads it: the job's head and the PDF after it checked, the PDF
// opened by Qt's PDF reader, its page count held against the head and each page's paper against the
// spool's limits, so that a page's picture has a bounded size. Pages are rendered one at a time.
#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>

#include "common/PrintSpool.h"

class QPdfDocument;

namespace tessaro {

class SpooledJob {
public:
    SpooledJob();
    ~SpooledJob();
    SpooledJob(const SpooledJob&) = delete;
    SpooledJob& operator=(const SpooledJob&) = delete;

    // Reads the job on an open random-access device, which must outlive this object; false, with
    // the reason in sError, when it is not a whole job sealed under key. Nothing of the PDF reaches
    // Qt's reader before the seal and the page tree are checked.
    bool Open(QIODevice& job, const QByteArray& key, QString* sError = nullptr);
    // The same under the user's spool key.
    bool Open(QIODevice& job, QString* sError = nullptr);
    [[nodiscard]] int Pages() const;
    [[nodiscard]] QSizeF PaperMm(int nPage) const;
    // Page nPage (0-based) drawn on white at nDpi dots an inch; null when it cannot be drawn.
    [[nodiscard]] QImage Picture(int nPage, int nDpi) const;
    // Copies the job's PDF as it is onto out, a piece at a time.
    bool CopyPdf(QIODevice& out) const;

private:
    std::optional<spool::JobHead> m_head;
    std::unique_ptr<spool::PdfPart> m_pdf;
    std::unique_ptr<QPdfDocument> m_doc;
};

}  // namespace tessaro
