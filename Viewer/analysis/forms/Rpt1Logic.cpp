/*
 * Pure calculations behind the scoring report, with no widget touched and no state kept between
 * calls. The further-value rows are known by an index k from 0 to 8, and the row table, the label
 * switch, the field lookup and the layout loop must agree on what each k means. The window code
 * gets row positions, totals, texts and table boxes back as plain values and applies them itself.
 */
#include "Viewer/analysis/forms/Rpt1Logic.h"

#include <algorithm>

#include "Viewer/framework/clsRpt1Attr.h"
#include "Viewer/recording/clsCTGExpInfo.h"
#include "common/funlib/Text.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

namespace rpt1 {

// Rows of one group must stay next to each other, because ItemTops finds the end of a group by
// comparing neighbours. A row moved here must also move in ItemLabel, IntField and the special
// case for k == 1.
const std::array<ItemRow, kItemRows>& ItemRows() {
    static const std::array<ItemRow, kItemRows> rows{{
        {"nCervix", "[cm]", "#0", 20, 0},
        {"fSTVms", "[ms]", "0.00", 99, 1},
        {"nEDCount", "", "#0", 99, 2},
        {"nLDCount", "", "#0", 99, 2},
        {"nVDCount", "", "#0", 99, 2},
        {"nUCCount", "", "#0", 99, 3},
        {"nUCHeightAvg", "[%]", "#0", 100, 3},
        {"nUCKeepAvg", "", "#0", 2000, 3},
        {"nUCInterval", "", "#0", 100, 3},
    }};
    return rows;
}

// An index outside 0 to 8 returns early with an empty text, so the table is never read out of
// range.
QString ItemLabel(int k) {
    QString s;
    switch (k) {
        case 0:
            s = LangStr(215);
            break;
        case 1:
            s = LangStr(216);
            break;
        case 2:
            s = LangStr(207);
            break;
        case 3:
            s = LangStr(208);
            break;
        case 4:
            s = LangStr(209);
            break;
        case 5:
            s = LangStr(210);
            break;
        case 6:
            s = LangStr(211);
            break;
        case 7:
            s = LangStr(212);
            break;
        case 8:
            s = LangStr(213);
            break;
        default:
            return s;
    }
    return s + QString::fromLatin1(ItemRows()[static_cast<size_t>(k)].sUnit);
}

bool GroupShown(int nGroup, const clsRpt1Attr& attr) {
    switch (nGroup) {
        case 0:
            return attr.nCervix != 0;
        case 1:
            return attr.nSTV != 0;
        case 2:
            return attr.nDecStyle != 0;
        default:
            return attr.nUC != 0;
    }
}

// With nTop0 240 and every group shown, the tops are 240, 600, 960, 1260, 1560, 1920, 2220, 2520
// and 2820. With nSTV 0, row 1 is hidden at 600 and row 2 takes 600 as well.
std::array<int, kItemRows> ItemTops(int nTop0, const clsRpt1Attr& attr) {
    std::array<int, kItemRows> tops{};
    int top = nTop0;
    const auto& rows = ItemRows();
    for (int k = 0; k < kItemRows; ++k) {
        const bool shown = GroupShown(rows[k].nGroup, attr);
        tops[k] = top;
        if (!shown) continue;
        top += 300;
        const bool lastOfGroup = k + 1 == kItemRows || rows[k + 1].nGroup != rows[k].nGroup;
        if (lastOfGroup && rows[k].nGroup < 3) top += 60;
    }
    return tops;
}

namespace {

// The whole-number field of row k; the record may be const or not.
template <class Info>
auto IntField(Info& info, int k) -> decltype(&info.nCervix) {
    switch (k) {
        case 0:
            return &info.nCervix;
        case 2:
            return &info.nEDCount;
        case 3:
            return &info.nLDCount;
        case 4:
            return &info.nVDCount;
        case 5:
            return &info.nUCCount;
        case 6:
            return &info.nUCHeightAvg;
        case 7:
            return &info.nUCKeepAvg;
        case 8:
            return &info.nUCInterval;
        default:
            return nullptr;
    }
}

}  // namespace

// Row 1 is handled apart because its field is a float, while IntField hands out pointers to
// int32_t. An unknown row reads as -1, and SetItemValue ignores it.
double ItemValue(const clsCTGExpInfo& info, int k) {
    if (k == 1) return static_cast<double>(info.fSTVms);
    const int32_t* f = IntField(info, k);
    return f ? *f : -1;
}

void SetItemValue(clsCTGExpInfo& info, int k, double v) {
    if (k == 1) {
        info.fSTVms = static_cast<float>(v);
        return;
    }
    if (int32_t* f = IntField(info, k)) *f = vb::CLng(v);
}

// Start 100, end 2000, 1500 dots recorded and dpm 240 give nTo 1499 and n 1399, which reaches the
// 1200 needed. A negative start is never enough, however long the span.
AnalysisSpan SpanOf(int32_t nShowPtr, int32_t nEndPtr, int32_t nCount, int32_t dpm) {
    AnalysisSpan s;
    s.nFrom = nShowPtr;
    s.nTo = std::min(nCount, nEndPtr) - 1;
    s.n = s.nTo - s.nFrom;
    s.bEnough = s.nFrom >= 0 && s.n >= 5 * dpm;
    return s;
}

int32_t ChartEnd(int32_t nStartDotPtr, int32_t nTimeLen, int32_t dps) {
    return nStartDotPtr + dps * nTimeLen;
}

// The flag tells a total of zero from no grades: "0" alone gives 0, two empty texts give -1, and
// "2", "", "1" give 3.
int32_t TotalGrade(const std::vector<QString>& countedTexts) {
    int32_t nTotal = 0;
    bool any = false;
    for (const QString& s : countedTexts) {
        if (s.isEmpty()) continue;
        nTotal += vb::CLng(vb::Val(s));
        any = true;
    }
    return any ? nTotal : -1;
}

// Without the first trim, an empty style and result would leave a lone space, and the separator
// would be put before the total.
QString AutoFillText(const QString& sStyle, const QString& sResult, const QString& sTotal,
                     const QString& sGradeUnit) {
    QString s = mdlFunLib::TrimEx(sStyle + QStringLiteral(" ") + sResult);
    if (!sTotal.isEmpty()) {
        if (!s.isEmpty()) s += QStringLiteral("; ");
        s += sTotal + sGradeUnit;
    }
    return mdlFunLib::TrimEx(s);
}

QStringList ExamResults(const QString& sStyle) {
    if (sStyle == QLatin1String("NST")) return {LangStr(170), LangStr(171), LangStr(172), LangStr(173), LangStr(174)};
    if (sStyle == QLatin1String("OCT") || sStyle == QLatin1String("CST"))
        return {LangStr(175), LangStr(176), LangStr(177), LangStr(178)};
    return {};
}

// The column shares add up to 1, and the height is split into n + 1 rows with the first kept free
// of boxes. For h 240, n 5 and box height 20, a row is 40 high and the boxes start at 50, 90, 130
// and so on, centred in their rows. A negative n gives one full-height row and no boxes, which
// also avoids dividing by zero at n = -1.
GradeLayout GradeTableLayout(double w, double h, int n, double fBoxHeight) {
    static constexpr std::array<double, 6> kShare{0.22, 0.17, 0.17, 0.17, 0.17, 0.10};
    GradeLayout g;
    double left = 0;
    for (size_t c = 0; c < kShare.size(); ++c) {
        g.colLeft[c] = left;
        g.colWidth[c] = kShare[c] * w;
        left += g.colWidth[c];
    }
    g.fRowHeight = n >= 0 ? h / (n + 1) : h;
    const double top0 = g.fRowHeight + (g.fRowHeight - fBoxHeight) / 2;
    for (int r = 0; r < n; ++r) {
        const double top = top0 + g.fRowHeight * r;
        g.resultBox.emplace_back(g.colLeft[4] + 0.1 * g.colWidth[4], top, 0.8 * g.colWidth[4], fBoxHeight);
        g.gradeBox.emplace_back(g.colLeft[5] + 0.1 * g.colWidth[5], top, 0.8 * g.colWidth[5], fBoxHeight);
    }
    return g;
}

}  // namespace rpt1
