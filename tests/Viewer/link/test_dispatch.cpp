// The bed's dispatch of one outer payload: the supply clock, the inner frames cut and checked in
// order, identification before decoding, and one data check per call with the outcome.
#include <gtest/gtest.h>

#include "Viewer/bed/BedPorts.h"
#include "common/funlib/Tick.h"
#include "tests/Viewer/link/LinkFixture.h"
#include "tests/support/PMPackageBuilder.h"
#include "tests/support/QStringPrint.h"

namespace {

using linktest::kAll;
using linktest::kType;
using testsupport::FMAPPackage;
using testsupport::Inner;
using testsupport::V11Payload;

// Fixture for payloads fed to the bed through Second(), which calls Decode and only then moves the
// clock on 1000 ms, so successive calls stand for successive seconds. Decode's result and the
// count of bad seconds are separate outcomes: a payload can return true and still raise
// OutlineCount(), so the tests check both.
class Dispatch : public linktest::LinkWorld {
protected:
    // Only the US1 value varies between frames, so a test can tell from RTNum.nUS1 which frame was
    // decoded last.
    static QByteArray Fmap(uint8_t us1) {
        return Inner(V11Payload(kType, kAll, {FMAPPackage(us1, 255, 20, 0, 0x50)}));
    }
};

TEST_F(Dispatch, FirstPayloadIdentifiesAndTheNextOneIsDecoded) {
    ASSERT_TRUE(Second(Fmap(140)));
    EXPECT_TRUE(bed->bLinked);
    EXPECT_TRUE(bed->bInitDevice);
    EXPECT_EQ(bed->nConfig, kAll);
    EXPECT_EQ(bed->RTNum.nUS1, 255) << "the identifying payload's values are not taken";
    ASSERT_TRUE(Second(Fmap(141)));
    EXPECT_EQ(bed->RTNum.nUS1, 141);
    EXPECT_EQ(bed->GoodRunCount(), 1);
}

// The clock moves before the call because the supply clock is expected to advance by the 1000 ms
// that have passed, even though these four bytes hold no inner frame.
TEST_F(Dispatch, PayloadTooShortForAFrameIsAGoodEmptySecond) {
    clock.AdvanceMs(1000);
    const uint32_t before = bed->nReceiveData;
    EXPECT_TRUE(Second(QByteArray::fromHex("050000c8")));
    EXPECT_TRUE(bed->bLinked);
    EXPECT_EQ(bed->nReceiveData, before + 1000);
}

// Decode is called directly here, since Second() would move the clock between the two payloads.
// Identify() has already left the clock one second ahead, which the first call uses up; the second
// call finds no time passed.
TEST_F(Dispatch, SecondPayloadWithinOneSecondLeavesTheClockAndIsNoted) {
    Identify();
    const QByteArray f = Fmap(150);
    ASSERT_TRUE(bed->Decode(vb::AsSpan(f), 0, static_cast<int32_t>(f.size()) - 1));
    const uint32_t clk = bed->nReceiveData;
    EXPECT_EQ(clk, clock.Ms()) << "a second behind: moved by one second";
    ASSERT_TRUE(bed->Decode(vb::AsSpan(Fmap(150)), 0, static_cast<int32_t>(f.size()) - 1));
    EXPECT_EQ(bed->nReceiveData, clk);
    EXPECT_TRUE(LastMsg().startsWith(QStringLiteral("OverHead : Clk="))) << LastMsg().toStdString();
    EXPECT_EQ(bed->RTNum.nUS1, 150);
}

// One case of the suite below. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits or underscores.
struct BadFrame {
    const char* name;
    QByteArray payload;  // the outer payload
    QString message;
};

class DispatchErrors : public Dispatch, public ::testing::WithParamInterface<BadFrame> {};

// Each head error ends the payload with its message; the second is a bad one.
TEST_P(DispatchErrors, EndThePayloadWithTheirMessage) {
    env.app.debug = 1;
    // The bed has to be identified first: an unlinked bed would use the payload for
    // identification, and the count of 1 below must come from the bad payload alone.
    Identify();
    EXPECT_FALSE(Second(GetParam().payload));
    EXPECT_EQ(bed->OutlineCount(), 1);
    EXPECT_EQ(LastMsg(), GetParam().message);
    EXPECT_EQ(LastSource(), "Decode");
}

// Overwrites the length field, low byte first: 10241 is 0x2801 and is stored as 01 28. The
// checksum is not recomputed, so the expected length message also shows that the length is checked
// before the sum.
QByteArray WithL(QByteArray f, int L) {
    f[0] = static_cast<char>(L & 0xFF);
    f[1] = static_cast<char>(L >> 8);
    return f;
}

// Builds the same frame as Dispatch::Fmap, which is protected and so out of reach for the suite's
// values and for WrongSum().
QByteArray Fm(uint8_t us1) {
    return Inner(V11Payload(kType, kAll, {FMAPPackage(us1, 255, 20, 0, 0x50)}));
}

// Raises one byte and leaves the stored checksum as built, so the two no longer agree.
QByteArray WrongSum() {
    QByteArray f = Fm(150);
    f[4] = static_cast<char>(f[4] + 1);
    return f;
}

// In Inner() the second argument is the frame style and the third the data source, as the messages
// with 17 and 7 show. Short keeps 12 bytes of a frame that announces more, hence 12/19. The last
// case proves that a good frame in front does not hide the error behind it.
INSTANTIATE_TEST_SUITE_P(
    Heads, DispatchErrors,
    ::testing::Values(BadFrame{"L4", WithL(Fm(150), 4), "Head package : Invalid Frame Len (4)"},
                      BadFrame{"L10241", WithL(Fm(150), 10241), "Head package : Invalid Frame Len (10241)"},
                      BadFrame{"Short", Fm(150).left(12), "Head package : Rec/Exp=12/19"},
                      BadFrame{"Device7", Inner(V11Payload(kType, kAll, {}), 200, 7),
                               "Head package : Invalid Data Source (7)!"},
                      BadFrame{"Sum", WrongSum(), "Head package : Checksum invaild"},
                      BadFrame{"Style", Inner(V11Payload(kType, kAll, {}), 17),
                               "Head package : Invalid frame style(17)!"},
                      BadFrame{"GoodThenWrongSum", Fm(150) + WrongSum(), "Head package : Checksum invaild"}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(Dispatch, FramesBeforeABadOneStayDecoded) {
    Identify();
    EXPECT_FALSE(Second(Fmap(133) + WrongSum()));
    EXPECT_EQ(bed->RTNum.nUS1, 133);
    EXPECT_EQ(bed->OutlineCount(), 1);
}

// Read as a length, two of these bytes would give 0x0707, or 1799, yet no error is raised: six
// bytes are too few to be taken for a frame, while the 12 bytes of the Short case are reported.
TEST_F(Dispatch, StrayBytesAfterTheLastFrameAreIgnored) {
    Identify();
    EXPECT_TRUE(Second(Fmap(133) + QByteArray(6, '\x07')));
    EXPECT_EQ(bed->OutlineCount(), 0);
    EXPECT_EQ(bed->RTNum.nUS1, 133);
}

// A decoder that rejects its payload lowers the second, the frames behind it are still decoded.
TEST_F(Dispatch, RejectedPayloadMakesABadSecondButTheNextFrameIsDecoded) {
    Identify();
    // The frame itself is well formed, but its configuration 0x1D lacks bit 0x02 of the identified
    // 0x1F. Decode therefore returns true, unlike after a head error, and only the count shows the
    // bad second.
    const QByteArray rejected = Inner(V11Payload(kType, 0x1D, {}));
    EXPECT_TRUE(Second(rejected + Fmap(121)));
    EXPECT_EQ(bed->RTNum.nUS1, 121);
    EXPECT_EQ(bed->OutlineCount(), 1);
}

TEST_F(Dispatch, ThreeBadSecondsUnlinkAndTheNextPayloadIdentifiesAgain) {
    Identify();
    const QByteArray otherType = Inner(V11Payload(7, kAll, {FMAPPackage(120, 255, 20, 0, 0)}));
    // Type 7 contradicts the identified type 101. The heads are in order, so each call returns
    // true while the bad seconds add up; the third one unlinks the bed, which lets the fourth
    // payload identify it as type 7.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Second(otherType));
    EXPECT_EQ(LastSource(), "clsDevice.SetLinked");
    EXPECT_FALSE(bed->bLinked);
    EXPECT_TRUE(Second(otherType));
    EXPECT_EQ(bed->nMonitorType, 7);
    EXPECT_TRUE(bed->bLinked);
}

// A decoder failure in the middle of a package (the maternal decoder's alarm field too large for
// its store) ends the payload and counts the second as bad, not as a good one with half its values.
struct FailingDecoder final : bed::DecoderPort {
    bed::DecodeResult FetalInit(clsDevice&, vb::ByteSpan) override { return {true, {}}; }
    // Stores a value before it fails, as a decoder does that breaks off halfway through a package.
    // FetalInit succeeds, so that Identify() can still link the bed.
    bed::DecodeResult FetalDecode(clsDevice& d, vb::ByteSpan) override {
        d.RTNum.nUS1 = 99;
        return {false, QStringLiteral("Overflow")};
    }
    bed::DecodeResult MaternalInit(clsDevice&) override { return {true, {}}; }
    bed::DecodeResult MaternalDecode(clsDevice&, vb::ByteSpan) override { return {false, {}}; }
};

TEST_F(Dispatch, DecoderFailureIsABadSecond) {
    FailingDecoder failing;
    bed::SetDecoderPort(&failing);
    Identify();
    env.app.debug = 1;
    // Two frames go in but one bad second comes out, because the first failure ends the payload.
    EXPECT_FALSE(Second(Fmap(150) + Fmap(151)));
    EXPECT_EQ(bed->OutlineCount(), 1);
    EXPECT_EQ(bed->GoodRunCount(), 0);
    EXPECT_EQ(LastMsg(), "Overflow");
    // The port was given the address of a local, so the regular decoders are registered again
    // before that object goes out of scope; the fixture tears down the bed only afterwards.
    livelink::InitDecoders();
}

TEST_F(Dispatch, MaternalMonitorIsIdentifiedByItsFirstFrameAndDecodedAfter) {
    testsupport::PMPackage temp(testsupport::PMPackage::kTemp);
    temp.F32(2, 37.25f).F32(6, 36.5f);
    EXPECT_TRUE(Second(Inner(temp.Bytes(), 18)));
    EXPECT_TRUE(bed->bLinked);
    EXPECT_EQ(bed->nMonitorType, 101);
    EXPECT_NE(bed->RTNum.nTemp1, 172) << "the first frame only identifies the monitor";
    EXPECT_TRUE(Second(Inner(temp.Bytes(), 18)));
    EXPECT_EQ(bed->RTNum.nTemp1, 172);
    // An alarm field beyond 16 bits ends the second as a bad one.
    temp.U16(14, 0x8000);
    // 0x8000 is 32768, one more than a signed 16-bit value can hold. The run of good seconds falls
    // back to 0 although the payload before was decoded.
    EXPECT_FALSE(Second(Inner(temp.Bytes(), 18)));
    EXPECT_EQ(bed->OutlineCount(), 1);
    EXPECT_EQ(bed->GoodRunCount(), 0);
}

TEST_F(Dispatch, PositionsOutsideTheCallersBufferAreRefused) {
    const QByteArray f = Fmap(150);
    // The end position is inclusive, so the last valid one is size - 1 and size itself already
    // lies one byte past the buffer.
    EXPECT_FALSE(bed->Decode(vb::AsSpan(f), 0, static_cast<int32_t>(f.size())));
    EXPECT_FALSE(bed->Decode(vb::AsSpan(f), -1, 5));
}

}  // namespace
