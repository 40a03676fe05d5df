// The device-information list and the decoders of monitor and trace-file byte fields.
#include <gtest/gtest.h>

#include <QFile>

#include "Viewer/framework/cltKeyItem.h"
#include "Viewer/framework/mdlApp.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks the keyed list of device information and the functions that turn raw monitor bytes into
// texts, dates, numbers and labels. The list is tested by adding entries and finding them by key
// or by position. The decoders take a byte vector and a start offset, and a field that does not
// fit gives a neutral result (empty text, null date or 0) plus an entry in the error log. Because
// such a result can also be a valid reading, the ByteDecoders fixture looks into the log to tell
// the two apart.
TEST(KeyItemList, KeysAreUniqueWithoutLetterCase) {
    cltKeyItem list;
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    ASSERT_NE(list.Add("(Info)DeviceNo", "255"), nullptr);
    ASSERT_NE(list.Add("(Info)HostIP", "127.0.0.1"), nullptr);
    EXPECT_EQ(list.Add("(Info)HostIP", "10.0.0.1"), nullptr);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item("(info)deviceno")->sItem, "255");
    EXPECT_EQ(list.Item("(Info)HostIP")->sItem, "127.0.0.1");
    // Positions count from 1, so with two entries 2 is the last and 3 gives null.
    EXPECT_EQ(list.Item(2)->sKey, "(Info)HostIP");
    EXPECT_EQ(list.Item(3), nullptr);
    EXPECT_FALSE(list.Remove("(AP)US1"));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// Taking ints lets the tests mix hex and decimal values; the cast keeps the low eight bits of
// each.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int b : v) out.push_back(static_cast<uint8_t>(b));
    return out;
}

class ByteDecoders : public ::testing::Test {
protected:
    testsupport::TestEnv env;
    void SetUp() override { mdlDefine::LoadConst(); }
    // Both texts are searched in the whole log, so an entry from an earlier call in the same test
    // counts as well. A check that nothing was logged must therefore come before the call that
    // overflows. A log that can't be opened counts as no entry.
    [[nodiscard]] bool LoggedOverflow(const char* source) const {
        QFile f(mdlFunLib::ErrorLogFile());
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QByteArray t = f.readAll();
        return t.contains(QByteArray("Source : ") + source) && t.contains("Buf Overflow.");
    }
};

TEST_F(ByteDecoders, UnicodeFieldsStopAtZeroAndFilter) {
    // Each character is two bytes, high byte first: 0x00 0x41 is A. The zero pair ends the text,
    // so the 0x43 behind it is not read.
    const auto ab = Bytes({0x00, 0x41, 0x00, 0x42, 0x00, 0x00, 0x00, 0x43});
    EXPECT_EQ(mdlApp::ByteToUnicodeStr(ab, 8, 0, false), "AB");
    const auto quoted = Bytes({0x00, 0x22, 0x00, 0x41});
    EXPECT_EQ(mdlApp::ByteToUnicodeStr(quoted, 4, 0, true), "A");
    // The last argument decides whether the quote 0x22 is dropped or kept.
    EXPECT_EQ(mdlApp::ByteToUnicodeStr(quoted, 4, 0, false), "\"A");
    const auto spaced = Bytes({0x00, 0x20, 0x04, 0x10, 0x00, 0x20});
    // The spaces on both sides are trimmed, and 0x04 0x10 joins to U+0410, which shows that the
    // high byte is used.
    EXPECT_EQ(mdlApp::ByteToUnicodeStr(spaced, 6, 0, false), QString(QChar(0x0410)));
    EXPECT_FALSE(LoggedOverflow("mdlDown.ByteToUnicodeStr"));
    // Eight bytes from offset 2 would end at 10, beyond the 8 given. The whole field is refused,
    // although the B at offset 2 and its ending zero pair are inside the data.
    EXPECT_EQ(mdlApp::ByteToUnicodeStr(ab, 8, 2, false), "");
    EXPECT_TRUE(LoggedOverflow("mdlDown.ByteToUnicodeStr"));
}

