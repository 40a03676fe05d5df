// The trend and NIBP list stores: search by check time, the section and block verbs, and their
// .mvs and .nbp files byte for byte with the failure paths.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "Viewer/recording/RecordingFile.h"
#include "Viewer/recording/clsMVSTrend.h"
#include "Viewer/recording/clsNIBPList.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "tests/Viewer/recording/FileTestHelpers.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ListFileBuilder.h"
#include "tests/support/TestEnv.h"

namespace {

const vb::Date kDay = vb::MakeDate(2024, 3, 5);
vb::Date At(int h, int m) {
    return kDay + vb::TimeSerial(h, m, 0);
}

// Entry i of a trend gets HR 60 + i, and each later column 10 more than the one before.
testsupport::ListEntry TrendEntry(vb::Date t, int i) {
    std::vector<uint8_t> v;
    // Tens tell the columns apart and units the entries: column 7 of entry 2 is 60 + 2 + 70 = 132.
    // With fewer than ten entries no two values of neighbouring columns coincide, so a shifted
    // column or row shows up. Indexes up to 125 still fit a byte.
    for (int c = 0; c < 8; ++c) v.push_back(static_cast<uint8_t>(60 + i + 10 * c));
    return {t, v};
}

// Values depend on the position in the vector, not on the time, so entries with equal times stay
// distinguishable. A failed ASSERT leaves only this helper; the calling test runs on.
void AddTrend(clsMVSTrend& trend, const std::vector<vb::Date>& times) {
    for (size_t i = 0; i < times.size(); ++i) {
        const auto e = TrendEntry(times[i], static_cast<int>(i));
        const auto& v = e.values;
        ASSERT_EQ(trend.AddData(e.tCheck, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), 1);
    }
}

// Reads the times back through GetData. Callers compare them exactly as doubles, so moving or
// saving an entry must not alter its time by even one bit. EXPECT is used because ASSERT cannot
// stand in a function that returns a value.
std::vector<vb::Date> Times(const clsMVSTrend& trend) {
    std::vector<vb::Date> t;
    for (int i = 0; i < trend.Count(); ++i) {
        vb::Date c = 0;
        uint8_t v[8];
        EXPECT_EQ(trend.GetData(i, c, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), 1);
        t.push_back(c);
    }
    return t;
}

// The result of GetData is not checked: a refused index leaves eight zeros, which match no
// TrendEntry, so the caller's comparison fails.
std::vector<uint8_t> TrendValues(const clsMVSTrend& trend, int i) {
    vb::Date c = 0;
    std::vector<uint8_t> v(8);
    trend.GetData(i, c, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    return v;
}

TEST(ListStore, FindAfterGivesTheFirstEntryAtOrAfterTheTime) {
    clsMVSTrend trend(16);
    EXPECT_EQ(trend.FindAfter(At(8, 0)), -1);
    // Two entries share 8:10. A search for that time must give index 1, the first of them, and
    // 8:05, which lies between entries, gives the same index.
    AddTrend(trend, {At(8, 0), At(8, 10), At(8, 10), At(8, 20)});
    EXPECT_EQ(trend.FindAfter(At(8, 10)), 1);
    EXPECT_EQ(trend.FindAfter(At(8, 5)), 1);
    EXPECT_EQ(trend.FindAfter(At(8, 25)), -1);
    EXPECT_EQ(trend.FindAfter(At(7, 0)), 0);
    EXPECT_EQ(trend.GetStartTime(), At(8, 0));
    EXPECT_EQ(trend.GetEndTime(), At(8, 20));
}

TEST(ListStore, RemoveSectDropsTheEntriesCheckedInsideTheSpan) {
    const std::vector<vb::Date> five{At(8, 0), At(8, 10), At(8, 15), At(8, 20), At(8, 30)};
    clsMVSTrend trend(16);
    AddTrend(trend, five);
    // The end of the span is exclusive. The first entry at or after 8:05 is index 1 and the first
    // at or after 8:20 is index 3, so entries 1 and 2 go and 5 - 2 = 3 remain. The later check
    // times keep their values, unlike the dots of the event list, which move back.
    EXPECT_TRUE(trend.RemoveSect(At(8, 5), At(8, 20)));
    EXPECT_EQ(Times(trend), (std::vector<vb::Date>{At(8, 0), At(8, 20), At(8, 30)}));
    EXPECT_EQ(TrendValues(trend, 1), TrendEntry(At(8, 20), 3).values);  // whole entries moved

    clsMVSTrend other(16);
    AddTrend(other, five);
    // An end beyond the last entry refuses the call and removes nothing, even though 8:10 to 8:30
    // lie inside the span. The event list differs here: it drops the marks up to its end.
    EXPECT_FALSE(other.RemoveSect(At(8, 5), At(8, 40)));  // nothing at or after the end
    EXPECT_FALSE(other.RemoveSect(At(9, 0), At(9, 10)));
    EXPECT_EQ(Times(other), five);
}

TEST(ListStore, BlockVerbsRefuseAnEmptyListAndMoveWholeEntries) {
    clsMVSTrend empty(8), other(8);
    EXPECT_FALSE(empty.CutBuf(other, 0));
    EXPECT_FALSE(empty.ClearBefore(0));
    EXPECT_FALSE(other.JoinBuf(empty, true));

    clsMVSTrend trend(8);
    AddTrend(trend, {At(8, 0), At(8, 10), At(8, 20)});
    AddTrend(other, {At(9, 0)});
    // Only three entries exist, so a cut of four is refused before either list changes, which the
    // next call depends on.
    EXPECT_FALSE(trend.CutBuf(other, 4));
    // The first two entries replace what the target held, so its 9:00 entry is gone, and the rest
    // of the source moves to the front.
    EXPECT_TRUE(trend.CutBuf(other, 2));
    EXPECT_EQ(Times(other), (std::vector<vb::Date>{At(8, 0), At(8, 10)}));
    EXPECT_EQ(Times(trend), (std::vector<vb::Date>{At(8, 20)}));
    // Only the values are compared, so the time passed to TrendEntry plays no part. The entry that
    // was at index 2 must still carry HR 62 after moving to index 0.
    EXPECT_EQ(TrendValues(trend, 0), TrendEntry(0, 2).values);

    // With false the other list goes in front, with true behind. The joined list keeps its own
    // entries, which is why it can be used again in the next call.
    EXPECT_TRUE(trend.JoinBuf(other, false));
    EXPECT_EQ(Times(trend), (std::vector<vb::Date>{At(8, 0), At(8, 10), At(8, 20)}));
    EXPECT_TRUE(trend.JoinBuf(other, true));
    EXPECT_EQ(trend.Count(), 5);
    clsMVSTrend full(5);
    AddTrend(full, {At(1, 0), At(2, 0), At(3, 0), At(4, 0)});
    EXPECT_FALSE(full.JoinBuf(other, true));  // 4 + 2 > 5
    clsMVSTrend three(5);
    AddTrend(three, {At(1, 0), At(2, 0), At(3, 0)});
    EXPECT_TRUE(three.JoinBuf(other, true));  // 3 + 2 fills the list exactly
    EXPECT_EQ(Times(three), (std::vector<vb::Date>{At(1, 0), At(2, 0), At(3, 0), At(8, 0), At(8, 10)}));

    // The list now runs 8:00, 8:10, 8:20, 8:00, 8:10, since joining does not check the order of
    // times. Dropping the first three leaves the appended pair.
    EXPECT_TRUE(trend.ClearBefore(3));
    EXPECT_EQ(Times(trend), (std::vector<vb::Date>{At(8, 0), At(8, 10)}));

    // A target smaller than the cut refuses it, and neither list changes.
    clsMVSTrend big(8), small(2);
    AddTrend(big, {At(1, 0), At(2, 0), At(3, 0)});
    AddTrend(small, {At(9, 0)});
    EXPECT_FALSE(big.CutBuf(small, 3));
    EXPECT_EQ(Times(small), (std::vector<vb::Date>{At(9, 0)}));
    EXPECT_EQ(big.Count(), 3);
    EXPECT_TRUE(big.CutBuf(small, 2));  // exactly the target's capacity
    EXPECT_EQ(Times(small), (std::vector<vb::Date>{At(1, 0), At(2, 0)}));
    EXPECT_EQ(Times(big), (std::vector<vb::Date>{At(3, 0)}));

    // The outputs are filled beforehand to show that a refused read writes nothing to them.
    // Count() is the first index past the entries.
    vb::Date t = 7;
    uint8_t v[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(trend.GetData(trend.Count(), t, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), 0);
    EXPECT_EQ(t, 7);
    EXPECT_EQ(v[0], 1);
}

TEST(ListStore, NibpListHoldsItsConfiguredCapacity) {
    clsNIBPList list;
    ASSERT_EQ(list.Capacity(), conMaxNIBPCount);
    // Dates count in days, so i / 1440.0 puts the measurements one minute apart. The list must
    // accept exactly its capacity and refuse the next one.
    for (int i = 0; i < conMaxNIBPCount; ++i) ASSERT_EQ(list.AddData(kDay + i / 1440.0, 120, 80, 93), 1);
    EXPECT_EQ(list.AddData(kDay + 1, 120, 80, 93), 0);
    EXPECT_EQ(list.Count(), conMaxNIBPCount);
    // A count above the capacity is cut down to it; otherwise later reads would run past the
    // storage.
    list.SetCount(conMaxNIBPCount + 50);
    EXPECT_EQ(list.Count(), conMaxNIBPCount);
}

// Fixture for tests that touch the disk. The environment supplies the data folder, the error log
// and a recorder for message boxes; as a member it exists before SetUp creates the folder. A
// failed ASSERT in SetUp keeps the test body from running.
class ListFiles : public ::testing::Test {
protected:
    testsupport::TestEnv env;
    testsupport::FakeClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9))};
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(env.DataDir())); }
    QString Path(const QString& name) const { return env.DataDir() + "/" + name; }
    // Lists the names of the files in the data folder, so that a leftover backup or temporary file
    // is noticed next to the expected one.
    QStringList Folder() const { return QDir(env.DataDir()).entryList(QDir::Files); }
};

