/*
 * Turns the measurements of an analysed span into points, and keeps the table that explains those
 * points. Init reads the thresholds from the ini file and writes the condition texts from them, so
 * the texts and the grading rules work from the same numbers. A standard's Grade then scores the
 * two rows shared by all four standards through GradeCommon, scores its own rows, fills the
 * measured and points columns and returns the sum. The analyser copies the table right after
 * Grade, so those two columns must be written before Grade returns. Grades stay in members between
 * calls, because a rule that matches nothing hands back the previous grade.
 */
#include "Viewer/analysis/clsGradeStd.h"

#include <algorithm>

#include "common/funlib/Ini.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

namespace {

QString Num(int32_t n) {
    return QString::number(n);
}

// "a - b", the range text of the table cells.
QString Span(int32_t a, int32_t b) {
    return Num(a) + QStringLiteral(" - ") + Num(b);
}

// Callers pass the limit minus one: the values are whole numbers, so "> 180" covers the same
// values as the rule b >= 181.
QString Above(int32_t a) {
    return QStringLiteral("> ") + Num(a);
}

}  // namespace

// The default is kept apart from nLTVRange2 because Init overwrites that member, and a later Init
// that finds no key needs the original number again.
clsGradeStd::clsGradeStd(const char* sSection, int32_t nLTVRange2Default)
    : nLTVRange2(nLTVRange2Default),
      m_sSection(QString::fromLatin1(sSection)),
      m_nLTVRange2Default(nLTVRange2Default) {}

// Needs a fully built object, since OwnThresholds and BuildOwnRows are virtual and would not reach
// the derived standard from the base constructor.
void clsGradeStd::Init(const QString& sFileName) {
    // Each entry points at the member it fills. The defaults repeat the initialisers in the class,
    // which apply until Init has run, so change both together.
    std::vector<Threshold> all = {
        {"nFHRBaseline0", 100, &nFHRBaseline0}, {"nFHRBaseline1", 120, &nFHRBaseline1},
        {"nFHRBaseline2", 161, &nFHRBaseline2}, {"nFHRBaseline3", 181, &nFHRBaseline3},
        {"nLTVRange0", 5, &nLTVRange0},         {"nLTVRange1", 10, &nLTVRange1}};
    all.push_back({"nLTVRange2", m_nLTVRange2Default, &nLTVRange2});
    for (const Threshold& t : OwnThresholds()) all.push_back(t);
    // Limits far beyond any rate or count keep the "x - 1" of the rules and texts inside 32 bits.
    constexpr int32_t kLimit = 1000000;
    // The default goes in as text, so a default and a value from the file pass through the same
    // conversion and clamp.
    for (const Threshold& t : all)
        *t.member =
            std::clamp(vb::ValLong(mdlFunLib::ReadIni(sFileName, m_sSection, QString::fromLatin1(t.key),
                                                      QString::number(t.def))),
                       -kLimit, kLimit);

    // The measured value and points columns are left alone and keep the last grading until the
    // next Grade.
    for (int c = 0; c < 4; ++c)
        for (auto& cell : m_sItem[static_cast<size_t>(c)]) cell.clear();
    // The texts need the thresholds read above. With the defaults the cells read "< 100 , > 180",
    // "100 - 119@161 - 180" and "120 - 160"; the "@" parts the two ranges that both earn one
    // point.
    SetRow(
        0, LangStr(186),
        QStringLiteral("< ") + Num(nFHRBaseline0) + QStringLiteral(" , ") + Above(nFHRBaseline3 - 1),
        Span(nFHRBaseline0, nFHRBaseline1 - 1) + QStringLiteral("@") + Span(nFHRBaseline2, nFHRBaseline3 - 1),
        Span(nFHRBaseline1, nFHRBaseline2 - 1));
    // Too much amplitude costs a point as well: with 5, 10 and 26 the cells read "0 - 4", "5 - 9 ,
    // > 25" and "10 - 25".
    SetRow(1, LangStr(187), Span(0, nLTVRange0 - 1),
           Span(nLTVRange0, nLTVRange1 - 1) + QStringLiteral(" , ") + Above(nLTVRange2 - 1),
           Span(nLTVRange1, nLTVRange2 - 1));
    BuildOwnRows();
}

