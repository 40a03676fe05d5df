// Current values of a bed: the derivation of one data second, the blood-pressure newness kept in
// the settings store, the monitor's limits, the averaging rings, presence and the per-second
// judgement that feeds the alarms.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "Viewer/bed/clsAlarm.h"
#include "Viewer/bed/clsAlarmMsg.h"
#include "Viewer/bed/clsRTNum.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "tests/Viewer/bed/AlarmFixture.h"
#include "tests/support/ScopedGlobal.h"

namespace {

using Values = std::map<std::string, int32_t>;

// Puts the members under their own names, so a case can list just the ones it is about and a
// failure can print the name. A member expected by a new case needs an entry here first.
Values Derived(const clsRTNum& r) {
    return {{"nFHR1", r.nFHR1},
            {"nFHR2", r.nFHR2},
            {"nUA", r.nUA},
            {"nAFM", r.nAFM},
            {"nUS1", r.nUS1},
            {"nUS2", r.nUS2},
            {"nFHR1Quality", r.nFHR1Quality},
            {"nFHR2Quality", r.nFHR2Quality},
            {"nFHR1Sensor", r.nFHR1Sensor},
            {"nFHR2Sensor", r.nFHR2Sensor},
            {"nFHR2Source", r.nFHR2Source},
            {"nUASensor", r.nUASensor},
            {"nUASource", r.nUASource},
            {"nUS2Cable", r.nUS2Cable},
            {"nDECGLeadStatus", r.nDECGLeadStatus},
            {"nHR", r.nHR},
            {"nHRSource", r.nHRSource},
            {"nHRSensor", r.nHRSensor},
            {"nECGHR", r.nECGHR},
            {"nRR", r.nRR},
            {"nLeadName", r.nLeadName}};
}

// One row of the derivation table. Members that input leaves alone keep the values of a fresh
// clsRTNum, so a case also depends on those.
struct DeriveCase {
    const char* name;
    bool bPreferPulse;
    std::function<void(clsRTNum&)> input;  // the decoder's writes (may run CheckData for earlier seconds)
    Values expected;                       // only the members this case is about
};

class Derivation : public bedtest::AlarmWorld, public ::testing::WithParamInterface<DeriveCase> {};

TEST_P(Derivation, DerivesTheSecondsValues) {
    const DeriveCase& c = GetParam();
    // Written before clsMOMAttr is constructed, so the preference is in the store by the time that
    // object exists: "1" prefers the pulse, "0" the ECG.
    mdlFunLib::MySaveSetting("Calvora", "MOM", "nHRSource", c.bPreferPulse ? "1" : "0");
    clsRTNum r;
    {
        clsMOMAttr momAttr;
        // Declared after momAttr and therefore destroyed before it, so the scoped setting of
        // gMOMAttr ends while the object it points at still exists.
        const testsupport::ScopedGlobal setMom(gMOMAttr, &momAttr);
        c.input(r);
        r.CheckData();
    }
    const Values all = Derived(r);
    // A name that Derived does not list makes at() throw, so a misspelt key fails the test instead
    // of passing unnoticed.
    for (const auto& [key, value] : c.expected) EXPECT_EQ(all.at(key), value) << key;
}

INSTANTIATE_TEST_SUITE_P(
    RTNum, Derivation,
    ::testing::Values(
        DeriveCase{"UltrasoundCableOffClearsChannelOne",
                   false,
                   [](clsRTNum& r) {
                       // The decoder still delivers 150 and 20 although the cable is off.
                       // CheckData has to replace both with 255, the mark for no value, and set
                       // the quality to -1.
                       r.nUS1 = 150;
                       r.nAFM = 20;
                       r.nUS1Quality = 2;
                       r.nUS1Cable = 0;
                   },
                   {{"nFHR1", 255}, {"nUS1", 255}, {"nAFM", 255}, {"nFHR1Quality", -1}, {"nFHR1Sensor", 0}}},
        DeriveCase{
            "QualityThreeCountsAsOne",
            false,
            [](clsRTNum& r) {
                r.nUS1 = 150;
                r.nUS1Cable = 1;
                r.nUS1Quality = 3;
                // Channel two carries quality 2 as the counterpart: it comes out unchanged, while
                // the 3 of channel one turns into 1.
                r.nUS2 = 140;
                r.nUS2Cable = 1;
                r.nUS2Quality = 2;
            },
            {{"nFHR1", 150}, {"nFHR1Quality", 1}, {"nFHR2", 140}, {"nFHR2Quality", 2}, {"nFHR2Source", 1}}},
        DeriveCase{"OutOfRangeRateHasNoValue",
                   false,
                   [](clsRTNum& r) {
                       r.nUS1 = 250;
                       r.nUS1Cable = 1;
                   },
                   {{"nFHR1", 255}}},
        DeriveCase{
            "DirectECGWithLeadOffTakesChannelTwoEmpty",
            false,
            [](clsRTNum& r) {
                // The connected direct ECG cable claims channel two even with its lead off. The
                // good ultrasound rate of 130 is no fallback: FHR2 is 255 and the ultrasound
                // members are cleared as well. Type 1 gives source 3.
                r.nDECG = 140;
                r.nDECGCable = 1;
                r.nDECGLeadStatus = 0;
                r.nDECGType = 1;
                r.nUS2 = 130;
                r.nUS2Cable = 1;
            },
            {{"nFHR2", 255}, {"nFHR2Source", 3}, {"nFHR2Sensor", 1}, {"nUS2", 255}, {"nUS2Cable", -1}}},
        DeriveCase{"DirectECGOfTypeZero",
                   false,
                   [](clsRTNum& r) {
                       // The type is left at its initial value. Compared with the case before,
                       // type 0 gives source 2 instead of 3, and the attached lead lets the 140
                       // through.
                       r.nDECG = 140;
                       r.nDECGCable = 1;
                       r.nDECGLeadStatus = 1;
                   },
                   {{"nFHR2", 140}, {"nFHR2Source", 2}}},
        DeriveCase{"DirectECGCableOffLeavesChannelTwoToUltrasound",
                   false,
                   [](clsRTNum& r) {
                       // Here the cable decides, not the lead: with the cable off the reported
                       // lead status 1 is turned into -1, and ultrasound keeps channel two with
                       // its 130.
                       r.nDECG = 140;
                       r.nDECGCable = 0;
                       r.nDECGLeadStatus = 1;
                       r.nUS2 = 130;
                       r.nUS2Cable = 1;
                   },
                   {{"nFHR2", 130}, {"nFHR2Source", 1}, {"nDECGLeadStatus", -1}}},
        DeriveCase{"IUPCableOffKeepsItsSource",
                   false,
                   [](clsRTNum& r) {
                       r.bIPExist = true;
                       r.nIUPTOCO = 40;
                       r.nIUPTOCOCable = 1;
                       r.nIUPTOCOType = 1;
                       // This first second, with the cable on and type 1, sets the source to 2. In
                       // the next one the cable is off and the type reads 0, which must not switch
                       // the source back to 1.
                       r.CheckData();
                       r.nIUPTOCOCable = 0;
                       r.nIUPTOCOType = 0;
                   },
                   {{"nUA", 255}, {"nUASensor", 0}, {"nUASource", 2}}},
        DeriveCase{"WithoutTheModuleUAIsTOCO",
                   false,
                   [](clsRTNum& r) {
                       // Preset to the other source on purpose: CheckData has to overwrite the 2
                       // with 1 when bIPExist has not been set.
                       r.nUASource = 2;
                       r.nTOCO = 30;
                       r.nTOCOCable = 1;
                   },
                   {{"nUA", 30}, {"nUASensor", 1}, {"nUASource", 1}}},
        DeriveCase{"ECGPreferredFallsBackToPulse",
                   false,
                   [](clsRTNum& r) {
                       r.nPR = 80;
                       r.nSpO2Sensor = 1;
                       r.nLeadStatus = -1;
                   },
                   {{"nHR", 80}, {"nHRSource", 2}, {"nHRSensor", 1}}},
        DeriveCase{"NeitherRateKeepsThePreferredSource",
                   false,
                   [](clsRTNum& r) {
                       // Both sensors are attached but neither delivers a rate. The source then
                       // returns to the preferred one, 1 for the ECG, and the sensor state is
                       // still reported.
                       r.nLeadStatus = 1;
                       r.nSpO2Sensor = 1;
                   },
                   {{"nHR", 255}, {"nHRSource", 1}, {"nHRSensor", 1}}},
        DeriveCase{"PulsePreferredFallsBackToECG",
                   true,
                   [](clsRTNum& r) {
                       r.nECGHR = 90;
                       r.nLeadStatus = 1;
                   },
                   {{"nHR", 90}, {"nHRSource", 1}}},
        DeriveCase{"UnreportedLeadKeepsECGValues",
                   false,
                   [](clsRTNum& r) {
                       r.nECGHR = 90;
                       r.nRR = 20;
                       // -1 means the lead state was not reported, which is different from 0, lead
                       // off: the rates stay. The lead name 12 comes out as 2, whereas the 9 in
                       // the next case is kept.
                       r.nLeadStatus = -1;
                       r.nLeadName = 12;
                   },
                   {{"nECGHR", 90}, {"nRR", 20}, {"nLeadName", 2}}},
        DeriveCase{"LeadOffClearsECGValues",
                   false,
                   [](clsRTNum& r) {
                       r.nECGHR = 90;
                       r.nRR = 20;
                       r.nLeadStatus = 0;
                       r.nLeadName = 9;
                   },
                   {{"nECGHR", 255}, {"nRR", 255}, {"nLeadName", 9}}}),
    [](const auto& tp) { return std::string(tp.param.name); });

class RTNumTest : public bedtest::AlarmWorld {
protected:
    RTNumTest() { alarms.AlmMsgList = &log; }
    // Delivers one pressure measurement as one data second; CheckData decides whether it is new.
    void Report(clsRTNum& r, int32_t sys, int32_t dia, int32_t map) {
        r.nNewSYS = sys;
        r.nNewDIA = dia;
        r.nNewMAP = map;
        r.CheckData();
    }
    // Declared before alarms, which keeps a pointer to it, so the log is destroyed after the alarm
    // set.
    cltAlarmMsg log;
    cltAlarm alarms;
};

TEST_F(RTNumTest, BloodPressureIsNewOnlyWhenItDiffersAlsoAfterARestart) {
    clsRTNum first;
    first.InitValue(255);
    Report(first, 120, 80, 90);
    EXPECT_TRUE(first.bNewNIBP);
    EXPECT_EQ(first.nSYS, 120);
    // Exact equality needs a clock that stands still between the report and this check.
    EXPECT_EQ(first.tNIBPCheck, mdlFunLib::Now());
    Report(first, 120, 80, 90);
    EXPECT_FALSE(first.bNewNIBP);

    // A second object initialised with the same argument plays the restarted program: it can know
    // the earlier measurement only through the settings store.
    clsRTNum restarted;
    restarted.InitValue(255);
    EXPECT_EQ(restarted.tNIBPCheck, first.tNIBPCheck);
    Report(restarted, 120, 80, 90);
    EXPECT_FALSE(restarted.bNewNIBP);
    EXPECT_EQ(restarted.nSYS, 255);  // the repeated measurement is not taken again
    // The mean differs from the stored 90, but the diastolic value is missing (255), so the
    // incomplete measurement does not count as new. The complete one that follows does, through
    // its mean of 91 alone.
    Report(restarted, 120, 255, 91);
    EXPECT_FALSE(restarted.bNewNIBP);
    Report(restarted, 120, 80, 91);
    EXPECT_TRUE(restarted.bNewNIBP);
    EXPECT_EQ(restarted.nMAP, 91);

    // Another bed keeps its own measurement.
    clsRTNum other;
    // The values equal the last ones stored under 255. They are new here because the store is kept
    // apart by the argument of InitValue.
    other.InitValue(3);
    Report(other, 120, 80, 91);
    EXPECT_TRUE(other.bNewNIBP);
}

TEST_F(RTNumTest, MonitorLimitsAreClampedWhenTheMonitorRules) {
    clsAppAttr attr;
    const testsupport::ScopedGlobal setAttr(gAppAttr, &attr);
    // 0 lets the monitor's limits through to the alarms, -1 keeps them out.
    gAppAttr->nTovraAlarmSelf = 0;
    clsRTNum r;
    r.InitAlarm(&alarms);
    EXPECT_EQ(r.nFHRAlarmUpper, gAlarmSetting_FHR->Upper.nDef);
    r.nFHRAlarmUpper = 300;
    r.nFHRAlarmLower = 10;
    // Levels are clamped like the limits: 0 is raised to 1, and the pulse's 5 is lowered to 3.
    r.nFHRAlarmLevel = 0;
    r.nPRAlarmUpper = 130;
    r.nPRAlarmLevel = 5;
    // No ECG rate is given, so the pulse becomes the heart rate source and MHR must take the nPR
    // limits.
    r.nPR = 80;
    r.nSpO2Sensor = 1;
    r.CheckData();
    for (const char* key : {"FHR1", "FHR2"}) {
        EXPECT_EQ(alarms.Item(key)->nUpper, conMaxFHR) << key;
        EXPECT_EQ(alarms.Item(key)->nLower, conMinFHR) << key;
        EXPECT_EQ(alarms.Item(key)->nLevel, 1) << key;
    }
    EXPECT_EQ(alarms.Item("MHR")->nUpper, 130);  // the pulse's limits while the pulse is the source
    EXPECT_EQ(alarms.Item("MHR")->nLevel, 3);

    gAppAttr->nTovraAlarmSelf = -1;  // the station's own limits stay
    // If this limit were still passed on, FHR1 would show 200; it keeps the value from the second
    // before.
    r.nFHRAlarmUpper = 200;
    r.CheckData();
    EXPECT_EQ(alarms.Item("FHR1")->nUpper, conMaxFHR);
}

TEST_F(RTNumTest, AveragesOverTheLastMinuteOfValues) {
    clsRTNum r;
    r.nLeadStatus = 1;
    for (int i = 0; i < 61; ++i) {
        r.nECGHR = 100;
        r.CheckData();
    }
    EXPECT_EQ(r.HRAvg(), 100);
    // Thirty seconds without a value push out part of the hundreds. The 255s must be left out of
    // the mean, or it would rise above 100; a ring without any value, as for SpO2, averages to
    // 255.
    for (int i = 0; i < 30; ++i) {
        r.nECGHR = 255;
        r.CheckData();
    }
    EXPECT_EQ(r.HRAvg(), 100);
    EXPECT_EQ(r.SpO2Avg(), 255);
    clsRTNum::AvgRing ring;
    ring.fill(255);
    ring[0] = 120;
    ring[1] = 121;
    // The mean is 120.5, and a half goes to the even neighbour, 120. Rounding halves up would give
    // 121; the next check, expecting 122, rules out plain truncation.
    EXPECT_EQ(clsRTNum::BufAvg(ring), 120);
    ring[0] = 122;
    EXPECT_EQ(clsRTNum::BufAvg(ring), 122);  // 121.5 to the even neighbour
}

TEST(Presence, ThreeConsecutiveValuesAndThenForGood) {
    clsExist e;
    std::string seen;
    // The 255 in third place breaks a run of two, so counting starts again at 122 and presence
    // comes with 124, the sixth value. The two 255s at the end do not take it away.
    for (int32_t v : {120, 121, 255, 122, 123, 124, 255, 255}) {
        e.TaskRun(v);
        seen += e.nExist != 0 ? '1' : '0';
    }
    EXPECT_EQ(seen, "00000111");
}

TEST(Coincidence, NeedsAFullMinuteAndThirtyCloseSeconds) {
    struct Case {
        int nClose;     // close seconds at the end of the minute
        int32_t nFar;   // the second rate in the other seconds
        bool expected;  // at the 60th second
    };
    // 29 and 30 close seconds lie on both sides of the threshold. With 60 close seconds the far
    // rate is never used; that row shows that even a perfect match has to wait for the 60th
    // second.
    for (const Case c : {Case{29, 160, false}, Case{30, 160, true}, Case{60, 255, true}}) {
        clsSOV sov;
        bool last = false;
        for (int i = 0; i < 60; ++i) {
            // The close seconds come last: with nClose 30, seconds 0 to 29 get the far rate and 30
            // to 59 get 142, two beats from 140.
            last = sov.CheckSOV(140, i >= 60 - c.nClose ? 142 : c.nFar);
            if (i < 59) {
                EXPECT_FALSE(last) << i;
            }
        }
        EXPECT_EQ(last, c.expected) << c.nClose;
    }
    clsSOV none;
    bool any = false;
    // A missing second rate never counts as close, even well beyond a full minute.
    for (int i = 0; i < 90; ++i) any = any || none.CheckSOV(140, 255);
    EXPECT_FALSE(any);
    clsSOV slide;
    for (int i = 0; i < 60; ++i) (void)slide.CheckSOV(140, 141);
    slide.Reset();
    EXPECT_FALSE(slide.CheckSOV(140, 141));  // a reset starts a new minute
}

// Three seconds of values make the channels present; then the states of one second are judged.
class Judgement : public RTNumTest {
protected:
    // bDualTemp is set before InitAlarm because the alarm set is built to match it. The loop comes
    // after, when the set exists; the tests below expect alarms within two judged seconds, so
    // nKeep must not hold them back.
    Judgement() {
        rt.bDualTemp = false;
        rt.InitAlarm(&alarms);
        for (clsAlarm* a : alarms) a->nKeep = 0;
    }
    // bDerive false: the states are judged as written, without the data check of the second.
    void Seconds(int n, const std::function<void()>& write, bool bDerive = true) {
        // Each round writes, derives, judges and only then lets the second pass. After the last
        // round the clock therefore stands one second beyond the last data.
        for (int i = 0; i < n; ++i) {
            write();
            if (bDerive) rt.CheckData();
            rt.TaskRun();
            Second();
        }
    }
    [[nodiscard]] bool Active(const char* key) const { return alarms.Item(key)->bActive; }
    // Destroyed before the alarm set and the log of the base class, to which it holds a pointer
    // through InitAlarm.
    clsRTNum rt;
};

TEST_F(Judgement, DirectECGHidesTheSecondUltrasoundAlarms) {
    Seconds(3, [this] {
        rt.nUS2 = 130;
        rt.nUS2Cable = 1;
    });
    ASSERT_EQ(rt.FHR2Exist(), 1);
    // Transducer 2 reported off while the direct ECG cable is connected: no ultrasound-2 alarm.
    Seconds(
        2,
        [this] {
            // CheckData would turn nUS2Cable into -1 while the direct ECG cable is connected, so
            // this pair of states reaches the judgement only with the derivation skipped.
            rt.nUS2Cable = 0;
            rt.nDECGCable = 1;
        },
        false);
    EXPECT_FALSE(Active("US2Cable"));
    // Without the direct ECG the same states raise the alarm (after a fresh data second, so that
    // the values do not time out).
    Seconds(1, [this] {
        rt.nUS2Cable = 1;
        rt.nDECGCable = 0;
    });
    Seconds(
        2,
        [this] {
            // Apart from nDECGCable these are the writes of the first block, so the alarm can be
            // put down to that member.
            rt.nUS2Cable = 0;
            rt.nDECGCable = 0;
        },
        false);
    EXPECT_TRUE(Active("US2Cable"));
}

TEST_F(Judgement, UASourceDecidesWhichTransducerAlarmRuns) {
    rt.bIPExist = true;
    Seconds(3, [this] {
        rt.nIUPTOCO = 20;
        rt.nIUPTOCOCable = 1;
        rt.nIUPTOCOType = 0;
    });
    // Only the cable state changes. The source keeps naming the transducer last connected, and
    // that choice decides which of the two cable alarms is raised.
    Seconds(2, [this] { rt.nIUPTOCOCable = 0; });
    EXPECT_TRUE(Active("TOCOCable"));
    EXPECT_FALSE(Active("IUPCable"));
    // One second is enough to move the source to the pressure catheter input of type 1, since the
    // channel is already present from the first three seconds and presence is not lost.
    Seconds(1, [this] {
        rt.nIUPTOCO = 20;
        rt.nIUPTOCOCable = 1;
        rt.nIUPTOCOType = 1;
    });
    Seconds(2, [this] { rt.nIUPTOCOCable = 0; });
    EXPECT_FALSE(Active("TOCOCable"));
    EXPECT_TRUE(Active("IUPCable"));
}

TEST_F(Judgement, CoincidenceRaisesItsAlarm) {
    // More than the 60 seconds CheckSOV needs before it can report. The rates 140 and 141 are
    // close; channel two has no rate, so its pair must stay quiet.
    Seconds(64, [this] {
        rt.nUS1 = 140;
        rt.nUS1Cable = 1;
        rt.nECGHR = 141;
        rt.nLeadStatus = 1;
    });
    EXPECT_TRUE(Active("SOVFHR1MHR"));
    EXPECT_FALSE(Active("SOVFHR1FHR2"));
}

// Zero is a value, not its absence: apnoea (respiration 0) raises the low alarm, and a uterine
// pressure of 0 is recorded as 0.
TEST_F(Judgement, ZeroIsAValue) {
    const auto values = [this](int32_t nRR, int32_t nTOCO) {
        // The numbers are captured by copy because the returned function runs after this call has
        // ended.
        return [this, nRR, nTOCO] {
            rt.nRR = nRR;
            rt.nLeadStatus = 1;
            rt.nTOCO = nTOCO;
            rt.nTOCOCable = 1;
        };
    };
    // Ordinary values first, to make respiration present; the assertion below confirms it before
    // the zeros are judged.
    Seconds(3, values(16, 10));
    ASSERT_NE(rt.RRExist.nExist, 0);
    Seconds(2, values(0, 0));
    EXPECT_EQ(rt.nRR, 0);
    EXPECT_EQ(rt.nUA, 0);
    EXPECT_TRUE(Active("RR"));
}

TEST_F(Judgement, SilenceResetsTheValuesOnce) {
    Seconds(3, [this] {
        rt.nUS1 = 140;
        rt.nUS1Cable = 1;
    });
    // Second() has already added 1000 ms after the last data, so the age is now 3001 ms, just over
    // the limit.
    clock.AdvanceMs(2001);  // the last data second is now more than 3000 ms old
    rt.TaskRun();
    EXPECT_EQ(rt.nFHR1, 255);
    EXPECT_EQ(rt.LastData(), -1);
    EXPECT_EQ(rt.FHR1Exist(), 1);  // presence stays
    // Written by hand without CheckData, so LastData stays at -1. A further reset would turn this
    // 150 into 255.
    rt.nFHR1 = 150;
    clock.AdvanceMs(5000);
    rt.TaskRun();
    EXPECT_EQ(rt.nFHR1, 150);  // no second reset without new data
}

TEST_F(Judgement, AMissingAlarmIsPassedOver) {
    // InitAlarm is never called, so this object has no alarm set. The third second makes channel
    // one present, and the fourth is judged with it present.
    clsRTNum bare;
    bare.nUS1 = 140;
    bare.nUS1Cable = 1;
    for (int i = 0; i < 4; ++i) {
        bare.CheckData();
        bare.TaskRun();
    }
    // Changed only after InitAlarm, so the judgement now deals with two temperatures while the set
    // has no Temp1. Presence must still be counted, although the lookup gives a null pointer.
    rt.bDualTemp = true;  // the set was built for one temperature
    Seconds(4, [this] {
        rt.nTemp1 = 180;
        rt.nTemp1Sensor = 1;
    });
    EXPECT_EQ(rt.Temp1Exist.nExist, 1);
    EXPECT_EQ(alarms.Item("Temp1"), nullptr);
}

}  // namespace
