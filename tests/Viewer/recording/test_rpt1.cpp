// The analysis-result file: layout of version 1.0, the old text format and the failure paths.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Viewer/recording/RecordingFile.h"
#include "Viewer/recording/clsCTGExpInfo.h"
#include "Viewer/recording/clsCTGPeak.h"
#include "Viewer/recording/clsRpt1.h"
#include "common/mdlFunLib.h"
#include "tests/Viewer/recording/FileTestHelpers.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TraceBuilders.h"

namespace {

using testsupport::GetDate;
using testsupport::GetLong;

// The record, the peak list and the file object are separate; SetUp hands the first two to rpt, so
// a test fills info and peaks, lets rpt save or load, and then looks at the same two objects. env
// and clock stand before the others because members are built in the order of declaration and
// destroyed in reverse.
class Rpt1File : public ::testing::Test {
protected:
    testsupport::TestEnv env;
    testsupport::FakeClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 15, 0))};
    clsCTGExpInfo info;
    cltCTGPeak peaks;
    clsRpt1 rpt;

    void SetUp() override {
        rpt.SetCTGExpInfo(info);
        rpt.SetCTGPeakList(peaks);
    }
    [[nodiscard]] QString Path(const QString& name) const { return env.DataDir() + u'/' + name; }
    static QString Log() { return recordingtest::ErrorLogText(); }
    // The seven fields get base + 1 to base + 7 in the order of the file's blocks. With bases 0,
    // 10 and 20 no value occurs twice, so a number found in the file tells both its peak and its
    // field.
    void AddPeak(int32_t base) {
        clsCTGPeak* p = peaks.Add();
        p->nStyle = base + 1;
        p->nStyleEx = base + 2;
        p->nStart = base + 3;
        p->nKeep = base + 4;
        p->nHeight = base + 5;
        p->nMidValPtr = base + 6;
        p->nMidVal = base + 7;
    }
    // The ASSERT lines leave only this helper when they fail, and the calling test still runs on
    // with a half-filled record.
    void FillResult() {
        info.nStartDotPtr = 120;
        info.tStart = vb::MakeDate(2024, 3, 5, 8, 0, 0);
        info.nTimeLen = 1200;
        info.fFHRGoodRate = 0.75F;
        info.fUAGoodRate = 0.5F;
        info.nFHRBaseline = 140;
        info.nAccCount = 3;
        info.nCervix = 4;
        info.nLTVRange = 25;
        info.nLTVFreq = 6;
        info.fSTVms = 7.25F;
        info.fSTVbpm = 1.5F;
        info.nGradeStandard = 3;
        info.sExamStyle = QStringLiteral("NST");
        // 26 characters for a field of 20 bytes, so a save has to cut it.
        info.sExamResult = QStringLiteral("Reactive, a very long text");
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(info.SetResult(i, QStringLiteral("item %1").arg(i)));
            // Gives the grades 0, 1, 2, 0, 1, 2.
            ASSERT_TRUE(info.SetGrade(i, i % 3));
        }
        info.nTotalGrade = 8;
        info.tDoGrade = vb::MakeDate(2024, 3, 5, 9, 0, 0);
    }
};

