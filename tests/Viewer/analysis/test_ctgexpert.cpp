// The analysis: usable dots, baselines, peaks and their classes, contractions, the smoothing of UA,
// the settings and the thresholds file.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <cmath>

#include "Viewer/analysis/clsCTGExpert.h"
#include "common/funlib/Settings.h"
#include "tests/Viewer/analysis/AnalysisFixture.h"
#include "tests/support/TestEnv.h"

namespace {

using analysistest::AnalyserTest;
using analysistest::Span;

// Runs the analyser over synthetic traces and compares its results with values worked out by hand.
// A Span holds FHR and UA buffers, flat at 140 and 10 unless a test changes them; Run passes them
// to the fixture's analyser x, whose findings are then read from CTGExpInfo and, by class, through
// Peaks: 1 for accelerations, 2 for decelerations, 4 for contractions. The parameterised cases
// mostly sit in pairs on either side of a limit, so moving a default threshold by one breaks one
// of them. The settings and threshold tests build their own analyser, because stored settings and
// the thresholds file are read during construction and must be in place before it.
struct DotCase {
    int16_t value;  // FHR of dot 60 in a span of 140
    float rate;
};

// GoogleTest finds PrintTo through the parameter's namespace, so it has to stay beside the struct;
// without it a failing case is shown as raw bytes.
void PrintTo(const DotCase& c, std::ostream* os) {
    *os << "dot 60 at " << c.value;
}

class UsableDotTest : public AnalyserTest, public ::testing::WithParamInterface<DotCase> {};

TEST_P(UsableDotTest, JumpOfTheLimitMakesADotUnusable) {
    Span s(120);
    s.fhr[60] = static_cast<uint8_t>(GetParam().value);
    ASSERT_EQ(Run(s), 0);
    // From 140, 171 is a jump of 31 and still passes, leaving 120 - 2 = 118 usable dots. 172 is a
    // jump of 32, which takes out dots 59 to 61 as well and leaves 115.
    EXPECT_FLOAT_EQ(x->CTGExpInfo.fFHRGoodRate, GetParam().rate);
}

// Dots 0 and 119 are never usable; a dot that fails takes its two neighbours along.
INSTANTIATE_TEST_SUITE_P(Jumps, UsableDotTest,
                         ::testing::Values(DotCase{171, 118.0F / 120}, DotCase{172, 115.0F / 120},
                                           DotCase{109, 118.0F / 120}, DotCase{108, 115.0F / 120}));

// A successful run comes first so that there is a peak for the failed run to clear away.
TEST_F(AnalyserTest, NoSignalEndsTheAnalysisWithOnlyTheRateWritten) {
    Span good(300);
    good.Fhr(100, 130, 160);
    ASSERT_EQ(Run(good), 0);
    ASSERT_EQ(x->CTGPeakList.Count(), 1);
    // Puts the results back to their unset values, so whatever differs from -1 afterwards was
    // written by the failing run.
    x->CTGExpInfo.Reset();

    Span none(300, 255);
    EXPECT_EQ(Run(none), -1);
    EXPECT_FALSE(x->bAnalyseOK);
    EXPECT_EQ(x->CTGPeakList.Count(), 0);
    EXPECT_FLOAT_EQ(x->CTGExpInfo.fFHRGoodRate, 0.0F);
    EXPECT_EQ(x->CTGExpInfo.nTimeLen, 300);
    EXPECT_EQ(x->CTGExpInfo.nFHRBaseline, -1);
    EXPECT_FLOAT_EQ(x->CTGExpInfo.fUAGoodRate, -1.0F);
}

TEST_F(AnalyserTest, HeartRateOfZeroIsNoValue) {
    Span s(600);
    s.Fhr(300, 320, 0);
    ASSERT_EQ(Run(s), 0);
    // Dots 299..321 are out: the zeros and the jumps into them.
    EXPECT_FLOAT_EQ(x->CTGExpInfo.fFHRGoodRate, 575.0F / 600);
    // A beat interval in ms is 60000 / bpm, so a zero taken as a value would make the variability
    // infinite. The usable dots are all 140, hence exactly 0.
    EXPECT_TRUE(std::isfinite(x->CTGExpInfo.fSTVms));
    EXPECT_FLOAT_EQ(x->CTGExpInfo.fSTVms, 0.0F);
    Span zeros(600, 0);
    EXPECT_EQ(Run(zeros), -1);
}

TEST_F(AnalyserTest, SpanShorterThanAMinuteOrItsBuffersFailsCleanly) {
    Span shortSpan(59);
    EXPECT_EQ(Run(shortSpan), -1);
    Span s(120);
    // The buffers carry their own length, and a count of 120 against 100 bytes has to be refused
    // before any dot is read. The next line does the same for FHR.
    EXPECT_EQ(x->Analyse(s.fhr, std::span<uint8_t>(s.ua).first(100), 120), -1);
    EXPECT_EQ(x->Analyse(std::span<const uint8_t>(s.fhr).first(100), s.ua, 120), -1);
    EXPECT_FALSE(x->bAnalyseOK);
    EXPECT_FLOAT_EQ(x->CTGExpInfo.fFHRGoodRate, -1.0F);  // nothing measured
    EXPECT_EQ(x->CTGExpInfo.nTimeLen, 0);
    EXPECT_EQ(Run(s), 0);  // a minute and more is enough
}

TEST_F(AnalyserTest, BaselineTieGoesToTheLowerValue) {
    Span s(120);
    // Both values cover 60 dots and the step of 20 is under the jump limit, so neither level wins
    // by losing more dots than the other.
    s.Fhr(0, 59, 130).Fhr(60, 119, 150);
    ASSERT_EQ(Run(s), 0);
    EXPECT_EQ(x->CTGExpInfo.nFHRBaseline, 130);
    const std::vector<uint8_t> none(10, 255);
    // With no value between the limits the lower limit itself comes back, here 30.
    EXPECT_EQ(clsCTGExpert::GetFrequent(none, 0, 9, 30, 240), 30);
    const std::vector<uint8_t> b = {7, 5, 5, 7, 9, 255, 255, 255};
    // 5 and 7 both occur twice and 5 wins although 7 stands first. The three 255s are kept out by
    // the upper limit of 254; the next line raises it to 255 and they win.
    EXPECT_EQ(clsCTGExpert::GetFrequent(b, 0, 7, 0, 254), 5);
    EXPECT_EQ(clsCTGExpert::GetFrequent(b, 0, 7, 0, 255), 255);
    EXPECT_EQ(clsCTGExpert::GetFrequent(b, 3, 99, 0, 254), 7);  // the end kept inside the buffer
}

// One excursion above the baseline with what should be found of it. nKeep is last dot minus first,
// so 100..130 lasts 30, not 31.
struct ExcursionCase {
    const char* what;
    int from, to;  // dots at 160 (170 at from + 5 and from + 6)
    int gap;       // a 255 dot, or -1
    int count;     // accelerations found
    int32_t nStart, nKeep;
};

void PrintTo(const ExcursionCase& c, std::ostream* os) {
    *os << c.what;
}

class ExcursionTest : public AnalyserTest, public ::testing::WithParamInterface<ExcursionCase> {};

TEST_P(ExcursionTest, AccelerationIsMeasuredFromItsCrossings) {
    const ExcursionCase& c = GetParam();
    Span s(400);
    s.Fhr(c.from, c.to, 160).Fhr(c.from + 5, c.from + 6, 170);
    // A gap makes its neighbours unusable too, so one at 99 or 131 spoils the first or last dot of
    // the excursion and the whole peak is dropped.
    if (c.gap >= 0) s.fhr[static_cast<size_t>(c.gap)] = 255;
    // Proves that the scan picks up again after a rejected peak.
    s.Fhr(250, 280, 160);  // a second one after it, found whatever happened to the first
    ASSERT_EQ(Run(s), 0) << c.what;
    const std::vector<clsCTGPeak> acc = Peaks(1);
    ASSERT_EQ(static_cast<int>(acc.size()), c.count + 1) << c.what;
    EXPECT_EQ(acc.back().nStart, 250);
    // When the first excursion was rejected, acc[0] is the second one and the checks below would
    // measure the wrong peak.
    if (c.count == 0) return;
    EXPECT_EQ(acc[0].nStart, c.nStart) << c.what;
    EXPECT_EQ(acc[0].nKeep, c.nKeep) << c.what;
    EXPECT_EQ(acc[0].nHeight, 30) << c.what;
    EXPECT_EQ(acc[0].nMidValPtr, c.from + 5) << c.what;  // the first of the two highest
    EXPECT_EQ(acc[0].nMidVal, 170) << c.what;
    // The trace has no contraction, so the acceleration cannot be periodic (16) and is classed 32.
    EXPECT_EQ(acc[0].nStyleEx, 32) << c.what;
}

// The shortest acceleration counted lasts 16: 100..116 is found and 100..115 is not.
INSTANTIATE_TEST_SUITE_P(Peaks, ExcursionTest,
                         ::testing::Values(ExcursionCase{"100..130", 100, 130, -1, 1, 100, 30},
                                           ExcursionCase{"gap before", 100, 130, 99, 0, 0, 0},
                                           ExcursionCase{"gap after", 100, 130, 131, 0, 0, 0},
                                           ExcursionCase{"gap inside", 100, 130, 120, 0, 0, 0},
                                           ExcursionCase{"16 s", 100, 116, -1, 1, 100, 16},
                                           ExcursionCase{"15 s", 100, 115, -1, 0, 0, 0}));

// A contraction: UA 50 over dots k..k+59 of a 10 baseline. Smoothed, it lies above the offset
// from k-3 to k+62 and peaks first at k+4.
void Contraction(Span& s, int k) {
    // Smoothing averages nine dots. At k-3 two of them are raised, 10 + 2 x 40 / 9 = 18.9, against
    // 14.4 with one at k-4; k+4 is the first dot with all nine raised, so it reaches the full 50.
    s.Ua(k, k + 59, 50);
}

TEST_F(AnalyserTest, ContractionFoundOnTheSmoothedTrace) {
    Span s(600);
    Contraction(s, 200);
    ASSERT_EQ(Run(s), 0);
    const std::vector<clsCTGPeak> uc = Peaks(4);
    ASSERT_EQ(uc.size(), 1U);
    EXPECT_EQ(uc[0].nStart, 197);
    // From 197 to 262. With a single contraction the averages below equal its own figures.
    EXPECT_EQ(uc[0].nKeep, 65);
    EXPECT_EQ(uc[0].nHeight, 40);
    EXPECT_EQ(uc[0].nMidValPtr, 204);
    EXPECT_EQ(uc[0].nStyleEx, 0);
    EXPECT_EQ(x->CTGExpInfo.nUABaseline, 10);
    EXPECT_EQ(x->CTGExpInfo.nUCKeepAvg, 65);
    EXPECT_EQ(x->CTGExpInfo.nUCHeightAvg, 40);
}

// accStart is the acceleration's first dot; style is 16 when a contraction makes it periodic,
// otherwise 32.
struct PADelayCase {
    int accStart;
    int32_t style;
};

void PrintTo(const PADelayCase& c, std::ostream* os) {
    *os << "acceleration at " << c.accStart;
}

class AccClassTest : public AnalyserTest, public ::testing::WithParamInterface<PADelayCase> {};

TEST_P(AccClassTest, ContractionStartingWithinTheDelayMakesItPeriodic) {
    Span s(600);
    Contraction(s, 200);  // starts at dot 197
    // Twenty dots last 19, above the least duration, so the delay alone decides the class. The
    // contraction must start 0 to 30 dots after the acceleration: 197 - 167 = 30 passes, 166 is
    // one too early, and at 198 the contraction has already begun.
    s.Fhr(GetParam().accStart, GetParam().accStart + 19, 160);
    ASSERT_EQ(Run(s), 0);
    ASSERT_EQ(Peaks(1).size(), 1U);
    EXPECT_EQ(Peaks(1)[0].nStyleEx, GetParam().style);
}

// The default delay is 30 dots.
INSTANTIATE_TEST_SUITE_P(Delay, AccClassTest,
                         ::testing::Values(PADelayCase{167, 16}, PADelayCase{197, 16}, PADelayCase{166, 32},
                                           PADelayCase{198, 32}));

struct DecCase {
    const char* what;
    int start;  // first dot of the deceleration; its lowest point
    int len;
    bool deep;  // 65 bpm instead of 25
    int32_t style;
};

void PrintTo(const DecCase& c, std::ostream* os) {
    *os << c.what;
}

class DecClassTest : public AnalyserTest, public ::testing::WithParamInterface<DecCase> {};

// The lag is the lowest dot minus the contraction peak at 204. 0 to 20 gives 64, 21 to 60 gives
// 128; a longer lag, or no peak before it, gives 512 or, when too deep or too long, 1024.
TEST_P(DecClassTest, LagFromTheLastContractionPeakClassesIt) {
    const DecCase& c = GetParam();
    Span s(900);
    Contraction(s, 200);  // peaks at 204
    // Going straight from 140 to 75 would be a jump of 65 and make the edge dots unusable. The
    // steps are 25, 25 and 15, each below the limit of 32.
    if (c.deep)           // in steps the usable-dot rule lets through
        s.Fhr(c.start, c.start + c.len - 1, 115)
            .Fhr(c.start + 2, c.start + c.len - 3, 90)
            .Fhr(c.start + 4, c.start + c.len - 5, 75);
    else
        s.Fhr(c.start, c.start + c.len - 1, 115);
    ASSERT_EQ(Run(s), 0);
    const std::vector<clsCTGPeak> dec = Peaks(2);
    ASSERT_EQ(dec.size(), 1U) << c.what;
    EXPECT_EQ(dec[0].nStyleEx, c.style) << c.what;
    const clsCTGExpInfo& r = x->CTGExpInfo;
    EXPECT_EQ(r.nEDCount, c.style == 64 ? 1 : 0);
    EXPECT_EQ(r.nLDCount, c.style == 128 ? 1 : 0);
    EXPECT_EQ(r.nMVDCount, c.style == 512 ? 1 : 0);
    EXPECT_EQ(r.nSVDCount, c.style == 1024 ? 1 : 0);
    // nVDCount takes in both 512 and 1024, so it is the sum of the two counts above.
    EXPECT_EQ(r.nVDCount, c.style >= 512 ? 1 : 0);
    EXPECT_EQ(r.nPDCount, 0);
}

// The last two cases differ only in duration: 61 dots last 60 and stay 512, 62 dots last 61 and
// become 1024. Starting at 600 puts them far beyond the longest late lag.
INSTANTIATE_TEST_SUITE_P(
    Lag, DecClassTest,
    ::testing::Values(DecCase{"lag 0", 204, 30, false, 64}, DecCase{"lag 20", 224, 30, false, 64},
                      DecCase{"lag 21", 225, 30, false, 128}, DecCase{"lag 60", 264, 30, false, 128},
                      DecCase{"lag 61", 265, 30, false, 512}, DecCase{"before the peak", 150, 30, false, 512},
                      DecCase{"65 deep", 600, 30, true, 1024}, DecCase{"60 s", 600, 61, false, 512},
                      DecCase{"61 s", 600, 62, false, 1024}));

struct IntervalCase {
    int minutes, contractions;
    int32_t interval;
};

void PrintTo(const IntervalCase& c, std::ostream* os) {
    *os << c.contractions << " in " << c.minutes << " min";
}

class IntervalTest : public AnalyserTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(IntervalTest, MinutesPerContractionHalvesToEven) {
    Span s(GetParam().minutes * 60);
    // Smoothed contractions span about 65 dots, so starts 300 apart keep them separate.
    for (int k = 0; k < GetParam().contractions; ++k) Contraction(s, 100 + 300 * k);
    ASSERT_EQ(Run(s), 0);
    EXPECT_EQ(x->CTGExpInfo.nUCCount, GetParam().contractions);
    EXPECT_EQ(x->CTGExpInfo.nUCInterval, GetParam().interval);
}

// 25 / 2 = 12.5 goes down to 12 and 30 / 4 = 7.5 goes up to 8, since a half goes to the even
// number. No contractions gives -1 instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(Contractions, IntervalTest,
                         ::testing::Values(IntervalCase{25, 2, 12}, IntervalCase{30, 4, 8},
                                           IntervalCase{30, 0, -1}));

