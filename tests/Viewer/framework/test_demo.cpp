// The demo waveforms: loading the files, and where the one-second reads wrap.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <numeric>
#include <vector>

#include "Viewer/framework/mdlDemo.h"
#include "common/mdlDefine.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks the loading of the demo curves and the one-second reads that play them in a loop. The
// curves are global arrays in mdlDemo, so the fixture fills them with a counting pattern before
// each test and clears them afterwards. Each read copies one second of samples into the caller's
// buffer and moves the caller's position on, so the test sees from the copied values where a read
// began and where it wrapped. ShippedDemoTest replaces the pattern with the real files.
class DemoTest : public ::testing::Test {
protected:
    explicit DemoTest(bool withData = false) : env(withData) {
        m_savedLang = gLangStr;
        gLangStr.assign(1000, QString());
        gLangStr[21] = QStringLiteral("File not found.");
        gLangStr[22] = QStringLiteral("File is empty.");
        // Clears what an earlier test left behind. The ECG pattern below is i / 2 because playback
        // takes every second entry, so successive samples still count up by one.
        Clear();
        // Each entry holds its own index (mod 256) so that a read shows where it came from.
        for (size_t i = 0; i < mdlDemo::ECGDemo.size(); ++i)
            mdlDemo::ECGDemo[i] = static_cast<uint8_t>(i / 2);
        std::iota(mdlDemo::RespDemo.begin(), mdlDemo::RespDemo.end(), uint8_t{0});
        std::iota(mdlDemo::PlethDemo.begin(), mdlDemo::PlethDemo.end(), uint8_t{0});
    }
    ~DemoTest() override {
        Clear();
        gLangStr = m_savedLang;
        // The rates are changeable globals; the positions expected in the tests are worked out
        // from 125 and 60 samples a second.
        conECGRate = 125;
        conRESPRate = 60;
        conPlethRate = 60;
    }
    static void Clear() {
        // One loop can serve these four because their arrays have the same type.
        for (auto* b : {&mdlDemo::FHR1Demo, &mdlDemo::FHR2Demo, &mdlDemo::UADemo, &mdlDemo::AFMDemo})
            b->fill(0);
        mdlDemo::ECGDemo.fill(0);
        mdlDemo::RespDemo.fill(0);
        mdlDemo::PlethDemo.fill(0);
    }

    testsupport::TestEnv env;

private:
    std::vector<QString> m_savedLang;
};

TEST_F(DemoTest, ECGPlaysEverySecondEntryAndWrapsInTheEighteenthSecond) {
    std::vector<uint8_t> buf(125);
    int32_t pos = 0;
    for (int second = 1; second <= 17; ++second) {
        // 125 samples at two entries each move the position by 250, so 17 reads end at 4250.
        mdlDemo::GetDemoECG(buf, pos);
        EXPECT_EQ(pos, 250 * second);
    }
    EXPECT_EQ(pos, 4250);
    mdlDemo::GetDemoECG(buf, pos);
    // Entry 4250 holds 2125, which is 77 in a byte; 18 samples later, entry 4286 holds 95.
    EXPECT_EQ(buf[0], 4250 / 2 % 256);
    EXPECT_EQ(buf[18], 4286 / 2 % 256);  // the 19th sample is the last entry played
    EXPECT_EQ(buf[19], 0);               // the 20th starts the loop again
    EXPECT_EQ(buf[20], 1);
    // 19 of the 125 samples came from the end, so 106 remain for the new loop, at two entries
    // each.
    EXPECT_EQ(pos, 212);  // 106 samples from the start
}

