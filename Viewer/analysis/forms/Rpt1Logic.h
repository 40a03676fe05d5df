#pragma once
// The arithmetic of the scoring report, apart from its window: the further-value rows and where they
// stand, the section the analysis takes, the total of the grade boxes, the automatic diagnosis text
// and the layout of the scoring table.
#include <QRectF>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class clsCTGExpInfo;
class clsRpt1Attr;

namespace rpt1 {

// One row of further values: the result field it edits, its label, format, largest value and the
// group whose switch of the report settings shows it.
struct ItemRow {
    const char* sKey;
    const char* sUnit;  // appended to the label
    const char* sFormat;
    int nMax;
    int nGroup;  // 0 cervix, 1 short-term variability, 2 deceleration classes, 3 contractions
};
inline constexpr int kItemRows = 9;
[[nodiscard]] const std::array<ItemRow, kItemRows>& ItemRows();
[[nodiscard]] bool GroupShown(int nGroup, const clsRpt1Attr& attr);
// The label of row k: its text and unit.
[[nodiscard]] QString ItemLabel(int k);
// Top of each row in twips from nTop0: a shown row takes 300, a shown group other than the last
// 60 more; a hidden row takes no room (it keeps the top of the next shown row).
[[nodiscard]] std::array<int, kItemRows> ItemTops(int nTop0, const clsRpt1Attr& attr);
// The value of row k in the record, and its write (-1 stands for none).
[[nodiscard]] double ItemValue(const clsCTGExpInfo& info, int k);
void SetItemValue(clsCTGExpInfo& info, int k, double v);

// The dots the analysis takes from the chart's section [nShowPtr, nEndPtr): from, to (both
// included, to never beyond the recording) and n = to - from, the dot steps; the span is enough
// when n reaches five minutes of dots.
struct AnalysisSpan {
    int32_t nFrom = 0;
    int32_t nTo = -1;
    int32_t n = -1;
    bool bEnough = false;
};
[[nodiscard]] AnalysisSpan SpanOf(int32_t nShowPtr, int32_t nEndPtr, int32_t nCount, int32_t dpm);
// The chart's end after its last dot: the first dot and nTimeLen seconds of dots.
[[nodiscard]] int32_t ChartEnd(int32_t nStartDotPtr, int32_t nTimeLen, int32_t dps);

// The sum of the grade texts that count (visible and not empty), read by their leading number;
// -1 when none counts.
[[nodiscard]] int32_t TotalGrade(const std::vector<QString>& countedTexts);
// The diagnosis made from exam style, exam result and the total ("" when the total box is empty).
[[nodiscard]] QString AutoFillText(const QString& sStyle, const QString& sResult, const QString& sTotal,
                                   const QString& sGradeUnit);
// The exam results offered for an exam style; none for another style.
[[nodiscard]] QStringList ExamResults(const QString& sStyle);

// The scoring table on a picture of w x h pixels with n items: column left edges (6), row height,
// and the result and grade boxes of item r.
struct GradeLayout {
    std::array<double, 6> colLeft{};
    std::array<double, 6> colWidth{};
    double fRowHeight = 0;
    std::vector<QRectF> resultBox, gradeBox;
};
[[nodiscard]] GradeLayout GradeTableLayout(double w, double h, int n, double fBoxHeight);

}  // namespace rpt1