TEST_F(AnalyserTest, UABufferComesBackSmoothedExceptItsEnds) {
    Span s(120);
    s.ua[2] = 200;
    s.ua[20] = 55;
    // Nine gaps in a row are just enough to fill the whole window around dot 44. Gaps are left out
    // of the average, so dot 43 still gets the value of dot 39.
    s.Ua(40, 48, 255);
    s.ua[117] = 90;
    ASSERT_EQ(Run(s), 0);
    EXPECT_EQ(s.ua[2], 200);  // the first four and last four dots keep their values
    EXPECT_EQ(s.ua[117], 90);
    EXPECT_EQ(s.ua[4], 31);  // (200 + 8 x 10) / 9
    EXPECT_EQ(s.ua[15], 10);
    // The raised dot 20 lies in the windows of dots 16 to 24. The level is the same throughout
    // because the averages are taken from the original values; feeding results back in would make
    // it drift.
    for (int c = 16; c <= 24; ++c) EXPECT_EQ(s.ua[static_cast<size_t>(c)], 15) << c;  // 135 / 9
    EXPECT_EQ(s.ua[43], 10);   // one value beside eight gaps
    EXPECT_EQ(s.ua[44], 255);  // nine gaps
    EXPECT_EQ(s.ua[113], 19);  // (90 + 8 x 10) / 9, from the unsmoothed values
    std::vector<uint8_t> copy(120);
    ASSERT_TRUE(x->GetUATrace(copy, 120));
    // Analyse writes the smoothed values into the caller's buffer, and GetUATrace hands out the
    // same ones.
    EXPECT_EQ(copy, s.ua);
}

