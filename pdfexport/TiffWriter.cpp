/*
 * Writes a multi-page TIFF straight onto a device and can read the page sizes back. The
 * constructor writes the 8-byte header with an empty link. Each AddPage appends the packed pixels,
 * the values too big for a directory entry and the directory, then seeks back to put the
 * directory's offset into the previous link. m_linkAt remembers that place between calls, and
 * m_bOk, once false, stays false and makes later pages fail.
 */
#include "pdfexport/TiffWriter.h"

#include <QtEndian>
#include <cmath>

namespace tessaro {

namespace {

// The numbers TIFF gives its field types: 16-bit, 32-bit, and a fraction of two 32-bit numbers.
enum : quint16 { kShort = 3, kLong = 4, kRational = 5 };

void Put16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void Put32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// PackBits of one row: runs of equal bytes and stretches of literal bytes, at most 128 each.
void PackRow(const uchar* p, int n, QByteArray& out) {
    // Example: the bytes 5 5 5 7 8 become -2 5 1 7 8. The run of three has the count byte 1 - 3 =
    // -2, the two literals have 2 - 1 = 1.
    int i = 0;
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 128 && p[i + run] == p[i]) ++run;
        if (run >= 2) {
            // With runs held to 128 the count byte goes down to -127; -128 means "no operation" in
            // PackBits.
            out.append(static_cast<char>(1 - run));
            out.append(static_cast<char>(p[i]));
            i += run;
            continue;
        }
        // The stretch stops before the next equal pair, so that the pair starts a run of its own.
        int lit = 1;
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && p[i + lit] == p[i + lit + 1])) ++lit;
        out.append(static_cast<char>(lit - 1));
        out.append(reinterpret_cast<const char*>(p + i), lit);
        i += lit;
    }
}

struct Entry {
    quint16 tag, type;
    quint32 count, value;
};

}  // namespace

TiffStream::TiffStream(QIODevice& out) : m_out(out) {
    QByteArray head("II*\0", 4);
    Put32(head, 0);
    m_bOk = Put(head);
}

bool TiffStream::Put(const QByteArray& bytes) {
    // A short write counts as a failure, and after one nothing more is written.
    m_bOk = m_bOk && m_out.write(bytes) == bytes.size();
    return m_bOk;
}

