// The bed view's commands on a test bed with the real embedded database: their conditions and
// texts, the bed's lock file gone after every path (refusals and No answers included), archiving
// by command into a row, files and an emptied bed, clearing and cutting, the printed section, the
// outside analysis program's argument and the checks after archiving.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "Viewer/database/BedDatabase.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/mainwindow/ViewCommands.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "tests/Viewer/bed/RecordingFill.h"
#include "tests/Viewer/mainwindow/ViewControls.h"
#include "tests/Viewer/mainwindow/ViewWorld.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedGlobal.h"

namespace {

// The results of a Yes/No message box, numbered as in Windows. A test puts one in
// env.msgBox.answer, and each question the command asks then gets that same answer.
constexpr int kYes = 6, kNo = 7;

// Each test gets a fresh database, a live bed and a view of it. Commands run on the view as a user
// would start them, and the tests then look at what is left: the prompts shown, the lock file, the
// exam rows, the archive folder and the bed's own dots.
class Commands : public viewtest::ViewWorld {
protected:
    void SetUp() override {
        ViewWorld::SetUp();
        // The texts carry their own numbers, so a test can tell from the prompt which message was
        // chosen, whatever its real wording.
        for (int n : {110, 111, 114, 115, 116, 117, 118, 119, 120, 142, 147, 840})
            gLangStr[static_cast<size_t>(n)] = QStringLiteral("text %1").arg(n);
        database = std::make_unique<clsDB>();
        ASSERT_TRUE(database->bInitOK);
        // The archive lies inside the test's own data folder, where ArchivedFiles() lists it.
        database->sDBPath = env.DataDir() + QStringLiteral("/archive");
        gDB = database.get();
        port = std::make_unique<db::BedDatabase>(*database);
        bed::SetDatabasePort(port.get());
        // The real openers are copied before any is replaced. The copy serves TearDown, which puts
        // them back, and the tests that open the real windows through it.
        saved = viewcmd::ViewOpeners();
        // No figure for the free space: the archiving tests compare their prompts exactly, so a
        // disk warning that depended on the machine would break them.
        viewcmd::ViewOpeners().fixedDriveFree = [](const QString&) { return std::optional<int64_t>{}; };
        // No modal window in a test: each test that needs one opens its own.
        viewcmd::ViewOpeners().patient = nullptr;
        viewcmd::ViewOpeners().diagnose = nullptr;
        viewcmd::ViewOpeners().scoringReport = nullptr;
        viewcmd::ViewOpeners().partogram = nullptr;
        viewcmd::ViewOpeners().moveBed = nullptr;
        bed = Bed(clsDevice::kLive, 255, QStringLiteral("dev255"));
        view = View(bed);
    }
    // The global pointers are cleared before the objects behind them go, and the port goes before
    // the database it was built on.
    void TearDown() override {
        viewcmd::ViewOpeners() = saved;
        bed::SetDatabasePort(nullptr);
        gDB = nullptr;
        port.reset();
        database.reset();
        ViewWorld::TearDown();
    }
    // The defaults keep a command from asking more than the test is about: with a name there is no
    // question 114, and with bRecord off no question 115. The fixed start date decides the
    // archive's subfolder, 2026/03.
    void Fill(int32_t nDots, const QString& sName = QStringLiteral("Anna")) {
        bedtest::FillRecording(*bed, nDots, vb::MakeDate(2026, 3, 14, 8, 0, 0));
        bed->ExamInfo.sName = sName;
        bed->bRecord = false;
    }
    // The lock is a file beside the bed's own files, so its presence can be checked without asking
    // the device object.
    [[nodiscard]] bool Locked() const { return QFileInfo::exists(bed->sFileName + QStringLiteral(".lock")); }
    // The prompts in the order they were shown. Tests compare the whole list, so an extra question
    // fails as surely as a missing one.
    [[nodiscard]] std::vector<QString> Texts() const {
        std::vector<QString> t;
        for (const auto& s : env.msgBox.shown) t.push_back(s.sPrompt);
        return t;
    }
    // The number of exams in the database. The call fills three values, of which only the first is
    // wanted here.
    int32_t Rows() {
        int32_t n = 0, p = 0, t = 0;
        (void)database->Exam_GetInfo(n, p, t);
        return n;
    }
    // The files of the archive folder, relative to it.
    [[nodiscard]] QStringList ArchivedFiles() const {
        // Files directly in the folder come first, then those two levels down, year and month.
        // Within a folder they are sorted by name, which the archiving test relies on when it
        // expects .mvs, .nbp and .trc in that order.
        QStringList files;
        QDir dir(database->sDBPath);
        for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) files << f;
        for (const QString& y : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& m : QDir(dir.filePath(y)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                for (const QString& f : QDir(dir.filePath(y + u'/' + m)).entryList(QDir::Files, QDir::Name))
                    files << y + u'/' + m + u'/' + f;
        return files;
    }
    // Lengths are given in minutes times this, and the limits are tried with one dot more: dpm is
    // exactly a minute, dpm + 1 is just over it.
    const int32_t dpm = conCTGDotPerMinute;
    std::unique_ptr<clsDB> database;
    std::unique_ptr<db::BedDatabase> port;
    viewcmd::Openers saved;
    clsDevice* bed = nullptr;
    frmView* view = nullptr;
};

// Every command that takes the lock gives it back, also when it ends at a refusal or a No.
TEST_F(Commands, TheLockIsGoneAfterEveryPath) {
    // Ten minutes are above the limits for archiving and diagnosis, so no path ends early because
    // the trace is too short.
    Fill(10 * dpm);
    struct Path {
        const char* name;
        int answer;
        std::function<void()> run;
    };
    // The paths share one bed and run in this order. The first takes the name away and the second
    // gives it back, and the list of prompts at the end follows the same order.
    const Path paths[] = {
        {"SaveAll, No to the name question", kNo,
         [&] {
             bed->ExamInfo.sName.clear();
             view->CMD_SaveAll();
         }},
        {"SaveAll, No to the recording question", kNo,
         [&] {
             // With the name back, question 114 is skipped and the recording flag alone brings up
             // 115. The flag is taken off again so that the later paths don't meet it.
             bed->ExamInfo.sName = QStringLiteral("Anna");
             bed->bRecord = true;
             view->CMD_SaveAll();
             bed->bRecord = false;
         }},
        {"SaveBefore, No to 119", kNo, [&] { view->CMD_SaveBefore(2 * dpm); }},
        {"ClearAll, No", kNo, [&] { view->CMD_ClearAll(); }},
        {"ClearBefore, No", kNo, [&] { view->CMD_ClearBefore(2 * dpm); }},
        {"RemoveSelected, No", kNo,
         [&] {
             // A selection that starts after dot 0 is to be cut out of the middle. The next path
             // starts at dot 0, which is handled as clearing before the end; both ask 120.
             Ctl(view).CTGPic->nSelectStart = 100;
             Ctl(view).CTGPic->nSelectEnd = 200;
             view->CMD_RemoveSelected();
         }},
        {"RemoveSelected from dot 0, No", kNo,
         [&] {
             Ctl(view).CTGPic->nSelectStart = 0;
             Ctl(view).CTGPic->nSelectEnd = 200;
             view->CMD_RemoveSelected();
         }},
        {"Diagnose without its dialog", kNo, [&] { view->CMD_Diagnose(); }},
        {"Print without its dialog", kNo, [&] { view->CMD_Print(); }},
        {"Partogram without its window", kNo, [&] { view->CMD_Partogram(); }},
        {"PatientInfo without a dialog", kNo, [&] { view->CMD_PatientInfo(); }},
    };
    // The checks stand inside the loop, so a lock left behind or a lost dot is reported under the
    // path that caused it and not at the end.
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        env.msgBox.answer = p.answer;
        p.run();
        EXPECT_FALSE(Locked());
        EXPECT_EQ(bed->CTG.Count(), 10 * dpm);
    }
    // No path may have written an exam. The last four paths show no message at all, so the seven
    // prompts below come from the first seven.
    EXPECT_EQ(Rows(), 0);
    // The No answers asked 114, 115, 119 and 120 four times.
    EXPECT_EQ(Texts(), (std::vector<QString>{"text 114", "text 115", "text 119", "text 120", "text 120",
                                             "text 120", "text 120"}));
}

// A lock held elsewhere stops the command before it changes anything (LockDevice said who holds it).
TEST_F(Commands, ALockHeldElsewhereStopsTheCommand) {
    Fill(10 * dpm);
    // The test itself takes the lock, and the command then finds it held although both run in one
    // process.
    ASSERT_TRUE(bed->LockDevice(0));
    // Yes to everything: if the bed is unchanged afterwards, it was the lock that stopped the
    // commands and not an answer.
    env.msgBox.answer = kYes;
    view->CMD_SaveAll();
    view->CMD_ClearAll();
    EXPECT_EQ(bed->CTG.Count(), 10 * dpm);
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(Locked());  // still the other holder's
    EXPECT_TRUE(bed->UnlockDevice());
}

// The diagnosis and scoring windows come with their openers.
TEST_F(Commands, DiagnosisAndScoringWindowsHaveOpeners) {
    // The saved copy is asked, because SetUp has emptied the openers in use.
    EXPECT_TRUE(saved.diagnose);
    EXPECT_TRUE(saved.scoringReport);
}

// The window a modal loop shows next: its geometry (with its frame when bFrame) is noted and the
// window closed.
QRect GeometryOfNextModal(const std::function<void()>& open, bool bFrame = false) {
    // Stays a null rectangle if open() returns without having shown a modal window.
    QRect seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // There is no modal widget until the window is up, so the timer looks again every 10 ms
        // until it finds one.
        if (QWidget* w = QApplication::activeModalWidget()) {
            seen = bFrame ? w->frameGeometry() : w->geometry();
            // Rejecting ends a dialog's loop as Cancel would, so the command behind it goes on as
            // if nothing had been chosen.
            if (auto* dlg = qobject_cast<QDialog*>(w))
                dlg->reject();
            else
                w->close();
        }
    });
    // The timer must run before open() is called, since open() doesn't return until the modal
    // window is closed, and only the timer can close it.
    poll.start();
    open();
    return seen;
}