TEST_F(AnalyserTest, GradeStandardOutsideTheFourIsOnlyStored) {
    x->SetGradeStandard(0);
    EXPECT_EQ(x->nGradeItemCount, 6);
    const QString cell = x->GetGradeItem(1, 4);
    // Makes sure the later comparison with this cell is not between two empty strings.
    EXPECT_FALSE(cell.isEmpty());
    // The number is kept, but the table loaded for standard 0 stays: six items and the same cell.
    // Callers therefore cannot infer the table from GradeStandard() alone.
    x->SetGradeStandard(7);
    EXPECT_EQ(x->GradeStandard(), 7);
    EXPECT_EQ(x->nGradeItemCount, 6);
    EXPECT_EQ(x->GetGradeItem(1, 4), cell);
    x->SetGradeStandard(3);
    EXPECT_EQ(x->nGradeItemCount, 5);
    EXPECT_NE(x->GetGradeItem(1, 4), cell);
    // Standard 3 has five items, so row 6 is outside the table and gives an empty text.
    EXPECT_TRUE(x->GetGradeItem(6, 0).isEmpty());
    EXPECT_TRUE(x->GetGradeHead(-1).isEmpty());
    EXPECT_FALSE(x->GetGradeHead(5).isEmpty());
}

TEST(CTGExpertSettings, StandardIsLoadedClampedAndSaved) {
    testsupport::TestEnv env;
    // Both strings must match the ones the analyser uses letter for letter, or the values stored
    // below would never be loaded.
    const QString app = QStringLiteral("Calvora"), sec = QStringLiteral("CTGExper");
    {
        clsCTGExpert x;  // nothing stored
        EXPECT_EQ(x.GradeStandard(), 2);
        EXPECT_EQ(x.nGradeItemCount, 5);
        EXPECT_EQ(x.nEnabled, 0);
    }
    mdlFunLib::MySaveSetting(app, sec, QStringLiteral("nGradeStandard"), QStringLiteral("9"));
    // Text after the leading digits is ignored, so "1x" loads as 1. The standard 9 is limited to 3
    // on loading, unlike in SetGradeStandard, which stores what it is given.
    mdlFunLib::MySaveSetting(app, sec, QStringLiteral("nEnabled"), QStringLiteral("1x"));
    clsCTGExpert x;
    EXPECT_EQ(x.GradeStandard(), 3);
    EXPECT_EQ(x.nEnabled, 1);
    x.SetGradeStandard(0);
    x.nDiagnoseStyle = 4;
    x.SaveAttr();
    // A standard of 0 is written as such and not taken for an unset value.
    EXPECT_EQ(mdlFunLib::MyGetSetting(app, sec, QStringLiteral("nGradeStandard"), QString()), "0");
    EXPECT_EQ(mdlFunLib::MyGetSetting(app, sec, QStringLiteral("nDiagnoseStyle"), QString()), "4");
    x.DefaultAttr();
    EXPECT_EQ(x.GradeStandard(), 2);
    EXPECT_EQ(x.nGradeItemCount, 5);
    EXPECT_EQ(x.nDiagnoseStyle, 0);
}

