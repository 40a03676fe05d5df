// The partogram records and their file.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/recording/RecordingFile.h"
#include "Viewer/recording/clsPTG.h"
#include "common/mdlFunLib.h"
#include "tests/Viewer/recording/FileTestHelpers.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TraceBuilders.h"

namespace {

using testsupport::GetDate;
using testsupport::GetLong;

// Each test gets its own environment, a fixed clock and an empty list that already has its file
// name. The tests save and load through that list and check the result at three places: the raw
// bytes on disk, the reloaded entries and the error log. Nothing exists under the name until a
// test saves or writes it, so the case without a file needs no preparation.
class PtgFile : public ::testing::Test {
protected:
    testsupport::TestEnv env;
    testsupport::FakeClock clock{QDateTime(QDate(2024, 3, 5), QTime(11, 0, 7))};
    cltPTG list;

    void SetUp() override { list.sFileName = env.DataDir() + QStringLiteral("/dev3.ptg"); }
    static QString Log() { return recordingtest::ErrorLogText(); }
};

TEST_F(PtgFile, TwoEntriesMakeTheLayoutAndLoadBackInOrder) {
    clsPTG* a = list.Add();
    a->tTime = vb::MakeDate(2024, 3, 5, 6, 30, 0);
    a->fDilatation = 4.5F;
    a->fStation = -2.0F;
    a->sBP = QStringLiteral("120/80");
    a->nFHR = 142;
    a->sContraction = QStringLiteral("3 in 10 min");
    a->sRemarks = QString(45, u'r');  // cut at 40
    a->sDoctor = QStringLiteral("Dr. Nagy");
    list.Add(QStringLiteral("second"));  // the creation values
    ASSERT_TRUE(list.SaveFile());
    const QByteArray b = testsupport::ReadFile(list.sFileName);
    // A head of 1024 bytes and two records of 120 bytes each: 1024 + 2 * 120 = 1264.
    ASSERT_EQ(b.size(), 1264);
    EXPECT_EQ(b.left(4), "ptg ");
    EXPECT_EQ(GetLong(b, 4), 1024);
    EXPECT_EQ(GetLong(b, 8), 1);
    EXPECT_EQ(GetLong(b, 12), 0);
    // The number of records stands at offset 16 of the head; the refusal tests below put false
    // values in this field.
    EXPECT_EQ(GetLong(b, 16), 2);
    EXPECT_EQ(b.mid(20, 1004), QByteArray(1004, ' '));
    EXPECT_EQ(GetDate(b, 1024), vb::MakeDate(2024, 3, 5, 6, 30, 0));
    // Texts have a fixed width and are padded with spaces, so "120/80" fills bytes 16 to 35 of its
    // record.
    EXPECT_EQ(b.mid(1024 + 16, 20), "120/80              ");
    EXPECT_EQ(GetLong(b, 1024 + 36), 142);
    EXPECT_EQ(b.mid(1024 + 60, 40), QByteArray(40, 'r'));
    EXPECT_EQ(b.mid(1024 + 100, 20), "Dr. Nagy            ");
    // The second record starts at 1024 + 120 = 1144; its heart rate was never set and is stored as
    // 255.
    EXPECT_EQ(GetLong(b, 1144 + 36), 255);

    // A second list does the loading, so the values checked can only come from the file.
    cltPTG back;
    back.sFileName = list.sFileName;
    ASSERT_TRUE(back.LoadFile());
    ASSERT_EQ(back.Count(), 2);
    EXPECT_FLOAT_EQ(back.Item(1)->fDilatation, 4.5F);
    EXPECT_FLOAT_EQ(back.Item(1)->fStation, -2.0F);
    EXPECT_EQ(back.Item(1)->sContraction, QStringLiteral("3 in 10 min"));
    EXPECT_EQ(back.Item(1)->sRemarks, QString(40, u'r'));
    const clsPTG* fresh = back.Item(2);
    EXPECT_EQ(fresh->tTime, vb::kNullDate);
    EXPECT_FLOAT_EQ(fresh->fDilatation, -99.0F);
    EXPECT_FLOAT_EQ(fresh->fStation, -99.0F);
    EXPECT_EQ(fresh->nFHR, 255);
    EXPECT_TRUE(fresh->sBP.isEmpty() && fresh->sDoctor.isEmpty());
    // Saved again, the file is the same byte for byte.
    back.sFileName = env.DataDir() + QStringLiteral("/copy.ptg");
    ASSERT_TRUE(back.SaveFile());
    EXPECT_EQ(testsupport::ReadFile(back.sFileName), b);
}

TEST_F(PtgFile, AnEmptyListDeletesTheFile) {
    list.Add();
    ASSERT_TRUE(list.SaveFile());
    ASSERT_TRUE(QFileInfo::exists(list.sFileName));
    list.Remove(1);
    EXPECT_TRUE(list.SaveFile());
    EXPECT_FALSE(QFileInfo::exists(list.sFileName));
    EXPECT_TRUE(list.SaveFile());  // nothing to delete
}

// The seconds are dropped, not rounded: 06:30:59 still shows as 06:30.
TEST_F(PtgFile, ShowTimeIsToTheMinuteInTheUsersFormat) {
    clsAppAttr attr;
    attr.SetDateFormat(3);
    gAppAttr = &attr;
    clsPTG p;
    p.tTime = vb::MakeDate(2024, 3, 5, 6, 30, 59);
    EXPECT_EQ(p.ShowTime(), QStringLiteral("2024-03-05 06:30"));
    // The global points at a local object and must be cleared before that goes out of scope.
    gAppAttr = nullptr;
}

// The list takes over the entry without copying it, so the caller's raw pointer stays valid. Keys
// ignore case: "K" finds the entry added as "k", and adding it again gives null.
TEST_F(PtgFile, AddPTGAppendsTheEntryItself) {
    auto own = std::make_unique<clsPTG>();
    clsPTG* raw = own.get();
    EXPECT_EQ(list.AddPTG(std::move(own)), raw);
    EXPECT_EQ(list.Item(1), raw);
    clsPTG* keyed = list.Add(QStringLiteral("k"));
    EXPECT_EQ(keyed, list.Item(QStringLiteral("K")));
    EXPECT_EQ(list.Add(QStringLiteral("K")), nullptr);
}

// Null bytes mean that no file is written at all, while empty but non-null bytes make a file of
// length zero. The flag tells whether the refusal must leave text in the error log.
struct BadPtg {
    const char* name;
    QByteArray bytes;
    bool logged;
};

// PtgFile is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class PtgRefused : public PtgFile, public ::testing::WithParamInterface<BadPtg> {};

TEST_P(PtgRefused, LeavesAnEmptyList) {
    if (!GetParam().bytes.isNull()) testsupport::WriteFile(list.sFileName, GetParam().bytes);
    // An entry is present before the load, so the count of 0 below proves that a refused load
    // clears the list.
    list.Add();
    EXPECT_FALSE(list.LoadFile());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(GetLong(list.Head().Bytes(), 16), 0);
    EXPECT_EQ(!Log().isEmpty(), GetParam().logged) << Log().toStdString();
}

std::vector<testsupport::PtgRecord> Records(int n) {
    return std::vector<testsupport::PtgRecord>(static_cast<size_t>(n));
}

// Only a count that the file cannot hold is logged. Three records need 1024 + 3 * 120 = 1384
// bytes, but two end at 1264; for the huge count the size in bytes no longer fits in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Files, PtgRefused,
    ::testing::Values(BadPtg{"missing", QByteArray(), false}, BadPtg{"empty", QByteArray(""), false},
                      BadPtg{"version_1_1", testsupport::BuildPtg(Records(2), 1, 1), false},
                      BadPtg{"short_head", testsupport::BuildPtg({}).left(600), false},
                      // The head announces three records; the file holds two.
                      BadPtg{"count_beyond_the_end", testsupport::BuildPtg(Records(2), 1, 0, 3), true},
                      BadPtg{"huge_count", testsupport::BuildPtg(Records(1), 1, 0, 0x7FFFFFFF), true}),
    [](const auto& p) { return std::string(p.param.name); });

// Unlike a count that is too large, a negative one is no failure: the load succeeds with an empty
// list.
TEST_F(PtgFile, NegativeCountLoadsNothing) {
    testsupport::WriteFile(list.sFileName, testsupport::BuildPtg(Records(1), 1, 0, -4));
    EXPECT_TRUE(list.LoadFile());
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(PtgFile, FailedWriteKeepsTheOldFile) {
    const QByteArray old = testsupport::BuildPtg(Records(1));
    testsupport::WriteFile(list.sFileName, old);
    // Thirty records need 1024 + 30 * 120 = 4624 bytes, well over the limit of 2048 set below, so
    // the write must break off partway.
    for (int i = 0; i < 30; ++i) list.Add();
    // Starts as true so that the false checked later can only come from SaveFile; it is declared
    // outside the block because the limit ends with it.
    bool ok = true;
    {
        testsupport::FileSizeLimit limit(2048);
        ASSERT_TRUE(limit.Active());
        ok = list.SaveFile();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(testsupport::ReadFile(list.sFileName), old);
    EXPECT_TRUE(Log().contains(QStringLiteral("Source : cltPTG.SaveFile")));
}

}  // namespace
