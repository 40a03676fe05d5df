// The link frame the gateway writes: the head, the sum, the device number 255, and the room the
// in-place packing needs.
#include <gtest/gtest.h>

#include <QFile>

#include "Vido/TovraFrame.h"
#include "common/mdlFunLib.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks the bytes of a frame built in place by Tovra_PackData and of one returned by Tovra_Frame.
// Both put six bytes before the payload: a 16-bit length L, low byte first, the device 255, the
// style, and the payload's byte sum modulo 256 with a zero byte after it. L leaves out its own two
// bytes, so it is the payload size plus 4. The tables pair payloads with expected frames, then the
// limits of length and style are tried.
struct PackCase {
    const char* name;
    int32_t style;
    QByteArray payload;
    QByteArray inner;
};

TEST(TovraPackData, InnerFramesInPlace) {
    testsupport::TestEnv env;
    // For style 200 the payload's first byte becomes FF before summing: FF+11+02+01+80 is 193 hex,
    // stored as 93 00. Style 18 keeps its first byte.
    const PackCase cases[] = {
        {"fetal byte", 200, QByteArray::fromHex("07"), QByteArray::fromHex("0500FFC8FF00FF")},
        {"maternal byte keeps its device", 18, QByteArray::fromHex("07"),
         QByteArray::fromHex("0500FF12070007")},
        {"fetal head", 200, QByteArray::fromHex("0111020100000080"),
         QByteArray::fromHex("0C00FFC89300FF11020100000080")},
        {"sum wraps", 18, QByteArray::fromHex("FFFF02"), QByteArray::fromHex("0700FF120000FFFF02")},
    };
    for (const auto& c : cases) {
        // A buffer with exactly the payload and one with room to spare give the same frame.
        for (const int spare : {0, 100}) {
            // With no spare the buffer must grow by six bytes; the 55 filler would show up if
            // spare bytes got into the sum.
            QByteArray buf = c.payload + QByteArray(spare, '\x55');
            int32_t len = static_cast<int32_t>(c.payload.size());
            vido::Tovra_PackData(9, c.style, buf, len);
            ASSERT_EQ(len, c.payload.size() + 6) << c.name;
            EXPECT_EQ(buf.left(len).toHex(), c.inner.toHex()) << c.name << " spare " << spare;
        }
    }
}

TEST(TovraPackData, NothingToWrapOrALengthTheBufferDoesNotHold) {
    testsupport::TestEnv env;
    const struct {
        QByteArray buf;
        int32_t len;
        bool logged;
    } cases[] = {
        {QByteArray::fromHex("0102"), 0, false},
        {QByteArray::fromHex("0102"), 3, true},
        {QByteArray::fromHex("0102"), -1, true},
        {QByteArray(65532, '\1'), 65532, true},  // L would not fit its 16 bits
    };
    for (const auto& c : cases) {
        // The log file's existence is the signal, so one left by an earlier case must go first.
        QFile::remove(mdlFunLib::ErrorLogFile());
        QByteArray buf = c.buf;
        int32_t len = c.len;
        vido::Tovra_PackData(255, 200, buf, len);
        EXPECT_EQ(buf, c.buf) << c.len;
        EXPECT_EQ(len, c.len);
        EXPECT_EQ(QFile::exists(mdlFunLib::ErrorLogFile()), c.logged) << c.len;
    }
    // The largest payload that fits: 65531 + 4 = 65535, or FFFF.
    QByteArray largest(65531, '\1');
    int32_t len = 65531;
    vido::Tovra_PackData(255, 18, largest, len);
    EXPECT_EQ(len, 65537);
    EXPECT_EQ(largest.left(2), QByteArray::fromHex("FFFF"));
}

TEST(TovraFrame, OuterFrameAroundInnerFrames) {
    const QByteArray inner = QByteArray::fromHex("0500FFC8FF00FF") + QByteArray::fromHex("0500FF12070007");
    const QByteArray outer = vido::Tovra_Frame(vido::kStyleOuter, vb::AsSpan(inner));
    ASSERT_EQ(outer.size(), inner.size() + 6);
    EXPECT_EQ(outer.left(6).toHex(), QByteArray("1200ff00ee00"));  // L = 18, sum of the payload
    EXPECT_EQ(outer.mid(6), inner);
    const QByteArray one = QByteArray::fromHex("07");
    EXPECT_EQ(vido::Tovra_Frame(vido::kStyleOuter, vb::AsSpan(one)).toHex(), QByteArray("0500ff00070007"));
    EXPECT_TRUE(vido::Tovra_Frame(vido::kStyleOuter, {}).isEmpty());
    // The style has a single byte, so 256 gives no frame.
    EXPECT_TRUE(vido::Tovra_Frame(256, vb::AsSpan(inner)).isEmpty());
}

}  // namespace