// Compares field by field, so a threshold added to the struct has to be added here too. The number
// in a failure counts the pairs from 1: threshold 4 is nMinDcHeight.
void ExpectSame(const clsCTGExpert::Thresholds& a, const clsCTGExpert::Thresholds& b) {
    EXPECT_FLOAT_EQ(a.fMinGoodRate, b.fMinGoodRate);
    const std::pair<int32_t, int32_t> v[] = {
        {a.nMinAcKeep, b.nMinAcKeep},   {a.nMinAcHeight, b.nMinAcHeight},
        {a.nMinDcKeep, b.nMinDcKeep},   {a.nMinDcHeight, b.nMinDcHeight},
        {a.nMinUCKeep, b.nMinUCKeep},   {a.nMinUCHeight, b.nMinUCHeight},
        {a.nUCOffset, b.nUCOffset},     {a.nPADelay, b.nPADelay},
        {a.nEDDelay, b.nEDDelay},       {a.nLDDelay, b.nLDDelay},
        {a.nMaxMVDKeep, b.nMaxMVDKeep}, {a.nMaxMVDHeight, b.nMaxMVDHeight},
        {a.nMinPDKeep, b.nMinPDKeep},   {a.nFMAccDelay, b.nFMAccDelay}};
    for (size_t i = 0; i < std::size(v); ++i) EXPECT_EQ(v[i].first, v[i].second) << "threshold " << i + 1;
}