TEST_F(ListFiles, TrendFileIsTheColumnsOneAfterTheOther) {
    const std::vector<vb::Date> times{At(8, 0), At(8, 10), At(8, 20)};
    clsMVSTrend trend;
    AddTrend(trend, times);
    const QString f = Path("dev255.mvs");
    // A successful SaveAsFile also makes the given name the list's own and clears the flag for
    // unsaved changes.
    EXPECT_TRUE(trend.SaveAsFile(f));
    EXPECT_EQ(trend.sFileName, f);
    EXPECT_FALSE(trend.bSaveFlag);
    std::vector<testsupport::ListEntry> want;
    for (int i = 0; i < 3; ++i) want.push_back(TrendEntry(times[static_cast<size_t>(i)], i));
    const QByteArray bytes = recordingtest::Content(f);
    // Three check times of 8 bytes and eight columns of 3 bytes: 24 + 24 = 48.
    EXPECT_EQ(bytes.size(), 48);
    EXPECT_EQ(bytes, testsupport::BuildListFile(want));
    // The casts matter: char may be signed, and a value above 127, such as 132, would then compare
    // as negative. The last column starts at 24 + 7 * 3 = 45, which puts entry 2 at byte 47.
    EXPECT_EQ(static_cast<uint8_t>(bytes[24]), 60);       // HR of entry 0 right after the times
    EXPECT_EQ(static_cast<uint8_t>(bytes[47]), 62 + 70);  // Temp2 of entry 2 last

    clsMVSTrend back;
    back.SetFileName(f);
    // Set by hand, as a load that cleared or set the flag could not be told apart from one that
    // leaves a fresh value alone.
    back.bSaveFlag = true;
    EXPECT_TRUE(back.LoadFile(false));
    EXPECT_TRUE(back.bSaveFlag);  // loading leaves the flag alone
    EXPECT_EQ(Times(back), times);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TrendValues(back, i), want[static_cast<size_t>(i)].values);
}