// The scoring report and the partogram take the main window's rectangle and the move-bed dialog is
// centred over it (within its frame's few pixels), whichever window is active when they open.
TEST_F(Commands, WindowsOfTheCommandsLieOverTheMainWindow) {
    QWidget main, other;
    main.setGeometry(40, 30, 1000, 700);
    other.setGeometry(700, 500, 200, 60);
    main.show();
    other.show();
    // The small window is made active on purpose: a window placed by the active one instead of
    // host.main would land far from the expected rectangle.
    QApplication::setActiveWindow(&other);
    host.main = &main;
    Fill(30 * dpm);
    // Read back after show() instead of repeating the numbers, as the window system may have moved
    // or resized the window.
    const QRect want = main.geometry();
    EXPECT_EQ(GeometryOfNextModal([&] {
                  saved.scoringReport(*bed, {0, 20 * dpm}, QStringLiteral("Bed"), false);
              }),
              want);
    EXPECT_EQ(GeometryOfNextModal([&] { saved.partogram(*bed, QStringLiteral("Bed"), false); }), want);
    const QRect moved = GeometryOfNextModal([&] { (void)saved.moveBed(255, QStringLiteral("Bed")); }, true);
    // Checked first because a null rectangle, from a dialog that never appeared, has a centre too
    // and would only give a puzzling distance below.
    EXPECT_FALSE(moved.isEmpty());
    EXPECT_LE(std::abs(moved.center().x() - main.frameGeometry().center().x()), 4);
    EXPECT_LE(std::abs(moved.center().y() - main.frameGeometry().center().y()), 4);
    // The window is local to this test, so the host must not keep its address.
    host.main = nullptr;
}

