// Alarm evaluation: keep timing, limits, excursion sides, technical codes, the log text, the
// combined top level with its turns, silence and the sound it asks for.
#include <gtest/gtest.h>

#include "Viewer/bed/BedAlarmTable.h"
#include "Viewer/bed/clsAlarm.h"
#include "Viewer/bed/clsAlarmLED.h"
#include "Viewer/bed/clsAlarmMsg.h"
#include "Viewer/framework/clsAlarmSetting.h"
#include "common/funlib/Tick.h"
#include "tests/Viewer/bed/AlarmFixture.h"
#include "tests/support/QStringPrint.h"

namespace {

using bedtest::AlarmWorld;

// One row of the keep-timing table. The test adds one character to its result per value, so values
// and active must have the same length, and nLogLines counts activations over the whole run.
struct KeepCase {
    // GoogleTest appends this to the test's name, so it must be unique and made of letters, digits
    // and underscores only.
    const char* name;
    bool bTechnical;
    int32_t nKeep;
    uint32_t nStartMs;            // where the millisecond clock stands at the first value
    std::vector<int32_t> values;  // one a second
    std::string active;           // '1' where the alarm must be active after that second
    int nLogLines;
};

std::vector<int32_t> Repeat(int32_t v, int n) {
    return std::vector<int32_t>(static_cast<size_t>(n), v);
}

// Builds the expected pattern for long runs: Expect(301, 2) is 301 zeros followed by two ones,
// matching 303 values.
std::string Expect(int nInactive, int nActive) {
    return std::string(static_cast<size_t>(nInactive), '0') + std::string(static_cast<size_t>(nActive), '1');
}

class KeepTiming : public AlarmWorld, public ::testing::WithParamInterface<KeepCase> {};

// Value i is evaluated i seconds after the first one, because the clock moves only after each
// evaluation. The character at position i therefore tells whether the alarm is active after i
// seconds.
TEST_P(KeepTiming, ActivatesOnlyAfterTheKeepTimeAndLogsOncePerExcursion) {
    const KeepCase& c = GetParam();
    clock.SetMs(c.nStartMs);
    cltAlarmMsg log;
    cltAlarm list;
    list.AlmMsgList = &log;
    clsAlarm* a = list.Add(QStringLiteral("A"));
    // For the technical alarm, code 1 is the normal state and -1 means no value; other codes, such
    // as 0 and 2 in the table, count as abnormal.
    if (c.bTechnical)
        a->InitTechnical(QStringLiteral("US1Cable"), QStringLiteral("cable"), *gAlarmSetting_USCable, 1, -1);
    else
        a->InitPhysiological(QStringLiteral("FHR1"), QStringLiteral("high"), QStringLiteral("low"),
                             *gAlarmSetting_FHR);
    // Fixed limits keep the table independent of the default settings. The technical cases get
    // them too, but are judged by code: code 1 lies far below 110 and still ends the excursion.
    a->nUpper = 170;
    a->nLower = 110;
    a->nKeep = c.nKeep;
    a->SetEnabled(true);
    std::string seen;
    for (int32_t v : c.values) {
        a->TaskRun(v);
        seen += a->bActive ? '1' : '0';
        Second();
    }
    EXPECT_EQ(seen, c.active);
    EXPECT_EQ(log.Count(), c.nLogLines);
}

// The elapsed time must exceed the keep time, not just reach it. With keep 10 the value at 10 s is
// still inactive and the one at 11 s activates, hence eleven zeros; with keep 0 the second value
// activates. After an in-range value, a missing value or a change of side, timing starts again, so
// a further activation adds a second log line. Going from one abnormal technical code to another
// does not restart it.
INSTANTIATE_TEST_SUITE_P(
    Alarm, KeepTiming,
    ::testing::Values(
        KeepCase{"Keep0SecondValueActivates", false, 0, 0, {171, 171, 171, 171}, "0111", 1},
        KeepCase{"Keep10NeedsMoreThanTenSeconds", false, 10, 0, Repeat(171, 13), "0000000000011", 1},
        KeepCase{"Keep300AcrossTheTickWrap", false, 300, 65000, Repeat(50, 303), Expect(301, 2), 1},
        KeepCase{"LimitsCountAsInRange", false, 0, 0, {170, 170, 110, 110}, "0000", 0},
        KeepCase{"NoValueRearms", false, 0, 0, {171, 171, 255, 171, 171}, "01001", 2},
        KeepCase{"InRangeRearms", false, 0, 0, {171, 171, 170, 171, 171}, "01001", 2},
        KeepCase{"SideSwitchRestartsTiming", false, 0, 0, {175, 175, 50, 50, 175}, "01010", 2},
        KeepCase{"TechnicalKeep0", true, 0, 0, {0, 0, 0}, "011", 1},
        KeepCase{"TechnicalCodeChangeKeepsTiming", true, 0, 0, {0, 2, 0}, "011", 1},
        KeepCase{"TechnicalNormalRestarts", true, 0, 0, {0, 1, 0, 0}, "0001", 1},
        KeepCase{"TechnicalNoValueRestarts", true, 0, 0, {0, -1, 0, 0}, "0001", 1},
        KeepCase{"TechnicalKeep10AcrossTheTickWrap", true, 10, 60000, Repeat(0, 12), "000000000001", 1}),
    [](const auto& tp) { return std::string(tp.param.name); });

class AlarmTest : public AlarmWorld {
protected:
    AlarmTest() { list.AlmMsgList = &log; }
    // SetEnabled is not called here, so a test that evaluates this alarm directly relies on the
    // state InitPhysiological leaves.
    clsAlarm* Fhr(int32_t nLevel, int32_t nKeep) {
        clsAlarm* a = list.Add(QStringLiteral("FHR1"));
        a->InitPhysiological(QStringLiteral("FHR1"), QStringLiteral("FHR1 high"), QStringLiteral("FHR1 low"),
                             *gAlarmSetting_FHR);
        a->nUpper = 160;
        a->nLower = 110;
        a->nLevel = nLevel;
        a->nKeep = nKeep;
        return a;
    }
    // Keep 0 lets Raise activate the alarm with two evaluations, and the message is the key
    // followed by " off".
    clsAlarm* Technical(const char* key, int32_t nLevel) {
        clsAlarm* a = list.Add(QString::fromLatin1(key));
        a->InitTechnical(QString::fromLatin1(key), QString::fromLatin1(key) + " off", *gAlarmSetting_USCable,
                         1, -1);
        a->nLevel = nLevel;
        a->nKeep = 0;
        a->SetEnabled(true);
        return a;
    }
    // Two evaluations a second apart with an abnormal code make a technical alarm active at keep 0.
    void Raise(clsAlarm* a) {
        a->TaskRun(0);
        Second();
        a->TaskRun(0);
    }

