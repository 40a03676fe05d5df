// A print job in the export printer's spool, read as Tessaro reads it: the head, the seal and the
// page tree, then the PDF by Qt's PDF reader with its page count held against the head and each
// page's paper against the limits, and the first page drawn small. A head that reads is written again and
// reads the same.
#include <QBuffer>
#include <cmath>

#include "common/PrintSpool.h"
#include "fuzz/FuzzEnv.h"
#include "pdfexport/SpooledJob.h"
#include "tests/support/SpoolJobs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    const auto head = spool::ReadHead(buf);
    if (!head) return 0;
    FUZZ_CHECK(head->nPages >= 1 && head->nPages <= spool::kMaxPages);
    FUZZ_CHECK(head->nPdfBytes + spool::kHeadBytes == bytes.size());
    QBuffer again;
    again.setData(spool::EncodeHead(*head) + bytes.mid(spool::kHeadBytes));
    again.open(QIODevice::ReadOnly);
    const auto back = spool::ReadHead(again);
    FUZZ_CHECK(back && back->nPages == head->nPages && back->nPdfBytes == head->nPdfBytes);

    // The page-tree check on every PDF, whatever its seal: it must end, and never crash.
    {
        spool::PdfPart pdf(buf, *head);
        (void)spool::CheckPageTree(pdf, head->nPages);
    }
    // Qt's reader sees only what is sealed under the key (the seeds are).
    tessaro::SpooledJob job;
    if (!job.Open(buf, testsupport::SeedKey())) return 0;
    FUZZ_CHECK(job.Pages() == static_cast<int>(head->nPages));
    constexpr int kDpi = 10;
    const QImage page = job.Picture(0, kDpi);
    const double maxDots = std::ceil(spool::kMaxPaperMm / 25.4 * kDpi) + 1;
    FUZZ_CHECK(page.isNull() || (page.width() <= maxDots && page.height() <= maxDots));
    return 0;
}
