#include "pdfexport/TiffWriter.h"

#include <QtEndian>
#include <cmath>

namespace tessaro {

namespace {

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
void Set32(QByteArray& b, qsizetype at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}

// PackBits of one row: runs of equal bytes and stretches of literal bytes, at most 128 each.
void PackRow(const uchar* p, int n, QByteArray& out) {
    int i = 0;
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 128 && p[i + run] == p[i]) ++run;
        if (run >= 2) {
            out.append(static_cast<char>(1 - run));
            out.append(static_cast<char>(p[i]));
            i += run;
            continue;
        }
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

QByteArray EncodeTiff(const std::vector<TiffPage>& pages) {
    QByteArray out("II*\0", 4);
    const qsizetype firstIfdAt = out.size();
    Put32(out, 0);
    qsizetype linkAt = firstIfdAt;  // where the offset of the next directory goes
    for (const TiffPage& page : pages) {
        const QImage img = page.picture.convertToFormat(QImage::Format_RGB888);
        const auto w = static_cast<quint32>(img.width()), h = static_cast<quint32>(img.height());
        // The strip first, then the two resolutions, then the directory.
        const auto stripAt = static_cast<quint32>(out.size());
        for (int y = 0; y < img.height(); ++y) PackRow(img.constScanLine(y), img.width() * 3, out);
        const auto stripLen = static_cast<quint32>(out.size()) - stripAt;
        if (out.size() % 2) out.append('\0');
        const auto bpsAt = static_cast<quint32>(out.size());
        Put16(out, 8);
        Put16(out, 8);
        Put16(out, 8);
        const auto resAt = static_cast<quint32>(out.size());
        Put32(out, static_cast<quint32>(std::lround(page.fDpiX * 100)));
        Put32(out, 100);
        Put32(out, static_cast<quint32>(std::lround(page.fDpiY * 100)));
        Put32(out, 100);
        const std::vector<Entry> entries = {
            {254, kLong, 1, 2},  // a page of a multi-page document
            {256, kLong, 1, w},        {257, kLong, 1, h},         {258, kShort, 3, bpsAt},
            {259, kShort, 1, 32773},  // PackBits
            {262, kShort, 1, 2},      // RGB
            {273, kLong, 1, stripAt},  {277, kShort, 1, 3},        {278, kLong, 1, h},
            {279, kLong, 1, stripLen}, {282, kRational, 1, resAt}, {283, kRational, 1, resAt + 8},
            {284, kShort, 1, 1},       {296, kShort, 1, 2},  // inches
        };
        const auto ifdAt = static_cast<quint32>(out.size());
        Set32(out, linkAt, ifdAt);
        Put16(out, static_cast<quint16>(entries.size()));
        for (const Entry& e : entries) {
            Put16(out, e.tag);
            Put16(out, e.type);
            Put32(out, e.count);
            if (e.type == kShort && e.count == 1) {
                Put16(out, static_cast<quint16>(e.value));
                Put16(out, 0);
            } else {
                Put32(out, e.value);
            }
        }
        linkAt = out.size();
        Put32(out, 0);
    }
    return out;
}

std::vector<QSize> TiffPageSizes(const QByteArray& b) {
    std::vector<QSize> out;
    if (b.size() < 8 || !b.startsWith(QByteArray("II*\0", 4))) return {};
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    quint32 ifd = u32(4);
    while (ifd != 0) {
        if (ifd + 2 > static_cast<quint64>(b.size()) || out.size() > 10000) return {};
        const quint16 n = u16(ifd);
        if (ifd + 2 + n * 12ULL + 4 > static_cast<quint64>(b.size())) return {};
        QSize s;
        for (quint16 i = 0; i < n; ++i) {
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
