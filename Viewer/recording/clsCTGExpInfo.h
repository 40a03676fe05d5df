#pragma once
// The result record of one analysed span of a recording: quality, baselines, the counts and
// averages of accelerations, decelerations and contractions, variability, and the scoring with its
// six items. The analyser fills it, the result file stores it, the report form edits it.
#include <QString>
#include <array>
#include <cstdint>

#include "common/vb/Date.h"

class clsCTGExpInfo {
public:
    static constexpr int kItemCount = 6;

    clsCTGExpInfo() { Reset(); }

    int32_t nStartDotPtr = 0;
    vb::Date tStart = vb::kNullDate;
    int32_t nTimeLen = 0;
    float fFHRGoodRate = -1.0F;
    float fUAGoodRate = -1.0F;
    int32_t nFMovCount = -1;
    int32_t nFHRBaseline = -1;
    int32_t nAccCount = -1;
    int32_t nAccKeepAvg = -1;
    int32_t nAccHeightAvg = -1;
    int32_t nDecCount = -1;
    int32_t nDecKeepAvg = -1;
    int32_t nDecHeightAvg = -1;
    int32_t nUABaseline = -1;
    int32_t nUCCount = -1;
    int32_t nUCKeepAvg = -1;
    int32_t nUCHeightAvg = -1;
    int32_t nUCInterval = -1;
    int32_t nEDCount = -1;
    int32_t nLDCount = -1;
    int32_t nVDCount = -1;
    int32_t nMVDCount = -1;
    int32_t nSVDCount = -1;
    int32_t nPDCount = -1;
    int32_t nVAStart = -1;
    int32_t nLTVRange = -1;
    int32_t nLTVFreq = -1;
    float fSTVms = -1.0F;
    float fSTVbpm = -1.0F;
    int32_t nGradeStandard = 2;
    QString sExamStyle;
    QString sExamResult;
    int32_t nTotalGrade = -1;
    vb::Date tDoGrade = vb::kNullDate;
    int32_t nCervix = -1;

    // The no-result state; the grading standard comes from the settings (CTGExper/nGradeStandard).
    void Reset();

    // Items 0..5. An item outside that range reads as "" and -1, and a write to it is refused
    // (false, nothing changed).
    [[nodiscard]] QString GetResult(int32_t n) const;
    bool SetResult(int32_t n, const QString& sNewResult);
    [[nodiscard]] int32_t GetGrade(int32_t n) const;
    bool SetGrade(int32_t n, int32_t nNewGrade);

    // "" for -1, else the decimal text.
    [[nodiscard]] static QString ShowLong(int32_t n);
    // "" for the null date, else the user's date format with hours, minutes and seconds.
    [[nodiscard]] static QString ShowDate(vb::Date t);
    // -1 for an empty text, else the leading number of the text (halves to even).
    [[nodiscard]] static int32_t GetLong(const QString& sText);
    // The null date for an empty text, else the text read as a date-time; *ok tells whether the
    // text was one (a text that is no date gives the null date and false).
    [[nodiscard]] static vb::Date GetDate(const QString& sText, bool* ok = nullptr);
    // "" when fSTVms is negative, else "0.00".
    [[nodiscard]] QString ShowSTVms() const;
    // nTimeLen as minutes and seconds of a time of day ("nn:ss"); whole hours drop out.
    [[nodiscard]] QString ShowTimeLen() const;

private:
    std::array<QString, kItemCount> m_sResult;
    std::array<int32_t, kItemCount> m_nGrade{-1, -1, -1, -1, -1, -1};
};
