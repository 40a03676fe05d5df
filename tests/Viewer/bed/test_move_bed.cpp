// Moving a recording from one live bed to another: what the target holds afterwards, the refusals
// (nothing to move, a store that would not fit, a time conflict), and failures of the joins, the
// companion files or the target's save, which leave both beds as they were.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <deque>

#include "Viewer/bed/MoveBed.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "common/mdlDefine.h"
#include "tests/Viewer/bed/AlarmFixture.h"
#include "tests/Viewer/bed/RecordingFill.h"
#include "tests/support/QStringPrint.h"

namespace {

using bedtest::DotValue;
using bedtest::Fhr1;
using bedtest::MarkRows;

constexpr int kYes = 6, kNo = 7;

// Message boxes answered from a script (OK boxes 1, questions No once the script is used up).
class ScriptedBox final : public platform::MsgBoxPort {
public:
    int MsgBoxEx(const QString& sPrompt, int nStyle, const QString& /*sTitle*/) override {
        shown.push_back(sPrompt);
        styles.push_back(nStyle);
        if (onShow) onShow();
        if (nStyle != 36) return 1;
        if (answers.empty()) return kNo;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<int> answers;
    QStringList shown;
    std::vector<int> styles;
    std::function<void()> onShow;
};

const char* const kFiles[] = {".trc", ".rpt1", ".rpt12", ".ptg"};

class MoveBedTest : public bedtest::AlarmWorld {
protected:
    MoveBedTest() {
        for (const auto& [n, t] :
             std::initializer_list<std::pair<int, const char*>>{{63, "Move bed"},
                                                                {129, "Events"},
                                                                {152, "Nothing to move."},
                                                                {153, "Too much data."},
                                                                {154, "Times overlap."},
                                                                {155, "Not moved."},
                                                                {156, "Move anyway?"},
                                                                {356, "CTG"},
                                                                {365, "NIBP"},
                                                                {377, "Trend"}})
            gLangStr[static_cast<size_t>(n)] = QString::fromUtf8(t);
        QDir().mkpath(env.DataDir());
        gAppAttr = new clsAppAttr();
        gAppAttr->nTimeConflictEn = -1;
        platform::SetMsgBoxPort(&box);
        clock.SetNow(QDateTime(QDate(2024, 4, 30), QTime(12, 0, 0)));
        S.Init(3, 0, clsDevice::kLive, true, env.DataDir() + QStringLiteral("/dev3"), QString());
        T.Init(5, 1, clsDevice::kLive, true, env.DataDir() + QStringLiteral("/dev5"), QString());
    }
    ~MoveBedTest() override {
        platform::SetMsgBoxPort(&env.msgBox);
        delete gAppAttr;
        gAppAttr = nullptr;
    }