// Exactly five minutes are refused with text 110; one more dot opens the dialog.
TEST_F(Commands, DiagnosisNeedsMoreThanFiveMinutes) {
    int opened = 0;
    // The opener runs in the middle of the command, so it can check that the lock is held while
    // the data may be edited. Its true result means that something changed, which the view notes
    // in bExamChanged.
    viewcmd::ViewOpeners().diagnose = [&](clsExamInfo& e, const QString&, bool bWritable) {
        ++opened;
        EXPECT_TRUE(bWritable);
        EXPECT_TRUE(Locked());
        e.sMemo = QStringLiteral("checked");
        return true;
    };
    Fill(5 * dpm);
    view->CMD_Diagnose();
    EXPECT_EQ(Texts(), std::vector<QString>{"text 110"});
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(Locked());
    (void)bed->CTG.AddData(140, 255, 20, 0, 255, 255);
    view->CMD_Diagnose();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(view->bExamChanged);
    EXPECT_FALSE(Locked());
    // Still only the refusal from the first call: the second one opened the dialog without a
    // message.
    EXPECT_EQ(env.msgBox.shown.size(), 1U);
}

// Nothing to archive: at most a minute of CTG, no trend and no NIBP.
TEST_F(Commands, ArchivingNothingSaysSo) {
    (void)bed->CTG.AddData(140, 255, 20, 0, 255, 255);
    // Yes is ready for any question, so the missing row is due to the refusal with text 116.
    env.msgBox.answer = kYes;
    view->CMD_SaveAll();
    EXPECT_EQ(Texts(), std::vector<QString>{"text 116"});
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(Locked());
}