TEST_F(DemoTest, RespirationAndPlethWrapAtTheirLoopLength) {
    std::vector<uint8_t> buf(60);
    int32_t resp = 0;
    mdlDemo::GetDemoResp(buf, resp);
    EXPECT_EQ(resp, 60);
    EXPECT_EQ(buf[59], 59);
    mdlDemo::GetDemoResp(buf, resp);
    // The loop is 120 entries long, exactly two reads, so the position returns to 0 instead of
    // stopping at 120.
    EXPECT_EQ(resp, 0);  // back at the start after every second second
    EXPECT_EQ(buf[0], 60);
    EXPECT_EQ(buf[59], 119);

    int32_t pleth = 0;
    mdlDemo::GetDemoPleth(buf, pleth);
    EXPECT_EQ(buf[47], 47);
    EXPECT_EQ(buf[48], 0);  // the loop restarts in the middle of a second
    EXPECT_EQ(buf[59], 11);
    // The loop is 48 entries long: 60 samples use it once and take 12 more from its start.
    EXPECT_EQ(pleth, 12);
}

TEST_F(DemoTest, APositionOutsideTheLoopStartsAgainAndASmallBufferIsNotOverrun) {
    // The filler differs from the expected samples, so an entry that was not written would show.
    std::vector<uint8_t> buf(60, 0xEE);
    // Past the end of the loop, so the read begins at 0. The buffer's 60 entries, not the rate of
    // 125, limit it: 60 * 2 = 120.
    int32_t pos = 5000;
    mdlDemo::GetDemoECG(buf, pos);  // 60 entries: fewer than conECGRate
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[59], 59);
    EXPECT_EQ(pos, 120);
    pos = -3;
    mdlDemo::GetDemoResp(buf, pos);
    EXPECT_EQ(buf[0], 0);
    // Entry 4287 is still played as the first sample; the other 59 start from 0, which gives 59 *
    // 2 = 118. A restart at once would give 120.
    pos = 4287;  // odd: still wraps at the end
    mdlDemo::GetDemoECG(buf, pos);
    EXPECT_EQ(pos, 118);
}

TEST_F(DemoTest, LoadFileToBufReadsTheStartOfTheFile) {
    std::array<uint8_t, 4> buf{9, 9, 9, 9};
    const QString longer = env.WriteProgramFile("long.dat", QByteArray("\x01\x02\x03\x04\x05\x06", 6));
    EXPECT_TRUE(mdlDemo::LoadFileToBuf(longer, buf));
    EXPECT_EQ(buf, (std::array<uint8_t, 4>{1, 2, 3, 4}));

    const QString shorter = env.WriteProgramFile("short.dat", QByteArray("\xFF\x07", 2));
    // The buffer still holds 1 2 3 4 from the longer file. Its last two entries must become 0, so
    // that no old samples remain behind a short file.
    EXPECT_TRUE(mdlDemo::LoadFileToBuf(shorter, buf));
    EXPECT_EQ(buf, (std::array<uint8_t, 4>{255, 7, 0, 0}));
    EXPECT_TRUE(env.msgBox.shown.empty());
}

TEST_F(DemoTest, AMissingOrEmptyFileIsReportedAndLeavesTheBuffer) {
    std::array<uint8_t, 3> buf{4, 5, 6};
    const QString missing = env.ProgramDir() + "/demo/none.dat";
    // The result is true even when nothing was loaded, so a caller cannot tell a failure from it;
    // the message is the sign.
    EXPECT_TRUE(mdlDemo::LoadFileToBuf(missing, buf));
    const QString empty = env.WriteProgramFile("empty.dat", QByteArray());
    EXPECT_TRUE(mdlDemo::LoadFileToBuf(empty, buf));
    EXPECT_EQ(buf, (std::array<uint8_t, 3>{4, 5, 6}));
    // ASSERT, because the lines below index both messages.
    ASSERT_EQ(env.msgBox.shown.size(), 2u);
    EXPECT_TRUE(env.msgBox.shown[0].sPrompt.contains(missing));
    EXPECT_TRUE(env.msgBox.shown[0].sPrompt.contains("File not found."));
    EXPECT_TRUE(env.msgBox.shown[1].sPrompt.contains("File is empty."));
}