TEST_F(ListFiles, NibpFileIsTheColumnsOneAfterTheOther) {
    clsNIBPList list;
    list.AddData(At(9, 0), 120, 80, 93);
    list.AddData(At(9, 30), 131, 85, 100);
    const QString f = Path("dev255.nbp");
    EXPECT_TRUE(list.SaveAsFile(f));
    const QByteArray bytes = recordingtest::Content(f);
    EXPECT_EQ(bytes, testsupport::BuildListFile({{At(9, 0), {120, 80, 93}}, {At(9, 30), {131, 85, 100}}}));
    // An entry takes 11 bytes, 8 for the time and 3 for the values. After 16 bytes of times come
    // 120 and 131, then 80 and 85, then 93 and 100: each column is complete before the next
    // begins.
    EXPECT_EQ(bytes.size(), 22);
    EXPECT_EQ(bytes.mid(16), QByteArray("\x78\x83\x50\x55\x5d\x64"));

    // A 33-byte file is three measurements.
    const QByteArray three = testsupport::BuildListFile(
        {{At(7, 0), {100, 60, 73}}, {At(7, 15), {110, 70, 83}}, {At(7, 30), {115, 75, 88}}});
    ASSERT_TRUE(recordingtest::WriteBytes(f, three));
    clsNIBPList back;
    back.SetFileName(f);
    EXPECT_TRUE(back.LoadFile(true));
    ASSERT_EQ(back.Count(), 3);
    vb::Date t = 0;
    uint8_t s = 0, d = 0, m = 0;
    EXPECT_EQ(back.GetData(2, t, s, d, m), 1);
    EXPECT_EQ(t, At(7, 30));
    EXPECT_EQ((std::vector<int>{s, d, m}), (std::vector<int>{115, 75, 88}));
}