TEST_F(Rpt1File, ThreePeaksMakeTheLayoutAndLoadBackUnchanged) {
    FillResult();
    for (int k = 0; k < 3; ++k) AddPeak(10 * k);
    const QString f = Path("a.rpt1");
    ASSERT_TRUE(rpt.SaveAsFile(f));
    const QByteArray b = testsupport::ReadFile(f);
    // Three peaks of seven 4-byte numbers make the 84 bytes behind the head.
    ASSERT_EQ(b.size(), 1024 + 84);
    EXPECT_EQ(b.left(4), "rpt1");
    EXPECT_EQ(GetLong(b, 4), 1024);
    EXPECT_EQ(GetLong(b, 8), 1);
    EXPECT_EQ(GetLong(b, 12), 0);
    EXPECT_EQ(GetLong(b, 16), 120);
    EXPECT_EQ(GetDate(b, 20), vb::MakeDate(2024, 3, 5, 8, 0, 0));
    EXPECT_EQ(GetLong(b, 28), 1200);
    EXPECT_EQ(GetLong(b, 44), 140);
    EXPECT_EQ(GetLong(b, 120), 25);
    EXPECT_EQ(GetLong(b, 124), 6);
    EXPECT_EQ(GetLong(b, 136), 3);
    EXPECT_EQ(b.mid(140, 20), "NST                 ");
    EXPECT_EQ(b.mid(160, 20), "Reactive, a very lon");  // cut at 20
    // Six texts of 20 bytes fill 180 to 299, and the six grades follow from 300 to 323.
    EXPECT_EQ(b.mid(180 + 20 * 5, 20), "item 5              ");
    EXPECT_EQ(GetLong(b, 300 + 4 * 5), 2);
    EXPECT_EQ(GetLong(b, 324), 8);
    EXPECT_EQ(GetDate(b, 328), vb::MakeDate(2024, 3, 5, 9, 0, 0));
    EXPECT_EQ(GetLong(b, 336), 4);
    // The blank rest runs up to the end of the head: 340 + 684 = 1024.
    EXPECT_EQ(b.mid(340, 684), QByteArray(684, ' '));
    // Seven blocks of three: all nStyle values first, then all nStyleEx values ...
    for (int k = 0; k < 7; ++k)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(GetLong(b, 1024 + 4 * (3 * k + i)), 10 * i + k + 1) << k << i;

    // A second set of objects, so that the values checked below can come only from the file.
    clsCTGExpInfo info2;
    cltCTGPeak peaks2;
    clsRpt1 rpt2;
    rpt2.SetCTGExpInfo(info2);
    rpt2.SetCTGPeakList(peaks2);
    rpt2.Init(f);
    ASSERT_TRUE(rpt2.LoadFile());
    ASSERT_EQ(peaks2.Count(), 3);
    // Item counts from 1: the second peak has base 10, which gives 10 + 1, and the third has base
    // 20, which gives 20 + 7.
    EXPECT_EQ(peaks2.Item(2)->nStyle, 11);
    EXPECT_EQ(peaks2.Item(3)->nMidVal, 27);
    EXPECT_EQ(info2.nStartDotPtr, 120);
    EXPECT_EQ(info2.nLTVRange, 25);
    EXPECT_EQ(info2.nLTVFreq, 6);
    EXPECT_FLOAT_EQ(info2.fFHRGoodRate, 0.75F);
    EXPECT_FLOAT_EQ(info2.fSTVms, 7.25F);
    EXPECT_EQ(info2.sExamResult, QStringLiteral("Reactive, a very lon"));
    EXPECT_EQ(info2.GetResult(3), QStringLiteral("item 3"));
    EXPECT_EQ(info2.GetGrade(4), 1);
    EXPECT_EQ(info2.nTotalGrade, 8);
    // Saving what was loaded gives the same bytes.
    ASSERT_TRUE(rpt2.SaveToFile(Path("b.rpt1")));
    // The texts came back already cut to 20, so cutting and padding them again changes nothing.
    EXPECT_EQ(testsupport::ReadFile(Path("b.rpt1")), b);
    EXPECT_EQ(Log(), QString());
}

TEST_F(Rpt1File, ResultWithoutPeaksKeepsItsScores) {
    const QString f = Path("c.rpt12");
    // The file exists beforehand with other content; a size of exactly 1024 after the save shows
    // that it was replaced and not appended to.
    testsupport::WriteFile(f, "old content");
    FillResult();
    ASSERT_TRUE(rpt.SaveAsFile(f));
    EXPECT_EQ(QFileInfo(f).size(), 1024);
    // Clears the record so that the scores below must be read from the file. The load needs no
    // Init, because SaveAsFile has left rpt with the name it saved under.
    info.Reset();
    ASSERT_TRUE(rpt.LoadFile());
    EXPECT_EQ(peaks.Count(), 0);
    EXPECT_EQ(info.nTotalGrade, 8);
    EXPECT_EQ(info.GetResult(0), QStringLiteral("item 0"));
}