TEST_F(DemoTest, AMissingDemoFolderShowsSevenMessages) {
    mdlDemo::LoadDemoData();
    // One message for each of the seven files: a failure does not stop the loading of the rest.
    EXPECT_EQ(env.msgBox.shown.size(), 7u);
    EXPECT_EQ(mdlDemo::FHR1Demo[0], 0);
}

class ShippedDemoTest : public DemoTest {
protected:
    ShippedDemoTest() : DemoTest(true) {}

    // A file that cannot be opened gives an empty array, which then fails the size check in the
    // test.
    [[nodiscard]] QByteArray File(const char* name) const {
        QFile f(env.ProgramDir() + "/demo/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Leaves out the entries of 255, which mark "no value" and would distort the median and the
    // range checks.
    template <size_t N>
    static std::vector<uint8_t> Valid(const std::array<uint8_t, N>& a) {
        std::vector<uint8_t> v;
        std::copy_if(a.begin(), a.end(), std::back_inserter(v), [](uint8_t x) { return x != 255; });
        return v;
    }
};

TEST_F(ShippedDemoTest, FilesFillTheBuffersExactlyWithPlausibleCurves) {
    mdlDemo::LoadDemoData();
    EXPECT_TRUE(env.msgBox.shown.empty());
    const std::pair<const char*, std::span<const uint8_t>> files[] = {
        {"FHR1Demo.dat", mdlDemo::FHR1Demo},  {"FHR2Demo.dat", mdlDemo::FHR2Demo},
        {"UADemo.dat", mdlDemo::UADemo},      {"AFMDemo.dat", mdlDemo::AFMDemo},
        {"ECGDemo.dat", mdlDemo::ECGDemo},    {"RespDemo.dat", mdlDemo::RespDemo},
        {"PlethDemo.dat", mdlDemo::PlethDemo}};
    for (const auto& [name, buf] : files) {
        const QByteArray bytes = File(name);
        // Has to stop the test on a mismatch, because the comparison below reads buf.size() bytes
        // from the file's data and would run past the end of a shorter file.
        ASSERT_EQ(static_cast<size_t>(bytes.size()), buf.size()) << name;
        EXPECT_TRUE(std::equal(buf.begin(), buf.end(), reinterpret_cast<const uint8_t*>(bytes.constData())))
            << name;
    }

    // Fetal heart rate around a baseline near 140, within the descriptors' ranges.
    auto fhr = Valid(mdlDemo::FHR1Demo);
    // Puts the middle value in its sorted place without sorting the rest, which is all a median
    // needs. Single dips and peaks hardly move it, unlike a mean.
    std::nth_element(fhr.begin(), fhr.begin() + static_cast<long>(fhr.size() / 2), fhr.end());
    EXPECT_NEAR(fhr[fhr.size() / 2], 140, 6);
    for (auto* curve : {&mdlDemo::FHR1Demo, &mdlDemo::FHR2Demo})
        for (uint8_t v : Valid(*curve)) ASSERT_TRUE(v >= conMinFHR && v <= conMaxFHR);
    // Checked without Valid, so a 255 in these two curves fails.
    for (auto* curve : {&mdlDemo::UADemo, &mdlDemo::AFMDemo})
        for (uint8_t v : *curve) ASSERT_LE(v, 100);
    // Contractions rise well above the resting tone.
    EXPECT_GT(*std::max_element(mdlDemo::UADemo.begin(), mdlDemo::UADemo.end()), 50);
    // 0 and 255 are both ruled out for the ECG, while the respiration below may reach 0.
    for (uint8_t v : mdlDemo::ECGDemo) ASSERT_TRUE(v >= 1 && v <= 254);
    for (uint8_t v : mdlDemo::PlethDemo) ASSERT_LE(v, 100);
    for (uint8_t v : mdlDemo::RespDemo) ASSERT_LE(v, 254);
}

}  // namespace
