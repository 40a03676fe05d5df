// The trace file, version 3.0: layout and sizes, byte-exact round trips, version detection, the
// length check, the head-only read, and what damaged files and failed writes leave behind.
#include <QFileInfo>

#include "Viewer/recording/RecordingFile.h"
#include "tests/Viewer/recording/TraceFixture.h"
#include "tests/support/FileSizeLimit.h"

namespace {

using testsupport::GetDate;
using testsupport::GetLong;

// Gives the fields values that differ where fields could be mistaken for each other. The flags for
// the existing channels are not touched: a test that wants dots written has to set them itself.
void FillExam(clsExamInfo& e) {
    e.sOrganize = QStringLiteral("City Hospital");
    e.sSerialNumber = QStringLiteral("SN-0042");
    e.sID = QStringLiteral("P-123");
    e.sName = QStringLiteral("Anna Kovacs");
    e.nAge = 31;
    e.nFetationTimes = 2;
    e.nLaborTimes = 1;
    e.sDoctor = QStringLiteral("Dr. Lee");
    e.sStyle = QStringLiteral("NST");
    e.tStart = vb::MakeDate(2024, 3, 5, 8, 0, 0);
    e.nTimeLen = 3600;
    e.nGesWeek = 39;
    e.nGesDay = 4;
    e.nFHR = 140;
    e.nFMTimes = 5;
    e.sClinicID = QStringLiteral("C-9");
    e.sInHospID = QStringLiteral("H-77");
    e.sMemo = QStringLiteral("memo");
    e.sDevName = QStringLiteral("FM-20");
    e.nDevNo = 3;
    e.sStation = QStringLiteral("STATION-1");
    e.sTechnologist = QStringLiteral("T. Nurse");
    e.sBedNo = QStringLiteral("12B");
    e.tEDC = vb::MakeDate(2024, 3, 12);
    e.tBirthday = vb::MakeDate(1993, 1, 2);
    e.tDoctorSignature = vb::MakeDate(2024, 3, 5, 9, 0, 0);
    e.tTechSignature = vb::MakeDate(2024, 3, 5, 9, 5, 0);
    e.sReason = QStringLiteral("routine");
    e.sDiagnose = QString(900, u'd');  // cut at 800
}

TEST_F(TraceTest, EmptyRecordingIsTheHeadAlone) {
    ASSERT_TRUE(trc.SaveToFile(Path("e.trc")));
    const QByteArray b = testsupport::ReadFile(Path("e.trc"));
    // The head consists of a first part of 1024 bytes and a second one of 3072.
    ASSERT_EQ(b.size(), 4096);
    EXPECT_EQ(b.left(4), "trc ");
    EXPECT_EQ(GetLong(b, 4), 4096);
    EXPECT_EQ(GetLong(b, 8), 3);
    EXPECT_EQ(GetLong(b, 12), 0);
    EXPECT_EQ(GetLong(b, 502), 1);
    EXPECT_EQ(b.mid(344, 100), QByteArray(100, ' '));  // the old diagnosis is not written
    // The blank end of the first part: 926 + 98 = 1024.
    EXPECT_EQ(b.mid(926, 98), QByteArray(98, ' '));
    // The second part holds the diagnosis of 800 bytes from 1024 on; the rest up to 4096 is blank.
    EXPECT_EQ(b.mid(1824, 2272), QByteArray(2272, ' '));
}

TEST_F(TraceTest, NewObjectHoldsTheHeadOfANewFile) {
    // Built from the layout: blank texts, -1 for the unknown numbers (the device number too), zero
    // counts, null dates, one dot a second, no channels, a blank part 2.
    QByteArray expected = testsupport::TrcHead1("trc ", 4096, 3, 0);
    testsupport::PutLong(expected, 502, 1);
    expected.append(QByteArray(3072, ' '));
    EXPECT_EQ(clsTrc().Head().Bytes(), expected);
    // A check of the expected bytes themselves: the device number at 646 is -1 in them, so the
    // comparison above covers that field.
    EXPECT_EQ(GetLong(expected, 646), -1);
}

TEST_F(TraceTest, HeadFieldsLieAtTheirOffsetsCutToTheirWidths) {
    FillExam(exam);
    // Ten characters more than the field has bytes, to show that the surplus does not run into the
    // serial number at 76.
    exam.sOrganize = QString(70, u'o');
    ASSERT_TRUE(trc.SaveToFile(Path("h.trc")));
    const QByteArray b = testsupport::ReadFile(Path("h.trc"));
    struct TextAt {
        int at, width;
        QByteArray text;
    };
    // The last entry expects blanks at 452, where older versions kept the bed number; the current
    // one stands at 766.
    const TextAt texts[] = {{16, 60, QByteArray(60, 'o')},
                            {76, 20, "SN-0042"},
                            {96, 40, "P-123"},
                            {136, 60, "Anna Kovacs"},
                            {208, 60, "Dr. Lee"},
                            {268, 40, "NST"},
                            {462, 20, "C-9"},
                            {482, 20, "H-77"},
                            {506, 100, "memo"},
                            {606, 40, "FM-20"},
                            {666, 40, "STATION-1"},
                            {706, 60, "T. Nurse"},
                            {766, 20, "12B"},
                            {826, 100, "routine"},
                            {1024, 800, QByteArray(800, 'd')},
                            {452, 10, ""}};
    // leftJustified pads with blanks up to the width and leaves a full text alone, so the whole
    // field is compared and leftovers behind a short text would show.
    for (const auto& t : texts) EXPECT_EQ(b.mid(t.at, t.width), t.text.leftJustified(t.width, ' ')) << t.at;
    const std::pair<int, int32_t> longs[] = {{196, 31}, {200, 2},   {204, 1}, {324, 3600}, {328, 39},
                                             {332, 4},  {336, 140}, {340, 5}, {646, 3}};
    for (const auto& [at, v] : longs) EXPECT_EQ(GetLong(b, at), v) << at;
    EXPECT_EQ(GetDate(b, 308), exam.tStart);
    // The start time is stored twice, at 308 and again at 316.
    EXPECT_EQ(GetDate(b, 316), exam.tStart);
    EXPECT_EQ(GetDate(b, 794), exam.tEDC);
    EXPECT_EQ(GetDate(b, 802), exam.tBirthday);
    EXPECT_EQ(GetDate(b, 810), exam.tDoctorSignature);
    EXPECT_EQ(GetDate(b, 818), exam.tTechSignature);
}

TEST_F(TraceTest, RecordingRoundTripsByteForByte) {
    FillExam(exam);
    exam.nFHR1Exist = 1;
    // A flag other than 0 counts as present, and the -1 itself must survive the round trip instead
    // of turning into 1.
    exam.nUAExist = -1;
    // Only the first value (FHR1) and the third (UA) belong to channels flagged as present. The
    // constants go to absent channels and must not reach the file.
    for (int i = 0; i < 3600; ++i)
        ctg->AddData(static_cast<uint8_t>(100 + i % 100), 9, static_cast<uint8_t>(i % 90), 7, 8, 9);
    for (int i = 0; i < 5; ++i)
        events->AddData(i + 1, vb::MakeDate(2024, 3, 5, 8, i, 0), i * 600, QStringLiteral("mark %1").arg(i));
    ASSERT_TRUE(trc.SaveToFile(Path("r.trc")));
    EXPECT_FALSE(ctg->bSaveFlag);
    EXPECT_FALSE(events->bSaveFlag);
    const QByteArray b = testsupport::ReadFile(Path("r.trc"));
    // Two blocks of 3600 dots and five marks of 76 bytes.
    ASSERT_EQ(b.size(), 4096 + 7200 + 380);
    EXPECT_EQ(GetLong(b, 444), 3600);
    EXPECT_EQ(GetLong(b, 448), 5);
    // Dot 1 is 100 + 1 % 100 = 101.
    EXPECT_EQ(static_cast<uint8_t>(b[4096 + 1]), 101);        // FHR1 block
    // Dot 91 of UA is 91 % 90 = 1. It directly follows the FHR1 block, since the absent FHR2 takes
    // no room between them.
    EXPECT_EQ(static_cast<uint8_t>(b[4096 + 3600 + 91]), 1);  // UA block follows at once
    // The fifth mark. A mark has a 4-byte number, an 8-byte date at 4, a 4-byte dot position at 12
    // and 60 bytes of text at 16, together 76.
    const int ev = 4096 + 7200 + 76 * 4;
    EXPECT_EQ(GetLong(b, ev), 5);
    EXPECT_EQ(GetDate(b, ev + 4), vb::MakeDate(2024, 3, 5, 8, 4, 0));
    EXPECT_EQ(GetLong(b, ev + 12), 2400);
    EXPECT_EQ(b.mid(ev + 16, 60), QByteArray("mark 4").leftJustified(60, ' '));

    TraceTest::Bind();
    // A separate record for reading, so that exam keeps the original values for the comparison.
    clsExamInfo back;
    trc.SetExamInfo(back);
    trc.ResetInfo();
    trc.SetFileName(Path("r.trc"));
    ASSERT_TRUE(trc.LoadFile(false));
    // The version number is ten times the major part plus the minor part.
    EXPECT_EQ(trc.GetFileVer(), 30);
    ASSERT_EQ(ctg->Count(), 3600);
    EXPECT_EQ(Channel(0).left(2), QByteArray("de"));  // 100, 101
    // The constant 9 given to this channel above is gone, because its block was not written.
    EXPECT_EQ(Channel(1), QByteArray(3600, '\xff'));  // absent channels hold no value
    ASSERT_EQ(events->Count(), 5);
    EXPECT_EQ(Event(3).sText, Text60(QStringLiteral("mark 3")));
    EXPECT_EQ(back.sName, QStringLiteral("Anna Kovacs"));
    EXPECT_EQ(back.sBedNo, QStringLiteral("12B"));
    EXPECT_EQ(back.sDiagnose, QString(800, u'd'));
    EXPECT_EQ(back.tTechSignature, exam.tTechSignature);
    EXPECT_EQ(back.nUAExist, -1);
    EXPECT_EQ(back.nFHR2Exist, 0);
    ASSERT_TRUE(trc.SaveToFile(Path("r2.trc")));
    // Equal bytes also show that the loaded 0xff dots of absent channels stay out of the file.
    EXPECT_EQ(testsupport::ReadFile(Path("r2.trc")), b);
}

TEST_F(TraceTest, MaternalBlocksFollowTheFetalOnesAndCountInTheLength) {
    testsupport::TrcContent c;
    // The flags follow the order of the channels: FHR1, FHR2 and UA are 0 to 2, the maternal heart
    // rate and SpO2 are 4 and 5.
    c.flags = {1, 0, 0, 0, 1, 1};
    c.channels[0] = testsupport::Pattern(30, 1);
    c.channels[4] = testsupport::Pattern(30, 50);
    c.channels[5] = testsupport::Pattern(30, 90);
    c.events = {{3, 45000.0, 7, "after the blocks"}};
    const QByteArray file = testsupport::BuildTrc30(c);
    ASSERT_EQ(file.size(), 4096 + 3 * 30 + 76);
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(Channel(0), testsupport::Pattern(30, 1));
    EXPECT_EQ(Channel(4), testsupport::Pattern(30, 50));
    EXPECT_EQ(Channel(5), testsupport::Pattern(30, 90));
    EXPECT_EQ(Channel(1), QByteArray(30, '\xff'));
    EXPECT_EQ(exam.nMHRExist, 1);
    EXPECT_EQ(exam.nMSpO2Exist, 1);
    ASSERT_EQ(events->Count(), 1);
    // The mark is readable only if all three blocks were counted in front of it; a start behind
    // the first block would take dots for text.
    EXPECT_EQ(Event(0).sText, Text60(QStringLiteral("after the blocks")));
    ASSERT_TRUE(trc.SaveToFile(Path("mat.trc")));
    EXPECT_EQ(testsupport::ReadFile(Path("mat.trc")), file);

    // Without the maternal blocks the length no longer matches the head.
    FillStores();
    // Keeps the head, the first block and the mark. That makes 4096 + 30 + 76 = 4202 bytes, while
    // the head still announces 4262.
    EXPECT_FALSE(Load(file.left(4096 + 30).append(file.right(76))));
    ExpectNothingLoaded();
}

TEST_F(TraceTest, MarksWithoutDotsLoadBack) {
    for (int i = 0; i < 3; ++i)
        events->AddData(clsEventList::kMarkText, 45000.0 + i, 0, QStringLiteral("m%1").arg(i));
    ASSERT_TRUE(trc.SaveToFile(Path("m.trc")));
    EXPECT_EQ(QFileInfo(Path("m.trc")).size(), 4096 + 228);
    // Empties the list so that the three marks below must come from the file.
    events->Reset();
    trc.SetFileName(Path("m.trc"));
    ASSERT_TRUE(trc.LoadFile(false));
    EXPECT_EQ(ctg->Count(), 0);
    ASSERT_EQ(events->Count(), 3);
    EXPECT_EQ(Event(2).sText, Text60(QStringLiteral("m2")));
}

// Seven dots at two a second become 7 / 2 = 3: the dots at 0, 2 and 4 stay, and the unpaired
// seventh is dropped.
TEST_F(TraceTest, TwoDotsPerSecondAreHalved) {
    testsupport::TrcContent c;
    c.flags = {1, 0, 1, 0, 0, 0};
    c.channels[0] = QByteArray("\x01\x02\x03\x04\x05\x06\x07", 7);
    c.channels[2] = QByteArray("\x11\x12\x13\x14\x15\x16\x17", 7);
    c.nDotPerSecond = 2;
    c.events = {{3, 45000.0, 5, "at five"}};
    ASSERT_TRUE(Load(testsupport::BuildTrc30(c)));
    EXPECT_EQ(Channel(0), QByteArray("\x01\x03\x05", 3));
    EXPECT_EQ(Channel(2), QByteArray("\x11\x13\x15", 3));
    // Marks are moved along with the dots: position 5 becomes 5 / 2 = 2.
    EXPECT_EQ(Event(0).nDotPtr, 2);
    // The head in memory is brought to the new rate and count as well. With a rate of 2 left in
    // it, the dots would be taken for unhalved ones.
    EXPECT_EQ(GetLong(trc.Head().Bytes(), 502), 1);
    EXPECT_EQ(GetLong(trc.Head().Bytes(), 444), 3);
}

TEST_F(TraceTest, AbsentChannelIsNotWrittenBack) {
    testsupport::TrcContent c;
    c.flags = {0, 0, 1, 0, 0, 0};
    c.channels[2] = testsupport::Pattern(50, 7);
    ASSERT_TRUE(Load(testsupport::BuildTrc30(c)));
    // In memory an absent channel is as long as the others, filled with 0xff.
    EXPECT_EQ(Channel(0), QByteArray(50, '\xff'));
    EXPECT_EQ(exam.nUAExist, 1);
    EXPECT_EQ(exam.nFHR1Exist, 0);
    ASSERT_TRUE(trc.SaveToFile(Path("out.trc")));
    // One block only: the flags decide what is written, not the length of the channels in memory.
    EXPECT_EQ(QFileInfo(Path("out.trc")).size(), 4096 + 50);
}

TEST_F(TraceTest, DotsBeyondTheCapacityAreCutAndMarksFoundBehindTheFullBlocks) {
    // Set before Bind, so that the stores are bound under the small capacity.
    conMaxCTGDot = 100;
    Bind();
    testsupport::TrcContent c;
    c.flags = {1, 1, 0, 0, 0, 0};
    c.channels[0] = testsupport::Pattern(150, 1);
    c.channels[1] = testsupport::Pattern(150, 2);
    // The second mark points beyond the 100 dots kept, and is loaded all the same.
    c.events = {{3, 45000.0, 10, "a"}, {3, 45000.0, 140, "b"}};
    ASSERT_TRUE(Load(testsupport::BuildTrc30(c)));
    EXPECT_EQ(ctg->Count(), 100);
    EXPECT_EQ(Channel(1), testsupport::Pattern(100, 2));
    ASSERT_EQ(events->Count(), 2);
    // The marks begin at 4096 + 2 * 150, by the count in the file. Looking for them behind 2 * 100
    // dots would read the second block as marks.
    EXPECT_EQ(Event(1).sText, Text60(QStringLiteral("b")));
}

TEST_F(TraceTest, UnusualRateIsCutAtTheStoreCapacity) {
    conMaxCTGDot = 40;
    Bind();
    testsupport::TrcContent c;
    c.flags = {1, 0, 0, 0, 0, 0};
    c.channels[0] = testsupport::Pattern(100, 1);
    // 40 * 3 = 120 is more than the 100 dots in the file, so the rate alone cuts nothing and the
    // store has to.
    c.nDotPerSecond = 3;  // allows 120 dots by the rule of the rate, more than the store holds
    ASSERT_TRUE(Load(testsupport::BuildTrc30(c)));
    EXPECT_EQ(ctg->Count(), 40);
    EXPECT_EQ(Channel(0), testsupport::Pattern(40, 1));
}

// ---- version detection ----

struct VerCase {
    // Used as the ending of the test's name, so letters, digits and underscores only.
    const char* name;
    QByteArray bytes;
    int32_t expected;
};

class FileVersion : public TraceTest, public ::testing::WithParamInterface<VerCase> {};

TEST_P(FileVersion, FromMagicVersionAndLength) {
    testsupport::WriteFile(Path("v.trc"), GetParam().bytes);
    trc.SetFileName(Path("v.trc"));
    EXPECT_EQ(trc.GetFileVer(), GetParam().expected);
}

// Builds a first part of the head and brings it to the wanted size: below 1024 the head is cut,
// above it the file is filled up with bytes of 1, which are not meant as valid content.
QByteArray WithHead(const QByteArray& magic, int major, int minor, int size) {
    QByteArray b = testsupport::TrcHead1(magic, 1024, major, minor);
    b.resize(size, '\x01');
    return b;
}

// 0 stands for a file taken as one without a head, -1 for a version that cannot be told. A minor
// part of 10 is refused because 3 * 10 + 10 would be 40, the same number as version 4.0. A file
// shorter than 1024 bytes counts as headless even with the right magic.
INSTANTIATE_TEST_SUITE_P(Boundaries, FileVersion,
                         ::testing::Values(VerCase{"below_1024", WithHead("trc ", 3, 0, 1023), 0},
                                           VerCase{"v30", WithHead("trc ", 3, 0, 4096), 30},
                                           VerCase{"v27", WithHead("trc ", 2, 7, 1024), 27},
                                           VerCase{"v09", WithHead("trc ", 0, 9, 2000), 9},
                                           VerCase{"minor_10", WithHead("trc ", 3, 10, 4096), -1},
                                           VerCase{"major_negative", WithHead("trc ", -1, 0, 4096), -1},
                                           VerCase{"upper_case_magic", WithHead("TRC ", 3, 0, 4096), 0},
                                           VerCase{"headerless_518400", QByteArray(518400, '\x80'), 0},
                                           VerCase{"headerless_518401", QByteArray(518401, '\x80'), -1},
                                           VerCase{"empty", QByteArray(""), 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(TraceTest, MissingFileHasNoVersion) {
    trc.SetFileName(Path("none.trc"));
    // An unreadable file gives -1 and not the 0 of a headless one, and the load then refuses it.
    EXPECT_EQ(trc.GetFileVer(), -1);
    EXPECT_TRUE(Log().contains(QStringLiteral("Source : clsTrc.GetFileVer")));
    EXPECT_FALSE(trc.LoadFile(false));
    ExpectNothingLoaded();
}

// ---- refused files: the length check and heads that lie ----

struct Damaged {
    const char* name;
    std::function<QByteArray()> build;
    bool logged;  // a read failure (as opposed to a plain refusal by version or length)
};

class DamagedTrace : public TraceTest, public ::testing::WithParamInterface<Damaged> {};

TEST_P(DamagedTrace, IsRefusedWithNothingLoaded) {
    // Something must be in the stores beforehand, or the test could not tell clearing from leaving
    // alone.
    FillStores();
    EXPECT_FALSE(Load(GetParam().build()));
    ExpectNothingLoaded();
    EXPECT_EQ(Log().contains(QStringLiteral(" : read fail!")), GetParam().logged) << Log().toStdString();
}

// The undamaged file has 4096 + 2 * n + 76 bytes; the cases below spoil one thing in it.
testsupport::TrcContent TwoChannels(int n) {
    testsupport::TrcContent c;
    c.flags = {1, 0, 1, 0, 0, 0};
    c.channels[0] = testsupport::Pattern(n, 1);
    c.channels[2] = testsupport::Pattern(n, 2);
    c.events = {{3, 45000.0, 1, "x"}};
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedTrace,
    ::testing::Values(
        Damaged{"one_byte_longer", [] { return testsupport::BuildTrc30(TwoChannels(20)) + 'x'; }, false},
        Damaged{"truncated_block", [] { return testsupport::BuildTrc30(TwoChannels(20)).left(4096 + 30); },
                false},
        Damaged{"event_count_lies",
                [] {
                    auto c = TwoChannels(20);
                    // Only one mark is in the file, so the head promises 2 * 76 = 152 bytes that
                    // are not there.
                    c.nEventCount = 3;
                    return testsupport::BuildTrc30(c);
                },
                false},
        // 2^30 dots in four channels wrap to 0 in 32 bits and would pass a 32-bit length check.
        Damaged{"dot_count_wraps_in_32_bits",
                [] {
                    testsupport::TrcContent c;
                    c.flags = {1, 1, 1, 1, 0, 0};
                    // Goes into the head alone, as no channel has bytes. The file is 4096 long,
                    // just what a sum gives in which 4 * 2^30 has become 0.
                    c.nDotCount = 1LL << 30;
                    return testsupport::BuildTrc30(c);
                },
                false},
        // The head length and dot count agree with the length, but the blocks start before the file.
        Damaged{"negative_head_length",
                [] {
                    testsupport::TrcContent c;
                    c.flags = {1, 0, 0, 0, 0, 0};
                    c.channels[0] = testsupport::Pattern(100, 1);
                    c.nHeadLen = -100;
                    // -100 + 4296 = 4196, which is the real length of 4096 + 100.
                    c.nDotCount = 4096 + 100 + 100;
                    return testsupport::BuildTrc30(c);
                },
                true},
        // A head length that fits the file length but leaves no room for the 4096-byte head.
        Damaged{"head_shorter_than_its_parts",
                [] {
                    testsupport::TrcContent c;
                    // Without dots and marks the expected length is the head length itself, 1024,
                    // and the file is cut to exactly that.
                    c.nHeadLen = 1024;
                    return testsupport::BuildTrc30(c).left(1024);
                },
                true},
        // The head length and the counts balance the length check, but the blocks would be read
        // from inside the head.
        Damaged{"head_length_inside_the_head",
                [] {
                    testsupport::TrcContent c;
                    c.flags = {1, 0, 0, 0, 0, 0};
                    c.channels[0] = testsupport::Pattern(100, 1);
                    c.nHeadLen = 1024;
                    // 1024 + 3172 = 4196 is again the real length, so the check of the length
                    // alone would let the file pass.
                    c.nDotCount = 3072 + 100;
                    return testsupport::BuildTrc30(c);
                },
                true},
        // A negative dot count balanced by more marks than the list takes: the marks would be read
        // from the blocks' place.
        Damaged{"negative_dot_count_balanced_by_marks",
                [] {
                    testsupport::TrcContent c;
                    c.flags = {1, 0, 0, 0, 0, 0};
                    // These 1024 marks take 77824 bytes. The head claims 1034 marks, 78584 bytes,
                    // and the dot count of -760 for the one channel brings the sum back to 77824.
                    c.events.assign(1024, {3, 45000.0, 1, "m"});
                    c.nEventCount = 1034;
                    c.editHead = [](QByteArray& f) { testsupport::PutLong(f, 444, -760); };
                    return testsupport::BuildTrc30(c);
                },
                true},
        // A day is read straight into the stores: blocks beyond the read limit (a file of 23 MB)
        // are found missing after the first four were read, and what they brought must not stay.
        Damaged{"blocks_beyond_the_read_limit",
                [] {
                    // Five channels of 4.6 million dots make 23 million bytes; the fifth is the
                    // one the read no longer reaches.
                    constexpr int kDots = 4600000;
                    testsupport::TrcContent c;
                    c.flags = {1, 1, 1, 1, 1, 0};
                    for (int i = 0; i < 5; ++i) c.channels[i] = testsupport::Pattern(kDots, i + 1);
                    return testsupport::BuildTrc30(c);
                },
                true},
        Damaged{"no_reader_for_version", [] { return WithHead("trc ", 2, 5, 2048); }, false},
        Damaged{"undeterminable_version", [] { return WithHead("trc ", 3, 12, 4096); }, false},
        Damaged{"headerless_all_zero", [] { return QByteArray(300, '\0'); }, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TraceTest, CheckedLoadOfAMissingFileTellsTheUser) {
    FillStores();
    trc.SetFileName(Path("gone.trc"));
    EXPECT_FALSE(trc.LoadFile(true));
    // Exactly one message, even though the load passes through several steps that can fail. The
    // size is asserted because the next line takes the first element.
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].nStyle, 16);
    ExpectNothingLoaded();
}

// ---- head only ----

TEST_F(TraceTest, HeadInfoOfAVersion30File) {
    FillExam(exam);
    ASSERT_TRUE(trc.SaveToFile(Path("h.trc")));
    clsExamInfo other;
    // This reader gets an exam record but no stores for dots and marks: reading the head alone
    // does not need them.
    clsTrc reader;
    reader.SetExamInfo(other);
    reader.SetFileName(Path("h.trc"));
    ASSERT_TRUE(reader.LoadFileHeadInfo());
    EXPECT_EQ(other.sName, QStringLiteral("Anna Kovacs"));
    // The diagnosis lies in the second part of the head, so that part is read here too.
    EXPECT_EQ(other.sDiagnose, QString(800, u'd'));
    EXPECT_EQ(other.tEDC, exam.tEDC);
}

struct HeadCase {
    const char* name;
    QByteArray bytes;
    bool ok;
    bool shown;  // the failure shown to the user
};

class HeadInfo : public TraceTest, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(HeadInfo, TakesOnlyTraceHeadsItKnows) {
    testsupport::WriteFile(Path("x.trc"), GetParam().bytes);
    trc.SetFileName(Path("x.trc"));
    // A marker that must still be there after a refusal: a head that is not taken must not change
    // the record.
    exam.sName = QStringLiteral("before");
    EXPECT_EQ(trc.LoadFileHeadInfo(), GetParam().ok);
    EXPECT_EQ(!env.msgBox.shown.empty(), GetParam().shown);
    if (!GetParam().ok) {
        EXPECT_EQ(exam.sName, QStringLiteral("before"));
    }
}

// The major and minor parts 2 and 4 give version 24. Name and diagnosis are put where versions
// before 3.0 keep them; the diagnosis at 344 is a field that version 3.0 leaves blank.
QByteArray Head24WithOldFields() {
    QByteArray b = WithHead("trc ", 2, 4, 1200);
    testsupport::PutText(b, 136, 60, "Old Name");
    testsupport::PutText(b, 344, 100, "old diagnosis");
    return b;
}

// Only the version 3.0 head that breaks off in its second part is reported to the user. It was
// recognised and then could not be read, whereas the others are turned down silently before that.
INSTANTIATE_TEST_SUITE_P(
    Files, HeadInfo,
    ::testing::Values(HeadCase{"v24", Head24WithOldFields(), true, false},
                      HeadCase{"v23_has_its_own_head", WithHead("trc ", 2, 3, 2000), false, false},
                      HeadCase{"no_magic", WithHead("abcd", 2, 4, 2000), false, false},
                      HeadCase{"below_1024", WithHead("trc ", 2, 4, 1000), false, false},
                      HeadCase{"v30_cut_inside_part_2", WithHead("trc ", 3, 0, 3000), false, true},
                      HeadCase{"version_out_of_range", WithHead("trc ", 10, 0, 4096), false, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TraceTest, SaveAfterAHeadOnlyReadWritesTheVersion30Layout) {
    // The head of a version 2.4 file at two dots a second, taken by the object that then saves.
    QByteArray old = Head24WithOldFields();
    // The rate that the save must not take over from the old head.
    testsupport::PutLong(old, 502, 2);
    testsupport::WriteFile(Path("old.trc"), old);
    trc.SetFileName(Path("old.trc"));
    ASSERT_TRUE(trc.LoadFileHeadInfo());
    // Without the flag the ten dots below would not be written.
    exam.nFHR1Exist = 1;
    for (int i = 0; i < 10; ++i) ctg->AddData(static_cast<uint8_t>(120 + i), 0, 0, 0, 0, 0);
    ASSERT_TRUE(trc.SaveToFile(Path("new.trc")));
    const QByteArray b = testsupport::ReadFile(Path("new.trc"));
    EXPECT_EQ(b.left(4), "trc ");
    EXPECT_EQ(GetLong(b, 4), 4096);
    EXPECT_EQ(GetLong(b, 8), 3);
    EXPECT_EQ(GetLong(b, 12), 0);
    // With the old rate of 2 in the new file, the next load would halve the ten dots to five.
    EXPECT_EQ(GetLong(b, 502), 1);
    // Taken before Bind and the load, which change what Channel returns.
    const QByteArray dots = Channel(0);
    Bind();
    trc.SetFileName(Path("new.trc"));
    ASSERT_TRUE(trc.LoadFile(false));
    EXPECT_EQ(Channel(0), dots);
}

// ---- the copy between head and record, by version ----

struct InfoCase {
    int32_t nVer;
    bool v10, v22, v26, v30;
};

class GetFileInfoByVersion : public TraceTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(GetFileInfoByVersion, CopiesOnlyWhatTheVersionHolds) {
    FillExam(exam);
    exam.nFHR1Exist = 1;
    // Copies the record into the head in memory, from where the bytes are taken without a save.
    trc.SetFileInfo();
    // A full head with the fields only older versions had filled in too.
    QByteArray head = trc.Head().Bytes();
    testsupport::PutText(head, 344, 100, "old diagnosis");
    testsupport::PutText(head, 452, 10, "old bed");
    testsupport::WriteFile(Path("i.trc"), head);
    clsExamInfo r;
    clsTrc t;
    t.SetExamInfo(r);
    t.SetFileName(Path("i.trc"));
    // Reads the head once as version 3.0, which fills the whole record. The assignments below then
    // overwrite the fields under test, so a value other than the marker shows a copy made by the
    // later GetFileInfo.
    ASSERT_TRUE(t.LoadFileHeadInfo());
    r.sName = QStringLiteral("kept");
    r.sClinicID = QStringLiteral("kept");
    r.sInHospID = QStringLiteral("kept");
    r.sMemo = QStringLiteral("kept");
    r.sTechnologist = QStringLiteral("kept");
    r.sDiagnose = QStringLiteral("kept");
    r.sBedNo = QStringLiteral("kept");
    // Set back to 0, so that the 1 expected at the end must have been copied.
    r.nFHR1Exist = 0;
    const int v = GetParam().nVer;
    // Works on the head already held by t, and the argument decides which fields are copied, not
    // the version written in that head. One head can so serve all the cases.
    t.GetFileInfo(v);
    const QString kept = QStringLiteral("kept");
    EXPECT_EQ(r.sName, GetParam().v10 ? QStringLiteral("Anna Kovacs") : kept) << v;
    EXPECT_EQ(r.sClinicID, GetParam().v22 ? QStringLiteral("C-9") : kept) << v;
    EXPECT_EQ(r.sInHospID, GetParam().v22 ? QStringLiteral("H-77") : kept) << v;
    EXPECT_EQ(r.sMemo, GetParam().v26 ? QStringLiteral("memo") : kept) << v;
    EXPECT_EQ(r.sTechnologist, GetParam().v30 ? QStringLiteral("T. Nurse") : kept) << v;
    // From version 30 on the text comes from offset 1024, from 10 to 29 from the old field at 344,
    // and below 10 it is not copied.
    const QString diag =
        GetParam().v30 ? QString(800, u'd') : (GetParam().v10 ? QStringLiteral("old diagnosis") : kept);
    EXPECT_EQ(r.sDiagnose, diag) << v;
    // Version 22 brings the bed number at 452, and version 30 moves it to 766.
    const QString bed =
        GetParam().v30 ? QStringLiteral("12B") : (GetParam().v22 ? QStringLiteral("old bed") : kept);
    EXPECT_EQ(r.sBedNo, bed) << v;
    EXPECT_EQ(r.nFHR1Exist, 1) << v;  // always
}

// The pairs 9 and 10, and 21 and 22, lie directly on both sides of a threshold.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, GetFileInfoByVersion,
    ::testing::Values(InfoCase{0, false, false, false, false}, InfoCase{9, false, false, false, false},
                      InfoCase{10, true, false, false, false}, InfoCase{21, true, false, false, false},
                      InfoCase{22, true, true, false, false}, InfoCase{26, true, true, true, false},
                      InfoCase{30, true, true, true, true}));

// ---- writing ----

TEST_F(TraceTest, FailedWriteKeepsTheOldFileAndTheSaveFlags) {
    const QByteArray old = testsupport::BuildTrc30(TwoChannels(10));
    testsupport::WriteFile(Path("w.trc"), old);
    exam.nFHR1Exist = 1;
    // The new file would have 4096 + 8000 = 12096 bytes, over the limit of 6000, while its head
    // alone fits. The write therefore fails part of the way through, not at the start.
    for (int i = 0; i < 8000; ++i) ctg->AddData(120, 0, 0, 0, 0, 0);
    bool ok = true;
    {
        testsupport::FileSizeLimit limit(6000);
        ASSERT_TRUE(limit.Active());
        ok = trc.SaveToFile(Path("w.trc"));
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(testsupport::ReadFile(Path("w.trc")), old);
    // The unfinished temporary file is removed too.
    EXPECT_FALSE(QFileInfo::exists(recording::TempName(Path("w.trc"))));
    // The flag must stay set, since these dots are not on disk and still need a save.
    EXPECT_TRUE(ctg->bSaveFlag);
    EXPECT_TRUE(Log().contains(QStringLiteral("Source : clsTrc.SaveToFile")));
    EXPECT_TRUE(Log().contains(Path("w.trc") + QStringLiteral(" : write fail!")));
}

TEST_F(TraceTest, TwoSavesInOneSecondLeaveNoBackup) {
    // The second save finds the file of the first in place, so it is the one that replaces an
    // existing recording.
    trc.SetFileName(Path("s.trc"));
    ASSERT_TRUE(trc.SaveFile());
    ASSERT_TRUE(trc.SaveFile());
    EXPECT_FALSE(QFileInfo::exists(recording::BackupName(Path("s.trc"))));
    EXPECT_EQ(Log(), QString());
}

TEST_F(TraceTest, CodePageTextsLoadAndSaveByteForByte) {
    testsupport::TrcContent c;
    c.flags = {1, 0, 0, 0, 0, 0};
    c.channels[0] = testsupport::Pattern(4, 1);
    c.events = {{3, 45000.0, 1, "Caf\xe9 \x80 5"}};
    // The edits are made on the finished bytes, as raw code page text; 0xeb, for example, has to
    // arrive in the record as U+00EB.
    c.editHead = [](QByteArray& f) {
        testsupport::PutText(f, 136, 60, "Zo\xeb M\xfcller");
        // The five bytes without a character in windows-1252 come back as they were.
        testsupport::PutText(f, 96, 40, "\x81\x8d\x8f\x90\x9d-1");
        testsupport::PutText(f, 1024, 800, "\xc9tat normal");
    };
    const QByteArray file = testsupport::BuildTrc30(c);
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(exam.sName, QStringLiteral("Zo\u00eb M\u00fcller"));
    EXPECT_EQ(exam.sDiagnose, QStringLiteral("\u00c9tat normal"));
    // In windows-1252 the byte 0x80 is the euro sign, U+20AC, and not the control character of the
    // same number. A plain Latin-1 conversion would pass the other letters but miss this one.
    EXPECT_EQ(Event(0).sText, Text60(QStringLiteral("Caf\u00e9 \u20ac 5")));
    ASSERT_TRUE(trc.SaveToFile(Path("cp.trc")));
    const QByteArray back = testsupport::ReadFile(Path("cp.trc"));
    EXPECT_EQ(back.mid(136, 60), file.mid(136, 60));
    EXPECT_EQ(back.mid(96, 40), file.mid(96, 40));
    EXPECT_EQ(back.mid(1024, 800), file.mid(1024, 800));
    // The last 60 bytes of the file are the text of the only mark.
    EXPECT_EQ(back.right(60), file.right(60));
}

// A save cut inside its first KiB leaves no head to read: the load passes over the file to the
// newest spare copy, and with none it loads nothing, never the cut bytes as a recording.
TEST_F(TraceTest, ATraceCutInsideItsHeadIsPassedOverForItsSpareCopy) {
    const QByteArray whole = testsupport::BuildTrc30(TwoChannels(20));
    // Both lengths lie below 1024, so not even the first part of the head is complete.
    for (const int cut : {600, 1000}) {
        // Refilled in each round, so that the count of 0 below shows the stores being cleared.
        FillStores();
        testsupport::WriteFile(Path("c.trc"), whole.left(cut));
        // Removes the copy that the previous round wrote; otherwise the second round would find it
        // where none is expected.
        QFile::remove(Path("c.trc.10-20-30"));
        trc.SetFileName(Path("c.trc"));
        EXPECT_EQ(trc.LoadNewest(), QString()) << cut;
        EXPECT_EQ(ctg->Count(), 0) << cut;
        testsupport::WriteFile(Path("c.trc.10-20-30"), whole);
        // The name returned is that of the file actually read, here the spare copy.
        EXPECT_EQ(trc.LoadNewest(), Path("c.trc.10-20-30")) << cut;
        EXPECT_EQ(ctg->Count(), 20) << cut;
        // The object keeps the original name even though it read the copy, so a later SaveFile
        // goes to c.trc and not to the spare.
        EXPECT_EQ(trc.sFileName, Path("c.trc"));
    }
}

}  // namespace