void clsGradeStd::SetRow(int nRow, const QString& s0, const QString& s1, const QString& s2,
                         const QString& s3) {
    const auto r = static_cast<size_t>(nRow);
    m_sItem[0][r] = s0;
    m_sItem[1][r] = s1;
    m_sItem[2][r] = s2;
    m_sItem[3][r] = s3;
}

// The analyser parses the points text back into a number for its result record, so column 5 must
// stay a plain decimal.
void clsGradeStd::SetMeasured(int nRow, int32_t nValue, int32_t nGrade) {
    m_sItem[4][static_cast<size_t>(nRow)] = Num(nValue);
    m_sItem[5][static_cast<size_t>(nRow)] = Num(nGrade);
}

// The current grade members go in as the fallback and come back as the result, so they must not be
// cleared separately.
void clsGradeStd::GradeCommon(int32_t nFHRBaseline, int32_t nLTVRange) {
    nFHRBaselineGrade = GradeBaseline(nFHRBaseline, nFHRBaseline0, nFHRBaseline1, nFHRBaseline2,
                                      nFHRBaseline3, nFHRBaselineGrade);
    nLTVRangeGrade = GradeRange(nLTVRange, nLTVRange0, nLTVRange1, nLTVRange2, nLTVRangeGrade);
    SetMeasured(0, nFHRBaseline, nFHRBaselineGrade);
    SetMeasured(1, nLTVRange, nLTVRangeGrade);
}

// Limits 3 and 7 give "0 - 2", "3 - 6" and "> 6", matching GradeMin.
void clsGradeStd::SetMinRow(int nRow, const QString& sName, int32_t x0, int32_t x1) {
    SetRow(nRow, sName, Span(0, x0 - 1), Span(x0, x1 - 1), Above(x1 - 1));
}

// A limit of 5 gives "0", "1 - 4" and "> 4", matching GradeCount.
void clsGradeStd::SetCountRow(int nRow, const QString& sName, int32_t x0) {
    SetRow(nRow, sName, Num(0), Span(1, x0 - 1), Above(x0 - 1));
}

// Both outer zones are settled first, so the next test needs no lower bound. With 100, 120, 161
// and 181: 99 gives 0, 119 gives 1, 160 gives 2, 161 gives 1 and 181 gives 0.
int32_t clsGradeStd::GradeBaseline(int32_t b, int32_t B0, int32_t B1, int32_t B2, int32_t B3, int32_t nPrev) {
    if (b < B0 || b >= B3) return 0;
    if (b <= B1 - 1 || (b >= B2 && b <= B3 - 1)) return 1;
    if (b >= B1 && b <= B2 - 1) return 2;
    return nPrev;
}

// With 5, 10 and 26: 4 gives 0, 9 gives 1, 25 gives 2 and 26 drops back to 1. FischerEx defaults
// the last limit to 31, so there 26 still earns 2.
int32_t clsGradeStd::GradeRange(int32_t r, int32_t R0, int32_t R1, int32_t R2, int32_t nPrev) {
    if (r < R0) return 0;
    if (r <= R1 - 1 || r >= R2) return 1;
    if (r >= R1 && r <= R2 - 1) return 2;
    return nPrev;
}

int32_t clsGradeStd::GradeMin(int32_t v, int32_t x0, int32_t x1, int32_t nPrev) {
    if (v < x0) return 0;
    if (v <= x1 - 1) return 1;
    if (v >= x1) return 2;
    return nPrev;
}

// Zero is tested first, so a count of none earns 0 points whatever the limit; a negative count
// below the limit returns nPrev.
int32_t clsGradeStd::GradeCount(int32_t v, int32_t x0, int32_t nPrev) {
    if (v == 0) return 0;
    if (v >= 1 && v <= x0 - 1) return 1;
    if (v >= x0) return 2;
    return nPrev;
}

// ---- KREBS ----

std::vector<clsGradeStd::Threshold> clsStdKREBS::OwnThresholds() {
    return {{"nLTVFreq0", 3, &nLTVFreq0},
            {"nLTVFreq1", 7, &nLTVFreq1},
            {"nAccCount0", 5, &nAccCount0},
            {"nDecCount0", 3, &nDecCount0},
            {"nFMovCount0", 5, &nFMovCount0}};
}

