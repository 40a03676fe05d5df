// The one reading of a link frame's head that the viewer's and the gateway's readers share: what
// each kind of byte run is as a frame, and a walk over a run of frames by what the reading says.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "common/LinkFrame.h"
#include "common/vb/Bytes.h"

namespace linkframe {

// Verdicts by name in a failure's message.
void PrintTo(Verdict v, std::ostream* os) {
    static const char* const kNames[] = {"kWhole", "kShort", "kBadLength", "kBadSum", "kBadStyle"};
    *os << kNames[static_cast<int>(v)];
}

}  // namespace linkframe

namespace {

using linkframe::Verdict;

const QByteArray kABC = QByteArrayLiteral("ABC");  // sum 0xC6

QByteArray Fetal(const QByteArray& payload) {
    return linkframe::Frame(linkframe::kStyleFetal, vb::AsSpan(payload));
}

QByteArray WithByte(QByteArray frame, int at, uint8_t value) {
    frame[at] = static_cast<char>(value);
    return frame;
}

// A frame whose L is that number, its payload zeros up to the bytes given.
QByteArray OfL(int L, qsizetype total) {
    QByteArray f(total, '\0');
    f[0] = static_cast<char>(L & 0xFF);
    f[1] = static_cast<char>(L >> 8);
    return f;
}

enum class Styles { kAny, kInner, kFetalOnly };

linkframe::Cut Read(const QByteArray& bytes, int32_t nMaxL, Styles styles) {
    const vb::ByteSpan buf = vb::AsSpan(bytes);
    switch (styles) {
        case Styles::kInner:
            return linkframe::ReadFrame(buf, nMaxL, {linkframe::kStyleMaternal, linkframe::kStyleFetal});
        case Styles::kFetalOnly:
            return linkframe::ReadFrame(buf, nMaxL, {linkframe::kStyleFetal});
        case Styles::kAny:
            break;
    }
    return linkframe::ReadFrame(buf, nMaxL);
}

struct FrameCase {
    const char* name;
    QByteArray bytes;
    Verdict verdict;
    int32_t L;
    // What the head and payload read as, for a frame that stands whole.
    int nDevNo;
    int nStyle;
    QByteArray payload;
    Styles styles;
    int32_t nMaxL;
};

// A frame that stands whole in its bytes, read under the viewer's bound.
FrameCase Placed(const char* name, const QByteArray& bytes, Verdict verdict, int32_t L, int nDevNo,
                 int nStyle, const QByteArray& payload, Styles styles = Styles::kAny) {
    return {name, bytes, verdict, L, nDevNo, nStyle, payload, styles, linkframe::kMaxL};
}

// Bytes that do not hold a frame: a verdict and L alone.
FrameCase Unplaced(const char* name, const QByteArray& bytes, Verdict verdict, int32_t L,
                   int32_t nMaxL = linkframe::kMaxL) {
    return {name, bytes, verdict, L, 0, 0, {}, Styles::kAny, nMaxL};
}

TEST(LinkFrameRead, EachRunOfBytesGetsItsVerdict) {
    const QByteArray good = Fetal(kABC);
    const FrameCase cases[] = {
        Placed("whole", good, Verdict::kWhole, 7, 255, 200, kABC),
        Placed("whole, the next frame behind it", good + Fetal("XY"), Verdict::kWhole, 7, 255, 200, kABC),
        Placed("whole of one payload byte", Fetal("Z"), Verdict::kWhole, 5, 255, 200, "Z"),
        Placed("whole of the largest L", Fetal(QByteArray(10236, 'x')), Verdict::kWhole, 10240, 255, 200,
               QByteArray(10236, 'x')),
        Placed("maternal among the inner styles",
               linkframe::Frame(linkframe::kStyleMaternal, vb::AsSpan(kABC), 3), Verdict::kWhole, 7, 3, 18,
               kABC, Styles::kInner),
        Unplaced("empty", QByteArray(), Verdict::kShort, 0),
        Unplaced("one byte", good.left(1), Verdict::kShort, 0),
        Unplaced("the head alone", good.left(6), Verdict::kShort, 7),
        Unplaced("cut one byte short", good.left(8), Verdict::kShort, 7),
        Unplaced("L 4", OfL(4, 2), Verdict::kBadLength, 4),
        Unplaced("L 4 with bytes behind it", OfL(4, 20), Verdict::kBadLength, 4),
        Unplaced("L 10241", OfL(10241, 10243), Verdict::kBadLength, 10241),
        Unplaced("L 10241 within a raised bound", OfL(10241, 100), Verdict::kShort, 10241, 65535),
        Unplaced("L above a lowered bound", OfL(101, 103), Verdict::kBadLength, 101, 100),
        Placed("bad sum", WithByte(good, 4, 0xC7), Verdict::kBadSum, 7, 255, 200, kABC),
        Placed("bad payload byte", WithByte(good, 7, 'b'), Verdict::kBadSum, 7, 255, 200, "AbC"),
        Placed("bad style", WithByte(good, 3, 17), Verdict::kBadStyle, 7, 255, 17, kABC, Styles::kInner),
        Placed("maternal where only fetal is taken", WithByte(good, 3, 18), Verdict::kBadStyle, 7, 255, 18,
               kABC, Styles::kFetalOnly),
        Placed("any style when none is asked for", WithByte(good, 3, 17), Verdict::kWhole, 7, 255, 17, kABC),
        Placed("the sum is checked before the style", WithByte(WithByte(good, 3, 17), 4, 0), Verdict::kBadSum,
               7, 255, 17, kABC, Styles::kInner),
        // Stray bytes before a head are read as the head: no search for the real one.
        Unplaced("garbage FF FF before a head", QByteArray::fromHex("FFFF") + good, Verdict::kBadLength,
                 65535),
        Unplaced("a stray byte before a head", QByteArray(1, '\0') + good, Verdict::kShort, 7 * 256),
        Placed("garbage of a small L before a head", QByteArray::fromHex("0500") + good, Verdict::kBadSum, 5,
               7, 0, QByteArray(1, static_cast<char>(0xC6))),
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const linkframe::Cut f = Read(c.bytes, c.nMaxL, c.styles);
        EXPECT_EQ(f.verdict, c.verdict);
        EXPECT_EQ(f.L, c.L);
        EXPECT_EQ(f.Size(), c.L + 2);
        EXPECT_EQ(f.Placed(), c.verdict == Verdict::kWhole || c.verdict == Verdict::kBadSum ||
                                  c.verdict == Verdict::kBadStyle);
        if (!f.Placed()) {
            EXPECT_TRUE(f.payload.empty());
            continue;
        }
        EXPECT_EQ(f.nDevNo, c.nDevNo);
        EXPECT_EQ(f.nStyle, c.nStyle);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(f.payload.data()),
                             static_cast<qsizetype>(f.payload.size())),
                  c.payload);
        // The payload is a view of the frame's own bytes, never beyond them.
        EXPECT_EQ(f.payload.data(),
                  reinterpret_cast<const uint8_t*>(c.bytes.constData()) + linkframe::kFrameHeadLen);
    }
}

// A run of inner frames as an outer frame carries them, walked by each reading's size: every frame
// once, in order, then the cut one at the end waits.
TEST(LinkFrameRead, ARunOfFramesIsWalkedFrameByFrameUpToACutOne) {
    const QByteArray run =
        Fetal("one") + WithByte(Fetal("two"), 4, 0) + Fetal("three") + Fetal("four").left(9);
    const vb::ByteSpan buf = vb::AsSpan(run);
    size_t at = 0;
    std::vector<std::pair<Verdict, QByteArray>> seen;
    for (;;) {
        const linkframe::Cut f = linkframe::ReadFrame(buf.subspan(at));
        if (!f.Placed()) {
            EXPECT_EQ(f.verdict, Verdict::kShort);
            break;
        }
        seen.emplace_back(f.verdict, QByteArray(reinterpret_cast<const char*>(f.payload.data()),
                                                static_cast<qsizetype>(f.payload.size())));
        at += static_cast<size_t>(f.Size());
    }
    const std::vector<std::pair<Verdict, QByteArray>> expected = {
        {Verdict::kWhole, "one"}, {Verdict::kBadSum, "two"}, {Verdict::kWhole, "three"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(at, static_cast<size_t>(run.size() - 9));
}

}  // namespace
