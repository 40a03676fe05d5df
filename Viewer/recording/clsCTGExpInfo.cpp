/*
 * Keeps one analysis result and turns its values into form text and back. Reset puts a record into
 * the no-result state, in which -1, empty text or the null date marks a value that was not
 * measured. The static Show and Get functions translate those marks to and from empty fields, so
 * an untouched field survives a round trip. The scoring items sit in two parallel arrays that
 * share one index check.
 */
#include "Viewer/recording/clsCTGExpInfo.h"

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/recording/SequentialInput.h"
#include "common/funlib/Tick.h"
#include "common/funlib/Values.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

namespace {

// Must pass before any cast to size_t: a negative item would otherwise become a huge array index.
bool ValidItem(int32_t n) {
    return n >= 0 && n < clsCTGExpInfo::kItemCount;
}

}  // namespace

// The constructor runs this too, so every new record reads the settings. nStartDotPtr and nTimeLen
// go back to 0, not -1, and so cannot show that a result is missing.
void clsCTGExpInfo::Reset() {
    nStartDotPtr = 0;
    tStart = vb::kNullDate;
    nTimeLen = 0;
    fFHRGoodRate = -1.0F;
    fUAGoodRate = -1.0F;
    nFMovCount = -1;
    nFHRBaseline = -1;
    nAccCount = -1;
    nAccKeepAvg = -1;
    nAccHeightAvg = -1;
    nDecCount = -1;
    nDecKeepAvg = -1;
    nDecHeightAvg = -1;
    nUABaseline = -1;
    nUCCount = -1;
    nUCKeepAvg = -1;
    nUCHeightAvg = -1;
    nUCInterval = -1;
    nEDCount = -1;
    nLDCount = -1;
    nVDCount = -1;
    nMVDCount = -1;
    nSVDCount = -1;
    nPDCount = -1;
    nVAStart = -1;
    nLTVRange = -1;
    nLTVFreq = -1;
    fSTVms = -1.0F;
    fSTVbpm = -1.0F;
    // The analyser's configured standard; it has no object yet when a record is first reset.
    nGradeStandard =
        mdlFunLib::GetSettingLong(QStringLiteral("CTGExper"), QStringLiteral("nGradeStandard"), 2, 0, 3);
    sExamStyle.clear();
    sExamResult.clear();
    nTotalGrade = -1;
    tDoGrade = vb::kNullDate;
    nCervix = -1;
    for (auto& s : m_sResult) s.clear();
    m_nGrade.fill(-1);
}

QString clsCTGExpInfo::GetResult(int32_t n) const {
    return ValidItem(n) ? m_sResult[static_cast<size_t>(n)] : QString();
}

bool clsCTGExpInfo::SetResult(int32_t n, const QString& sNewResult) {
    if (!ValidItem(n)) return false;
    m_sResult[static_cast<size_t>(n)] = sNewResult;
    return true;
}

// -1 stands both for an item not yet graded and for one outside the range; the caller cannot tell
// them apart here.
int32_t clsCTGExpInfo::GetGrade(int32_t n) const {
    return ValidItem(n) ? m_nGrade[static_cast<size_t>(n)] : -1;
}

bool clsCTGExpInfo::SetGrade(int32_t n, int32_t nNewGrade) {
    if (!ValidItem(n)) return false;
    m_nGrade[static_cast<size_t>(n)] = nNewGrade;
    return true;
}

QString clsCTGExpInfo::ShowLong(int32_t n) {
    return n == -1 ? QString() : QString::number(n);
}

QString clsCTGExpInfo::ShowDate(vb::Date t) {
    if (t == vb::kNullDate) return QString();
    // The system's short date until the application settings exist.
    return vb::FormatDate(t, gAppAttr ? gAppAttr->sDateFormat_hhmmss : QStringLiteral("ddddd hh:mm:ss"));
}

// Reverses ShowLong: -1 is shown as an empty text, and that text reads back as -1.
int32_t clsCTGExpInfo::GetLong(const QString& sText) {
    return sText.isEmpty() ? -1 : vb::ValLong(sText);
}

vb::Date clsCTGExpInfo::GetDate(const QString& sText, bool* ok) {
    // Set before the empty test, so a field left blank counts as valid input although it yields
    // the same null date as a bad one.
    if (ok) *ok = true;
    if (sText.isEmpty()) return vb::kNullDate;
    vb::Date d = vb::kNullDate;
    if (recording::TextToDate(sText, &d)) return d;
    if (ok) *ok = false;
    return vb::kNullDate;
}

QString clsCTGExpInfo::ShowSTVms() const {
    return fSTVms < 0 ? QString() : vb::FormatNumber(static_cast<double>(fSTVms), QStringLiteral("0.00"));
}

// 125 seconds give "02:05", and so do 3725, because the hour is not part of the pattern.
QString clsCTGExpInfo::ShowTimeLen() const {
    return vb::FormatDate(mdlFunLib::SecToDate(nTimeLen), QStringLiteral("nn:ss"));
}