    // Source: 1000 dots from 08:00; target: 500 dots from tTarget (default: a minute after the
    // source's end), each saved, with companion files of their own.
    void TwoRecordings(vb::Date tTarget = vb::MakeDate(2024, 4, 30, 8, 17, 40)) {
        bedtest::FillRecording(S, 1000, tSource);
        S.ExamInfo.sName = QStringLiteral("Anna");
        bedtest::FillRecording(T, 500, tTarget);
        T.ExamInfo.sName = QStringLiteral("Berta");
        ASSERT_TRUE(S.SaveFile());
        ASSERT_TRUE(T.SaveFile());
        Write(S.sFileName + ".rpt1", "source rpt1");
        Write(S.sFileName + ".ptg", "source ptg");
        Write(T.sFileName + ".rpt12", "target rpt12");
    }
    static void Write(const QString& sFile, const QByteArray& bytes) {
        QFile f(sFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Read(const QString& sFile) {
        QFile f(sFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // Everything a move could change on a bed, as text.
    static QStringList Describe(const clsDevice& bed) {
        QStringList out;
        QByteArray dots;
        for (uint8_t v : Fhr1(bed.CTG)) dots.append(static_cast<char>(v));
        out << "dots " + QString::number(bed.CTG.Count()) + " " + QString::fromLatin1(dots.toHex());
        for (const auto& m : MarkRows(bed.EventList))
            out << QStringLiteral("mark %1 %2 %3 %4")
                       .arg(m.nID)
                       .arg(m.nDot)
                       .arg(m.tTime, 0, 'f', 8)
                       .arg(m.sText);
        out << QStringLiteral("trend %1 %2")
                   .arg(bed.MVSTrend.Count())
                   .arg(bed.MVSTrend.GetStartTime(), 0, 'f', 8);
        out << QStringLiteral("nibp %1 %2")
                   .arg(bed.NIBPList.Count())
                   .arg(bed.NIBPList.GetStartTime(), 0, 'f', 8);
        out << QStringLiteral("alarms %1 %2").arg(bed.AlmMsgList.Count()).arg(bed.AlmMsgList.ShowLatest());
        out << "name " + bed.ExamInfo.sName;
        for (const char* ext : kFiles)
            out << QString::fromLatin1(ext) + " " + Read(bed.sFileName + ext).toHex();
        return out;
    }

    const vb::Date tSource = vb::MakeDate(2024, 4, 30, 8, 0, 0);
    ScriptedBox box;
    clsDevice S, T;
};

TEST_F(MoveBedTest, TheTargetTakesTheSourceInFrontOfItsOwnRecording) {
    TwoRecordings();
    const auto sourceMarks = MarkRows(S.EventList);
    const auto targetMarks = MarkRows(T.EventList);
    ASSERT_TRUE(movebed::MoveBed(S, T));
    EXPECT_TRUE(box.shown.isEmpty()) << box.shown.join("|").toStdString();

    // Source dots, one minute of empty dots, target dots.
    const auto v = Fhr1(T.CTG);
    ASSERT_EQ(v.size(), 1560U);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(v[i], DotValue(i)) << i;
    for (int i = 1000; i < 1060; ++i) ASSERT_EQ(v[i], 255) << i;
    for (int i = 0; i < 500; ++i) ASSERT_EQ(v[1060 + i], DotValue(i)) << i;

    // Source marks unchanged, the move mark right after the source's last dot, target marks shifted.
    const auto marks = MarkRows(T.EventList);
    ASSERT_EQ(marks.size(), sourceMarks.size() + 1 + targetMarks.size());
    for (size_t i = 0; i < sourceMarks.size(); ++i) EXPECT_EQ(marks[i].nDot, sourceMarks[i].nDot);
    const auto& mark = marks[sourceMarks.size()];
    EXPECT_EQ(mark.nID, 11);
    EXPECT_EQ(mark.nDot, 1000);
    EXPECT_EQ(mark.sText, "Move bed:3->5");
    EXPECT_EQ(mark.tTime, vb::MakeDate(2024, 4, 30, 12, 0, 0));
    for (size_t i = 0; i < targetMarks.size(); ++i) {
        EXPECT_EQ(marks[sourceMarks.size() + 1 + i].nDot, targetMarks[i].nDot + 1060);
        EXPECT_EQ(marks[sourceMarks.size() + 1 + i].sText, targetMarks[i].sText);
    }
    // The dots keep their wall-clock times on the target.
    EXPECT_EQ(T.DotTime(999), vb::AddSeconds(tSource, 999));
    EXPECT_EQ(T.DotTime(1060), vb::MakeDate(2024, 4, 30, 8, 17, 40));

    // Trend, NIBP list and alarm log in front of the target's; the exam record is the source's.
    EXPECT_EQ(T.MVSTrend.Count(), 15);
    EXPECT_EQ(T.MVSTrend.GetStartTime(), vb::AddSeconds(tSource, 50));
    EXPECT_EQ(T.NIBPList.Count(), 15);
    EXPECT_EQ(T.NIBPList.GetStartTime(), vb::AddSeconds(tSource, 50));
    ASSERT_EQ(T.AlmMsgList.Count(), 15);
    EXPECT_EQ(T.AlmMsgList.Item(1)->sMsg, "alarm 50");
    EXPECT_EQ(T.ExamInfo.sName, "Anna");

    // Companion files: exactly the source's.
    EXPECT_EQ(Read(T.sFileName + ".rpt1"), "source rpt1");
    EXPECT_EQ(Read(T.sFileName + ".ptg"), "source ptg");
    EXPECT_FALSE(QFileInfo::exists(T.sFileName + ".rpt12"));
    // The target's trace on disk holds the whole move.
    clsDevice reread;
    reread.Init(5, 1, clsDevice::kLive, true, T.sFileName, QString());
    EXPECT_EQ(reread.CTG.Count(), 1560);
    EXPECT_EQ(reread.EventList.Count(), T.EventList.Count());

    // The source is empty and its files are gone.
    EXPECT_EQ(S.CTG.Count(), 0);
    EXPECT_EQ(S.EventList.Count(), 0);
    EXPECT_EQ(S.MVSTrend.Count(), 0);
    EXPECT_EQ(S.AlmMsgList.Count(), 0);
    EXPECT_TRUE(S.ExamInfo.sName.isEmpty());
    for (const char* ext : kFiles) EXPECT_FALSE(QFileInfo::exists(S.sFileName + ext)) << ext;
}

TEST_F(MoveBedTest, AnEmptyTargetGetsTheSourceAndAMinuteOfGap) {
    bedtest::FillRecording(S, 300, tSource);
    const auto sourceMarks = MarkRows(S.EventList);
    ASSERT_TRUE(movebed::MoveBed(S, T));
    EXPECT_EQ(T.CTG.Count(), 360);
    const auto marks = MarkRows(T.EventList);
    ASSERT_EQ(marks.size(), sourceMarks.size() + 1);
    EXPECT_EQ(marks.back().nID, 11);
    EXPECT_EQ(marks.back().nDot, 300);
}

TEST_F(MoveBedTest, WithoutCTGTheListsMoveWithoutMarkOrGap) {
    (void)S.EventList.AddData(1, tSource, 0, QStringLiteral("dropped"));
    (void)S.MVSTrend.AddData(tSource, 80, 98, 120, 80, 93, 20, 180, 255);
    (void)S.NIBPList.AddData(tSource, 120, 80, 93);
    S.ExamInfo.sName = QStringLiteral("Anna");
    ASSERT_TRUE(movebed::MoveBed(S, T));
    EXPECT_EQ(T.CTG.Count(), 0);
    EXPECT_EQ(T.EventList.Count(), 0);
    EXPECT_EQ(T.MVSTrend.Count(), 1);
    EXPECT_EQ(T.NIBPList.Count(), 1);
    EXPECT_EQ(T.ExamInfo.sName, "Anna");
    EXPECT_EQ(S.EventList.Count(), 0);
}

TEST_F(MoveBedTest, MarksAndAlarmsAloneAreNothingToMove) {
    (void)S.EventList.AddData(1, tSource, 0, QStringLiteral("mark"));
    S.AlmMsgList.Add()->sMsg = QStringLiteral("alarm");
    const QStringList before = Describe(S);
    EXPECT_FALSE(movebed::MoveBed(S, T));
    EXPECT_EQ(box.shown, QStringList{"Nothing to move."});
    EXPECT_EQ(Describe(S), before);
    EXPECT_EQ(T.EventList.Count(), 0);
}

// Dots only, with their start mark, so one store can be filled to a boundary alone.
void Dots(clsDevice& bed, int32_t n, vb::Date tStart) {
    (void)bed.EventList.AddData(10, tStart, 0, QStringLiteral("start"));
    for (int32_t i = 0; i < n; ++i) (void)bed.CTG.AddData(DotValue(i), 255, 20, 0, 255, 255);
}

struct FitCase {
    const char* name;
    int32_t nExtraDots;    // dots beyond the CTG limit shared by both beds (0: exactly at it)
    int32_t nExtraMarks;   // marks beyond both beds' marks reaching conMaxEventCount
    const char* sRefusal;  // empty: the move goes ahead
};

class MoveBedFit : public MoveBedTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(MoveBedFit, BothBedsTogetherMustFitEveryStore) {
    const FitCase& c = GetParam();
    const int32_t nLimit = conMaxCTGDot - 2 * conCTGDotPerMinute;
    const int32_t nSource = 600;
    Dots(S, nSource, tSource);
    Dots(T, nLimit - nSource + c.nExtraDots, vb::AddSeconds(tSource, 3600));
    // Marks: both lists together reach conMaxEventCount + nExtraMarks (the start marks included).
    const int32_t nMarks = conMaxEventCount + c.nExtraMarks - S.EventList.Count() - T.EventList.Count();
    for (int32_t i = 0; i < nMarks; ++i) (void)T.EventList.AddData(1, tSource, 600, QStringLiteral("m"));
    const QStringList sBefore = Describe(S), tBefore = Describe(T);
    const bool moved = movebed::MoveBed(S, T);
    if (*c.sRefusal == '\0') {
        EXPECT_TRUE(moved);
        EXPECT_TRUE(box.shown.isEmpty());
        EXPECT_EQ(T.CTG.Count(), nLimit + c.nExtraDots + 60);
        return;
    }
    EXPECT_FALSE(moved);
    EXPECT_EQ(box.shown, QStringList{QString::fromUtf8(c.sRefusal)});
    EXPECT_EQ(Describe(S), sBefore);
    EXPECT_EQ(Describe(T), tBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveBedFit,
    ::testing::Values(
        FitCase{"CTGExactlyAtTheLimit", 0, -1, ""},
        FitCase{"CTGOneDotMore", 1, -1, "CTG\r\nToo much data.\r\nNot moved."},
        // The move mark needs a place of its own: both lists at conMaxEventCount do not take it.
        FitCase{"MarksLeavingRoomForTheMoveMark", -10, -1, ""},
        FitCase{"MarksExactlyAtTheLimit", -10, 0, "Events\r\nToo much data.\r\nNot moved."}),
    [](const auto& p) { return std::string(p.param.name); });

struct ConflictCase {
    const char* name;
    int nTimeConflictEn;
    int32_t nTargetAfter;  // seconds from the source's end to the target's start
    bool bTrendOverlap;
    std::vector<int> answers;
    bool bMoved;
    int nBoxes;
};

class MoveBedConflict : public MoveBedTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(MoveBedConflict, TheSourceMustEndBeforeTheTargetStarts) {
    const ConflictCase& c = GetParam();
    gAppAttr->nTimeConflictEn = c.nTimeConflictEn;
    Dots(S, 600, tSource);
    Dots(T, 300, vb::AddSeconds(tSource, 600 + c.nTargetAfter));
    (void)S.MVSTrend.AddData(vb::AddSeconds(tSource, 500), 80, 98, 120, 80, 93, 20, 180, 255);
    (void)T.MVSTrend.AddData(vb::AddSeconds(tSource, c.bTrendOverlap ? 400 : 700), 80, 98, 120, 80, 93, 20,
                             180, 255);
    box.answers.assign(c.answers.begin(), c.answers.end());
    const QStringList sBefore = Describe(S), tBefore = Describe(T);
    EXPECT_EQ(movebed::MoveBed(S, T), c.bMoved);
    EXPECT_EQ(static_cast<int>(box.shown.size()), c.nBoxes) << box.shown.join("|").toStdString();
    if (c.bMoved) return;
    EXPECT_EQ(Describe(S), sBefore);
    EXPECT_EQ(Describe(T), tBefore);
    if (c.nTimeConflictEn == 0) {
        EXPECT_EQ(box.shown.front(), "CTG\r\nTimes overlap.\r\nNot moved.");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveBedConflict,
    ::testing::Values(ConflictCase{"EqualEndAndStartIsNoConflict", -1, 0, false, {}, true, 0},
                      ConflictCase{"OverlapRefusedWithTheSwitchOff", 0, -1, false, {}, false, 1},
                      ConflictCase{"OverlapAcceptedWithYes", -1, -1, false, {kYes}, true, 1},
                      ConflictCase{"OverlapDeclined", -1, -1, false, {kNo}, false, 1},
                      ConflictCase{"YesToTheCTGThenNoToTheTrend", -1, -1, true, {kYes, kNo}, false, 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MoveBedTest, AStoreThatFillsWhileTheQuestionIsOpenIsRefusedBeforeAnyChange) {
    Dots(S, 600, tSource);
    Dots(T, 300, vb::AddSeconds(tSource, 500));
    const int32_t nMarks = conMaxEventCount - 1 - S.EventList.Count() - T.EventList.Count();
    for (int32_t i = 0; i < nMarks; ++i) (void)T.EventList.AddData(1, tSource, 0, QStringLiteral("m"));
    box.answers = {kYes};
    // The target goes on recording behind the question: one more mark takes the move mark's room.
    box.onShow = [this] {
        box.onShow = nullptr;
        (void)T.EventList.AddData(2, tSource, 300, QStringLiteral("movement"));
    };
    const QStringList sBefore = Describe(S);
    EXPECT_FALSE(movebed::MoveBed(S, T));
    ASSERT_EQ(box.shown.size(), 2);
    EXPECT_EQ(box.shown[1], "Events\r\nToo much data.\r\nNot moved.");
    EXPECT_EQ(Describe(S), sBefore);
    EXPECT_EQ(T.CTG.Count(), 300);
}

struct FaultCase {
    const char* name;
    const char* sBlocked;  // the target's file replaced by a folder, so it cannot be written
};

// Printed by its name, not its bytes: a test's name stays the same from run to run.
std::ostream& operator<<(std::ostream& os, const FaultCase& c) {
    return os << c.name;
}

class MoveBedFault : public MoveBedTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(MoveBedFault, AFailedStepLeavesBothBedsAsTheyWere) {
    TwoRecordings();
    const QString sBlocked = T.sFileName + QString::fromLatin1(GetParam().sBlocked);
    QFile::remove(sBlocked);
    ASSERT_TRUE(QDir().mkpath(sBlocked));
    const QStringList sBefore = Describe(S), tBefore = Describe(T);
    EXPECT_FALSE(movebed::MoveBed(S, T));
    // Told once; the source keeps its recording and its files, the target is as it was.
    ASSERT_EQ(box.shown.size(), 1);
    EXPECT_TRUE(box.shown.front().contains("MoveBed Fail!"));
    EXPECT_EQ(Describe(S), sBefore);
    EXPECT_EQ(Describe(T), tBefore);
    EXPECT_TRUE(QFileInfo(S.sFileName + ".trc").isFile());
    EXPECT_FALSE(QFileInfo::exists(T.sFileName + ".rpt1"));
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveBedFault,
                         ::testing::Values(FaultCase{"TargetTraceCannotBeSaved", ".trc"},
                                           FaultCase{"PartogramCannotBeCopied", ".ptg"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
