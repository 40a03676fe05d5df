#pragma once
// A multi-page TIFF of page pictures written a page at a time: one image file directory per page,
// 8-bit RGB, PackBits compressed, with the resolution of each page. Qt's TIFF plugin writes one
// image per file, and a fax or archive system that takes TIFF expects all pages of a report in one
// file; only the page being added is held, each row packed straight onto the device.
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <vector>

namespace tessaro {

class TiffStream {
public:
    // out: an open, empty, random-access device (the link to each next page is written back).
    explicit TiffStream(QIODevice& out);
    // Appends a page; false when the device refused a write or the file would pass the 4 GB that
    // TIFF's offsets reach.
    bool AddPage(const QImage& picture, double fDpiX, double fDpiY);
    [[nodiscard]] int Pages() const { return m_nPages; }
    [[nodiscard]] bool Ok() const { return m_bOk; }

private:
    bool Put(const QByteArray& bytes);

    QIODevice& m_out;
    qint64 m_linkAt = 4;  // where the offset of the next directory goes
    int m_nPages = 0;
    bool m_bOk = true;
};

// The page count and each page's size of a TIFF as TiffStream writes it (for checks); empty when
// the bytes are not such a file.
[[nodiscard]] std::vector<QSize> TiffPageSizes(const QByteArray& bytes);

}  // namespace tessaro
