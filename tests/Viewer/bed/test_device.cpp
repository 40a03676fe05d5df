// The bed: recording rules on a fake clock (start, the 59 dots after loss, restarts, forced
// recording, every dot at its own second), marks, the information line, the staggered save, link
// supervision, files, the lock, clearing and release.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>

#include "Viewer/bed/BedPorts.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/recording/RecordingFile.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/Ini.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "tests/Viewer/bed/AlarmFixture.h"
#include "tests/Viewer/bed/BedFixture.h"
#include "tests/Viewer/bed/FakeDatabase.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/TraceStores.h"

namespace {

using bedtest::BedTest;
using bedtest::Input;
using bedtest::Mark;

TEST_F(BedTest, RecordingStartsAtTheThirdValidSecondWithItsMarksAtDotZero) {
    auto bed = LiveBed();
    Seconds(*bed, 3, [](int) { return Input{255, 140, 20}; });
    ASSERT_TRUE(bed->bRecord);
    EXPECT_EQ(bed->CTG.Count(), 1);
    const auto marks = Marks(*bed);
    ASSERT_EQ(marks.size(), 2U);
    EXPECT_EQ(marks[0].nID, 10);
    EXPECT_EQ(marks[1].nID, 13);
    EXPECT_EQ(marks[1].sText, "b1c1");
    for (const Mark& m : marks) {
        EXPECT_EQ(m.nDot, 0);
        EXPECT_EQ(m.tTime, At(2));
    }
    EXPECT_EQ(Channel(*bed, clsCTG::FHR2).front(), 140);
}

TEST_F(BedTest, LossOfHeartRateRecordsFiftyNineMoreDots) {
    auto bed = LiveBed();
    Seconds(*bed, 5, [](int) { return Input{150, 255, 20}; });  // dots of seconds 2..4
    Seconds(*bed, 70, [](int) { return Input{255, 255, 20}; });
    EXPECT_FALSE(bed->bRecord);
    EXPECT_EQ(bed->CTG.Count(), 3 + 59);
}

struct RestartCase {
    const char* name;
    int nPause;                // seconds from the stop to the restart
    int nNull;                 // null dots between the recordings
    std::vector<int32_t> ids;  // marks after the first recording's marks
};

class Restart : public BedTest, public ::testing::WithParamInterface<RestartCase> {};

// A recording stopped by unlinking and restarted: the null dots stand for the seconds between, and
// every dot's time from the marks is its own second.
TEST_P(Restart, FillsTheBreak) {
    const RestartCase& c = GetParam();
    auto bed = LiveBed();
    Seconds(*bed, 10, [](int) { return Input{150, 255, 20}; });  // dots of seconds 2..9
    bed->SetLinked(false);
    bed->TaskRun(mdlFunLib::TickCount());  // second 10: no dot, the recording stops here
    ASSERT_FALSE(bed->bRecord);
    clock.AdvanceMs(static_cast<uint32_t>(c.nPause) * 1000U);
    // Relinked and valid again: the recording goes on at the first second after the break, once
    // the seconds after it show that it came on time.
    Seconds(*bed, 3, [](int) { return Input{150, 255, 20}; });
    ASSERT_TRUE(bed->bRecord);
    const int r = 10 + c.nPause;
    const std::vector<uint8_t> fhr = Channel(*bed, clsCTG::FHR1);
    ASSERT_EQ(static_cast<int>(fhr.size()), 8 + c.nNull + 3);
    for (int i = 8; i < 8 + c.nNull; ++i) EXPECT_EQ(fhr[static_cast<size_t>(i)], 255) << i;
    std::vector<int32_t> ids;
    const auto marks = Marks(*bed);
    ASSERT_GE(marks.size(), 2U);
    for (size_t i = 2; i < marks.size(); ++i) ids.push_back(marks[i].nID);
    ASSERT_EQ(ids, c.ids);
    if (!c.ids.empty()) {
        EXPECT_EQ(marks[2].tTime, At(r - 60));
        EXPECT_EQ(marks[2].nDot, 8);
        EXPECT_EQ(marks[3].tTime, At(r));
        EXPECT_EQ(marks[3].nDot, 68);
    }
    EXPECT_EQ(bed->DotTime(7), At(9));
    EXPECT_EQ(bed->DotTime(8), At(r - c.nNull));
    EXPECT_EQ(bed->DotTime(8 + c.nNull - 1), At(r - 1));
    EXPECT_EQ(bed->DotTime(8 + c.nNull), At(r));
}

INSTANTIATE_TEST_SUITE_P(Bed, Restart,
                         ::testing::Values(RestartCase{"After45Seconds", 45, 45, {}},
                                           RestartCase{"After59Seconds", 59, 59, {}},
                                           RestartCase{"AfterExactlyAMinute", 60, 60, {9, 10}},
                                           RestartCase{"AfterTwoHours", 7200, 60, {9, 10}}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// A recording starts again only while the store has a minute of room: the gap's null dots and
// the first dot must fit.
TEST_F(BedTest, ARestartNearAFullStoreKeepsAMinuteOfRoom) {
    for (const int32_t nFree : {conCTGDotPerMinute + 1, conCTGDotPerMinute}) {
        stem = env.ProgramDir() + QStringLiteral("/free%1").arg(nFree);  // a bed of its own files
        auto bed = LiveBed();
        const int32_t n = conMaxCTGDot - nFree;
        for (int32_t i = 0; i < n; ++i) ASSERT_EQ(bed->CTG.AddData(140, 255, 20, 0, 255, 255), 1);
        bed->CTG.tLastRecord = At(-7200);
        Seconds(*bed, 3, [](int) { return Input{150, 255, 20}; });
        if (nFree > conCTGDotPerMinute) {
            ASSERT_TRUE(bed->bRecord) << nFree;
            ASSERT_EQ(bed->CTG.Count(), conMaxCTGDot) << "the gap's minute and the first dot fit";
            const std::vector<uint8_t> fhr = Channel(*bed, clsCTG::FHR1);
            EXPECT_EQ(fhr[static_cast<size_t>(n)], 255);
            EXPECT_EQ(fhr[static_cast<size_t>(conMaxCTGDot - 2)], 255);
            EXPECT_EQ(fhr.back(), 150);
        } else {
            EXPECT_FALSE(bed->bRecord) << nFree;
            EXPECT_EQ(bed->CTG.Count(), n) << "no room for a gap's minute: nothing is added";
        }
    }
}

// Short gaps after stops by the 59-second rule: dot i is always the second start + i.
TEST_F(BedTest, EveryDotSitsAtItsOwnSecond) {
    auto bed = LiveBed();
    // Valid FHR in seconds 0..9 and 75..89, none between; UA tells the seconds apart.
    const auto input = [](int s) { return Input{(s < 10 || (s >= 75 && s < 90)) ? 140 : 255, 255, s % 100}; };
    int second = 0;
    Seconds(*bed, 95, [&](int) { return input(second++); });
    const std::vector<uint8_t> ua = Channel(*bed, clsCTG::UA);
    ASSERT_GT(ua.size(), 80U);
    for (size_t i = 0; i < ua.size(); ++i) {
        const int s = 2 + static_cast<int>(i);
        const bool recorded = s <= 9 + 59 || s >= 77;
        EXPECT_EQ(ua[i], recorded ? s % 100 : 255) << "dot " << i;
        EXPECT_EQ(bed->DotTime(static_cast<int32_t>(i)), At(s)) << "dot " << i;
    }
}

// The grid's tick and the wall clock are read apart: on a busy machine the grid stands a few
// milliseconds before (or after) the wall clock's second. Each dot still carries the second its
// task stands for, on time or catching up after a stall.
TEST_F(BedTest, ADotCarriesItsTasksSecondWhenTheGridStandsBesideIt) {
    for (const int nOffMs : {-400, -40, -3, -1, 0, 1, 3, 40, 400}) {
        for (const int nLateMs : {0, 350, 2700}) {
            // Task s stands for the wall clock's second s (its tick nOffMs beside it) and runs
            // nLateMs after its tick, right after second s arrived: that second's dot is the first
            // task's whose tick is not before its arrival.
            clock.SetNow(clockStart.addMSecs(nOffMs + nLateMs));
            stem = env.ProgramDir() + QStringLiteral("/grid%1_%2").arg(nOffMs + 1000).arg(nLateMs);
            auto bed = LiveBed();
            bed->bForceRecord = true;
            for (int s = 0; s < 6; ++s) {
                Arrive(*bed, Input{140, 255, s});
                bed->TaskRun(mdlFunLib::TickAdd(mdlFunLib::TickCount(), -nLateMs));
                clock.AdvanceMs(1000);
            }
            const std::vector<uint8_t> ua = Channel(*bed, clsCTG::UA);
            const auto first = std::find(ua.begin(), ua.end(), 0);
            ASSERT_NE(first, ua.end()) << nOffMs << " " << nLateMs;
            // Dots without data (a slot before the first second) stand at their own seconds too.
            const int nFirst = static_cast<int>(first - ua.begin());
            for (int32_t i = 0; i < static_cast<int32_t>(ua.size()); ++i)
                EXPECT_EQ(vb::ToQDateTime(bed->DotTime(i)).toString(u"hh:mm:ss.zzz"),
                          vb::ToQDateTime(At(i - nFirst + (nLateMs + 999) / 1000)).toString(u"hh:mm:ss.zzz"))
                    << "grid " << nOffMs << " ms beside the second, tasks " << nLateMs << " ms late, dot "
                    << i;
        }
    }
}

TEST_F(BedTest, ForcedRecordingNeedsNoHeartRate) {
    auto bed = LiveBed();
    bed->bForceRecord = true;
    Seconds(*bed, 130, [](int) { return Input{}; });
    EXPECT_TRUE(bed->bRecord);
    EXPECT_EQ(bed->CTG.Count(), 130);
}

TEST_F(BedTest, MonitoringOffStopsAtThatSecond) {
    auto bed = LiveBed();
    Seconds(*bed, 5, [](int) { return Input{150, 255, 20}; });
    bed->StopMonitor();
    Second(*bed, Input{150, 255, 20});
    EXPECT_FALSE(bed->bRecord);
    EXPECT_EQ(bed->CTG.tLastRecord, At(5));
    EXPECT_EQ(bed->CTG.Count(), 3);
}

// Seconds still waiting when monitoring stops belong to the stopped run: the restart records only
// what arrives after it.
TEST_F(BedTest, SecondsWaitingWhenMonitoringStopsAreNotRecordedAfterTheRestart) {
    auto bed = LiveBed();
    bed->bForceRecord = true;
    for (int i = 0; i < 3; ++i) Second(*bed, Input{140, 255, i});
    for (int i = 10; i < 13; ++i) Arrive(*bed, Input{140, 255, i});
    bed->StopMonitor();
    Task(*bed);
    Task(*bed);
    EXPECT_EQ(bed->WaitingSeconds().Waiting(), 0);
    bed->StartMonitor();
    for (int i = 20; i < 25; ++i) Second(*bed, Input{140, 255, i});
    std::vector<int> late;
    for (const uint8_t v : Channel(*bed, clsCTG::UA))
        if (v >= 10 && v < 20) late.push_back(v);
    EXPECT_TRUE(late.empty()) << late.size() << " seconds of the stopped run recorded after the restart";
    EXPECT_EQ(Channel(*bed, clsCTG::UA).back(), 24);
}

TEST_F(BedTest, FirstDotCarriesTheVitalSignSnapshot) {
    auto bed = LiveBed(1 | 4);  // fetal ultrasound and maternal ECG
    Seconds(*bed, 3, [](int) { return Input{150, 255, 255, 80}; });
    const auto marks = Marks(*bed);
    ASSERT_EQ(marks.size(), 2U);
    EXPECT_EQ(marks[1].nID, 13);
    EXPECT_EQ(marks[1].sText, "a1e150");
}

TEST_F(BedTest, SnapshotPastSixtyCharactersGoesOnInANewMark) {
    auto bed = LiveBed();
    bed->bForceRecord = true;
    Seconds(*bed, 3, [](int) { return Input{}; });
    ASSERT_TRUE(bed->bRecord);
    const int32_t nBefore = bed->EventList.Count();
    QString sText(58, u'x');
    bed->AppendEventText(sText, QStringLiteral("ab"), mdlFunLib::Now());
    EXPECT_EQ(bed->EventList.Count(), nBefore);  // 60 characters still fit
    bed->AppendEventText(sText, QStringLiteral("g1"), mdlFunLib::Now());
    ASSERT_EQ(bed->EventList.Count(), nBefore + 1);
    EXPECT_EQ(Marks(*bed).back().sText, QString(58, u'x') + "ab");
    EXPECT_EQ(sText, "g1");
}

TEST_F(BedTest, NSTLineCountsWholeSeconds) {
    clsCTGAttr ctgAttr;
    ctgAttr.nNSTTimer = 20;
    const testsupport::ScopedGlobal setCtg(gCTGAttr, &ctgAttr);
    auto bed = LiveBed();
    bed->SetNSTTimer(true);
    bed->bForceRecord = true;
    Seconds(*bed, 75, [](int) { return Input{}; });
    Second(*bed, Input{});  // the line is made before the second's dot
    EXPECT_EQ(bed->sInfoMsg, LangStr(146) + "01:15/20:00");
    EXPECT_EQ(mdlFunLib::ReadIni(bed->ConfigFile(), "Monitor", "nNSTTimer", "0"), "-1");
}

TEST_F(BedTest, WorkingTraceIsSavedAtSecondFifteenOnly) {
    auto bed = LiveBed();
    bed->bForceRecord = true;
    int saves = 0;
    for (int i = 0; i < 120; ++i) {
        Second(*bed, Input{});
        if (bed->CTG.Count() > 0 && !bed->CTG.bSaveFlag) {
            ++saves;
            EXPECT_EQ(vb::Second(vb::FromQDateTime(clock.Now().addSecs(-1))), 15);
        }
    }
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(QFileInfo::exists(stem + ".trc"));
}

TEST_F(BedTest, LinkIsLostAfterThreeMissedSecondsOfSupply) {
    auto bed = LiveBed();
    bed->nReceiveData = clock.Ms() - 1000;
    bed->CheckData(true);
    ASSERT_TRUE(bed->bLinked);
    bed->nReceiveData = clock.Ms();
    int msUntilUnlinked = 0;
    for (int t = 100; t <= 8000 && bed->bLinked; t += 100) {
        clock.AdvanceMs(100);
        bed->CheckSupply(clock.Ms());
        msUntilUnlinked = t;
    }
    EXPECT_EQ(msUntilUnlinked, 5000);  // misses at 3000, 4000 and 5000 ms
    EXPECT_FALSE(bed->LED.bLinked);
    EXPECT_EQ(bed->RTNum.nFHR1, 255);
}

// A chunk counts on the bed's supply clock: a second on when the clock stands a second or more
// behind, a note when less. Seconds lost on the way leave it further behind, which the supply
// check counts only from three seconds on: the chunk that arrives brings it up to within a second,
// or isolated losses would add up until a drop of two seconds looked like a monitor gone.
TEST_F(BedTest, AChunkBringsTheSupplyClockUpToWithinASecond) {
    auto bed = LiveBed();
    const struct {
        int32_t nBehind, nAfter;
        bool bNote;
    } rows[] = {
        {999, 999, true}, {1000, 0, false}, {1999, 999, false}, {2500, 500, false}, {10500, 500, false}};
    for (const auto& r : rows) {
        const uint32_t nNow = clock.Ms();
        bed->nReceiveData = nNow - static_cast<uint32_t>(r.nBehind);
        const int32_t nNotes = bed->DevMsg.nWP();
        bed->CountSupplied(nNow);
        EXPECT_EQ(mdlFunLib::MsSince(nNow, bed->nReceiveData), r.nAfter) << r.nBehind;
        EXPECT_EQ(bed->DevMsg.nWP() != nNotes, r.bNote) << r.nBehind;
    }
}

TEST_F(BedTest, EventBitsBecomeMarksOnlyWhileRecording) {
    auto bed = LiveBed();
    bed->nEvent = 5;
    Second(*bed, Input{150, 255, 20});
    EXPECT_EQ(bed->EventList.Count(), 0);
    EXPECT_EQ(bed->nEvent, 0);
    Seconds(*bed, 3, [](int) { return Input{150, 255, 20}; });
    const int32_t nBefore = bed->EventList.Count();
    bed->nEvent = 5 | 0x80;
    Second(*bed, Input{150, 255, 20});
    const auto marks = Marks(*bed);
    ASSERT_EQ(static_cast<int32_t>(marks.size()), nBefore + 2);
    EXPECT_EQ(marks[static_cast<size_t>(nBefore)].nID, 4);
    EXPECT_EQ(marks[static_cast<size_t>(nBefore) + 1].nID, 2);
    EXPECT_EQ(marks[static_cast<size_t>(nBefore)].nDot, marks[static_cast<size_t>(nBefore) + 1].nDot);
}

TEST_F(BedTest, ActiveAlarmLightsTheBedsIndicator) {
    auto bed = LiveBed();
    bed->AlarmList.Item("FHR1")->nKeep = 0;
    Seconds(*bed, 6, [](int) { return Input{200, 255, 20}; });
    EXPECT_EQ(bed->AlarmList.nTopLevel, bed->AlarmList.Item("FHR1")->nLevel);
    EXPECT_EQ(bed->LED.nLevel, bed->AlarmList.nTopLevel);
    EXPECT_FALSE(played->empty());
    bed->SetLinked(false);
    EXPECT_EQ(bed->LED.nLevel, 0);
}

// The dots of a trace file as a bed would load them; -1 when it does not load.
int32_t DotsInFile(const QString& sFile);

class BedFilesTest : public BedTest {
protected:
    static QByteArray FileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Touch(const QString& path, const QByteArray& content = "x") {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
};

TEST_F(BedFilesTest, ForeignLockIsShownKeptAndRefused) {
    Touch(stem + ".lock", "other-station\r\n2024-01-01 10:00:00\r\n");
    auto bed = LiveBed();
    EXPECT_TRUE(bed->IsLocked());  // another station's lock survives the bed's start
    EXPECT_FALSE(bed->LockDevice());
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_TRUE(env.msgBox.shown[0].sPrompt.contains("other-station"));
    EXPECT_TRUE(env.msgBox.shown[0].sPrompt.contains("2024-01-01 10:00:00"));
    EXPECT_TRUE(bed->UnlockDevice());
    EXPECT_FALSE(bed->IsLocked());
    EXPECT_TRUE(bed->UnlockDevice());  // nothing to remove
    EXPECT_TRUE(bed->LockDevice());
    EXPECT_FALSE(bed->LockDevice());  // the second taker is refused
    EXPECT_TRUE(bed->UnlockDevice());
}

TEST_F(BedFilesTest, OwnStaleLockIsRemovedAtStart) {
    auto first = LiveBed();
    ASSERT_TRUE(first->LockDevice());
    first.reset();
    auto bed = LiveBed();
    EXPECT_FALSE(bed->IsLocked());
    // A read-only bed leaves it.
    ASSERT_TRUE(bed->LockDevice());
    auto reader = LiveBed(1, false);
    EXPECT_TRUE(reader->IsLocked());
}

TEST_F(BedFilesTest, ClearWithFilesKeepsOnlyTheConfiguration) {
    auto bed = LiveBed();
    bed->bForceRecord = true;
    Seconds(*bed, 5, [](int) { return Input{150, 255, 20}; });
    ASSERT_TRUE(bed->SaveFile());
    for (const char* ext : {".mvs", ".nbp", ".rpt1", ".rpt12", ".ptg", ".lock", ".txt"}) Touch(stem + ext);
    // The spare copies a save leaves go too: the next start would load them into the emptied bed.
    for (const char* ext : {".trc.saving", ".trc.10-20-30", ".mvs.saving", ".ptg.23-59-59"})
        Touch(stem + ext);
    Touch(env.ProgramDir() + "/dev2551.trc");
    bed->SetNSTTimer(true);  // writes dev255.cfg
    bed->Clear(true, true);
    QStringList left = QDir(env.ProgramDir()).entryList({"dev255*"}, QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{"dev255.cfg", "dev255.txt", "dev2551.trc"}));
    EXPECT_EQ(bed->CTG.Count(), 0);
    EXPECT_FALSE(bed->bRecord);
    EXPECT_FALSE(bed->HaveData());
    EXPECT_EQ(bed->AlmMsgList.Count(), 0);
}

TEST_F(BedFilesTest, LoadedRecordingCountsAsDataAndRestartsWithAGap) {
    {
        auto bed = LiveBed();
        bed->bForceRecord = true;
        Seconds(*bed, 5, [](int) { return Input{150, 255, 20}; });
        ASSERT_TRUE(bed->SaveFile());
    }
    auto bed = LiveBed();
    EXPECT_EQ(bed->CTG.Count(), 5);
    EXPECT_TRUE(bed->HaveData());
    EXPECT_TRUE(bed->WaitArchive());
    Seconds(*bed, 3, [](int) { return Input{150, 255, 20}; });
    EXPECT_EQ(bed->CTG.Count(), 5 + 60 + 1);
}

// A kill during a save, after its temporary file was complete but before the rename, leaves that
// file a minute of dots ahead of the trace: the bed takes the newer one at start, and its next
// save makes it the trace.
TEST_F(BedFilesTest, ANewerCompleteTemporaryFileWinsOverTheTraceAtStart) {
    const QString trc = stem + ".trc";
    {
        auto bed = LiveBed();
        bed->bForceRecord = true;
        Seconds(*bed, 5, [](int) { return Input{150, 255, 20}; });
        ASSERT_TRUE(bed->SaveFile());
        Seconds(*bed, 60, [](int) { return Input{150, 255, 20}; });
        ASSERT_TRUE(bed->MyTrc.SaveToFile(recording::TempName(trc)));
    }
    // The trace as the last finished save left it, older than the temporary file.
    QFile old(trc);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QFileInfo(recording::TempName(trc)).lastModified().addSecs(-60),
                                QFileDevice::FileModificationTime));
    old.close();
    auto bed = LiveBed();
    EXPECT_EQ(bed->CTG.Count(), 65);
    ASSERT_TRUE(bed->SaveFile());
    EXPECT_EQ(DotsInFile(trc), 65);
    EXPECT_FALSE(QFileInfo::exists(recording::TempName(trc)));
}

// An unreadable trend or NIBP list is kept aside alike: each one under its own name, with its bytes,
// named in the bed's line.
TEST_F(BedFilesTest, AnUnreadableTrendOrNibpListIsKeptAsideAlike) {
    const QByteArray damaged("damaged");  // shorter than one entry of either list
    for (const char* ext : {".mvs", ".nbp"}) Touch(stem + QLatin1String(ext), damaged);
    auto bed = LiveBed();
    for (const char* ext : {".mvs", ".nbp"}) {
        const QString file = stem + QLatin1String(ext);
        SCOPED_TRACE(ext);
        EXPECT_FALSE(QFileInfo::exists(file)) << "left where a save would write over it";
        const QStringList aside =
            QDir(env.ProgramDir())
                .entryList({QStringLiteral("dev255%1.unreadable-*").arg(QLatin1String(ext))}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        const QString kept = env.ProgramDir() + u'/' + aside.front();
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), damaged);
        EXPECT_TRUE(bed->LoadFault().contains(kept));
    }
}

