// Trace files of the versions before 3.0, each built byte by byte: where each reader finds its
// blocks and marks, its caps, the halving of recordings at two dots per second, the record-start
// mark, and the saving back as version 3.0.
#include <QFileInfo>

#include "common/vb/CodePage.h"
#include "tests/Viewer/recording/TraceFixture.h"

namespace {

using testsupport::GetLong;
using testsupport::Pattern;
using testsupport::TrcContent;
using testsupport::TrcEvent;

// Three blocks of different patterns and two marks with their own dot and time show any block or
// mark read from the wrong place. Only channels 0 to 2 come from the file, so the record-start
// mark and both file marks must sit at 0, 1 and 2 in the list.
TEST_F(TraceTest, Version21BlocksFollowTheHeadLength) {
    TrcContent c;
    c.nHeadLen = 1100;  // blocks after the first one, and the marks, are placed by the head length
    c.channels[0] = Pattern(100, 1);
    c.channels[1] = Pattern(100, 2);
    c.channels[2] = Pattern(100, 3);
    c.events = {{3, 45000.25, 10, "first"}, {1, 45000.5, 20, "second"}};
    // The date at offset 316 is the recording's start. The load hands it to exam.tStart and also
    // to the record-start mark, which is why both are compared with 45000.0 below.
    c.editHead = [](QByteArray& f) { testsupport::PutDate(f, 316, 45000.0); };
    const QByteArray file = testsupport::BuildTrcBlocks(21, c);
    // 1100 bytes of head, three blocks of 100 and two marks of 36 bytes make 1472. The check pins
    // the built layout before the reader is judged on it.
    ASSERT_EQ(file.size(), 1100 + 300 + 72);
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(Channel(0), Pattern(100, 1));
    EXPECT_EQ(Channel(1), Pattern(100, 2));
    EXPECT_EQ(Channel(2), Pattern(100, 3));
    // Channels without a block in the file are still filled to the full dot count, with 0xff in
    // every dot.
    for (int ch : {3, 4, 5}) EXPECT_EQ(Channel(ch), QByteArray(100, '\xff')) << ch;
    ASSERT_EQ(events->Count(), 3);
    const Mark start = Event(0);
    EXPECT_EQ(start.nID, 10);
    EXPECT_EQ(start.tTime, 45000.0);
    // The added mark points at dot 0 and pushes the file's own marks one place down, so "first" is
    // Event(1) and "second", with its dot 20, is Event(2).
    EXPECT_EQ(start.nDotPtr, 0);
    EXPECT_EQ(start.sText, Text60(QStringLiteral("Record start")));
    EXPECT_EQ(Event(1).sText, Text60(QStringLiteral("first")));
    EXPECT_EQ(Event(2).nDotPtr, 20);
    EXPECT_EQ(exam.nFHR1Exist, 1);
    EXPECT_EQ(exam.nFHR2Exist, 1);
    EXPECT_EQ(exam.nUAExist, 1);
    EXPECT_EQ(exam.nAFMExist, 0);
    EXPECT_EQ(exam.tStart, 45000.0);
}

// The same content, one mark and not a single dot, goes to two readers. Version 2.4 refuses the
// file, while 2.7 accepts a recording that has marks alone.
TEST_F(TraceTest, WithoutDotsVersion24FailsButVersion27LoadsItsMarks) {
    TrcContent c;
    c.events = {{3, 45000.0, 0, "m"}};
    // The stores are filled first so that the check after the refused load has earlier content to
    // find if any of it stayed behind.
    FillStores();
    EXPECT_FALSE(Load(testsupport::BuildTrcBlocks(24, c)));
    ExpectNothingLoaded();
    ASSERT_TRUE(Load(testsupport::BuildTrc2627(7, c)));
    EXPECT_EQ(ctg->Count(), 0);
    ASSERT_EQ(events->Count(), 1);  // no record-start mark from version 2.6 on
    EXPECT_EQ(Event(0).sText, Text60(QStringLiteral("m")));
}

TEST_F(TraceTest, Versions26And27WithoutDotsKeepTheirMarksInPlace) {
    // Both passes share one fixture, so the count of one mark in the second pass also shows that a
    // load replaces the earlier list and does not add to it.
    for (const int minor : {6, 7}) {
        TrcContent c;
        c.flags = {1, 0, 0, 0, 0, 0};
        // Two dots per second would normally halve the mark positions too, turning 9 into 4. With
        // no dots in the flagged channel the position must stay 9.
        c.nDotPerSecond = 2;
        c.events = {{3, 45000.0, 9, "nine"}};
        ASSERT_TRUE(Load(testsupport::BuildTrc2627(minor, c))) << minor;
        EXPECT_EQ(ctg->Count(), 0) << minor;
        ASSERT_EQ(events->Count(), 1) << minor;
        EXPECT_EQ(Event(0).nDotPtr, 9) << minor;  // no dots were halved, so neither are the marks
    }
}

// Halving keeps the first dot of each full pair. Nine dots give 9 / 2 = 4, so indexes 0, 2, 4 and
// 6 stay and the unpaired ninth is dropped. Channel 3 starts at 30 and keeps 30, 32, 34 and 36.
// The mark at dot 7 moves to 7 / 2 = 3, and is Event(1) because the record-start mark comes first.
TEST_F(TraceTest, Version24AtTwoDotsPerSecondIsHalved) {
    TrcContent c;
    for (int i = 0; i < 4; ++i) c.channels[static_cast<size_t>(i)] = Pattern(9, 10 * i);
    c.nDotPerSecond = 2;
    c.events = {{3, 45000.0, 7, "seven"}};
    ASSERT_TRUE(Load(testsupport::BuildTrcBlocks(24, c)));
    // The explicit length is needed because the expected data begins with a zero byte, at which a
    // plain C string would end.
    EXPECT_EQ(Channel(0), QByteArray("\x00\x02\x04\x06", 4));
    EXPECT_EQ(Channel(3), QByteArray("\x1e\x20\x22\x24", 4));
    EXPECT_EQ(Event(1).nDotPtr, 3);
}

TEST_F(TraceTest, Version27FlaggedBlocksAtTwoDotsPerSecondWith76ByteMarks) {
    TrcContent c;
    // Only the channels flagged among the first four have a block, here channels 1 and 2, so the
    // file holds two blocks of seven dots.
    c.flags = {0, 1, 1, 0, 1, 1};  // the maternal flags of a 2.7 file mean nothing
    c.channels[1] = QByteArray("\x01\x02\x03\x04\x05\x06\x07", 7);
    c.channels[2] = QByteArray("\x11\x12\x13\x14\x15\x16\x17", 7);
    c.nDotPerSecond = 2;
    // The text fills all 60 characters of a 76-byte mark, so it can be compared directly, without
    // Text60. A reader that took 36-byte marks could not return it whole.
    const QByteArray text = QByteArray("a mark text of more than twenty characters").leftJustified(60, '.');
    c.events = {{3, 45000.0, 5, text}};
    const QByteArray file = testsupport::BuildTrc2627(7, c);
    ASSERT_EQ(file.size(), 1024 + 14 + 76);
    ASSERT_TRUE(Load(file));
    // Seven dots halve to three: indexes 0, 2 and 4 stay and the seventh is dropped. The unflagged
    // channel 0 gets 0xff for the halved count, and the mark at dot 5 moves to 2.
    EXPECT_EQ(Channel(1), QByteArray("\x01\x03\x05", 3));
    EXPECT_EQ(Channel(2), QByteArray("\x11\x13\x15", 3));
    EXPECT_EQ(Channel(0), QByteArray(3, '\xff'));
    ASSERT_EQ(events->Count(), 1);  // no record-start mark from version 2.6 on
    EXPECT_EQ(Event(0).nDotPtr, 2);
    EXPECT_EQ(Event(0).sText, QString::fromLatin1(text));
    EXPECT_EQ(exam.nFHR1Exist, 0);
    EXPECT_EQ(exam.nFHR2Exist, 1);
    EXPECT_EQ(exam.nMHRExist, 0);
    EXPECT_EQ(exam.nMSpO2Exist, 0);
    // 1114 bytes less 40 leaves 1074, exactly 1024 + 14 + 36. The length would fit one 36-byte
    // mark, so the refusal shows that 2.7 counts with 76 bytes alone.
    EXPECT_FALSE(Load(file.chopped(40)));  // 36-byte marks do not make a 2.7 file
}

// The cap on dots is taken from the file before halving: recordings at two dots per second keep
// twice the capacity's worth of file dots, and halve down to it.
struct CapCase {
    // Becomes part of the test name, so it must be unique within the suite and hold only letters,
    // digits and underscores.
    const char* name;
    // A function and not the bytes themselves, so the file is built when the test runs and not
    // when the suite is registered.
    std::function<QByteArray()> build;
    // The dots expected in the store after capping and halving, with the capacity set to 10.
    int32_t dots;
};

class DotCap : public TraceTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(DotCap, IsTakenBeforeHalving) {
    // The capacity has to be changed before Bind and the load, as it is what the cap is worked out
    // from.
    conMaxCTGDot = 10;
    Bind();
    ASSERT_TRUE(Load(GetParam().build()));
    ASSERT_EQ(ctg->Count(), GetParam().dots);
    QByteArray every2nd;
    // The files count up from 1, so halving leaves 1, 3, 5 and so on. Ten dots end at 19 and use
    // 20 file dots; five end at 9 and use 10. A cap applied after halving would give the oldest
    // versions ten dots instead of five.
    for (int i = 0; i < GetParam().dots; ++i) every2nd.append(static_cast<char>(1 + 2 * i));
    EXPECT_EQ(Channel(0), every2nd);
}

// Fills the first four channels whatever the flags say. The flags matter to the 2.7 and 3.0 cases,
// which mark channel 0 alone; the 2.4 case passes zeros and still gets its dots, since that
// version has fixed blocks.
TrcContent AtTwoDotsPerSecond(int n, std::array<int32_t, 6> flags) {
    TrcContent c;
    c.flags = flags;
    for (int i = 0; i < 4; ++i) c.channels[static_cast<size_t>(i)] = Pattern(n, 1);
    c.nDotPerSecond = 2;
    return c;
}

// Each file offers 30 dots, more than any cap here. With a capacity of 10, versions 2.4, 2.7 and
// 3.0 take 20 dots and halve them to 10, while 1.0, 0.9 and headerless files take 10 and halve
// them to 5.
INSTANTIATE_TEST_SUITE_P(
    Versions, DotCap,
    ::testing::Values(
        CapCase{"v30",
                [] {
                    return testsupport::BuildTrc30(AtTwoDotsPerSecond(30, {1, 0, 0, 0, 0, 0}));
                },
                10},
        CapCase{"v27",
                [] {
                    return testsupport::BuildTrc2627(7, AtTwoDotsPerSecond(30, {1, 0, 0, 0, 0, 0}));
                },
                10},
        CapCase{"v24", [] { return testsupport::BuildTrcBlocks(24, AtTwoDotsPerSecond(30, {})); }, 10},
        // The oldest versions are always halved, but their cap is the capacity itself.
        CapCase{"v10",
                [] {
                    TrcContent c = AtTwoDotsPerSecond(30, {});
                    // Set back to one dot per second, so the halving expected here cannot come
                    // from this field.
                    c.nDotPerSecond = 1;
                    return testsupport::BuildTrcBlocks(10, c);
                },
                5},
        CapCase{"v09", [] { return testsupport::BuildTrc09(Pattern(30, 1), Pattern(30, 2)); }, 5},
        CapCase{"headerless",
                [] { return testsupport::BuildTrc00(Pattern(30, 1), Pattern(30, 2), Pattern(30, 3)); }, 5}),
    [](const auto& p) { return std::string(p.param.name); });

// Ten dots become five, and the mark at dot 9 moves to 9 / 2 = 4. Version 1.0 data lands in
// channels 0 and 2, and channel 1 is filled with 0xff for the halved count.
TEST_F(TraceTest, Version10IsAlwaysHalved) {
    TrcContent c;
    c.channels[0] = Pattern(10, 0);
    c.channels[2] = Pattern(10, 100);
    c.events = {{3, 45000.0, 9, "nine"}};
    ASSERT_TRUE(Load(testsupport::BuildTrcBlocks(10, c)));
    EXPECT_EQ(Channel(0), QByteArray("\x00\x02\x04\x06\x08", 5));
    EXPECT_EQ(Channel(2), QByteArray("\x64\x66\x68\x6a\x6c", 5));
    EXPECT_EQ(Channel(1), QByteArray(5, '\xff'));
    EXPECT_EQ(Event(1).nDotPtr, 4);
    EXPECT_EQ(Event(1).sText, Text60(QStringLiteral("nine")));
}

TEST_F(TraceTest, Version09PairsAreInterleavedAndHalved) {
    // 1024 + 10 bytes: five pairs, two dots (pairs 0 and 2).
    ASSERT_TRUE(Load(testsupport::BuildTrc09(QByteArray("\x01\x02\x03\x04\x05", 5),
                                             QByteArray("\x11\x12\x13\x14\x15", 5))));
    // The first byte of a pair belongs to channel 0 and the second to channel 2. The fifth pair
    // has no partner, so 5 / 2 leaves two dots.
    EXPECT_EQ(Channel(0), QByteArray("\x01\x03", 2));
    EXPECT_EQ(Channel(2), QByteArray("\x11\x13", 2));
    EXPECT_EQ(exam.nUAExist, 1);
    EXPECT_EQ(exam.nFHR2Exist, 0);
    ASSERT_EQ(events->Count(), 1);  // the record-start mark alone
}

struct Headerless {
    const char* name;
    QByteArray bytes;
    QByteArray fhr1;  // empty: the load fails
};

class HeaderlessFile : public TraceTest, public ::testing::WithParamInterface<Headerless> {};

// Three bytes make one dot for each of three channels, and then every second triplet is dropped.
// Twelve bytes are four triplets, of which the first and third stay, giving 01 and 07 for channel
// 0. Nine bytes leave one dot, and two bytes do not fill a triplet, so that load fails.
TEST_P(HeaderlessFile, TripletsAreInterleavedAndHalved) {
    const bool ok = Load(GetParam().bytes);
    // An empty fhr1 stands for an expected failure, so one comparison covers both outcomes. The
    // failing case then returns early, as the checks further down need a loaded recording.
    EXPECT_EQ(ok, !GetParam().fhr1.isEmpty());
    if (!ok) {
        ExpectNothingLoaded();
        return;
    }
    EXPECT_EQ(Channel(0), GetParam().fhr1);
    EXPECT_EQ(exam.nFHR2Exist, 1);
    EXPECT_EQ(exam.nAFMExist, 0);
    EXPECT_EQ(exam.sName, QString());
    EXPECT_EQ(Event(0).tTime, vb::kNullDate);  // a headerless recording has no start time
}

// The 500 bytes of the last case make 166 whole triplets and so 83 dots: the "t" of the first
// triplet, then 82 times 0x05. The two bytes left over are ignored.
INSTANTIATE_TEST_SUITE_P(
    Files, HeaderlessFile,
    ::testing::Values(Headerless{"nine_bytes", QByteArray("\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 9), "\x07"},
                      Headerless{"two_bytes", QByteArray("\x07\x08", 2), QByteArray()},
                      Headerless{"twelve_bytes",
                                 QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12),
                                 QByteArray("\x01\x07", 2)},
                      // Shorter than a head: read as headerless whatever its first bytes say.
                      Headerless{"short_with_magic", QByteArray("trc ").append(QByteArray(496, '\x05')),
                                 QByteArray("t").append(QByteArray(82, '\x05'))}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TraceTest, AllZeroHeaderlessFileFailsAndIsLogged) {
    FillStores();
    // Thirty bytes are ten triplets, enough for five dots by length, so it is the content that
    // makes this load fail.
    EXPECT_FALSE(Load(QByteArray(30, '\0'), QStringLiteral("zero.trc")));
    ExpectNothingLoaded();
    // Asserted before the entry is read, since indexing an empty list would be undefined. It also
    // requires that the failure is logged once and not repeated.
    ASSERT_EQ(env.app.events.size(), 1U);
    EXPECT_EQ(env.app.events[0].sType, QStringLiteral("Error"));
    EXPECT_EQ(env.app.events[0].sSource, QStringLiteral("clsTrc.LoadFile_Ver00"));
    EXPECT_EQ(env.app.events[0].sMessage, Path(QStringLiteral("zero.trc")) + QStringLiteral(" All 0"));
}

TEST_F(TraceTest, Version23HasItsOwnHeadAndMarks) {
    const std::array<QByteArray, 4> chans{Pattern(6, 1), Pattern(6, 2), Pattern(6, 3), Pattern(6, 4)};
    const QByteArray start = testsupport::PackedDate(2005, 6, 7, 8, 9, 10);
    // The three marks take different paths. The one with 2 gets a fixed text in place of its own,
    // the one with 3 keeps its text up to 30 characters, and the one with 4 loses its "x" and
    // reads "Mark 4". Its year 1949 is also outside the accepted range, which turns its time into
    // the null date.
    const std::vector<testsupport::Trc23Event> marks{
        {2, start, 1, QStringLiteral("anything")},
        {3, start, 2, QStringLiteral("A mark text that is longer than thirty characters")},
        {4, testsupport::PackedDate(1949, 6, 7, 8, 9, 10), 3, QStringLiteral("x")}};
    ASSERT_TRUE(Load(testsupport::BuildTrc23(QStringLiteral("ID:7*"), QStringLiteral(" Eva  Toth "), start,
                                             600, chans, marks, 1100)));
    EXPECT_EQ(exam.sID, QStringLiteral("ID7"));  // the forbidden characters are dropped
    // Blanks at both ends are trimmed, while the two between the names stay.
    EXPECT_EQ(exam.sName, QStringLiteral("Eva  Toth"));
    EXPECT_EQ(exam.tStart, vb::MakeDate(2005, 6, 7, 8, 9, 10));
    EXPECT_EQ(exam.nTimeLen, 600);
    EXPECT_EQ(exam.nAge, -1);
    EXPECT_EQ(Channel(3), Pattern(6, 4));
    // The record-start mark, dated with the recording's start, plus the three from the file.
    ASSERT_EQ(events->Count(), 4);
    EXPECT_EQ(Event(0).tTime, vb::MakeDate(2005, 6, 7, 8, 9, 10));
    EXPECT_EQ(Event(1).sText, Text60(QStringLiteral("Fetal movement")));
    EXPECT_EQ(Event(2).sText, Text60(QStringLiteral("A mark text that is longer tha")));
    EXPECT_EQ(Event(3).tTime, vb::kNullDate);
    EXPECT_EQ(Event(3).sText, Text60(QStringLiteral("Mark 4")));
}

TEST_F(TraceTest, Version23IdAndNameKeepCharactersOutsideTheCodePage) {
    vb::SetCodePage("WINDOWS-1252");
    const std::array<QByteArray, 4> chans{Pattern(2, 1), Pattern(2, 2), Pattern(2, 3), Pattern(2, 4)};
    ASSERT_TRUE(
        Load(testsupport::BuildTrc23(QStringLiteral("\u738b-7"), QStringLiteral("Zo\u00eb \u738b\u82b3"),
                                     testsupport::PackedDate(2005, 6, 7, 8, 9, 10), 0, chans, {})));
    EXPECT_EQ(exam.sID, QStringLiteral("\u738b-7"));
    EXPECT_EQ(exam.sName, QStringLiteral("Zo\u00eb \u738b\u82b3"));
    vb::SetCodePage({});
}

TEST_F(TraceTest, Version23StartOutsideItsYearsIsTheNullDate) {
    const std::array<QByteArray, 4> chans{Pattern(2, 1), Pattern(2, 2), Pattern(2, 3), Pattern(2, 4)};
    // One year on each side of the accepted range. The load still succeeds, and the record-start
    // mark gets the same null date as the recording.
    for (const int year : {1949, 2100}) {
        ASSERT_TRUE(Load(testsupport::BuildTrc23(
            QString(), QString(), testsupport::PackedDate(year, 1, 2, 3, 4, 5), 0, chans, {})));
        EXPECT_EQ(exam.tStart, vb::kNullDate) << year;
        EXPECT_EQ(Event(0).tTime, vb::kNullDate) << year;
    }
}

TEST_F(TraceTest, Version22WithAFullListLeavesRoomForTheStartMark) {
    TrcContent c;
    for (int i = 0; i < 4; ++i) c.channels[static_cast<size_t>(i)] = Pattern(3, i);
    // The file alone brings 1024 marks. The count stays at 1024 with the record-start mark in
    // first place, so only 1023 of the file's marks are kept. They are all alike, so the test does
    // not tell which one is left out.
    for (int i = 0; i < 1024; ++i) c.events.push_back({3, 45000.0, 1, "e"});
    ASSERT_TRUE(Load(testsupport::BuildTrcBlocks(22, c)));
    EXPECT_EQ(events->Count(), 1024);
    EXPECT_EQ(Event(0).nID, 10);
}

// Version 2.0 data fills channels 0 and 2. The exist flags set by the load decide what is saved,
// so channels that hold only 0xff get no block: 2 x 30 dots follow the 4096-byte head, and then
// one 76-byte mark.
TEST_F(TraceTest, Version20SavesOnlyItsTwoChannels) {
    TrcContent c;
    c.channels[0] = Pattern(30, 1);
    c.channels[2] = Pattern(30, 2);
    ASSERT_TRUE(Load(testsupport::BuildTrcBlocks(20, c)));
    EXPECT_EQ(exam.nFHR1Exist, 1);
    EXPECT_EQ(exam.nFHR2Exist, 0);
    EXPECT_EQ(exam.nUAExist, 1);
    EXPECT_EQ(exam.nAFMExist, 0);
    ASSERT_TRUE(trc.SaveToFile(Path("20.trc")));
    EXPECT_EQ(QFileInfo(Path("20.trc")).size(), 4096 + 60 + 76);  // two blocks and the start mark
}

TEST_F(TraceTest, Version26ChecksItsLengthWith36ByteMarks) {
    TrcContent c;
    c.flags = {1, 0, 0, 1, 1, 1};  // the maternal flags of a 2.6 file mean nothing
    c.channels[0] = Pattern(20, 1);
    c.channels[3] = Pattern(20, 4);
    c.events = {{3, 45000.0, 4, "twenty characters.."}, {9, 45000.1, 5, ""}};
    const QByteArray file = testsupport::BuildTrc2627(6, c);
    // Two flagged blocks of 20 and two marks of 36 bytes follow the 1024-byte head. The flags in
    // the last two places add no blocks.
    ASSERT_EQ(file.size(), 1024 + 40 + 72);
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(Channel(3), Pattern(20, 4));
    EXPECT_EQ(Channel(1), QByteArray(20, '\xff'));
    EXPECT_EQ(Event(0).sText, Text60(QStringLiteral("twenty characters..")));
    EXPECT_EQ(exam.nMHRExist, 0);
    EXPECT_EQ(exam.nMSpO2Exist, 0);
    // The length has to match exactly, so one extra byte at the end is enough to refuse the file.
    EXPECT_FALSE(Load(file + "x"));
}

TEST_F(TraceTest, OlderFileSavedAgainBecomesVersion30AndKeepsItsOldTexts) {
    TrcContent c;
    for (int i = 0; i < 4; ++i) c.channels[static_cast<size_t>(i)] = Pattern(8, i);
    c.nDotPerSecond = 2;
    // The texts are written into the old head by offset. Diagnosis and bed number must survive the
    // load, and then turn up in the saved file both at these old offsets and at the further ones
    // that version 3.0 uses.
    c.editHead = [](QByteArray& f) {
        testsupport::PutText(f, 344, 100, "old diagnosis");
        testsupport::PutText(f, 452, 10, "bed 5");
        testsupport::PutText(f, 136, 60, "Old Name");
    };
    ASSERT_TRUE(Load(testsupport::BuildTrcBlocks(24, c)));
    EXPECT_EQ(exam.sDiagnose, QStringLiteral("old diagnosis"));
    EXPECT_EQ(exam.sBedNo, QStringLiteral("bed 5"));
    ASSERT_TRUE(trc.SaveToFile(Path("new.trc")));
    const QByteArray b = testsupport::ReadFile(Path("new.trc"));
    EXPECT_EQ(GetLong(b, 4), 4096);
    EXPECT_EQ(GetLong(b, 8), 3);
    EXPECT_EQ(GetLong(b, 12), 0);
    // The saved head describes the halved data and not the source: eight dots at two per second
    // became four at one per second, so 502 holds 1 and 444 holds 4.
    EXPECT_EQ(GetLong(b, 502), 1);
    EXPECT_EQ(GetLong(b, 444), 4);
    EXPECT_EQ(b.mid(344, 13), "old diagnosis");
    // The bed number is padded with blanks to its full ten characters.
    EXPECT_EQ(b.mid(452, 10), "bed 5     ");
    EXPECT_EQ(b.mid(766, 5), "bed 5");
    EXPECT_EQ(b.mid(1024, 13), "old diagnosis");
    trc.SetFileName(Path("new.trc"));
    EXPECT_EQ(trc.GetFileVer(), 30);
}

// The store keeps 50 of the 80 dots, but the marks must be looked for by the file's own count,
// behind 4 x 80 bytes and not 4 x 50. The mark at dot 70 is kept although it points past the last
// stored dot.
TEST_F(TraceTest, OldVersionsAreCappedAtTheStoreCapacity) {
    conMaxCTGDot = 50;
    Bind();
    TrcContent c;
    for (int i = 0; i < 4; ++i) c.channels[static_cast<size_t>(i)] = Pattern(80, i);
    c.events = {{3, 45000.0, 70, "late"}};
    ASSERT_TRUE(Load(testsupport::BuildTrcBlocks(22, c)));
    EXPECT_EQ(ctg->Count(), 50);
    EXPECT_EQ(Channel(2), Pattern(50, 2));
    EXPECT_EQ(Event(1).sText, Text60(QStringLiteral("late")));  // found behind the full blocks
}

// Heads that promise more than the file holds: every older reader refuses them whole.
struct Lying {
    const char* name;
    std::function<QByteArray()> build;
};

class LyingOldHead : public TraceTest, public ::testing::WithParamInterface<Lying> {};

// A refusal must leave nothing loaded, even with the stores filled beforehand, and must be logged.
// The log text is streamed into the message so a failing case shows what was written instead.
TEST_P(LyingOldHead, IsRefusedWithNothingLoaded) {
    FillStores();
    EXPECT_FALSE(Load(GetParam().build()));
    ExpectNothingLoaded();
    EXPECT_TRUE(Log().contains(QStringLiteral(" : read fail!"))) << Log().toStdString();
}

// A sound recording of four channels with n dots and one mark, which the cases below then damage
// in one place each.
TrcContent Four(int n) {
    TrcContent c;
    for (int i = 0; i < 4; ++i) c.channels[static_cast<size_t>(i)] = Pattern(n, i);
    c.events = {{3, 45000.0, 1, "m"}};
    return c;
}

// The first case keeps 1200 bytes, while a 1024-byte head and four blocks of 50 already need 1224,
// so it ends inside the blocks. The second loses ten bytes from its mark, with all blocks intact.
INSTANTIATE_TEST_SUITE_P(
    Files, LyingOldHead,
    ::testing::Values(
        Lying{"v24_truncated", [] { return testsupport::BuildTrcBlocks(24, Four(50)).left(1200); }},
        Lying{"v22_marks_cut_off", [] { return testsupport::BuildTrcBlocks(22, Four(50)).chopped(10); }},
        Lying{"v21_dot_count_beyond_the_file",
              [] {
                  QByteArray f = testsupport::BuildTrcBlocks(21, Four(50));
                  // Just below the largest 32-bit value: three blocks of this size exceed the
                  // 32-bit range, so a length summed in 32 bits would wrap around.
                  testsupport::PutLong(f, 444, 0x7FFFFFF0);
                  return f;
              }},
        Lying{"v20_negative_head_length",
              [] {
                  QByteArray f = testsupport::BuildTrcBlocks(20, Four(50));
                  // Offset 4 holds the head length. A negative one would place blocks before the
                  // start of the file.
                  testsupport::PutLong(f, 4, -5000);
                  return f;
              }},
        Lying{"v10_event_count_beyond_the_file",
              [] {
                  auto c = Four(50);
                  // The head announces 900 marks while the file carries the single one from Four.
                  c.nEventCount = 900;
                  return testsupport::BuildTrcBlocks(10, c);
              }},
        Lying{"v23_marks_cut_off",
              [] {
                  const std::array<QByteArray, 4> ch{Pattern(5, 1), Pattern(5, 2), Pattern(5, 3),
                                                     Pattern(5, 4)};
                  // One missing byte at the end of the only mark is enough for a refusal.
                  return testsupport::BuildTrc23({}, {}, testsupport::PackedDate(2005, 1, 1, 0, 0, 0), 0, ch,
                                                 {{3, QByteArray(8, '\0'), 0, "x"}})
                      .chopped(1);
              }},
        // Head length and dot count balance the length check; the block would start inside the head.
        Lying{"v27_head_length_inside_the_head",
              [] {
                  TrcContent c;
                  c.flags = {1, 0, 0, 0, 0, 0};
                  c.channels[0] = Pattern(24, 1);
                  // The length check sees 1000 + 48 = 1048, the same as the real 1024 + 24, so it
                  // passes. The refusal has to come from the head length, which would start the
                  // block 24 bytes before the head ends.
                  c.nHeadLen = 1000;
                  c.nDotCount = 48;
                  return testsupport::BuildTrc2627(7, c);
              }},
        // A head length below 1024 makes the pair count exceed what follows the head.
        Lying{"v09_head_length_below_the_head",
              [] {
                  QByteArray f = testsupport::BuildTrc09(Pattern(10, 1), Pattern(10, 2));
                  // The file has 1024 + 20 bytes. Counted from a head length of 100 that gives 944
                  // / 2 = 472 pairs, but only ten follow the real head.
                  testsupport::PutLong(f, 4, 100);
                  return f;
              }}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
