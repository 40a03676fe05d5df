// The bed view's visible alarm line: which text it shows in which colours, from the alarm log, the
// top alarm level and what else the bed reports; and the line on a live bed's view with an FHR alarm.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <set>

#include "Viewer/framework/AlarmSettings.h"
#include "Viewer/mainwindow/AlarmLine.h"
#include "common/vb/Date.h"
#include "tests/Viewer/mainwindow/ViewControls.h"
#include "tests/Viewer/mainwindow/ViewWorld.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/QStringPrint.h"

namespace viewtest {

// Whether a label's text is on one row, as the bar (one row high) can show it whole.
inline bool OnOneRow(const QLabel& label) {
    return !label.text().contains(u'\n') && !label.text().contains(u'\r');
}

}  // namespace viewtest

namespace {

using alarmline::Entry;
using alarmline::Line;

const vb::Date t9 = vb::MakeDate(2026, 3, 14, 9, 0, 5);
const vb::Date t10 = vb::MakeDate(2026, 3, 14, 10, 12, 40);
const QColor kRed(255, 0, 0), kYellow(255, 255, 0), kOrange(255, 140, 0), kBlack(0, 0, 0),
    kWhite(255, 255, 255);
const QString kFault = QStringLiteral("The recording could not be saved.");

TEST(AlarmLine, PicksTheNewestActiveAlarmThenTheFault) {
    const std::vector<Entry> log = {{t9, "**FHR1 low, 54 < 110 bpm", true}, {t10, "*US1Cable", false}};
    const struct {
        const char* name;
        std::vector<Entry> log;
        int32_t nTopLevel;
        QString sTopMsg, sOther;
        Line want;
    } cases[] = {
        {"nothing", {}, 0, {}, {}, {}},
        {"an old entry, no alarm now", log, 0, {}, {}, {}},
        {"the newest active entry, not the newest",
         log,
         2,
         "**FHR1 low",
         {},
         {"09:00:05  **FHR1 low, 54 < 110 bpm", kYellow, kBlack}},
        {"a high alarm in red",
         {{t10, "***FHR1 low, 40 < 110 bpm", true}},
         3,
         "***FHR1 low",
         {},
         {"10:12:40  ***FHR1 low, 40 < 110 bpm", kRed, kWhite}},
        {"a low alarm in yellow",
         {{t10, "*SpO2 low, 88 < 90 %", true}},
         1,
         "*SpO2 low",
         {},
         {"10:12:40  *SpO2 low, 88 < 90 %", kYellow, kBlack}},
        {"an active alarm whose entry left the log",
         {},
         2,
         "**FHR2 high",
         {},
         {"**FHR2 high", kYellow, kBlack}},
        {"the alarm before the fault",
         log,
         2,
         "**FHR1 low",
         kFault,
         {"09:00:05  **FHR1 low, 54 < 110 bpm", kYellow, kBlack}},
        {"the fault while no alarm is active", log, 0, {}, kFault, {kFault, kOrange, kBlack}},
        // The bar is one text row high: a fault that names its file on a line of its own is shown
        // on one row, else the file's name would fall below the bar.
        {"a fault of two lines on one row",
         {},
         0,
         {},
         kFault + "\r\n/data/dev255.trc",
         {kFault + " /data/dev255.trc", kOrange, kBlack}},
        {"blank lines and trailing blanks dropped",
         {},
         0,
         {},
         "  \r\n" + kFault + " \n\n x\r\n",
         {kFault + " x", kOrange, kBlack}},
        {"only line breaks: nothing", {}, 0, {}, "\r\n", {}},
        {"an alarm message of two lines",
         {},
         2,
         "**FHR2 high\nsecond",
         {},
         {"**FHR2 high second", kYellow, kBlack}},
    };
    for (const auto& c : cases) {
        const Line got = alarmline::Pick(c.log, c.nTopLevel, c.sTopMsg, c.sOther);
        EXPECT_EQ(got.sText, c.want.sText) << c.name;
        EXPECT_EQ(got.Visible(), !c.want.sText.isEmpty()) << c.name;
        if (!c.want.sText.isEmpty()) {
            EXPECT_EQ(got.back, c.want.back) << c.name;
            EXPECT_EQ(got.fore, c.want.fore) << c.name;
        }
    }
}

using viewtest::ViewWorld;

// FHR1 at 60 bpm on a live bed: the view shows the alarm line above its numbers with the alarm's
// text in its level's colour and the bed's indicator blinking; a click on the indicator silences
// the sound, a second gives it back; when the heart rate is back the line goes.
TEST_F(ViewWorld, AnActiveAlarmIsSeenOnTheBedsView) {
    // The alarm settings as the start-up builds them.
    struct AlarmSettings {
        AlarmSettings() { mdlDefine::LoadAlarmSetting(); }
        ~AlarmSettings() { mdlDefine::FreeAlarmSetting(); }
    } alarmSettings;
    const testsupport::ScopedLang shipped{testsupport::ScopedLang::Shipped{}};
    clsDevice* bed = Bed(clsDevice::kLive, 255, QStringLiteral("dev255"));
    bed->nConfig = 1;
    bed->GetConfig();
    bed->AlarmInit();
    bed->StartMonitor();
    clsAlarm* fhr1 = bed->AlarmList.Item("FHR1");
    ASSERT_NE(fhr1, nullptr);
    fhr1->nKeep = 0;
    bed->LED.TaskInit(mdlFunLib::TickCount());
    frmView* v = View(bed, 1000, 600);
    const auto second = [&](uint8_t fhr) {
        bed->RTNum.nUS1 = fhr;
        bed->RTNum.nUS1Cable = 1;
        bed->RTNum.nTOCO = 20;
        bed->RTNum.nTOCOCable = 1;
        bed->CheckData(true);
        bed->TaskRun(mdlFunLib::TickCount());
        for (int i = 0; i < 10; ++i) {
            clock.AdvanceMs(100);
            bed->LED.TaskRun(mdlFunLib::TickCount());
            v->TaskRun();
        }
    };
    for (int s = 0; s < 5; ++s) second(140);
    EXPECT_FALSE(Ctl(v).picAlarmBar->isVisibleTo(v));
    const QRect backBefore = Ctl(v).picBack->geometry();
    for (int s = 0; s < 6; ++s) second(60);
    ASSERT_GT(bed->AlarmList.nTopLevel, 0);
    Tick(v);
    ASSERT_TRUE(Ctl(v).picAlarmBar->isVisibleTo(v));
    EXPECT_EQ(Ctl(v).picAlarmBar->geometry(), QRect(0, 0, 1000, viewlayout::kAlarmBarHeight));
    EXPECT_EQ(Ctl(v).picBack->y(), backBefore.y() + viewlayout::kAlarmBarHeight);
    EXPECT_TRUE(Ctl(v).lblAlarmLine->text().contains(fhr1->Msg)) << Ctl(v).lblAlarmLine->text().toStdString();
    EXPECT_EQ(Ctl(v).lblAlarmLine->palette().color(QPalette::Window),
              bed->AlarmList.nTopLevel >= 3 ? kRed : kYellow);
    // The indicator shows the bed's light in each phase of its pattern.
    const QRgb on = alarmline::IndicatorColor(bed->LED.nLevel >= 3 ? 501 : 502).rgb();
    std::set<QRgb> seen;
    for (int i = 0; i < 20; ++i) {
        clock.AdvanceMs(100);
        bed->LED.TaskRun(mdlFunLib::TickCount());
        v->TaskRun();
        const QRgb now = Ctl(v).cmdAlarmLED->palette().color(QPalette::Button).rgb();
        if (seen.insert(now).second && now == on && !qEnvironmentVariableIsEmpty("CALVORA_SHOT_DIR")) {
            QImage shot(v->size(), QImage::Format_RGB32);
            v->render(&shot);
            shot.save(qEnvironmentVariable("CALVORA_SHOT_DIR") + "/view-alarm.png");
        }
    }
    EXPECT_EQ(seen.count(on), 1U);
    if (bed->LED.nLevel >= 2) {
        EXPECT_EQ(seen.count(alarmline::IndicatorColor(505).rgb()), 1U) << "no off phase";
    }

    Ctl(v).cmdAlarmLED->click();
    EXPECT_TRUE(host.bSilence);
    Ctl(v).cmdAlarmLED->click();
    EXPECT_FALSE(host.bSilence);

    for (int s = 0; s < 3; ++s) second(140);
    Tick(v);
    EXPECT_EQ(bed->AlarmList.nTopLevel, 0);
    EXPECT_FALSE(Ctl(v).picAlarmBar->isVisibleTo(v));
    EXPECT_EQ(Ctl(v).picBack->geometry(), backBefore);
}

// A full disk on a live bed without an alarm: the view's line says that the recording is kept in
// memory only (the bed's save fault, in the lower-priority colour) until a save succeeds again.
TEST_F(ViewWorld, AFailedSaveIsSeenOnTheBedsViewUntilASaveSucceeds) {
    clsDevice* bed = Bed(clsDevice::kLive, 255, QStringLiteral("dev255"));
    bed->StartMonitor();
    frmView* v = View(bed, 1000, 600);
    const auto seconds = [&](int n) {
        for (int i = 0; i < n; ++i) {
            bed->RTNum.nUS1 = 140;
            bed->RTNum.nUS1Cable = 1;
            bed->RTNum.nTOCO = 20;
            bed->RTNum.nTOCOCable = 1;
            bed->CheckData(true);
            bed->TaskRun(mdlFunLib::TickCount());
            clock.AdvanceMs(1000);
        }
        Tick(v);
    };
    seconds(70);
    const QString trc = env.DataDir() + QStringLiteral("/dev255.trc");
    ASSERT_TRUE(QFileInfo::exists(trc));
    EXPECT_FALSE(Ctl(v).picAlarmBar->isVisibleTo(v));
    {
        testsupport::FileSizeLimit limit(QFileInfo(trc).size());
        ASSERT_TRUE(limit.Active());
        seconds(65);
        ASSERT_TRUE(bed->HasSaveFault());
        ASSERT_TRUE(Ctl(v).picAlarmBar->isVisibleTo(v));
        EXPECT_EQ(Ctl(v).lblAlarmLine->text(), alarmline::OneLine(bed->SaveFault()));
        EXPECT_TRUE(viewtest::OnOneRow(*Ctl(v).lblAlarmLine));
        EXPECT_EQ(Ctl(v).lblAlarmLine->palette().color(QPalette::Window), kOrange);
    }
    seconds(65);
    EXPECT_FALSE(bed->HasSaveFault());
    EXPECT_FALSE(Ctl(v).picAlarmBar->isVisibleTo(v));
}

// A live bed that found its trace unreadable at start names the file kept aside in its view's
// line, in the lower-priority colour, until the bed is emptied.
TEST_F(ViewWorld, AnUnreadableTraceKeptAsideIsSeenOnTheBedsView) {
    const QString trc = env.DataDir() + QStringLiteral("/dev255.trc");
    {
        QFile f(trc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("trc ") + QByteArray(600, '\x7f'));
    }
    clsDevice* bed = Bed(clsDevice::kLive, 255, QStringLiteral("dev255"));
    frmView* v = View(bed, 1000, 600);
    Tick(v);
    ASSERT_FALSE(bed->LoadFault().isEmpty());
    ASSERT_TRUE(Ctl(v).picAlarmBar->isVisibleTo(v));
    EXPECT_EQ(Ctl(v).lblAlarmLine->text(), alarmline::OneLine(bed->LoadFault()));
    EXPECT_TRUE(Ctl(v).lblAlarmLine->text().contains(QFileInfo(trc).fileName()));
    EXPECT_TRUE(viewtest::OnOneRow(*Ctl(v).lblAlarmLine));
    EXPECT_EQ(Ctl(v).lblAlarmLine->palette().color(QPalette::Window), kOrange);
    bed->Clear(true, true);
    Tick(v);
    EXPECT_FALSE(Ctl(v).picAlarmBar->isVisibleTo(v));
}

}  // namespace
