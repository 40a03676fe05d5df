/*
 * Builds recording files byte by byte in memory, in the layouts that the trc versions use, and
 * also rpt1 and ptg files. Most trc builders start from a blank-filled head, write the counts and
 * flags into it, let the caller's editHead change it, and then add channel blocks and event
 * records. Counts and head lengths can be given separately from the real data, so a test can make
 * a file that contradicts itself. The Put functions lengthen the buffer as needed, and
 * BuildTrcOfVersion picks the builder for a version number.
 */
#include "tests/support/TraceBuilders.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace testsupport {

namespace {

// Grows the buffer with zero bytes and never shortens it: a 4-byte value put at 12 in a 10-byte
// buffer first extends it to 16, leaving 10 and 11 zero.
void Ensure(QByteArray& b, int64_t end) {
    if (b.size() < end) b.append(static_cast<qsizetype>(end - b.size()), '\0');
}

// The type of v sets the width of the field, so callers go through PutLong, PutReal and PutDate,
// which fix it at 4, 4 and 8 bytes. Copying bytes also allows unaligned offsets such as 646.
template <typename T>
void PutRaw(QByteArray& b, int64_t at, T v) {
    Ensure(b, at + static_cast<int64_t>(sizeof(T)));
    std::memcpy(b.data() + at, &v, sizeof(T));  // the test machines are little-endian
}

// The text starts at 16, after the number, time and dot pointer, so a record takes 36 bytes with a
// width of 20 and 76 with 60.
QByteArray EventRecord(const TrcEvent& e, int textWidth) {
    QByteArray r;
    PutLong(r, 0, e.nID);
    PutDate(r, 4, e.tTime);
    PutLong(r, 12, e.nDotPtr);
    PutText(r, 16, textWidth, e.text);
    return r;
}

// A count set by the test wins even if it disagrees with the channels; a negative one means the
// size of the first channel that has data.
int64_t DotCount(const TrcContent& c) {
    if (c.nDotCount >= 0) return c.nDotCount;
    for (const auto& ch : c.channels)
        if (!ch.isEmpty()) return ch.size();
    return 0;
}

void Counts(QByteArray& f, const TrcContent& c) {
    PutLong(f, trcoff::kDotCount, static_cast<int32_t>(DotCount(c)));
    PutLong(f, trcoff::kEventCount,
            static_cast<int32_t>(c.nEventCount >= 0 ? c.nEventCount : static_cast<int64_t>(c.events.size())));
    PutLong(f, trcoff::kDotPerSecond, c.nDotPerSecond);
    for (int i = 0; i < 6; ++i) PutLong(f, trcoff::Flag(i), c.flags[static_cast<size_t>(i)]);
}

}  // namespace

void PutLong(QByteArray& b, int64_t at, int32_t v) {
    PutRaw(b, at, v);
}
void PutReal(QByteArray& b, int64_t at, float v) {
    PutRaw(b, at, v);
}
void PutDate(QByteArray& b, int64_t at, double v) {
    PutRaw(b, at, v);
}

// Fills exactly width bytes: longer text is cut and shorter text is padded with blanks, so nothing
// of an earlier value remains in the field.
void PutText(QByteArray& b, int64_t at, int64_t width, const QByteArray& text) {
    QByteArray t = text.left(static_cast<qsizetype>(width));
    t.append(static_cast<qsizetype>(width - t.size()), ' ');
    PutBytes(b, at, t);
}