TEST_F(Rpt1File, PeakCountComesFromTheLength) {
    // 30 bytes after the head: one peak, the remainder ignored.
    std::vector<testsupport::Rpt1Peak> one(1);
    // The values stand in the order of the seven blocks, from nStyle to nMidVal.
    one[0].v = {clsCTGPeak::kContraction, 0, 100, 60, 35, 130, 40};
    // Offset 336 holds nCervix, the last number before the blank rest of the head.
    QByteArray b = testsupport::BuildRpt1(1, 0, one, [](QByteArray& h) { testsupport::PutLong(h, 336, 7); });
    // Two stray bytes after the 28 of the peak: 30 / 28 gives 1.
    b.append("\x01\x02", 2);
    const QString f = Path("d.rpt1");
    testsupport::WriteFile(f, b);
    rpt.Init(f);
    ASSERT_TRUE(rpt.LoadFile());
    ASSERT_EQ(peaks.Count(), 1);
    EXPECT_EQ(peaks.Item(1)->nStyle, 4);
    EXPECT_EQ(peaks.Item(1)->nStart, 100);
    EXPECT_EQ(peaks.Item(1)->nMidVal, 40);
    EXPECT_EQ(info.nCervix, 7);
}

TEST_F(Rpt1File, LoadedFileIsSavedInTheCurrentLayoutWithEveryPeak) {
    // Three peaks' worth of blocks behind a head whose length field says 1052: the length gives two.
    std::vector<testsupport::Rpt1Peak> three(3);
    // The file is 1024 + 84 = 1108 bytes long, and (1108 - 1052) / 28 = 2.
    for (int i = 0; i < 3; ++i) three[static_cast<size_t>(i)].v = {i + 1, 0, 100 * i, 60, 35, 0, 0};
    const QString f = Path("h.rpt1");
    testsupport::WriteFile(f, testsupport::BuildRpt1(1, 0, three, [](QByteArray& h) {
                               // The load takes the file in spite of these four letters; the save
                               // below puts the proper ones in their place.
                               testsupport::PutText(h, 0, 4, "RPT?");
                               testsupport::PutLong(h, 4, 1052);
                           }));
    rpt.Init(f);
    ASSERT_TRUE(rpt.LoadFile());
    ASSERT_EQ(peaks.Count(), 2);
    // What the first load made of the blocks is the reference for the later rounds, not the values
    // put into the file.
    std::vector<int32_t> styles;
    for (int i = 1; i <= 2; ++i) styles.push_back(peaks.Item(i)->nStyle);
    // Saved and loaded again, twice: the peaks stay.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(rpt.SaveFile());
        const QByteArray b = testsupport::ReadFile(f);
        EXPECT_EQ(b.left(4), "rpt1");
        // The head length must be written anew. If 1052 were kept in front of blocks that start at
        // 1024, the next load would count (1080 - 1052) / 28 = 1 peak and lose one with the save.
        EXPECT_EQ(GetLong(b, 4), 1024);
        EXPECT_EQ(b.size(), 1024 + 2 * 28);
        ASSERT_TRUE(rpt.LoadFile());
        ASSERT_EQ(peaks.Count(), 2) << round;
        for (int i = 1; i <= 2; ++i) EXPECT_EQ(peaks.Item(i)->nStyle, styles[static_cast<size_t>(i - 1)]);
    }
}

TEST_F(Rpt1File, OldTextFormatLoadsAndSavesAsVersionOne) {
    const QString f = Path("e.rpt1");
    // Thirteen items separated by commas or line ends: five quoted results, five grades, then
    // nCervix, the total grade and the date between number signs.
    testsupport::WriteFile(
        f, "\"140 bpm\",\"10 bpm\",\"3\",\"0\",\"2\"\r\n2,2,1,2,2\r\n5,9,#2003-11-20 16:45:00#\r\n");
    // Set to another value than the 1 expected after the load, so that a load which leaves the
    // field alone is noticed.
    info.nGradeStandard = 3;
    rpt.Init(f);
    ASSERT_TRUE(rpt.LoadFile());
    EXPECT_EQ(info.GetResult(0), QStringLiteral("140 bpm"));
    EXPECT_EQ(info.GetResult(4), QStringLiteral("2"));
    EXPECT_EQ(info.GetResult(5), QString());
    EXPECT_EQ(info.GetGrade(2), 1);
    EXPECT_EQ(info.GetGrade(5), 0);  // not in the old format: the zero of a new head
    EXPECT_EQ(info.nCervix, 5);
    EXPECT_EQ(info.nTotalGrade, 9);
    EXPECT_EQ(info.tDoGrade, vb::MakeDate(2003, 11, 20, 16, 45, 0));
    EXPECT_EQ(info.nGradeStandard, 1);
    // The only peak in the saved file, as the size of 1024 + 28 shows: the load itself brought
    // none.
    AddPeak(0);
    ASSERT_TRUE(rpt.SaveFile());
    const QByteArray b = testsupport::ReadFile(f);
    EXPECT_EQ(GetLong(b, 8), 1);
    EXPECT_EQ(GetLong(b, 12), 0);
    EXPECT_EQ(GetLong(b, 136), 1);
    EXPECT_EQ(b.size(), 1024 + 28);
}

