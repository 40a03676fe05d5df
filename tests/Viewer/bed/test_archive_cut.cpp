// Cutting a recording on the bed: sections blanked or removed, the part before a dot dropped or
// archived as an exam of its own (the bed is cut only once that part is safely archived).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Viewer/bed/clsDevice.h"
#include "common/funlib/Files.h"
#include "common/funlib/FolderWalk.h"
#include "common/mdlDefine.h"
#include "tests/Viewer/bed/AlarmFixture.h"
#include "tests/Viewer/bed/FakeDatabase.h"
#include "tests/Viewer/bed/RecordingFill.h"
#include "tests/support/QStringPrint.h"

namespace {

using bedtest::DotValue;
using bedtest::Fhr1;
using bedtest::MarkRows;

// Gives each test a live bed with 1000 dots beginning at tStart, plus two analysis files beside
// it. Whether the .trc file appears and whether the analysis files survive tells the tests if a
// cut really changed the recording.
class CutTest : public bedtest::AlarmWorld {
protected:
    CutTest() {
        stem = env.ProgramDir() + QStringLiteral("/dev255");
        bed = std::make_unique<clsDevice>();
        bed->Init(255, 0, clsDevice::kLive, true, stem, QString());
        bedtest::FillRecording(*bed, 1000, tStart);
        bed->ExamInfo.sName = QStringLiteral("Anna");
        Touch(stem + QStringLiteral(".rpt1"));
        Touch(stem + QStringLiteral(".rpt12"));
    }
    // ASSERT macros return from the function they stand in, so they need a void function and
    // cannot be used directly in the constructor. A failure here ends only this helper, not its
    // caller.
    static void Touch(const QString& sFile) {
        QFile f(sFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The setup leaves no trace file, so its presence means that the cut itself saved the
    // recording; the short section case relies on that.
    [[nodiscard]] bool Saved() const { return QFileInfo::exists(stem + QStringLiteral(".trc")); }
    [[nodiscard]] bool AnalysisKept() const {
        return QFileInfo::exists(stem + QStringLiteral(".rpt1")) &&
               QFileInfo::exists(stem + QStringLiteral(".rpt12"));
    }

    // Initialised before the constructor body runs, so FillRecording already gets a valid start.
    const vb::Date tStart = vb::MakeDate(2024, 4, 30, 8, 0, 0);
    QString stem;
    std::unique_ptr<clsDevice> bed;
};

// Both ends of a section belong to it. 100 to 120 is 21 dots, which are blanked in place, so the
// count stays 1000. 100 to 400 is 301 dots, replaced by 30 null dots: 1000 - 301 + 30 = 729. A
// section touching either end of the recording leaves no null dots: 0 to 400 removes 401 and keeps
// 599.
struct SectCase {
    const char* name;
    int32_t nFrom, nTo;
    int32_t nCount;     // dots left
    int32_t nNullFrom;  // first null dot and how many
    int32_t nNulls;
    int32_t nFirstAfter;  // old dot now at nNullFrom + nNulls (-1: none)
    int32_t nMarkTimeOf;  // old dot whose time the new start mark carries (-1: no mark)
    bool bSaved;
};

class RemoveSect : public CutTest, public ::testing::WithParamInterface<SectCase> {};

TEST_P(RemoveSect, BlanksShortSectionsAndRemovesLongOnes) {
    // The expected times below add dot numbers to tStart as seconds, which holds only at one dot
    // per second.
    ASSERT_EQ(conCTGDotPerSecond, 1);
    const SectCase& c = GetParam();
    // Taken before the cut, to show later that blanking a short section leaves the number of marks
    // alone.
    const auto marksBefore = MarkRows(bed->EventList);
    bed->RemoveSect(c.nFrom, c.nTo);
    ASSERT_EQ(bed->CTG.Count(), c.nCount);
    const auto v = Fhr1(bed->CTG);
    // ASSERT rather than EXPECT, so that a shifted trace stops at its first wrong dot instead of
    // reporting hundreds.
    for (int32_t i = 0; i < c.nNullFrom; ++i) ASSERT_EQ(v[static_cast<size_t>(i)], DotValue(i)) << i;
    for (int32_t i = c.nNullFrom; i < c.nNullFrom + c.nNulls; ++i)
        ASSERT_EQ(v[static_cast<size_t>(i)], 255) << i;
    if (c.nFirstAfter >= 0) {
        EXPECT_EQ(v[static_cast<size_t>(c.nNullFrom + c.nNulls)], DotValue(c.nFirstAfter));
    }
    const auto marks = MarkRows(bed->EventList);
    if (c.nMarkTimeOf >= 0) {
        const int32_t nAt = c.nNullFrom + c.nNulls;
        // Looks for the start mark (nID 10) at the first dot after the null run, for example dot
        // 100 + 30 = 130. DotTime must agree with that mark, since the dots behind the gap can no
        // longer be timed from the original start.
        const auto it = std::find_if(marks.begin(), marks.end(),
                                     [&](const auto& m) { return m.nID == 10 && m.nDot == nAt; });
        ASSERT_NE(it, marks.end());
        EXPECT_EQ(it->tTime, vb::AddSeconds(tStart, c.nMarkTimeOf));
        EXPECT_EQ(bed->DotTime(c.nNullFrom + c.nNulls), vb::AddSeconds(tStart, c.nMarkTimeOf));
    } else {
        // Where no new start mark is due, the one the recording began with must be the only one.
        EXPECT_EQ(std::count_if(marks.begin(), marks.end(), [](const auto& m) { return m.nID == 10; }), 1);
    }
    if (!c.bSaved) {
        EXPECT_EQ(marks.size(), marksBefore.size());
    }
    EXPECT_EQ(Saved(), c.bSaved);
    EXPECT_EQ(AnalysisKept(), !c.bSaved);
}

INSTANTIATE_TEST_SUITE_P(
    OnAThousandDots, RemoveSect,
    ::testing::Values(SectCase{"ShortSectionBecomesNull", 100, 120, 1000, 100, 21, 121, -1, false},
                      SectCase{"InsideKeepsThirtyNullDots", 100, 400, 729, 100, 30, 401, 400, true},
                      SectCase{"LongInsideSection", 300, 800, 529, 300, 30, 801, 800, true},
                      SectCase{"UpToTheEndIsCutOff", 300, 999, 300, 300, 0, -1, -1, true},
                      SectCase{"FromTheStart", 0, 400, 599, 0, 0, 401, 400, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CutTest, ClearBeforeStartsTheRecordingAtTheCutDot) {
    // Dot 600 becomes dot 0, so everything tied to a dot moves down by 600: the mark of dot 650 is
    // expected at 50. The time of day stays, which is why the new start mark carries tStart plus
    // 600 seconds.
    bed->ClearBefore(600);
    ASSERT_EQ(bed->CTG.Count(), 400);
    EXPECT_EQ(Fhr1(bed->CTG).front(), DotValue(600));
    const auto marks = MarkRows(bed->EventList);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks[0].nID, 10);
    EXPECT_EQ(marks[0].nDot, 0);
    EXPECT_EQ(marks[0].tTime, vb::AddSeconds(tStart, 600));
    ASSERT_GE(marks.size(), 2U);
    EXPECT_EQ(marks[1].nDot, 50);  // old mark of dot 650
    EXPECT_EQ(marks[1].sText, "mark 650");
    // Trend, NIBP list and alarm log keep only what follows the cut.
    EXPECT_EQ(bed->MVSTrend.Count(), 4);
    EXPECT_EQ(bed->NIBPList.Count(), 4);
    EXPECT_EQ(bed->NIBPList.GetStartTime(), vb::AddSeconds(tStart, 650));
    EXPECT_EQ(bed->AlmMsgList.Count(), 4);
    EXPECT_TRUE(Saved());
    EXPECT_FALSE(AnalysisKept());
}

TEST_F(CutTest, CutBeforeToMovesTheFrontPartIntoAnotherBed) {
    clsDevice front;
    front.Init(255, 0, clsDevice::kArchive, false, env.ProgramDir() + QStringLiteral("/front"), QString());
    bed->GetExamInfo(QStringLiteral("test"));
    // The cut dot itself stays with the bed: the front gets dots 0 to 599 and the bed keeps 600 to
    // 999. The ten trend entries split 6 to 4 accordingly, and the front has its start mark
    // besides six others.
    bed->CutBeforeTo(front, 600);
    EXPECT_EQ(front.CTG.Count(), 600);
    EXPECT_EQ(Fhr1(front.CTG).back(), DotValue(599));
    EXPECT_EQ(front.EventList.Count(), 1 + 6);
    EXPECT_EQ(front.MVSTrend.Count(), 6);
    EXPECT_EQ(front.ExamInfo.nTimeLen, 600);
    EXPECT_EQ(front.ExamInfo.sName, "Anna");
    EXPECT_EQ(front.ExamInfo.sFilePath, "2024/04");
    EXPECT_EQ(bed->CTG.Count(), 400);
    EXPECT_EQ(bed->MVSTrend.Count(), 4);
}

// A bed whose file name is no text (an exam from an old station's code page) loses its analysis
// files at a cut like any other: they no longer match its recording.
TEST_F(CutTest, ACutDropsTheAnalysisFilesOfABedWhoseNameIsNoText) {
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // the last e would be read as part of the escape. The byte 0xE9 followed by a plain e is not
    // valid UTF-8, which makes the name impossible to decode as text.
    const QByteArray latin = mdlFunLib::PathBytes(env.ProgramDir()) +
                             "/Ren\xe9"
                             "e";
    const QString sStem = mdlFunLib::PathText(latin);
    clsDevice exam;
    exam.Init(255, 0, clsDevice::kLive, true, sStem, QString());
    bedtest::FillRecording(exam, 1000, tStart);
    for (const char* ext : {".rpt1", ".rpt12"}) {
        // Created through the system call with the raw bytes, so that no text conversion can alter
        // the name on its way to the disk.
        const int fd = ::open((latin + ext).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    exam.ClearBefore(600);
    EXPECT_EQ(exam.CTG.Count(), 400);
    for (const char* ext : {".rpt1", ".rpt12"})
        EXPECT_FALSE(mdlFunLib::EntryExists(sStem + QLatin1String(ext))) << ext << " kept";
    // (Qt's clean-up cannot name them.)
    for (const char* ext : {".trc", ".mvs", ".nbp", ".rpt1", ".rpt12", ".lock"})
        ::unlink((latin + ext).constData());
}

class ArchiveBeforeTest : public CutTest {
protected:
    ArchiveBeforeTest() {
        db.sArchive = env.DataDir() + QStringLiteral("/fmfiles");
        bed::SetDatabasePort(&db);
    }
    // The port is a plain pointer to the member db. It is cleared in the destructor body, which
    // runs before db is destroyed, so no later test can reach a dead database.
    ~ArchiveBeforeTest() override { bed::SetDatabasePort(nullptr); }
    bedtest::FakeDatabase db;
};

TEST_F(ArchiveBeforeTest, ArchivesTheFrontPartAndKeepsTheRestUnderAnEmptyPatient) {
    ASSERT_TRUE(bed->SaveArchiveBefore(600));
    ASSERT_EQ(db.rows.size(), 1U);
    const QString t = db.sArchive + u'/' + db.rows.at(1);
    // The folder follows the year and month in which the recording started, April 2024, while the
    // date within the name is a different one from the start day.
    EXPECT_EQ(db.rows.at(1), "2024/04/1-Anna-20240506");
    clsDevice archived;
    // A fresh device loads the exam from the archive path, so the counts below come from what was
    // written to disk and not from memory.
    archived.Init(255, 0, clsDevice::kArchive, false, t, QString());
    EXPECT_EQ(archived.CTG.Count(), 600);
    EXPECT_EQ(archived.ExamInfo.nTimeLen, 600);
    EXPECT_EQ(archived.MVSTrend.Count(), 6);
    EXPECT_EQ(bed->CTG.Count(), 400);
    EXPECT_TRUE(bed->ExamInfo.sName.isEmpty());
    EXPECT_EQ(MarkRows(bed->EventList).front().tTime, vb::AddSeconds(tStart, 600));
    EXPECT_TRUE(Saved());
    EXPECT_FALSE(AnalysisKept());
    // The front part's working copy lies nowhere near the bed's or the current folder.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("Dev256.trc"))));
    EXPECT_FALSE(QFileInfo::exists(env.ProgramDir() + QStringLiteral("/Dev256.trc")));
}

struct BeforeFailure {
    const char* name;
    bool bFailAdd;    // the database refuses the row
    bool bBlockFile;  // the trace cannot be written where the row says
    bool bOtherFile;  // another exam's recording stands where the row says: it is never written over
};

class ArchiveBeforeFails : public ArchiveBeforeTest, public ::testing::WithParamInterface<BeforeFailure> {};

// The row is asked for before the trace is written, so nAdds is 1 in every case. When the writing
// then fails, the row has to be taken back, and the bed must keep its dots, marks, trend, alarms
// and patient name.
TEST_P(ArchiveBeforeFails, LeavesTheBedAsItWasAndNoRow) {
    const BeforeFailure& c = GetParam();
    db.bFailAdd = c.bFailAdd;
    const QString sTaken = db.sArchive + QStringLiteral("/2024/04/1-Anna-20240506.trc");
    if (c.bBlockFile) {
        // A directory under the very name of the trace file makes it impossible to open that file
        // for writing.
        ASSERT_TRUE(QDir().mkpath(sTaken));
    }
    if (c.bOtherFile) {
        ASSERT_TRUE(QDir().mkpath(db.sArchive + QStringLiteral("/2024/04")));
        Touch(sTaken);
    }
    const auto marks = MarkRows(bed->EventList);
    EXPECT_FALSE(bed->SaveArchiveBefore(600));
    EXPECT_EQ(db.nAdds, 1);
    EXPECT_TRUE(db.rows.empty());
    EXPECT_EQ(bed->CTG.Count(), 1000);
    // Dot 599 is the last one of the part that would have been cut off.
    EXPECT_EQ(Fhr1(bed->CTG)[599], DotValue(599));
    EXPECT_EQ(MarkRows(bed->EventList).size(), marks.size());
    EXPECT_EQ(bed->MVSTrend.Count(), 10);
    EXPECT_EQ(bed->AlmMsgList.Count(), 10);
    EXPECT_EQ(bed->ExamInfo.sName, "Anna");
    EXPECT_TRUE(AnalysisKept());
    // A failure to write is shown; the database shows its own.
    EXPECT_EQ(env.msgBox.shown.size(), c.bBlockFile || c.bOtherFile ? 1U : 0U);
    if (c.bOtherFile) {
        QFile other(sTaken);
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        // Touch wrote a single "x", so any other content means that the file was replaced.
        EXPECT_EQ(other.readAll(), "x") << "another exam's recording was written over";
    }
}

// Each case sets exactly one flag, so a failing case points to one cause.
INSTANTIATE_TEST_SUITE_P(Failures, ArchiveBeforeFails,
                         ::testing::Values(BeforeFailure{"DatabaseRefuses", true, false, false},
                                           BeforeFailure{"TraceCannotBeWritten", false, true, false},
                                           BeforeFailure{"AnotherExamsFileStandsThere", false, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