TEST_F(Commands, ArchiveAllMakesTheRowAndFilesAndEmptiesTheBed) {
    Fill(10 * dpm, QString());
    env.msgBox.answer = kYes;  // archive without a name
    // A selection is set only to see it go: once the dots are archived its positions point at
    // nothing, and -1 means no selection.
    Ctl(view).CTGPic->nSelectStart = 5;
    Ctl(view).CTGPic->nSelectEnd = 50;
    view->CMD_SaveAll();
    EXPECT_EQ(Texts(), std::vector<QString>{"text 114"});
    EXPECT_EQ(Rows(), 1);
    const QStringList files = ArchivedFiles();
    // The list is sorted, so the first file is the .mvs one. Taking off its four-character ending
    // leaves the folder and name that all three files must share.
    ASSERT_EQ(files.size(), 3) << files.join(u' ').toStdString();
    // One exam: its trace, trend and NIBP list under one name.
    const QString stem = files[0].chopped(4);
    EXPECT_EQ(files, (QStringList{stem + ".mvs", stem + ".nbp", stem + ".trc"}));
    EXPECT_TRUE(stem.startsWith("2026/03/"));
    EXPECT_EQ(bed->CTG.Count(), 0);
    EXPECT_EQ(bed->MVSTrend.Count(), 0);
    EXPECT_EQ(Ctl(view).CTGPic->nSelectStart, -1);
    EXPECT_FALSE(Locked());
    // The live bed's view stays, empty.
    EXPECT_TRUE(view->isVisible());
}

// Unlike the live bed's view, which stays open and empty, the view of a trace file is removed from
// the host once the file has been archived.
TEST_F(Commands, AnArchivedTraceFileClosesItsView) {
    gAppAttr->nOpenFileArchive = -1;
    clsDevice* file = Bed(clsDevice::kFile, 7, QStringLiteral("rec7"));
    bedtest::FillRecording(*file, 3 * dpm, vb::MakeDate(2026, 3, 14, 8, 0, 0));
    file->ExamInfo.sName = QStringLiteral("Berta");
    frmView* v = View(file);
    v->CMD_SaveAll();
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(host.removed, std::vector<QString>{"Fil7"});
    // Locked() looks at the live bed's file, so the lock of this one is checked by its own path.
    EXPECT_FALSE(QFileInfo::exists(env.DataDir() + QStringLiteral("/rec7.lock")));
}