// Null bytes mean that no file is written at all, while an empty but non-null array makes a file
// of length 0. The flag tells whether the refusal leaves an entry in the error log.
struct BadFile {
    const char* name;
    QByteArray bytes;
    bool logged;
};

class Rpt1Refused : public Rpt1File, public ::testing::WithParamInterface<BadFile> {};

TEST_P(Rpt1Refused, NothingStaysBehind) {
    const QString f = Path("bad.rpt1");
    if (!GetParam().bytes.isNull()) testsupport::WriteFile(f, GetParam().bytes);
    // Record and list are filled before the load, so the checks prove that a refused file also
    // clears what was there before.
    FillResult();
    AddPeak(0);
    rpt.Init(f);
    EXPECT_FALSE(rpt.LoadFile());
    EXPECT_EQ(peaks.Count(), 0);
    EXPECT_EQ(info.nTotalGrade, -1);
    EXPECT_EQ(info.GetResult(0), QString());
    // FillResult had set 3, so the 2 comes from the clearing too.
    EXPECT_EQ(info.nGradeStandard, 2);
    EXPECT_EQ(!Log().isEmpty(), GetParam().logged) << Log().toStdString();
}

std::vector<testsupport::Rpt1Peak> TwoPeaks() {
    return std::vector<testsupport::Rpt1Peak>(2);
}

// The name becomes part of the test's name, for which GoogleTest takes only letters, digits and
// underscores, without duplicates.
INSTANTIATE_TEST_SUITE_P(
    Files, Rpt1Refused,
    ::testing::Values(
        BadFile{"missing", QByteArray(), false}, BadFile{"empty", QByteArray(""), false},
        // A head that claims version 1.0 but is cut short.
        BadFile{"short_head", testsupport::BuildRpt1(1, 0, {}).left(1000), true},
        // A head length of 0 makes the length promise 37 peaks that are not there.
        BadFile{
            "lying_head_length",
            testsupport::BuildRpt1(1, 0, TwoPeaks(), [](QByteArray& h) { testsupport::PutLong(h, 4, 0); }),
            true},
        // Version 2.0 is not the binary format: read as text it has too few items.
        BadFile{"version_2_0", testsupport::BuildRpt1(2, 0, TwoPeaks()), true},
        BadFile{"bad_date", QByteArray("\"a\",\"b\",\"c\",\"d\",\"e\",1,2,3,4,5,6,7,#not a date#\n"), true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Rpt1File, FailedWriteKeepsTheOldFile) {
    const QString f = Path("g.rpt1");
    const QByteArray old = testsupport::BuildRpt1(1, 0, std::vector<testsupport::Rpt1Peak>(3));
    testsupport::WriteFile(f, old);
    // 200 peaks need 1024 + 200 * 28 = 6624 bytes, well over the limit of 2048 set below, whereas
    // the old file has 1108.
    for (int k = 0; k < 200; ++k) AddPeak(k);
    bool ok = true;
    {
        // The limit lives only in this block, so that reading the file and the log afterwards
        // happens without it.
        testsupport::FileSizeLimit limit(2048);
        ASSERT_TRUE(limit.Active());
        ok = rpt.SaveToFile(f);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(testsupport::ReadFile(f), old);
    EXPECT_TRUE(Log().contains(QStringLiteral("Source : clsRpt1.SaveToFile")));
    EXPECT_TRUE(Log().contains(f + QStringLiteral(" : write fail!")));
}

// The digit is taken from the very end of the name, so the 1 of dev1 in front of the extension
// does not count. Without a name the channel is 2.
TEST(Rpt1Channel, FromTheLastCharacterOfTheName) {
    clsRpt1 r;
    EXPECT_EQ(r.FHRChannel(), 2);
    r.Init(QStringLiteral("/a/dev1.rpt1"));
    EXPECT_EQ(r.FHRChannel(), 1);
    r.Init(QStringLiteral("/a/dev1.rpt12"));
    EXPECT_EQ(r.FHRChannel(), 2);
    r.Reset();
    EXPECT_EQ(r.FileName(), QString());
}

}  // namespace
