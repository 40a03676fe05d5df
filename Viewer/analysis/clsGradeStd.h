#pragma once
// The four scoring standards of an analysed CTG span. Each scores its items 0, 1 or 2 points and
// keeps the scoring table the report form and the printed report show: 6 x 6 texts addressed
// (column, row); columns 0 item name, 1..3 the conditions for 0, 1 and 2 points, 4 the measured
// value, 5 the points; rows are the items, unused rows stay empty.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class clsGradeStd {
public:
    static constexpr int kCols = 6;
    static constexpr int kRows = 6;
    // Indexed [column][row].
    using GradeTable = std::array<std::array<QString, kRows>, kCols>;

    virtual ~clsGradeStd() = default;
    clsGradeStd(const clsGradeStd&) = delete;
    clsGradeStd& operator=(const clsGradeStd&) = delete;

    // Rereads every threshold from the standard's section of the ini file (the default when the
    // file, section or key is missing; a text without a leading number gives 0) and rebuilds
    // columns 0..3 with the language texts of this moment.
    void Init(const QString& sFileName);
    void GetGradeBuf(GradeTable& ItemBuf) const { ItemBuf = m_sItem; }
    [[nodiscard]] const QString& Cell(int nCol, int nRow) const {
        return m_sItem[static_cast<size_t>(nCol)][static_cast<size_t>(nRow)];
    }
    [[nodiscard]] const QString& Section() const { return m_sSection; }

    // Thresholds every standard has: FHR baseline B0..B3 and LTV amplitude R0..R2.
    int32_t nFHRBaseline0 = 100, nFHRBaseline1 = 120, nFHRBaseline2 = 161, nFHRBaseline3 = 181;
    int32_t nLTVRange0 = 5, nLTVRange1 = 10, nLTVRange2 = 26;

    int32_t nFHRBaselineGrade = 0;
    int32_t nLTVRangeGrade = 0;
    int32_t nTotalGrade = 0;

protected:
    struct Threshold {
        const char* key;
        int32_t def;
        int32_t* member;
    };
    clsGradeStd(const char* sSection, int32_t nLTVRange2Default);

    // The standard's own thresholds, after the baseline and amplitude ones.
    [[nodiscard]] virtual std::vector<Threshold> OwnThresholds() = 0;
    // Columns 0..3 of the standard's own rows (rows 0 and 1 are written by the base).
    virtual void BuildOwnRows() = 0;

    void SetRow(int nRow, const QString& s0, const QString& s1, const QString& s2, const QString& s3);
    // Columns 4 and 5: the measured value and the points, as decimal texts.
    void SetMeasured(int nRow, int32_t nValue, int32_t nGrade);
    // Rows 0 and 1 graded into the base members and written to columns 4 and 5.
    void GradeCommon(int32_t nFHRBaseline, int32_t nLTVRange);

    // Row texts shared by several standards: "0 - (x0-1)" | "x0 - (x1-1)" | "> (x1-1)" and
    // "0" | "1 - (x0-1)" | "> (x0-1)".
    void SetMinRow(int nRow, const QString& sName, int32_t x0, int32_t x1);
    void SetCountRow(int nRow, const QString& sName, int32_t x0);

    // The grade rules; each returns nPrev when no rule applies (thresholds out of order, a negative
    // count).
    [[nodiscard]] static int32_t GradeBaseline(int32_t b, int32_t B0, int32_t B1, int32_t B2, int32_t B3,
                                               int32_t nPrev);
    [[nodiscard]] static int32_t GradeRange(int32_t r, int32_t R0, int32_t R1, int32_t R2, int32_t nPrev);
    // 0 below x0, 1 up to x1 - 1, 2 from x1 on.
    [[nodiscard]] static int32_t GradeMin(int32_t v, int32_t x0, int32_t x1, int32_t nPrev);
    // 0 for none, 1 for 1..x0 - 1, 2 from x0 on.
    [[nodiscard]] static int32_t GradeCount(int32_t v, int32_t x0, int32_t nPrev);

private:
    QString m_sSection;
    // The one default that differs between the standards.
    int32_t m_nLTVRange2Default;
    GradeTable m_sItem;
};

class clsStdKREBS final : public clsGradeStd {
public:
    clsStdKREBS() : clsGradeStd("KREBS", 26) {}
    int32_t nLTVFreq0 = 3, nLTVFreq1 = 7, nAccCount0 = 5, nDecCount0 = 3, nFMovCount0 = 5;
    int32_t nLTVFreqGrade = 0, nAccCountGrade = 0, nDecCountGrade = 0, nFMovCountGrade = 0;

    int32_t Grade(int32_t nFHRBaseline, int32_t nLTVRange, int32_t nLTVFreq, int32_t nAccCount,
                  int32_t nDecCount, int32_t nFMovCount);

private:
    std::vector<Threshold> OwnThresholds() override;
    void BuildOwnRows() override;
};

class clsStdFischer final : public clsGradeStd {
public:
    clsStdFischer() : clsGradeStd("Fischer", 26) {}
    int32_t nLTVFreq0 = 2, nLTVFreq1 = 6;
    int32_t nLTVFreqGrade = 0, nAccStyleGrade = 0, nDecStyleGrade = 0;

    // The masks are the OR of the peaks' classes; the analyser passes one mask to both.
    int32_t Grade(int32_t nFHRBaseline, int32_t nLTVRange, int32_t nLTVFreq, int32_t nAccMask,
                  int32_t nDecMask, int32_t nAccCount, int32_t nDecCount);

private:
    std::vector<Threshold> OwnThresholds() override;
    void BuildOwnRows() override;
};

class clsStdFischerEx final : public clsGradeStd {
public:
    clsStdFischerEx() : clsGradeStd("FischerEx", 31) {}
    int32_t nLTVFreq0 = 2, nLTVFreq1 = 7, nAccCount0 = 5;
    int32_t nLTVFreqGrade = 0, nAccCountGrade = 0, nDecStyleGrade = 0;

    int32_t Grade(int32_t nFHRBaseline, int32_t nLTVRange, int32_t nLTVFreq, int32_t nAccCount,
                  int32_t nDecMask, int32_t nDecCount);

private:
    std::vector<Threshold> OwnThresholds() override;
    void BuildOwnRows() override;
};

class clsStdNST final : public clsGradeStd {
public:
    clsStdNST() : clsGradeStd("NST", 26) {}
    int32_t nFMovCount0 = 3, nFMAccKeep0 = 10, nFMAccKeep1 = 15, nFMAccHeight0 = 10, nFMAccHeight1 = 15;
    int32_t nFMAccKeepGrade = 0, nFMAccHeightGrade = 0, nFMovCountGrade = 0;

    int32_t Grade(int32_t nFHRBaseline, int32_t nLTVRange, int32_t nFMAccKeep, int32_t nFMAccHeight,
                  int32_t nFMovCount);

private:
    std::vector<Threshold> OwnThresholds() override;
    void BuildOwnRows() override;
};