TEST_F(Commands, ArchiveBeforeADot) {
    Fill(10 * dpm);
    view->CMD_SaveBefore(dpm);  // one minute is not enough
    EXPECT_EQ(Texts(), std::vector<QString>{"text 118"});
    EXPECT_FALSE(Locked());
    env.msgBox.answer = kYes;
    view->CMD_SaveBefore(dpm + 1);
    EXPECT_EQ(Rows(), 1);
    // With 60 dots a minute, 61 of the 600 dots go into the archive and 539 stay in the bed.
    EXPECT_EQ(bed->CTG.Count(), 10 * dpm - dpm - 1);
    EXPECT_FALSE(Locked());
}

// A failed archive of the front part is said, and the recording stays whole.
TEST_F(Commands, AFailedArchiveBeforeIsReported) {
    Fill(10 * dpm);
    // Without a database port the archiving fails after the question has been answered, so 119
    // comes first and the failure text 117 second.
    bed::SetDatabasePort(nullptr);
    env.msgBox.answer = kYes;
    Ctl(view).CTGPic->nSelectStart = 5;
    Ctl(view).CTGPic->nSelectEnd = 50;
    view->CMD_SaveBefore(2 * dpm);
    EXPECT_EQ(Texts(), (std::vector<QString>{"text 119", "text 117"}));
    EXPECT_EQ(bed->CTG.Count(), 10 * dpm);
    EXPECT_EQ(Ctl(view).CTGPic->nSelectStart, 5);  // nothing was done as if archived
    EXPECT_FALSE(Locked());
}

// One recording is shortened step by step, so each count builds on the one before: 600 dots, then
// 480, then 420.
TEST_F(Commands, ClearingAndCuttingOnYes) {
    Fill(10 * dpm);
    env.msgBox.answer = kYes;
    view->CMD_ClearBefore(2 * dpm);
    EXPECT_EQ(bed->CTG.Count(), 8 * dpm);
    // A selection from dot 0 clears before its end.
    Ctl(view).CTGPic->nSelectStart = 0;
    Ctl(view).CTGPic->nSelectEnd = dpm;
    view->CMD_RemoveSelected();
    EXPECT_EQ(bed->CTG.Count(), 7 * dpm);
    EXPECT_EQ(Ctl(view).CTGPic->nSelectStart, -1);
    // A long selection elsewhere is cut out.
    Ctl(view).CTGPic->nSelectStart = dpm;
    // Dots 60 to 179 are selected out of 420. The check below asks for fewer than 360 left, which
    // means that more than a minute has gone, without fixing the exact cut.
    Ctl(view).CTGPic->nSelectEnd = 3 * dpm - 1;
    view->CMD_RemoveSelected();
    EXPECT_LT(bed->CTG.Count(), 6 * dpm);
    view->CMD_ClearAll();
    EXPECT_EQ(bed->CTG.Count(), 0);
    EXPECT_FALSE(Locked());
    EXPECT_EQ(Rows(), 0);
}

// An archive exam is never archived or cleared, and says nothing.
TEST_F(Commands, AnArchiveExamIsLeftAlone) {
    clsDevice* exam = Bed(clsDevice::kArchive, 3, QStringLiteral("exam3"));
    bedtest::FillRecording(*exam, 10 * dpm, vb::MakeDate(2026, 3, 14, 8, 0, 0));
    frmView* v = View(exam);
    // With Yes ready, a question would have let the command through, so both the full count and
    // the empty prompt list matter.
    env.msgBox.answer = kYes;
    v->CMD_SaveAll();
    v->CMD_SaveBefore(5 * dpm);
    v->CMD_ClearAll();
    v->CMD_ClearBefore(5 * dpm);
    EXPECT_EQ(exam->CTG.Count(), 10 * dpm);
    EXPECT_TRUE(env.msgBox.shown.empty());
}