TEST_F(ListFiles, RewritingCutsTheOldFileAndLeavesNoBackup) {
    const QString f = Path("dev1.mvs");
    clsMVSTrend five;
    AddTrend(five, {At(1, 0), At(2, 0), At(3, 0), At(4, 0), At(5, 0)});
    EXPECT_TRUE(five.SaveToFile(f));
    // A trend entry takes 8 + 8 = 16 bytes, so five give 80 and two give 32. The second save has
    // to shorten the file: the number of entries follows from its length, and old bytes left
    // behind would shift the columns.
    EXPECT_EQ(QFileInfo(f).size(), 80);
    clsMVSTrend two;
    AddTrend(two, {At(6, 0), At(7, 0)});
    two.SetFileName(f);
    EXPECT_TRUE(two.SaveFile());
    EXPECT_EQ(QFileInfo(f).size(), 32);
    EXPECT_EQ(Folder(), QStringList{"dev1.mvs"});
    EXPECT_EQ(recordingtest::ErrorLogText(), "");
}

TEST_F(ListFiles, EmptyListDeletesItsFile) {
    const QString mvs = Path("dev1.mvs"), nbp = Path("dev1.nbp");
    ASSERT_TRUE(recordingtest::WriteBytes(mvs, QByteArray(16, 'x')));
    ASSERT_TRUE(recordingtest::WriteBytes(nbp, QByteArray(11, 'x')));
    // The flag is set although the list is empty: deleting the file counts as a completed save and
    // must clear it.
    clsMVSTrend trend;
    trend.bSaveFlag = true;
    EXPECT_TRUE(trend.SaveToFile(mvs));
    EXPECT_FALSE(trend.bSaveFlag);
    EXPECT_TRUE(clsNIBPList().SaveToFile(nbp));
    EXPECT_TRUE(Folder().isEmpty());
    EXPECT_TRUE(trend.SaveToFile(mvs));  // nothing there: still done
}

