#pragma once
// A multi-page TIFF of page pictures: one image file directory per page, 8-bit RGB, PackBits
// compressed, with the resolution of each page. Qt's TIFF plugin writes one image per file, and a
// fax or archive system that takes TIFF expects all pages of a report in one file.
#include <QByteArray>
#include <QImage>
#include <vector>

namespace tessaro {

struct TiffPage {
    QImage picture;
    double fDpiX = 200;
    double fDpiY = 200;
};

[[nodiscard]] QByteArray EncodeTiff(const std::vector<TiffPage>& pages);
// The page count and each page's size of a TIFF as EncodeTiff writes it (for checks); empty when
// the bytes are not such a file.
[[nodiscard]] std::vector<QSize> TiffPageSizes(const QByteArray& bytes);

}  // namespace tessaro