TEST_F(Commands, PrintingCutsToAMinuteAndKeepsTheSelection) {
    std::vector<viewcmd::PrintJob> jobs;
    // Takes the job instead of printing it, so the section chosen by the command can be read.
    viewcmd::ViewOpeners().print = [&](clsDevice&, const viewcmd::PrintJob& job, const QString&) {
        jobs.push_back(job);
    };
    // One minute exactly is too short to print and gives text 111 without a job.
    Fill(dpm);
    Tick(view);
    view->CMD_Print();
    EXPECT_EQ(Texts(), std::vector<QString>{"text 111"});
    EXPECT_TRUE(jobs.empty());
    Fill(10 * dpm);
    // The selection runs from dot 70 to dot 185. The start is cut back to the full minute at 60
    // and the length grows to 125, so the print still ends at 185.
    Ctl(view).CTGPic->nSelectStart = dpm + 10;
    Ctl(view).CTGPic->nSelectEnd = 3 * dpm + 5;
    view->CMD_Print();
    ASSERT_EQ(jobs.size(), 1U);
    EXPECT_EQ(jobs[0].sKind, "Rpt0");
    EXPECT_EQ(jobs[0].nSelectStart, dpm);
    EXPECT_EQ(jobs[0].nSelectLen, 2 * dpm + 5);  // still up to the selection's end
    EXPECT_EQ(Ctl(view).CTGPic->nSelectStart, -1);
    EXPECT_FALSE(Locked());
}

struct SectionCase {
    const char* name;
    // A selection of -1 to -1 means none, and the section then starts from the first dot shown,
    // nShowPtr.
    int32_t nCount, nShowPtr, nSelectStart, nSelectEnd;
    // Without a selection a full span is printed if the trace has one. For 2000 dots shown from
    // 1500, the start moves back to 2000 - 1200 = 800 and is cut to the minute at 780.
    int32_t nStart, nLen;              // printed
    // Differs from the printed section only for a long selection: dots 120 to 3000 are printed,
    // but only the first 1200 of them are scored.
    int32_t nAssistStart, nAssistLen;  // scored
};

// dpm 60, a span of 20 minutes (1200 dots).
const SectionCase kSections[] = {
    {"ShownSpanInside", 5000, 130, -1, -1, 120, 1200, 120, 1200},
    {"MovedBackToTheEnd", 2000, 1500, -1, -1, 780, 1200, 780, 1200},
    {"ShortTraceWhole", 500, 100, -1, -1, 0, 500, 0, 500},
    {"SelectionKeepsItsEnd", 5000, 0, 70, 200, 60, 140, 60, 140},
    {"LongSelectionScoredForTheSpan", 5000, 0, 130, 3000, 120, 2880, 120, 1200},
};

class Sections : public ::testing::TestWithParam<SectionCase> {};

TEST_P(Sections, PrintedAndScored) {
    const SectionCase& c = GetParam();
    const viewcmd::Section p =
        viewcmd::PrintSection(c.nCount, c.nShowPtr, c.nSelectStart, c.nSelectEnd, 1200, 60);
    EXPECT_EQ(p.nStart, c.nStart);
    EXPECT_EQ(p.nLen, c.nLen);
    const viewcmd::Section a =
        viewcmd::AssistSection(c.nCount, c.nShowPtr, c.nSelectStart, c.nSelectEnd, 1200, 60);
    EXPECT_EQ(a.nStart, c.nAssistStart);
    EXPECT_EQ(a.nLen, c.nAssistLen);
}

INSTANTIATE_TEST_SUITE_P(Table, Sections, ::testing::ValuesIn(kSections),
                         [](const ::testing::TestParamInfo<SectionCase>& p) {
                             // The name becomes part of the test's name, so each row needs its
                             // own, made of letters and digits.
                             return std::string(p.param.name);
                         });