TEST_F(ByteDecoders, DatesOnlyBetween1950And2100) {
    const struct {
        // After a first byte of 0 come second, minute, hour, day, month and the year, low byte
        // first. In the first row 0x1E, 0x0F, 0x0A are 30, 15, 10, and 0xDD + 256 * 7 = 2013.
        std::vector<uint8_t> bytes;
        vb::Date expected;
    } cases[] = {
        {Bytes({0, 0x1E, 0x0F, 0x0A, 5, 3, 0xDD, 0x07}), vb::MakeDate(2013, 3, 5, 10, 15, 30)},
        {Bytes({0, 0, 0, 0, 1, 1, 0x9E, 0x07}), vb::kNullDate},  // 1950-01-01 00:00:00 itself
        {Bytes({0, 1, 0, 0, 1, 1, 0x9E, 0x07}), vb::MakeDate(1950, 1, 1, 0, 0, 1)},
        {Bytes({0, 0, 0, 0, 1, 13, 0xDD, 0x07}), vb::kNullDate},  // month 13
        {Bytes({0, 0, 0, 24, 1, 1, 0xDD, 0x07}), vb::kNullDate},  // hour 24
        {Bytes({0, 0, 0, 0, 31, 12, 0x33, 0x08}), vb::MakeDate(2099, 12, 31)},
        {Bytes({0, 0, 0, 0, 1, 1, 0x34, 0x08}), vb::kNullDate},  // 2100
    };
    for (const auto& c : cases) EXPECT_EQ(mdlApp::ByteToDate(c.bytes, 0), c.expected);
    // From offset 1 only seven of the eight bytes are left, so the date is refused and logged.
    EXPECT_EQ(mdlApp::ByteToDate(cases[0].bytes, 1), vb::kNullDate);
    EXPECT_TRUE(LoggedOverflow("mdlDown.ByteToDate"));
}

TEST_F(ByteDecoders, AMonitorsClockInTheHourLocalClocksSkipIsKept) {
    // Must be in force before the bytes are decoded, and lasts to the end of the test.
    const testsupport::ScopedTimeZone zone(testsupport::kSpringForwardZone);
    const auto bytes = Bytes({0, 15, 30, 2, 31, 3, 0xE8, 0x07});  // 2024-03-31 02:30:15
    // The expected value adds a day and a time of day as plain numbers, so 02:30:15 has to come
    // out unshifted although the local clock jumps over that hour.
    EXPECT_EQ(mdlApp::ByteToDate(bytes, 0), vb::DateSerial(2024, 3, 31) + vb::TimeSerial(2, 30, 15));
}

TEST_F(ByteDecoders, LongsAreLittleEndianAndBounded) {
    // The result is signed: four 0xFF bytes give -1, not 4294967295.
    EXPECT_EQ(mdlApp::ByteToLong(Bytes({0xFF, 0xFF, 0xFF, 0xFF}), 0), -1);
    EXPECT_EQ(mdlApp::ByteToLong(Bytes({0x01, 0x00, 0x00, 0x00}), 0), 1);
    EXPECT_EQ(mdlApp::ByteToLong(Bytes({0x01, 0x00, 0x00}), 0), 0);
    EXPECT_EQ(mdlApp::ByteToLong(Bytes({0x01, 0x00, 0x00, 0x00}), -1), 0);
    // Too few bytes and a negative offset both gave 0, which is a possible reading as well, so the
    // log has to show the refusal.
    EXPECT_TRUE(LoggedOverflow("mdlDown.ByteToLong"));
}

TEST_F(ByteDecoders, LeadNamesAndAlarmTexts) {
    // Numbers outside the table are not refused: -5 gives the name of 0, and 9 gives V like 6.
    const struct {
        int n;
        const char* name;
    } leads[] = {{-5, "I"}, {0, "I"}, {1, "II"}, {3, "AVR"}, {6, "V"}, {9, "V"}};
    for (const auto& c : leads) EXPECT_EQ(mdlApp::ECGLeadName(c.n), c.name);
    // The texts come from the language table, so the entries are filled before the calls: level 0
    // reads entry 12 and level 3 reads entry 442. Level 4 has no text and gives an empty one,
    // while style 7 still gives the text of entry 431.
    gLangStr[12] = "Off";
    gLangStr[440] = "Low";
    gLangStr[441] = "Medium";
    gLangStr[442] = "High";
    gLangStr[430] = "Physiological";
    gLangStr[431] = "Technical";
    EXPECT_EQ(mdlApp::AlarmLevelText(0), "Off");
    EXPECT_EQ(mdlApp::AlarmLevelText(3), "High");
    EXPECT_EQ(mdlApp::AlarmLevelText(4), "");
    EXPECT_EQ(mdlApp::AlarmStyleText(0), "Physiological");
    EXPECT_EQ(mdlApp::AlarmStyleText(7), "Technical");
}

}  // namespace