bool TiffStream::AddPage(const QImage& picture, double fDpiX, double fDpiY) {
    if (!m_bOk || picture.isNull()) return m_bOk = false;
    // The loop below reads the pixels as QRgb, so they must be 32 bits wide; alpha is not written.
    const QImage img = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    // The strip first, a row at a time, then the two resolutions, then the directory.
    const qint64 stripAt = m_out.pos();
    QByteArray rgb(static_cast<qsizetype>(w) * 3, '\0'), packed;
    for (int y = 0; y < h && m_bOk; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        auto* p = reinterpret_cast<uchar*>(rgb.data());
        for (int x = 0; x < w; ++x) {
            *p++ = static_cast<uchar>(qRed(line[x]));
            *p++ = static_cast<uchar>(qGreen(line[x]));
            *p++ = static_cast<uchar>(qBlue(line[x]));
        }
        packed.clear();
        // Rows are packed separately because TIFF does not let a PackBits run cross from one row
        // to the next.
        PackRow(reinterpret_cast<const uchar*>(rgb.constData()), w * 3, packed);
        (void)Put(packed);
    }
    QByteArray tail;
    const qint64 stripLen = m_out.pos() - stripAt;
    // TIFF wants directories and outlying values at even offsets. Example for a first page: a
    // strip of 5 bytes at 8 ends at 13, one pad byte follows, the sample sizes lie at 14, the
    // resolutions at 20, the directory at 36 and its link at 206.
    if (m_out.pos() % 2) tail.append('\0');
    const qint64 bpsAt = m_out.pos() + tail.size();
    Put16(tail, 8);
    Put16(tail, 8);
    Put16(tail, 8);
    const qint64 resAt = m_out.pos() + tail.size();
    // A fraction over 100 keeps two decimals: 300 dpi is written as 30000/100.
    Put32(tail, static_cast<quint32>(std::lround(fDpiX * 100)));
    Put32(tail, 100);
    Put32(tail, static_cast<quint32>(std::lround(fDpiY * 100)));
    Put32(tail, 100);
    const qint64 ifdAt = m_out.pos() + tail.size();
    // The entries must stay in ascending tag order, as TIFF requires.
    const std::vector<Entry> entries = {
        {254, kLong, 1, 2},  // a page of a multi-page document
        {256, kLong, 1, static_cast<quint32>(w)},
        {257, kLong, 1, static_cast<quint32>(h)},
        {258, kShort, 3, static_cast<quint32>(bpsAt)},
        {259, kShort, 1, 32773},  // PackBits
        {262, kShort, 1, 2},      // RGB
        {273, kLong, 1, static_cast<quint32>(stripAt)},
        {277, kShort, 1, 3},
        {278, kLong, 1, static_cast<quint32>(h)},
        {279, kLong, 1, static_cast<quint32>(stripLen)},
        {282, kRational, 1, static_cast<quint32>(resAt)},
        {283, kRational, 1, static_cast<quint32>(resAt + 8)},
        {284, kShort, 1, 1},
        {296, kShort, 1, 2},  // inches
    };
    Put16(tail, static_cast<quint16>(entries.size()));
    for (const Entry& e : entries) {
        Put16(tail, e.tag);
        Put16(tail, e.type);
        Put32(tail, e.count);
        // A single 16-bit value sits in the first half of the four-byte field. The three sample
        // sizes need six bytes, so their entry holds an offset instead.
        if (e.type == kShort && e.count == 1) {
            Put16(tail, static_cast<quint16>(e.value));
            Put16(tail, 0);
        } else {
            Put32(tail, e.value);
        }
    }
    const qint64 nextLinkAt = m_out.pos() + tail.size();
    Put32(tail, 0);
    // Every offset is 32 bits: a file that would pass them is refused, not written wrong.
    if (m_out.pos() + tail.size() > qint64{0xFFFFFFFF}) return m_bOk = false;
    if (!Put(tail)) return false;
    const qint64 end = m_out.pos();
    QByteArray link;
    Put32(link, static_cast<quint32>(ifdAt));
    // The link is patched last: until then the chain ends at the previous page, so a page that
    // failed halfway is not part of it. The second seek returns to the end, where the next strip
    // begins.
    if (!m_out.seek(m_linkAt) || !Put(link) || !m_out.seek(end)) return m_bOk = false;
    m_linkAt = nextLinkAt;
    ++m_nPages;
    return true;
}

std::vector<QSize> TiffPageSizes(const QByteArray& b) {
    std::vector<QSize> out;
    if (b.size() < 8 || !b.startsWith(QByteArray("II*\0", 4))) return {};
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    quint32 ifd = u32(4);
    while (ifd != 0) {
        // The limit on pages also ends a chain of links that runs in a circle.
        if (ifd + 2 > static_cast<quint64>(b.size()) || out.size() > 10000) return {};
        const quint16 n = u16(ifd);
        if (ifd + 2 + n * 12ULL + 4 > static_cast<quint64>(b.size())) return {};
        QSize s;
        for (quint16 i = 0; i < n; ++i) {
            // Entries are 12 bytes each after the 2-byte count, with the value 8 bytes in.
            const qsizetype e = ifd + 2 + i * 12;
            if (u16(e) == 256) s.setWidth(static_cast<int>(u32(e + 8)));
            if (u16(e) == 257) s.setHeight(static_cast<int>(u32(e + 8)));
        }
        out.push_back(s);
        ifd = u32(ifd + 2 + n * 12);
    }
    return out;
}

}  // namespace tessaro