// Empty bytes still extend the buffer up to at, so an empty block keeps its place in the file.
void PutBytes(QByteArray& b, int64_t at, const QByteArray& bytes) {
    Ensure(b, at + bytes.size());
    if (!bytes.isEmpty()) std::memcpy(b.data() + at, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// An offset outside the buffer gives 0, which a caller cannot tell from a stored 0.
int32_t GetLong(const QByteArray& b, int64_t at) {
    int32_t v = 0;
    if (at >= 0 && at + 4 <= b.size()) std::memcpy(&v, b.constData() + at, 4);
    return v;
}

double GetDate(const QByteArray& b, int64_t at) {
    double v = 0;
    if (at >= 0 && at + 8 <= b.size()) std::memcpy(&v, b.constData() + at, 8);
    return v;
}

// With a seed of 0 or more the values stay within 0 to 250, so they never equal the 0xff used for
// empty dots. Seed 7 reaches 250 at index 243 and starts again from 0 at 244.
QByteArray Pattern(int64_t n, int seed) {
    QByteArray b(static_cast<qsizetype>(n), '\0');
    for (int64_t i = 0; i < n; ++i) b[static_cast<qsizetype>(i)] = static_cast<char>((seed + i) % 251);
    return b;
}

// nHeadLen is merely written into its field; the head returned is 1024 bytes long whatever it
// says.
QByteArray TrcHead1(const QByteArray& magic, int32_t nHeadLen, int32_t nMajor, int32_t nMinor) {
    QByteArray h(1024, ' ');
    PutText(h, 0, 4, magic);
    PutLong(h, 4, nHeadLen);
    PutLong(h, 8, nMajor);
    PutLong(h, 12, nMinor);
    // Numbers of the head as a writer leaves them when it knows nothing.
    for (const int at : {196, 200, 204, 328, 332, 336, 340, 646}) PutLong(h, at, -1);
    for (const int at : {324, 444, 448, 502, 650, 654, 658, 662, 786, 790}) PutLong(h, at, 0);
    for (const int at : {308, 316, 794, 802, 810, 818}) PutDate(h, at, 2.0);
    return h;
}

QByteArray BuildTrc30(const TrcContent& c) {
    const int32_t headLen = c.nHeadLen.value_or(4096);
    QByteArray f = TrcHead1("trc ", headLen, 3, 0);
    f.append(QByteArray(3072, ' '));
    Counts(f, c);
    if (c.editHead) c.editHead(f);
    // The blocks follow a longer head after zero padding; a head length field below 4096 is a lie
    // the layout does not follow.
    QByteArray out = f.left(4096);
    // A length of 5000 adds 904 zero bytes, while 2000 adds none and the blocks still start at
    // 4096.
    if (headLen > out.size()) out.resize(headLen, '\0');
    // A channel whose flag is 0 takes no room, even if it has bytes: with channels 0 and 2 flagged
    // and 100 dots each, channel 2 starts 100 bytes after the head.
    for (int i = 0; i < 6; ++i)
        if (c.flags[static_cast<size_t>(i)] != 0) out.append(c.channels[static_cast<size_t>(i)]);
    for (const auto& e : c.events) out.append(EventRecord(e, 60));
    return out;
}

QByteArray BuildTrc2627(int nVerMinor, const TrcContent& c) {
    const int32_t headLen = c.nHeadLen.value_or(1024);
    QByteArray f = TrcHead1("trc ", headLen, 2, nVerMinor);
    Counts(f, c);
    if (c.editHead) c.editHead(f);
    // This also cuts off whatever editHead added past the head, so the first block starts at
    // headLen, or at 1024 if that is larger.
    f.resize(std::max<qsizetype>(headLen, 1024), '\0');
    for (int i = 0; i < 4; ++i)
        if (c.flags[static_cast<size_t>(i)] != 0) f.append(c.channels[static_cast<size_t>(i)]);
    for (const auto& e : c.events) f.append(EventRecord(e, nVerMinor == 7 ? 60 : 20));
    return f;
}

// Blocks go to computed offsets here and the flags do not decide what is stored, unlike in
// BuildTrc30 and BuildTrc2627.
QByteArray BuildTrcBlocks(int nVer, const TrcContent& c) {
    const int32_t headLen = c.nHeadLen.value_or(1024);
    QByteArray f = TrcHead1("trc ", headLen, nVer / 10, nVer % 10);
    Counts(f, c);
    if (c.editHead) c.editHead(f);
    // The channels each version stores, in file order.
    std::vector<int> chans;
    if (nVer >= 22)
        chans = {0, 1, 2, 3};
    else if (nVer == 21)
        chans = {0, 1, 2};
    else
        chans = {0, 2};
    const int64_t n = DotCount(c);
    for (size_t k = 0; k < chans.size(); ++k) {
        // The first block stays at 1024 and the later ones count from headLen: with headLen 2000
        // and 100 dots, the second starts at 2100. Spacing follows the declared count, so a
        // channel shorter than it leaves a gap before the next block.
        const int64_t at = k == 0 ? 1024 : headLen + static_cast<int64_t>(k) * n;
        PutBytes(f, at, c.channels[static_cast<size_t>(chans[k])]);
    }
    QByteArray ev;
    for (const auto& e : c.events) ev.append(EventRecord(e, 20));
    PutBytes(f, headLen + static_cast<int64_t>(chans.size()) * n, ev);
    return f;
}

// Byte 0 stays zero and the year is stored low byte first: 2024 is 0x07E8, giving 0xE8 and then
// 0x07.
QByteArray PackedDate(int year, int month, int day, int hour, int minute, int second) {
    QByteArray b(8, '\0');
    b[1] = static_cast<char>(second);
    b[2] = static_cast<char>(minute);
    b[3] = static_cast<char>(hour);
    b[4] = static_cast<char>(day);
    b[5] = static_cast<char>(month);
    b[6] = static_cast<char>(year & 0xFF);
    b[7] = static_cast<char>(year >> 8);
    return b;
}

QByteArray BigEndianText(const QString& s, int width) {
    QByteArray b(width, '\0');
    // Each UTF-16 unit needs two whole bytes, so a width of 40 holds 20 units; the rest is
    // dropped, and shorter text is followed by zeros.
    for (qsizetype i = 0; i < s.size() && 2 * i + 1 < width; ++i) {
        b[2 * i] = static_cast<char>(s[i].unicode() >> 8);
        b[2 * i + 1] = static_cast<char>(s[i].unicode() & 0xFF);
    }
    return b;
}

QByteArray BuildTrc23(const QString& sID, const QString& sName, const QByteArray& packedStart,
                      int32_t nTimeLen, const std::array<QByteArray, 4>& channels,
                      const std::vector<Trc23Event>& events, int32_t nHeadLen) {
    QByteArray f(1024, '\0');
    PutText(f, 0, 4, "trc ");
    PutLong(f, 4, nHeadLen);
    PutLong(f, 8, 2);
    PutLong(f, 12, 3);
    PutBytes(f, 96, BigEndianText(sID, 40));
    PutBytes(f, 136, BigEndianText(sName, 60));
    PutBytes(f, 316, packedStart);
    PutLong(f, 324, nTimeLen);
    // The first channel's size alone sets the count and the spacing of all four blocks, so the
    // channels should be equally long.
    const int64_t n = channels[0].size();
    PutLong(f, 444, static_cast<int32_t>(n));
    PutLong(f, 448, static_cast<int32_t>(events.size()));
    for (size_t k = 0; k < 4; ++k)
        PutBytes(f, k == 0 ? 1024 : nHeadLen + static_cast<int64_t>(k) * n, channels[k]);
    // Events follow four blocks of n dots, each record being 16 bytes of numbers and 100 of text:
    // with a 1024-byte head and 100 dots they start at 1424, then 1540.
    int64_t at = nHeadLen + 4 * n;
    for (const auto& e : events) {
        QByteArray r(116, '\0');
        PutLong(r, 0, e.nID);
        PutBytes(r, 4, e.packedTime);
        PutLong(r, 12, e.nDotPtr);
        PutBytes(r, 16, BigEndianText(e.text, 100));
        PutBytes(f, at, r);
        at += 116;
    }
    return f;
}

QByteArray BuildTrc09(const QByteArray& fhr1, const QByteArray& ua) {
    QByteArray f = TrcHead1("trc ", 1024, 0, 9);
    // Dots alternate between the channels. Once ua runs out, fhr1 bytes follow each other without
    // a filler, and ua dots beyond the end of fhr1 are dropped.
    for (qsizetype i = 0; i < fhr1.size(); ++i) {
        f.append(fhr1[i]);
        if (i < ua.size()) f.append(ua[i]);
    }
    return f;
}

// nVer is the version times ten, so 9 means 0.9 and 26 means 2.6. The seeds are shifted per
// channel so that a reader mixing up channels shows in the result.
QByteArray BuildTrcOfVersion(int nVer, int64_t nDots, int nSeed) {
    const QByteArray fhr1 = Pattern(nDots, nSeed), ua = Pattern(nDots, nSeed + 7);
    if (nVer == 9) return BuildTrc09(fhr1, ua);
    if (nVer == 23)
        return BuildTrc23(QStringLiteral("ID"), QStringLiteral("Name"), PackedDate(2024, 3, 5, 8, 0, 0),
                          static_cast<int32_t>(nDots),
                          {fhr1, Pattern(nDots, nSeed + 3), ua, Pattern(nDots, nSeed + 5)}, {});
    TrcContent c;
    c.flags = {1, 0, 1, 0, 0, 0};
    c.channels[0] = fhr1;
    c.channels[2] = ua;
    if (nVer == 30) return BuildTrc30(c);
    if (nVer >= 26) return BuildTrc2627(nVer % 10, c);
    // The versions that always hold their channels: the ones not recorded are empty dots.
    for (const int i : {1, 3})
        c.channels[static_cast<size_t>(i)] = QByteArray(static_cast<qsizetype>(nDots), '\xff');
    return BuildTrcBlocks(nVer, c);
}

QByteArray BuildTrc00(const QByteArray& fhr1, const QByteArray& fhr2, const QByteArray& ua) {
    QByteArray f;
    for (qsizetype i = 0; i < fhr1.size(); ++i) {
        f.append(fhr1[i]);
        if (i < fhr2.size()) f.append(fhr2[i]);
        if (i < ua.size()) f.append(ua[i]);
    }
    return f;
}

QByteArray BuildRpt1(int32_t nMajor, int32_t nMinor, const std::vector<Rpt1Peak>& peaks,
                     const std::function<void(QByteArray& head)>& editHead) {
    QByteArray f(1024, ' ');
    PutText(f, 0, 4, "rpt1");
    PutLong(f, 4, 1024);
    PutLong(f, 8, nMajor);
    PutLong(f, 12, nMinor);
    if (editHead) editHead(f);
    const auto n = static_cast<int64_t>(peaks.size());
    // Values are stored by column, the first value of every peak and then the second: with 3
    // peaks, value 2 of peak 1 (both from 0) is at 1024 + 4 * 7 = 1052.
    for (int64_t k = 0; k < 7; ++k)
        for (int64_t i = 0; i < n; ++i)
            PutLong(f, 1024 + 4 * (n * k + i), peaks[static_cast<size_t>(i)].v[static_cast<size_t>(k)]);
    return f;
}

QByteArray BuildPtg(const std::vector<PtgRecord>& records, int32_t nMajor, int32_t nMinor,
                    std::optional<int32_t> nCount) {
    QByteArray f(1024, ' ');
    PutText(f, 0, 4, "ptg ");
    PutLong(f, 4, 1024);
    PutLong(f, 8, nMajor);
    PutLong(f, 12, nMinor);
    // nCount changes this field alone; all records are still appended, 120 bytes each.
    PutLong(f, 16, nCount.value_or(static_cast<int32_t>(records.size())));
    for (const auto& r : records) {
        QByteArray b(120, '\0');
        PutDate(b, 0, r.tTime);
        PutReal(b, 8, r.fDilatation);
        PutReal(b, 12, r.fStation);
        PutText(b, 16, 20, r.sBP);
        PutLong(b, 36, r.nFHR);
        PutText(b, 40, 20, r.sContraction);
        PutText(b, 60, 40, r.sRemarks);
        PutText(b, 100, 20, r.sDoctor);
        f.append(b);
    }
    return f;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

// An unreadable file and an empty one both give empty bytes.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace testsupport