    // The list holds a pointer to the log, so the log is declared first and destroyed last.
    cltAlarmMsg log;
    cltAlarm list;
};

// The entry carries the moment of activation, not that of the first high value: 03:04:05 plus 11
// seconds gives 03:04:16. The message gets one asterisk per level, here two.
TEST_F(AlarmTest, LogLineOfAPhysiologicalActivation) {
    clock.SetNow(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    clsAlarm* a = Fhr(2, 10);
    a->TaskRun(175);
    for (int i = 0; i < 11; ++i) Second();
    a->TaskRun(175);
    ASSERT_TRUE(a->bActive);
    EXPECT_EQ(a->Msg, "**FHR1 high");
    ASSERT_EQ(log.Count(), 1);
    EXPECT_EQ(log.Item(1)->sMsg, "**FHR1 high, 175 > 160 bpm, Delay 10s");
    EXPECT_EQ(log.Item(1)->nLevel, 2);
    EXPECT_EQ(log.Item(1)->nStyle, 0);
    EXPECT_EQ(log.Item(1)->tStart, vb::MakeDate(2025, 1, 2, 3, 4, 16));

    // Low side, level 0 and no keep: no asterisks and no delay piece.
    clsAlarm* b = Technical("US1Cable", 0);
    Raise(b);
    EXPECT_EQ(b->Msg, "US1Cable off");
    // The alarm is still active on its high side, so 90 starts a new excursion on the low side,
    // which needs its own second evaluation before it is logged as the third entry.
    a->nLevel = 0;
    a->nKeep = 0;
    a->TaskRun(90);
    Second();
    a->TaskRun(90);
    EXPECT_EQ(log.Item(3)->sMsg, "FHR1 low, 90 < 110 bpm");
    EXPECT_EQ(log.Item(2)->sMsg, "US1Cable off");
    EXPECT_EQ(log.Item(2)->nStyle, 1);
}

TEST_F(AlarmTest, DisablingEndsTheAlarmAndStopsEvaluation) {
    clsAlarm* a = Fhr(2, 0);
    a->SetEnabled(true);
    a->TaskRun(175);
    Second();
    a->TaskRun(175);
    ASSERT_TRUE(a->bActive);
    a->SetEnabled(false);
    EXPECT_FALSE(a->bActive);
    // Two evaluations a second apart would activate an enabled alarm with keep 0, so this pair
    // shows that a disabled one is not evaluated.
    a->TaskRun(175);
    Second();
    a->TaskRun(175);
    EXPECT_FALSE(a->bActive);
    EXPECT_EQ(log.Count(), 1);
    EXPECT_EQ(a->Msg, "**FHR1 high");  // the latest message stays
}

// Each run of the list moves on to another alarm of the highest level, starting here with B. C
// stays active at level 1 but never gets a turn.
TEST_F(AlarmTest, EqualTopLevelsTakeTurns) {
    clsAlarm* a = Technical("A", 2);
    clsAlarm* b = Technical("B", 2);
    clsAlarm* c = Technical("C", 1);
    for (clsAlarm* x : {a, b, c}) Raise(x);
    std::vector<QString> chosen;
    for (int i = 0; i < 4; ++i) {
        list.TaskRun();
        EXPECT_EQ(list.nTopLevel, 2);
        chosen.push_back(list.Msg);
    }
    EXPECT_EQ(chosen, (std::vector<QString>{"**B off", "**A off", "**B off", "**A off"}));
}

// Items are numbered from 1. An active alarm of level 0 gives neither a combined message nor a
// sound.
TEST_F(AlarmTest, NoActiveAlarmOrOnlyLevelZeroAsksForNothing) {
    Technical("A", 0);
    list.TaskRun();
    EXPECT_EQ(list.nTopLevel, 0);
    Raise(list.Item(1));
    list.TaskRun();
    EXPECT_EQ(list.nTopLevel, 0);
    EXPECT_EQ(list.Msg, "");
    EXPECT_TRUE(played->empty());
}

TEST_F(AlarmTest, TopLevelIsCappedAtThreeAndSoundsItsFile) {
    clsAlarm* a = Technical("A", 5);
    Raise(a);
    list.TaskRun();
    EXPECT_EQ(list.nTopLevel, 3);
    ASSERT_EQ(played->size(), 1U);
    EXPECT_EQ(played->at(0).sFile, "/snd/AlarmH.wav");
    EXPECT_EQ(gAlarmSound->SoundLevel(), 3);
}

// SetSilence(true) mutes only alarms active at that moment, so B keeps its sound. The muted A
// still counts for the top level. The fake port merely counts requests, so the list stays silenced
// until the test itself lifts it.
TEST_F(AlarmTest, SilenceQuietsTheActiveAlarmsUntilANewOneBreaksIt) {
    clsAlarm* a = Technical("A", 2);
    clsAlarm* b = Technical("B", 3);
    Raise(a);
    const int breaksWhileSounding = silence.breaks;
    EXPECT_GT(breaksWhileSounding, 0);  // an active alarm that may sound asks to break the silence
    list.SetSilence(true);
    EXPECT_FALSE(a->bAlarmSoundEn);
    EXPECT_TRUE(b->bAlarmSoundEn);
    a->TaskRun(0);
    list.TaskRun();
    EXPECT_EQ(list.nTopLevel, 2);
    EXPECT_TRUE(played->empty());
    EXPECT_EQ(silence.breaks, breaksWhileSounding);

    // A new alarm sounds and breaks the silence.
    Raise(b);
    EXPECT_EQ(silence.breaks, breaksWhileSounding + 1);
    list.TaskRun();
    ASSERT_EQ(played->size(), 1U);
    list.SetSilence(false);
    EXPECT_TRUE(a->bAlarmSoundEn);

    // A silenced alarm that ends regains its sound by itself.
    list.SetSilence(true);
    a->TaskRun(1);
    EXPECT_TRUE(a->bAlarmSoundEn);
}

TEST_F(AlarmTest, ResetEndsEveryAlarmAndTheCombinedView) {
    Raise(Technical("A", 2));
    list.TaskRun();
    list.Reset();
    EXPECT_FALSE(list.Item(1)->bActive);
    EXPECT_EQ(list.nTopLevel, 0);
    EXPECT_EQ(list.Msg, "");
}

// With two temperature channels the set has two more alarms, and the single-channel key "Temp" is
// absent. Looking up an unknown key gives a null pointer.
TEST_F(AlarmTest, BedAlarmSetDependsOnTheTemperatureChannels) {
    cltAlarm dual;
    mdlBedAlarm::BuildAlarms(dual, true);
    cltAlarm single;
    mdlBedAlarm::BuildAlarms(single, false);
    EXPECT_EQ(dual.Count(), 26);
    EXPECT_EQ(single.Count(), 24);
    EXPECT_NE(dual.Item("Temp2Sensor"), nullptr);
    EXPECT_EQ(dual.Item("Temp"), nullptr);
    EXPECT_NE(single.Item("TempSensor"), nullptr);
    EXPECT_EQ(single.Item(1)->sName, "FHR1");
    EXPECT_EQ(single.Item(24)->sName, "SOVFHR2MHR");
    const clsAlarm* fhr = single.Item("FHR1");
    EXPECT_EQ(fhr->sPhysHighMsg, "FHR1 high");
    EXPECT_EQ(fhr->nUpper, gAlarmSetting_FHR->Upper.nDef);
    EXPECT_EQ(fhr->nKeep, gAlarmSetting_FHR->Keep.nDef);
    EXPECT_EQ(fhr->Keep.nMax, 300);
    EXPECT_TRUE(fhr->Enabled());
    EXPECT_EQ(single.Item("US1Cable")->nStyle, 1);
    EXPECT_EQ(single.Item("US1Cable")->sTechnicalMsg, "US1 cable off");
}

// A bed's second as the main loop runs it: the alarms, then the indicator's level and the sound's
// task; the indicator ticks every 100 ms in between.
TEST_F(AlarmTest, ActiveAlarmLightsTheIndicatorAndSoundsUntilItEnds) {
    clsAlarm* a = Fhr(3, 2);
    clsAlarmLED led;
    led.bLinked = true;
    clock.SetMs(65000);  // the tick wraps during the run
    led.TaskInit(mdlFunLib::TickCount());
    std::string pictures;
    // The order matters: the list must run before its top level is handed to the indicator. Two
    // samples are taken per second, after 500 and 1000 ms, with picture 501 noted as 1, 503 as 3
    // and 505 as a dash.
    const auto runSecond = [&](int32_t fhr) {
        a->TaskRun(fhr);
        list.TaskRun();
        led.nLevel = list.nTopLevel;
        gAlarmSound->TaskRun();
        for (int i = 0; i < 10; ++i) {
            clock.AdvanceMs(100);
            led.TaskRun(mdlFunLib::TickCount());
            if (i % 5 == 4)
                pictures += led.nAlarmPicID == 505 ? '-' : static_cast<char>('0' + led.nAlarmPicID - 500);
        }
    };
    // Eleven seconds give 22 samples. The alarm activates at s = 3, when 3 s exceed the keep time
    // of 2 s, so the change shows in the eighth sample.
    for (int s = 0; s <= 10; ++s) runSecond(180);
    // Active at the fourth second (more than 2 s after the first value); red blinking from the
    // next whole second of the common cycle.
    EXPECT_EQ(pictures.substr(0, 8), "33333331");
    EXPECT_EQ(pictures.substr(8), "-1-1-1-1-1-1-1");
    // The high-level file plays at activation and again once its play time has passed.
    ASSERT_EQ(played->size(), 2U);
    EXPECT_EQ(played->at(0).sFile, "/snd/AlarmH.wav");
    // The first normal second ends the alarm; only the samples of the second one are checked.
    runSecond(150);
    runSecond(150);
    EXPECT_EQ(pictures.substr(pictures.size() - 2), "33");
    EXPECT_EQ(list.nTopLevel, 0);
}

}  // namespace