// A trace that cannot be read, with no readable copy beside it, is the only record of its
// monitoring: it is kept aside under a name that no trace check, rebuild or load takes for a
// trace, logged, named in the bed's visible line (no box), and no later save or clearing of the
// bed touches it. A bed that does not save leaves it where it is and tells the same.
TEST_F(BedFilesTest, AnUnreadableTraceIsKeptAsideLoggedAndTold) {
    const QString trc = stem + ".trc";
    const QByteArray damaged = QByteArray("trc ") + QByteArray(600, '\x7f');
    Touch(trc, damaged);
    auto bed = LiveBed();
    EXPECT_EQ(bed->CTG.Count(), 0);
    EXPECT_FALSE(QFileInfo::exists(trc));
    const QStringList aside = QDir(env.ProgramDir()).entryList({"dev255.trc.*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << aside.join(u' ').toStdString();
    const QString kept = env.ProgramDir() + u'/' + aside.front();
    EXPECT_TRUE(aside.front().startsWith("dev255.trc.unreadable-"));
    EXPECT_FALSE(aside.front().endsWith(".trc", Qt::CaseInsensitive));
    EXPECT_TRUE(recording::SpareCopies(trc).isEmpty());
    const auto content = [](const QString& f) {
        QFile file(f);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(content(kept), damaged);
    QFile log(mdlFunLib::ErrorLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(logText.contains(trc + " : read fail!"));
    EXPECT_TRUE(logText.contains(kept));
    EXPECT_TRUE(bed->LoadFault().contains(kept));
    EXPECT_TRUE(env.msgBox.shown.empty());

    bed->bForceRecord = true;
    Seconds(*bed, 5, [](int) { return Input{150, 255, 20}; });
    ASSERT_TRUE(bed->SaveFile());
    EXPECT_EQ(DotsInFile(trc), 5);
    bed->Clear(true, true);
    EXPECT_TRUE(bed->LoadFault().isEmpty());
    EXPECT_EQ(content(kept), damaged);

    Touch(trc, damaged);
    auto reader = LiveBed(1, false);
    EXPECT_EQ(content(trc), damaged);
    EXPECT_TRUE(reader->LoadFault().contains(trc));
}

// A live bed's trace damaged on disk, with or without a copy beside it. The bed writes its traces
// only with a head, so a file that reads only as a headerless recording (its first bytes zeroed,
// as a power cut can leave them) or as nothing is no recording: the newest copy that reads whole
// is loaded, the damaged file is kept aside unchanged and told, and a readable copy is never
// deleted before the file that replaces it is whole. Each case with the copy older, as old and
// newer than the file.
TEST_F(BedFilesTest, ADamagedTraceNeverCostsAReadableCopyAndIsNeverWrittenOver) {
    const QString trc = stem + ".trc";
    const QByteArray good5 = [&] {
        auto bed = LiveBed();
        bed->bForceRecord = true;
        Seconds(*bed, 5, [](int) { return Input{150, 255, 20}; });
        EXPECT_TRUE(bed->SaveFile());
        Seconds(*bed, 60, [](int) { return Input{140, 255, 30}; });
        const QByteArray bytes = FileBytes(trc);
        EXPECT_TRUE(bed->SaveFile());
        return bytes;
    }();
    const QByteArray good65 = FileBytes(trc);
    ASSERT_EQ(DotsInFile(trc), 65);
    QByteArray zeroHead = good65;
    zeroHead.replace(0, 16, QByteArray(16, '\0'));
    QByteArray garbage(4000, '\0');
    for (int i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(37 + (i * 7919) % 200);
    const QByteArray cut = good65.left(good65.size() - 100);
    Touch(stem + "-older.trc", good5);
    const int32_t n5 = DotsInFile(stem + "-older.trc");
    ASSERT_GT(n5, 0);
    ASSERT_LT(n5, 65);
    struct Case {
        const char* what;
        QByteArray file;
        const char* copyName;  // beside the trace, or nothing
        QByteArray copy;
        int32_t nLoaded;
    };
    const Case cases[] = {
        {"zeroed head alone", zeroHead, "", {}, 0},
        {"zeroed head, older readable copy", zeroHead, ".10-20-30", good5, n5},
        {"garbage, complete temporary file", garbage, ".saving", good65, 65},
        {"cut, garbage temporary file", cut, ".saving", garbage, 0},
    };
    for (const Case& c : cases) {
        for (const int nCopyAge : {-60, 0, 60}) {
            const std::string at = std::string(c.what) + ", copy " + std::to_string(nCopyAge) + " s";
            for (const QString& f : QDir(env.ProgramDir()).entryList({"dev255.trc*"}, QDir::Files))
                ASSERT_TRUE(QFile::remove(env.ProgramDir() + u'/' + f));
            Touch(trc, c.file);
            const QString copy = trc + QString::fromLatin1(c.copyName);
            if (!c.copy.isEmpty()) {
                Touch(copy, c.copy);
                QFile f(copy);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(QFileInfo(trc).lastModified().addSecs(nCopyAge),
                                          QFileDevice::FileModificationTime));
            }
            auto bed = LiveBed();
            EXPECT_EQ(bed->CTG.Count(), c.nLoaded) << at;
            // The damaged file, unchanged under a name no load, save or rebuild takes.
            const QStringList aside =
                QDir(env.ProgramDir()).entryList({"dev255.trc.unreadable-*"}, QDir::Files);
            EXPECT_EQ(aside.size(), 1) << at;
            if (aside.size() != 1) continue;
            const QString kept = env.ProgramDir() + u'/' + aside.front();
            EXPECT_EQ(FileBytes(kept), c.file) << at;
            EXPECT_TRUE(bed->LoadFault().contains(kept)) << at;
            EXPECT_TRUE(bed->LoadFault().startsWith(c.nLoaded > 0 ? LangStr(969) : LangStr(964))) << at;
            // A readable copy stands where no save removes it before its replacement is whole.
            if (c.nLoaded > 0 && QString::fromLatin1(c.copyName) == ".saving") {
                EXPECT_EQ(FileBytes(trc), c.copy) << at;
                EXPECT_FALSE(QFileInfo::exists(copy)) << at;
            } else if (c.nLoaded > 0) {
                EXPECT_EQ(FileBytes(copy), c.copy) << at;
            }
            bed->bForceRecord = true;
            Seconds(*bed, 5, [](int) { return Input{150, 255, 20}; });
            ASSERT_TRUE(bed->SaveFile()) << at;
            EXPECT_GT(DotsInFile(trc), c.nLoaded) << at;
            EXPECT_EQ(FileBytes(kept), c.file) << at;
            if (c.nLoaded > 0 && QString::fromLatin1(c.copyName) != ".saving")
                EXPECT_EQ(FileBytes(copy), c.copy) << at;
        }
    }
}

TEST_F(BedFilesTest, ClosingAReadOnlyBedWritesNothing) {
    {
        auto bed = LiveBed(1, false);
        bed->bForceRecord = true;
        bed->EventList.AddData(clsEventList::kMarkEvent, mdlFunLib::Now(), 0, "x");
    }
    EXPECT_FALSE(QFileInfo::exists(stem + ".trc"));
    {
        auto bed = LiveBed();
        bed->EventList.AddData(clsEventList::kMarkEvent, mdlFunLib::Now(), 0, "x");
    }
    EXPECT_TRUE(QFileInfo::exists(stem + ".trc"));
}

TEST_F(BedTest, ExportNameCarriesNoPath) {
    auto bed = LiveBed();
    bed->ExamInfo.sName = QStringLiteral("../../etc/pa\nss");
    bed->ExamInfo.sID = QStringLiteral("a\\b/c");
    EXPECT_EQ(bed->GetExportFilename(), "etcpass#abc#20240305070809");
}

TEST_F(BedTest, ConfigurationBitsAndText) {
    auto bed = LiveBed(29);
    bed->GetConfigString();
    EXPECT_EQ(bed->sConfig, "+FM(AP)+MECG+MSpO2+NIBP");
    EXPECT_FALSE(bed->RTNum.bIPExist);
    bed->nMonitorType = 100;
    bed->GetConfig();
    EXPECT_TRUE(bed->RTNum.bDualTemp);
}

// What the application settings allow each kind of bed.
TEST_F(BedTest, SettingsDecideStartMonitoringWritingAndArchiving) {
    clsAppAttr attr;
    const testsupport::ScopedGlobal setAttr(gAppAttr, &attr);
    gAppAttr->nAutoStart = 0;
    gAppAttr->nRemoteWritable = -1;
    gAppAttr->nOpenFileArchive = 1;
    clsDevice live;
    live.Init(255, 0, clsDevice::kLive, false, stem, QString());
    EXPECT_FALSE(live.bMonitoring);
    for (int i = 0; i < 61; ++i) {
        EXPECT_FALSE(live.Writable()) << i;
        live.TaskRun(mdlFunLib::TickCount());
    }
    EXPECT_TRUE(live.Writable());
    EXPECT_TRUE(live.ArchiveEn());
    clsDevice file;
    gAppAttr->nAutoStart = -1;
    file.Init(3, 0, clsDevice::kFile, false, env.ProgramDir() + "/f", QString());
    EXPECT_FALSE(file.bMonitoring);  // only a live bed starts monitoring
    EXPECT_FALSE(file.ArchiveEn());
    gAppAttr->nOpenFileArchive = -1;
    EXPECT_TRUE(file.ArchiveEn());
    file.TaskRun(mdlFunLib::TickCount());
    EXPECT_EQ(file.TaskCount(), 0);  // only a live bed runs the per-second task
}

// An unlinked bed with data is archived and emptied once its monitor has been gone long enough.
TEST_F(BedTest, AutoArchiveAfterTheMonitorIsGoneForItsTime) {
    bedtest::FakeDatabase db;
    db.sArchive = env.DataDir() + QStringLiteral("/fmfiles");
    bed::SetDatabasePort(&db);
    auto bed = LiveBed();
    Seconds(*bed, 5, [](int) { return Input{150, 255, 20}; });
    bed->SetLinked(false);
    clock.AdvanceMs(600U * 1000U);
    bed->TaskRun(mdlFunLib::TickCount());
    EXPECT_EQ(db.nAdds, 0);  // exactly ten minutes is not yet more
    EXPECT_TRUE(bed->HaveData());
    clock.AdvanceMs(1000);
    bed->TaskRun(mdlFunLib::TickCount());
    ASSERT_EQ(db.rows.size(), 1U);
    EXPECT_TRUE(QFileInfo::exists(db.sArchive + u'/' + db.rows.begin()->second + QStringLiteral(".trc")));
    EXPECT_FALSE(bed->HaveData());
    EXPECT_EQ(bed->CTG.Count(), 0);
    EXPECT_FALSE(QFileInfo::exists(stem + QStringLiteral(".trc")));
    EXPECT_FALSE(bed->IsLocked());
    bed::SetDatabasePort(nullptr);
}

// A database away since the start is tried again only once a bed is due to be archived: a retry
// can take a while, and no bed's second (recording, or waiting out its time) waits for it.
TEST_F(BedTest, ADatabaseAwayIsTriedAgainOnlyForABedThatIsDue) {
    bedtest::FakeDatabase db;
    db.sArchive = env.DataDir() + QStringLiteral("/fmfiles");
    db.bReady = false;
    db.bReadyOnRetry = false;
    bed::SetDatabasePort(&db);
    auto bed = LiveBed();
    Seconds(*bed, 5, [](int) { return Input{150, 255, 20}; });
    bed->SetLinked(false);
    for (int i = 0; i <= 600; ++i) Task(*bed);  // the bed's ten minutes, not yet more
    EXPECT_EQ(db.nPrepares, 0) << "tried again from a bed that is not due";
    Task(*bed);
    EXPECT_EQ(db.nPrepares, 1);
    EXPECT_EQ(db.nAdds, 0);
    EXPECT_TRUE(bed->HaveData());
    db.bReadyOnRetry = true;
    Task(*bed);
    EXPECT_EQ(db.nPrepares, 2);
    EXPECT_EQ(db.rows.size(), 1U);
    EXPECT_FALSE(bed->HaveData());
    bed::SetDatabasePort(nullptr);
}

// The dots of a trace file as a bed would load them; -1 when it does not load.
int32_t DotsInFile(const QString& sFile) {
    testsupport::TraceStores t(sFile);
    return t.trc.LoadFile(false) ? t.ctg.Count() : -1;
}

// A full disk fails the periodic save of a live bed: the user is told once, the save is tried
// again each minute with the file on disk left as the last good save made it, and the fault
// clears with the next save that succeeds.
TEST_F(BedTest, AFailedSaveIsToldOnceRetriedAndClearedBySuccess) {
    auto bed = LiveBed();
    const auto fhr = [](int) { return Input{150, 255, 20}; };
    Seconds(*bed, 70, fhr);  // saved at the bed's second of the minute, 6 and 66 seconds in
    const QString trc = stem + QStringLiteral(".trc");
    const int32_t nSaved = DotsInFile(trc);
    ASSERT_GT(nSaved, 60);
    const size_t nShown = env.msgBox.shown.size();
    {
        testsupport::FileSizeLimit limit(QFileInfo(trc).size());
        ASSERT_TRUE(limit.Active());
        Seconds(*bed, 130, fhr);  // two failed saves
        EXPECT_TRUE(bed->HasSaveFault());
        EXPECT_EQ(env.msgBox.shown.size(), nShown + 1);
        EXPECT_TRUE(bed->bRecord) << "the recording goes on in memory";
    }
    EXPECT_EQ(DotsInFile(trc), nSaved);
    EXPECT_FALSE(QFileInfo::exists(recording::TempName(trc)));
    const int32_t nBefore = bed->CTG.Count();
    Seconds(*bed, 60, fhr);
    EXPECT_FALSE(bed->HasSaveFault());
    EXPECT_EQ(env.msgBox.shown.size(), nShown + 1);
    EXPECT_GE(DotsInFile(trc), nBefore);
}

// A full store stops the recording and is archived; when that fails the user is told, the archive
// is tried again at each periodic save, and the monitor records again once it succeeds.
TEST_F(BedTest, AFullStoreWhoseArchiveFailsIsToldAndRetried) {
    const testsupport::ScopedGlobal maxDots(conMaxCTGDot, 200);
    bedtest::FakeDatabase db;
    db.sArchive = env.DataDir() + QStringLiteral("/fmfiles");
    db.bFailAdd = true;
    bed::SetDatabasePort(&db);
    auto bed = LiveBed();
    const auto fhr = [](int) { return Input{150, 255, 20}; };
    const size_t nShown = env.msgBox.shown.size();
    Seconds(*bed, 202, fhr);
    EXPECT_FALSE(bed->bRecord);
    EXPECT_EQ(bed->CTG.Count(), 200);
    EXPECT_EQ(db.nAdds, 1);
    EXPECT_EQ(bed->ArchiveFaultKind(), clsDevice::ArchiveFault::kFullStore);
    EXPECT_EQ(env.msgBox.shown.size(), nShown + 1);
    Seconds(*bed, 120, fhr);
    EXPECT_EQ(db.nAdds, 3) << "one retry at each periodic save";
    EXPECT_EQ(env.msgBox.shown.size(), nShown + 1);
    EXPECT_FALSE(bed->bRecord);
    db.bFailAdd = false;
    Seconds(*bed, 60, fhr);
    EXPECT_EQ(db.rows.size(), 1U);
    EXPECT_EQ(bed->ArchiveFaultKind(), clsDevice::ArchiveFault::kNone);
    EXPECT_TRUE(bed->bRecord);
    EXPECT_LT(bed->CTG.Count(), 60);
    bed::SetDatabasePort(nullptr);
}

}  // namespace