TEST(CTGExpertThresholds, ShippedFileHoldsTheBuiltInValues) {
    testsupport::TestEnv env(true);
    // Without this check a missing file would go unnoticed, because the analyser would fall back
    // on the built-in values and the comparison would still pass.
    ASSERT_TRUE(QFile::exists(clsCTGExpert::ConfigFile()));
    clsCTGExpert fromFile;
    clsCTGExpert builtIn;
    // A path that does not exist selects the built-in values, which must also equal the struct's
    // own defaults.
    builtIn.ReadThresholds(env.ProgramDir() + "/missing.cfg");
    ExpectSame(fromFile.GetThresholds(), builtIn.GetThresholds());
    ExpectSame(builtIn.GetThresholds(), clsCTGExpert::Thresholds{});
}

// The shipped file's own rule: a least value defined as "more than N" is written N + 1, and the
// value its note names is the value it holds.
TEST(CTGExpertThresholds, ShippedLeastValuesWriteMoreThanNAsNPlusOne) {
    QFile f(testsupport::SourceDir() + QStringLiteral("/data/CTGExpert.cfg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    // Captures the name, the value, the N of "more than N" and its unit from a comment line; the
    // multiline option lets ^ match at every line start.
    static const QRegularExpression note(
        QStringLiteral("^; (nMin\\w+)\\s+(\\d+)\\s.*more than (\\d+) (s|bpm|minutes)"),
        QRegularExpression::MultilineOption);
    int checked = 0;
    for (auto it = note.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Durations are held in seconds, so "more than 2 minutes" would call for 2 x 60 + 1 = 121.
        const int n = m.captured(3).toInt() * (m.captured(4) == QLatin1String("minutes") ? 60 : 1);
        EXPECT_EQ(m.captured(2).toInt(), n + 1) << m.captured(1).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\n%1=%2").arg(m.captured(1), m.captured(2))))
            << m.captured(1).toStdString();
        ++checked;
    }
    // If the notes were reworded and the pattern matched nothing, the loop would pass without
    // checking anything; the fixed count prevents that.
    EXPECT_EQ(checked, 5);
}

TEST(CTGExpertThresholds, ValuesThatWouldBreakTheScanAreBroughtIntoRange) {
    testsupport::TestEnv env;
    // Written before the analyser is built, since the constructor reads it. It mixes text, zero,
    // negative and overflowing numbers.
    env.WriteProgramFile("CTGExpert.cfg",
                         "[Arithmetic]\nfMinGoodRate=abc\nnMinAcHeight=0\nnMinDcHeight=-5\n"
                         "nUCOffset=20\nnMinUCHeight=10\nnFMAccDelay=-3\nnEDDelay=99999999999\n"
                         "[NST]\nnFMovCount0=4\nnFHRBaseline0=-99999999999\n");
    clsCTGExpert x;
    const clsCTGExpert::Thresholds& t = x.GetThresholds();
    EXPECT_FLOAT_EQ(t.fMinGoodRate, 0.0F);  // no number: 0, every span analysed
    EXPECT_EQ(t.nMinAcHeight, 1);
    EXPECT_EQ(t.nMinDcHeight, 1);
    EXPECT_EQ(t.nUCOffset, 20);
    // The least height is lifted to one above the offset, 20 + 1, whatever smaller number the file
    // gives.
    EXPECT_EQ(t.nMinUCHeight, 21);
    EXPECT_EQ(t.nFMAccDelay, 0);
    EXPECT_EQ(t.nEDDelay, 2147483647);  // any lag is early; a lag of -1 is still variable
    x.SetGradeStandard(3);
    // The range ends one below the stored count: 4 gives "1 - 3".
    EXPECT_EQ(x.GetGradeItem(2, 4), "1 - 3");               // the standards read the same file
    EXPECT_EQ(x.GetGradeItem(1, 0), "< -1000000 , > 180");  // kept where "x - 1" cannot wrap
    // The lowest start height still finds every dip, and the scan ends.
    Span s(300);
    // Swings of 1 bpm either side of 140 are exactly as high as the least height that 0 and -5
    // were raised to.
    s.Fhr(100, 120, 139).Fhr(200, 220, 141);
    ASSERT_EQ(x.Analyse(s.fhr, s.ua, s.N()), 0);
    EXPECT_EQ(x.CTGExpInfo.nAccCount, 1);
    EXPECT_EQ(x.CTGExpInfo.nDecCount, 1);
}

}  // namespace