TEST_F(ListFiles, FailedSaveKeepsTheFlagAndLogs) {
    const QString dir = Path("dev1.mvs");
    // A folder under the file's name makes the write fail without relying on access rights.
    ASSERT_TRUE(QDir().mkpath(dir));
    clsMVSTrend trend;
    AddTrend(trend, {At(1, 0)});
    EXPECT_FALSE(trend.SaveToFile(dir));
    // Adding the entry set the flag. It has to stay set after the failure, so that the change
    // still counts as unsaved.
    EXPECT_TRUE(trend.bSaveFlag);
    EXPECT_TRUE(recordingtest::ErrorLogText().contains("Source : clsMVSTrend.SaveToFile"));
    EXPECT_TRUE(recordingtest::ErrorLogText().contains(dir + " : write fail!"));
}

TEST_F(ListFiles, UnusableFilesLeaveTheListUnchanged) {
    clsMVSTrend trend;
    AddTrend(trend, {At(1, 0), At(2, 0)});
    trend.SetFileName(Path("missing.mvs"));
    EXPECT_FALSE(trend.LoadFile(true));  // the check shows why, nothing is logged
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    // 16 is the critical-error style of the Visual Basic message box.
    EXPECT_EQ(env.msgBox.shown[0].nStyle, 16);
    EXPECT_TRUE(env.msgBox.shown[0].sPrompt.startsWith(Path("missing.mvs")));
    EXPECT_EQ(recordingtest::ErrorLogText(), "");

    const QString shortFile = Path("short.mvs");
    // Ten bytes are less than one entry of either kind, 16 for a trend and 11 for NIBP, so the
    // same file serves both lists.
    ASSERT_TRUE(recordingtest::WriteBytes(shortFile, QByteArray(10, '\x01')));
    trend.SetFileName(shortFile);
    EXPECT_FALSE(trend.LoadFile(false));
    EXPECT_TRUE(recordingtest::ErrorLogText().contains("Source : clsMVSTrend.LoadFile"));
    EXPECT_EQ(Times(trend), (std::vector<vb::Date>{At(1, 0), At(2, 0)}));

    trend.SetFileName(Path("missing.mvs"));
    EXPECT_FALSE(trend.LoadFile(false));  // without the check a missing file is a logged failure
    EXPECT_EQ(trend.Count(), 2);

    clsNIBPList list;
    list.AddData(At(3, 0), 1, 2, 3);
    list.SetFileName(shortFile);
    EXPECT_FALSE(list.LoadFile(false));
    EXPECT_TRUE(recordingtest::ErrorLogText().contains("Source : clsNIBPList.LoadFile"));
    EXPECT_EQ(list.Count(), 1);
    // Still the single box from the first load: calls without the check report to the log alone.
    EXPECT_EQ(env.msgBox.shown.size(), 1U);
}

TEST_F(ListFiles, LongerFilesGiveTheirFirstEntriesFromTheRightColumns) {
    std::vector<testsupport::ListEntry> three;
    for (int i = 0; i < 3; ++i)
        three.push_back({At(10 + i, 0), {uint8_t(100 + i), uint8_t(150 + i), uint8_t(200 + i)}});
    const QString f = Path("big.nbp");
    ASSERT_TRUE(recordingtest::WriteBytes(f, testsupport::BuildListFile(three)));
    // Room for two of the three entries. The column positions must come from the file's count, not
    // from the capacity: the values start at byte 3 * 8 = 24, and entry 1 has its values at 25, 28
    // and 31. Offsets reckoned from two entries would start at 16, inside the third check time.
    clsNIBPList small(2);
    small.SetFileName(f);
    EXPECT_TRUE(small.LoadFile(false));
    ASSERT_EQ(small.Count(), 2);
    vb::Date t = 0;
    uint8_t s = 0, d = 0, m = 0;
    small.GetData(1, t, s, d, m);
    EXPECT_EQ(t, At(11, 0));
    EXPECT_EQ((std::vector<int>{s, d, m}), (std::vector<int>{101, 151, 201}));

    clsNIBPList all;
    all.SetFileName(f);
    EXPECT_TRUE(all.LoadFile(false));
    EXPECT_EQ(all.Count(), 3);
}