void clsStdKREBS::BuildOwnRows() {
    SetMinRow(2, LangStr(188), nLTVFreq0, nLTVFreq1);
    SetCountRow(3, LangStr(189), nAccCount0);
    // The reverse of SetCountRow, as no decelerations earn the most: with a limit of 3 the cells
    // read "> 2", "1 - 2" and "0".
    SetRow(4, LangStr(190), Above(nDecCount0 - 1), Span(1, nDecCount0 - 1), Num(0));
    SetCountRow(5, LangStr(322), nFMovCount0);
}

int32_t clsStdKREBS::Grade(int32_t nFHRBaseline, int32_t nLTVRange, int32_t nLTVFreq, int32_t nAccCount,
                           int32_t nDecCount, int32_t nFMovCount) {
    GradeCommon(nFHRBaseline, nLTVRange);
    nLTVFreqGrade = GradeMin(nLTVFreq, nLTVFreq0, nLTVFreq1, nLTVFreqGrade);
    nAccCountGrade = GradeCount(nAccCount, nAccCount0, nAccCountGrade);
    // Fewer decelerations score more.
    if (nDecCount >= nDecCount0)
        nDecCountGrade = 0;
    else if (nDecCount >= 1 && nDecCount <= nDecCount0 - 1)
        nDecCountGrade = 1;
    else if (nDecCount == 0)
        nDecCountGrade = 2;
    nFMovCountGrade = GradeCount(nFMovCount, nFMovCount0, nFMovCountGrade);
    SetMeasured(2, nLTVFreq, nLTVFreqGrade);
    SetMeasured(3, nAccCount, nAccCountGrade);
    SetMeasured(4, nDecCount, nDecCountGrade);
    SetMeasured(5, nFMovCount, nFMovCountGrade);
    // Six items of up to 2 points each, so the total is at most 12.
    nTotalGrade = nFHRBaselineGrade + nLTVRangeGrade + nLTVFreqGrade + nAccCountGrade + nDecCountGrade +
                  nFMovCountGrade;
    return nTotalGrade;
}

// ---- Fischer ----

std::vector<clsGradeStd::Threshold> clsStdFischer::OwnThresholds() {
    return {{"nLTVFreq0", 2, &nLTVFreq0}, {"nLTVFreq1", 6, &nLTVFreq1}};
}

void clsStdFischer::BuildOwnRows() {
    SetMinRow(2, LangStr(188), nLTVFreq0, nLTVFreq1);
    // These two rows are graded by the kind of peak found, not by a count, so their conditions are
    // fixed language texts without thresholds.
    SetRow(3, LangStr(189), LangStr(12), LangStr(220), LangStr(221));
    SetRow(4, LangStr(190), LangStr(191), LangStr(192), LangStr(193));
}

int32_t clsStdFischer::Grade(int32_t nFHRBaseline, int32_t nLTVRange, int32_t nLTVFreq, int32_t nAccMask,
                             int32_t nDecMask, int32_t nAccCount, int32_t nDecCount) {
    GradeCommon(nFHRBaseline, nLTVRange);
    nLTVFreqGrade = GradeMin(nLTVFreq, nLTVFreq0, nLTVFreq1, nLTVFreqGrade);
    // Sporadic accelerations (no contraction after them) score best, periodic ones less.
    if (nAccMask & 32)
        nAccStyleGrade = 2;
    else if (nDecMask & 16)
        nAccStyleGrade = 1;
    else
        nAccStyleGrade = 0;
    // The worst class present decides: a mask of 64 + 128 gives 0 points although bit 64 alone
    // would give 1. With none of the four bits set the item earns 2.
    if (nDecMask & (128 | 1024))
        nDecStyleGrade = 0;
    else if (nDecMask & (64 | 512))
        nDecStyleGrade = 1;
    else
        nDecStyleGrade = 2;
    SetMeasured(2, nLTVFreq, nLTVFreqGrade);
    // The table shows the count beside points that came from the mask, so equal counts can carry
    // different points.
    SetMeasured(3, nAccCount, nAccStyleGrade);
    SetMeasured(4, nDecCount, nDecStyleGrade);
    nTotalGrade = nFHRBaselineGrade + nLTVRangeGrade + nLTVFreqGrade + nAccStyleGrade + nDecStyleGrade;
    return nTotalGrade;
}