// The trace file's path is one argument, whatever it holds.
TEST_F(Commands, TheAnalysisProgramGetsTheTraceAsOneArgument) {
    QString program;
    QStringList args;
    // Switched to false later to play a program that can't be started.
    bool bStarts = true;
    viewcmd::ViewOpeners().startProgram = [&](const QString& p, const QStringList& a) {
        program = p;
        args = a;
        return bStarts;
    };
    // Twenty minutes exactly are refused with text 110, the text the diagnosis uses for its five;
    // one more dot is enough.
    Fill(20 * dpm);
    view->CMD_OldVelkant();
    EXPECT_EQ(Texts(), std::vector<QString>{"text 110"});
    EXPECT_TRUE(args.isEmpty());
    (void)bed->CTG.AddData(140, 255, 20, 0, 255, 255);
    // A space, a quote and shell characters in the path: the list must hold this one string
    // unchanged, neither split nor quoted.
    bed->MyTrc.sFileName = env.DataDir() + QStringLiteral("/a b\" & rm -rf x.trc");
    view->CMD_OldVelkant();
    EXPECT_EQ(program, frmView::AnalysisProgram());
    EXPECT_EQ(args, QStringList{bed->MyTrc.sFileName});
    bStarts = false;
    view->CMD_OldVelkant();
    EXPECT_TRUE(Texts().back().contains(QStringLiteral("Call Velkant Fail！")));
}

TEST_F(Commands, PatientDataIsSavedWhenTheDialogChangedIt) {
    clsExamInfoAttr examAttr;
    examAttr.nID = -1;
    // The global points to a local object here and is put back when the test ends.
    const testsupport::ScopedGlobal setExamAttr(gExamInfoAttr, &examAttr);
    // This database setting reaches the dialog only while the record has no ID. The first call
    // passes -1; the dialog then fills in P-1, and the second call passes 0.
    database->nAutoCreateID = -1;
    std::vector<int32_t> autoIDs;
    viewcmd::ViewOpeners().patient = [&](clsExamInfo& e, const QString& sCaption, bool bWritable,
                                         int32_t nAutoCreateID, int32_t nDataType, QWidget*) {
        EXPECT_EQ(sCaption, view->sViewCaption);
        EXPECT_TRUE(bWritable);
        EXPECT_EQ(nDataType, clsDevice::kLive);
        EXPECT_TRUE(Locked());
        autoIDs.push_back(nAutoCreateID);
        e.sID = QStringLiteral("P-1");
        return true;
    };
    Fill(2 * dpm);
    view->CMD_PatientInfo();
    view->CMD_PatientInfo();  // the record has an ID now
    EXPECT_EQ(autoIDs, (std::vector<int32_t>{-1, 0}));
    EXPECT_TRUE(view->bExamChanged);
    EXPECT_TRUE(QFileInfo::exists(bed->sFileName + ".trc"));  // the trace was saved
    EXPECT_FALSE(Locked());
}

TEST_F(Commands, AfterArchivingTheDiskAndTheBackupAreChecked) {
    viewcmd::ViewOpeners().fixedDriveFree = [](const QString&) {
        // One megabyte below the limit of 100. The second half returns exactly 100 and expects
        // silence.
        return std::optional<int64_t>{99LL * 1048576};
    };
    gAppAttr->nBackupRemind = 7;
    gAppAttr->SetBackupTime(QStringLiteral("2026-03-07 09:00:00"));  // 7 days before the clock
    view->CheckDiskAndBackup();
    // The disk warning names the archive folder on a line of its own before the text, and it comes
    // before the backup reminder.
    EXPECT_EQ(Texts(), (std::vector<QString>{database->sDBPath + "\r\ntext 147", "text 840"}));
    env.msgBox.shown.clear();
    viewcmd::ViewOpeners().fixedDriveFree = [](const QString&) {
        return std::optional<int64_t>{100LL * 1048576};
    };
    // A day later than before, so six days have passed and the reminder at seven is not due.
    gAppAttr->SetBackupTime(QStringLiteral("2026-03-08 09:00:00"));
    view->CheckDiskAndBackup();
    EXPECT_TRUE(env.msgBox.shown.empty());
}

}  // namespace