// A list file reads only as what a save writes: a whole number of entries whose check times are
// dates. Cut, padded, zeroed or foreign bytes put the columns in the wrong
// places, and are refused (logged, the list unchanged) so that a readable copy can win.
TEST_F(ListFiles, OnlyWhatASaveWritesReads) {
    std::vector<testsupport::ListEntry> nine;
    for (int i = 0; i < 9; ++i) nine.push_back(TrendEntry(At(8, 10 * i), i));
    const QByteArray good = testsupport::BuildListFile(nine);
    ASSERT_EQ(good.size(), 144);
    QByteArray random(5000, '\0');
    // A fixed seed gives the same bytes in every run. The unsigned arithmetic wraps modulo 2^32 by
    // definition, and the top byte is taken because the low bits of such a generator repeat
    // quickly.
    uint32_t x = 12345;
    for (char& c : random) c = static_cast<char>((x = x * 1103515245U + 12345U) >> 24);
    // Returns a copy of the good file with the 8-byte check time of entry i replaced. The length
    // stays 144, so only a check of the times can refuse it.
    const auto withTime = [&good](int i, double t) {
        QByteArray one;
        vb::ByteWriter(one).F64(t);
        return QByteArray(good).replace(8 * i, 8, one);
    };
    // Clears the first two check times. Zero is 1899-12-30, two days before the null date, and so
    // not a usable time.
    QByteArray zeroHead = good;
    zeroHead.replace(0, 16, QByteArray(16, '\0'));
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Two kinds of damage. The lengths 5000, 72, 143 and 149 are no multiple of 16; 72, for
    // instance, is four and a half entries. The other cases have a whole number of entries, the
    // last one 30, and can be recognised only by their check times.
    const Case cases[] = {
        {"5000 random bytes", random},
        {"cut to half", good.left(72)},
        {"cut by one byte", good.left(143)},
        {"a rest after the entries", good + QByteArray(5, '\0')},
        {"first 16 bytes zeroed", zeroHead},
        {"a time of the null date", withTime(4, vb::kNullDate)},
        {"a time that is no number", withTime(8, std::nan(""))},
        {"a time past every date", withTime(8, 1e300)},
        {"random bytes of a whole length", random.left(16 * 30)},
    };
    const QString f = Path("dev255.mvs");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same file and starts with a new list of two entries, so one
        // case cannot influence the next.
        ASSERT_TRUE(recordingtest::WriteBytes(f, c.bytes));
        clsMVSTrend trend;
        AddTrend(trend, {At(1, 0), At(2, 0)});
        trend.SetFileName(f);
        EXPECT_FALSE(trend.LoadFile(false));
        EXPECT_EQ(Times(trend), (std::vector<vb::Date>{At(1, 0), At(2, 0)}));
    }
    EXPECT_TRUE(recordingtest::ErrorLogText().contains("Source : clsMVSTrend.LoadFile"));

    // The NIBP list alike; times in any order are still a list.
    const QByteArray nibp = testsupport::BuildListFile(
        {{At(7, 0), {100, 60, 73}}, {At(7, 30), {110, 70, 83}}, {At(7, 15), {115, 75, 88}}});
    const QString n = Path("dev255.nbp");
    // 27 bytes are no multiple of 11. The 11 zero bytes are one whole entry whose time is 0, and
    // the 440 random bytes are 40 whole entries, so these two fail on their times.
    for (const QByteArray& bad : {nibp.left(22 + 5), QByteArray(11, '\0'), random.left(11 * 40)}) {
        ASSERT_TRUE(recordingtest::WriteBytes(n, bad));
        clsNIBPList list;
        list.SetFileName(n);
        EXPECT_FALSE(list.LoadFile(false)) << bad.size();
    }
    // The times run 7:00, 7:30, 7:15. Loading must accept them, so a check that demanded rising
    // times would be too strict.
    ASSERT_TRUE(recordingtest::WriteBytes(n, nibp));
    clsNIBPList list;
    list.SetFileName(n);
    EXPECT_TRUE(list.LoadFile(false));
    EXPECT_EQ(list.Count(), 3);
}

}  // namespace