// ---- FischerEx ----

std::vector<clsGradeStd::Threshold> clsStdFischerEx::OwnThresholds() {
    return {{"nLTVFreq0", 2, &nLTVFreq0}, {"nLTVFreq1", 7, &nLTVFreq1}, {"nAccCount0", 5, &nAccCount0}};
}

void clsStdFischerEx::BuildOwnRows() {
    SetMinRow(2, LangStr(188), nLTVFreq0, nLTVFreq1);
    SetCountRow(3, LangStr(189), nAccCount0);
    SetRow(4, LangStr(190), QStringLiteral("LD"), QStringLiteral("VD"), LangStr(193));
}

int32_t clsStdFischerEx::Grade(int32_t nFHRBaseline, int32_t nLTVRange, int32_t nLTVFreq, int32_t nAccCount,
                               int32_t nDecMask, int32_t nDecCount) {
    GradeCommon(nFHRBaseline, nLTVRange);
    nLTVFreqGrade = GradeMin(nLTVFreq, nLTVFreq0, nLTVFreq1, nLTVFreqGrade);
    nAccCountGrade = GradeCount(nAccCount, nAccCount0, nAccCountGrade);
    // Weighs the classes differently from clsStdFischer: bit 1024 still earns 1 point here, and
    // bit 64 does not lower the grade.
    if (nDecMask & 128)
        nDecStyleGrade = 0;
    else if (nDecMask & (512 | 1024))
        nDecStyleGrade = 1;
    else
        nDecStyleGrade = 2;
    SetMeasured(2, nLTVFreq, nLTVFreqGrade);
    SetMeasured(3, nAccCount, nAccCountGrade);
    SetMeasured(4, nDecCount, nDecStyleGrade);
    nTotalGrade = nFHRBaselineGrade + nLTVRangeGrade + nLTVFreqGrade + nAccCountGrade + nDecStyleGrade;
    return nTotalGrade;
}

// ---- NST ----

std::vector<clsGradeStd::Threshold> clsStdNST::OwnThresholds() {
    return {{"nFMovCount0", 3, &nFMovCount0},
            {"nFMAccKeep0", 10, &nFMAccKeep0},
            {"nFMAccKeep1", 15, &nFMAccKeep1},
            {"nFMAccHeight0", 10, &nFMAccHeight0},
            {"nFMAccHeight1", 15, &nFMAccHeight1}};
}

void clsStdNST::BuildOwnRows() {
    SetMinRow(2, LangStr(194), nFMAccKeep0, nFMAccKeep1);
    SetMinRow(3, LangStr(195), nFMAccHeight0, nFMAccHeight1);
    SetCountRow(4, LangStr(322), nFMovCount0);
}

// The analyser passes length and height as averages over the fetal-movement marks, where a mark
// without a rise counts as zero. Two marks, one followed by a rise 20 high and one by none, give a
// height of 10, which earns 1 point with the default limits.
int32_t clsStdNST::Grade(int32_t nFHRBaseline, int32_t nLTVRange, int32_t nFMAccKeep, int32_t nFMAccHeight,
                         int32_t nFMovCount) {
    GradeCommon(nFHRBaseline, nLTVRange);
    nFMAccKeepGrade = GradeMin(nFMAccKeep, nFMAccKeep0, nFMAccKeep1, nFMAccKeepGrade);
    nFMAccHeightGrade = GradeMin(nFMAccHeight, nFMAccHeight0, nFMAccHeight1, nFMAccHeightGrade);
    nFMovCountGrade = GradeCount(nFMovCount, nFMovCount0, nFMovCountGrade);
    SetMeasured(2, nFMAccKeep, nFMAccKeepGrade);
    SetMeasured(3, nFMAccHeight, nFMAccHeightGrade);
    SetMeasured(4, nFMovCount, nFMovCountGrade);
    nTotalGrade = nFHRBaselineGrade + nLTVRangeGrade + nFMAccKeepGrade + nFMAccHeightGrade + nFMovCountGrade;
    return nTotalGrade;
}
