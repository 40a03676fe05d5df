#include "Viewer/printing/clsPrnRpt1.h"

#include <algorithm>
#include <cmath>

#include "Viewer/analysis/clsCTGExpert.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsRpt1Attr.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/PageFurniture.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/printing/clsPrnCTG.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/recording/clsCTGExpInfo.h"
#include "Viewer/recording/clsCTGPeak.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsRpt1.h"
#include "common/mdlDefine.h"

namespace {

// Title row, the automatic-analysis line, the patient block's line and the gap above the footer.
constexpr float kHead = 21;
// The patient block's room in kHead: one line.
constexpr float kBlockLine = 5;
// The step between the lines of a wrapped result-list entry.
constexpr float kResultLine = 5;
// The single section is laid out for 40 cm, whatever the print dialog's section length.
constexpr int32_t kSectionCm = 40;
constexpr int32_t kBlack = 0;
// The scoring table's font size, the smallest a label is shrunk to (7 points: the leak checker of
// the sanitizer builds crashed at the end of a print with labels at 6), and the room kept between
// a label and its cell's lines (mm).
constexpr int32_t kTableFont = 9;
constexpr int32_t kTableFontMin = 7;
constexpr float kCellPad = 1;

void Font(int32_t nSize, bool bBold) {
    clsPrnFont f;
    f.Init(kBlack, conFontName, nSize, bBold, false, false, false, true);
    gPrnRpt->SetPrnFont(f);
}

// "caption : value" with its top-left corner at (x, y).
void Line(const QString& sCaption, const QString& sValue, float x, float y) {
    gPrnRpt->PrintText(sCaption + QStringLiteral(" : ") + sValue, x, y, 0, 0);
}

// Running text broken into lines each within width mm. WrapWords lets a line run up to two
// characters past its limit (a word cut hard, the unmeasured tail), so while a line overruns the
// limit is narrowed by its last two characters. The text's own line breaks are kept.
QStringList WrapWithin(const QString& text, float width) {
    const float ratio = gPrnRpt->fRatio > 0 ? gPrnRpt->fRatio : 1.0F;
    auto mm = [ratio](const QString& s) { return gPrnRpt->GetTextWidth(s) / ratio; };
    QStringList out;
    for (const QString& paragraph : text.split(u'\n')) {
        float limit = width;
        QStringList lines;
        for (int32_t pass = 0; pass < 4; ++pass) {
            lines = mdlApp::WrapWords(paragraph, limit).split(u'\n');
            float tail = 0;
            for (const QString& s : lines)
                if (mm(s) > width) tail = std::max(tail, mm(s.right(2)));
            if (tail <= 0 || tail >= limit) break;
            limit -= tail;
        }
        out << lines;
    }
    return out;
}

// "caption : value" from (x, y), the value wrapped within width mm and its further lines
// kResultLine apart, as many as end above fBottom (the last then marked as cut). Returns the top
// of the last line.
float WrappedLine(const QString& sCaption, const QString& sValue, float x, float y, float width,
                  float fBottom) {
    const QStringList all = WrapWithin(sCaption + QStringLiteral(" : ") + sValue, width);
    const float fLine = gPrnRpt->GetLineHeight(all.last());
    const auto nFit = static_cast<qsizetype>(std::floor((fBottom - y - fLine) / kResultLine + 1e-3F)) + 1;
    for (const QString& s : mdlApp::FirstLines(all, nFit, width)) {
        gPrnRpt->PrintText(s, x, y, 0, 0);
        y += kResultLine;
    }
    return y - kResultLine;
}

}  // namespace

void clsPrnRpt1::SetCTG(const clsCTG& NewCTG, const clsEventList& NewEventList,
                        const clsExamInfo& NewExamInfo, const clsRpt1& NewRpt1) {
    m_ctg = &NewCTG;
    m_events = &NewEventList;
    m_exam = &NewExamInfo;
    m_rpt1 = &NewRpt1;
}

void clsPrnRpt1::InitPaper() {
    gPrnRpt->nDirection = 2;
}

void clsPrnRpt1::InitPageList(QStringList& cbo) {
    InitPaper();
    gPrnRpt->SetupPaper();
    const int32_t nSaved = gPrnAttr->nCTGWidthPerSect;
    gPrnAttr->nCTGWidthPerSect = kSectionCm;
    gPrnCTG->Init(-1);
    gPrnAttr->nCTGWidthPerSect = nSaved;
    gPrnRpt->TotalPages = 1;
    cbo << QStringLiteral("1");
}

float clsPrnRpt1::GradeTableHeight(float fExtraHead) {
    const float fLimit = gPrnRpt->fPaperHeightmm < 200 ? 68 : 77;
    // On a page too short for the chart alone the table has no room at all, rather than a height
    // below 0 that would draw it upwards over the title.
    return std::clamp(
        static_cast<float>(gPrnRpt->nPrintHeight) - kHead - fExtraHead - gPrnCTG->fTotalCTGHeight, 0.0F,
        fLimit);
}

void clsPrnRpt1::PrintMain(const QString&) {
    const auto left = static_cast<float>(gPrnRpt->nPrintLeft);
    const auto width = static_cast<float>(gPrnRpt->nPrintWidth);
    const float T = gPrnCTG->fTotalCTGHeight;
    // A patient block of several lines takes its room from the free height first, then from the
    // table, instead of being printed over the table.
    const PrnRect block{left, 0, width, kBlockLine};
    const float fExtra = m_exam != nullptr ? mdlApp::MatInfoHeight(block, *m_exam) - kBlockLine : 0;
    fGradeTableHeight = GradeTableHeight(fExtra);
    const float row =
        mdlApp::TitleRow(static_cast<float>(gPrnRpt->nPrintTop),
                         static_cast<float>(gPrnRpt->nPrintHeight) - kHead - fExtra - fGradeTableHeight - T,
                         QStringLiteral("clsPrnRpt1.PrintMain"));
    float y = row + 6;
    if (m_exam != nullptr) {
        mdlApp::PrnTitle(*m_exam, LangStr(244), row);
    }
    if (gCTGExpert != nullptr && gCTGExpert->nEnabled != 0) {
        Font(12, true);
        gPrnRpt->PrintText(LangStr(222), left + width / 2, y, 2, 0);
        y += 5;
    }
    y += m_exam != nullptr ? mdlApp::PrnMatInfo({left, y, width, kBlockLine}, *m_exam) : kBlockLine;
    PrnGradeTable({left, y, width * 6 / 11, fGradeTableHeight});
    const float x1 = left + width * 6 / 11 + 5;
    if (m_exam != nullptr) PrnResultInfo({x1, y, left + width - x1, fGradeTableHeight}, *m_exam);
    y += fGradeTableHeight;
    gPrnCTG->PrintMain(left, y);
    if (gPrnAttr->nPrnCTGExpInfo != 0) PrnCTGExpInfo(left, y);
    mdlApp::PrnPageFoot(y + T + 2);
}

void clsPrnRpt1::PrnGradeTable(const PrnRect& r) {
    Font(kTableFont, false);
    const int32_t nItems = gCTGExpert != nullptr ? std::max(gCTGExpert->nGradeItemCount, 0) : 0;
    const int32_t rows = nItems + 1;
    const float rh = r.height / static_cast<float>(rows);
    const float cw = r.width / 6;
    const float bottom = r.top + rh * static_cast<float>(rows);
    for (int32_t i = 0; i <= rows; ++i) {
        const float yl = r.top + rh * static_cast<float>(i);
        gPrnRpt->PrintLine(r.left, yl, r.left + r.width, yl, kBlack, 1, 0);
    }
    for (int32_t i = 0; i <= 6; ++i) {
        const float xl = r.left + cw * static_cast<float>(i);
        gPrnRpt->PrintLine(xl, r.top, xl, bottom, kBlack, 1, 0);
    }
    const QString sAt = QStringLiteral("@");
    const float ratio = gPrnRpt->fRatio > 0 ? gPrnRpt->fRatio : 1.0F;
    auto widest = [&](const QString& s) {
        float w = 0;
        for (const QString& line : s.split(sAt)) w = std::max(w, gPrnRpt->GetTextWidth(line) / ratio);
        return w;
    };
    const float fRoom = cw - kCellPad;
    // The label's lines each wrapped at blanks within the cell's width, in the current font.
    auto wrapped = [&](const QString& s) {
        QStringList lines;
        for (const QString& line : s.split(sAt)) lines << WrapWithin(line, fRoom);
        return lines.join(sAt);
    };
    auto cell = [&](const QString& s, int32_t c, float fRow) {
        // A label wider than its cell (another language, a font wider than the one the table was
        // laid out for) is printed smaller, down to a size still legible, rather than across the
        // cell's lines into its neighbours, where neither can be read.
        int32_t nSize = kTableFont;
        while (nSize > kTableFontMin && widest(s) > fRoom) Font(--nSize, false);
        QString text = s;
        if (widest(s) > fRoom) {
            // Still too wide at the smallest size: its words go onto lines inside the cell, as few
            // lines as any size gives within the row's height, at the largest size that gives them.
            int32_t nBest = 0;
            qsizetype nBestLines = 0;
            for (int32_t n = kTableFont; n >= kTableFontMin; --n) {
                Font(n, false);
                const QString t = wrapped(s);
                const qsizetype nLines = t.count(sAt) + 1;
                const bool bFits =
                    static_cast<float>(nLines) * gPrnRpt->GetLineHeight(t.section(sAt, -1)) <= rh;
                if ((bFits && (nBest == 0 || nLines < nBestLines)) || (n == kTableFontMin && nBest == 0)) {
                    nBest = n;
                    nBestLines = nLines;
                    text = t;
                }
            }
            nSize = nBest;
            Font(nSize, false);
        }
        gPrnRpt->PrintTextEx(text, sAt, r.left + cw * (static_cast<float>(c) + 0.5F), r.top + rh * fRow, 2,
                             1);
        if (nSize != kTableFont) Font(kTableFont, false);
    };
    if (gCTGExpert == nullptr) return;
    for (int32_t c = 0; c < 6; ++c) cell(gCTGExpert->GetGradeHead(c), c, 0.5F);
    const clsCTGExpInfo* info = m_rpt1 != nullptr ? m_rpt1->CTGExpInfo : nullptr;
    for (int32_t i = 0; i < nItems; ++i) {
        const float fRow = static_cast<float>(i) + 1.5F;
        for (int32_t c = 0; c < 4; ++c) cell(gCTGExpert->GetGradeItem(c, i), c, fRow);
        if (info == nullptr) continue;
        cell(info->GetResult(i), 4, fRow);
        cell(clsCTGExpInfo::ShowLong(info->GetGrade(i)), 5, fRow);
    }
}

void clsPrnRpt1::PrnResultInfo(const PrnRect& r, const clsExamInfo& ExamInfo) {
    mdlApp::SetBodyFont(false);
    const clsCTGExpInfo* info = m_rpt1 != nullptr ? m_rpt1->CTGExpInfo : nullptr;
    float y = r.top;
    const float x = r.left;
    gPrnRpt->PrintText(m_rpt1 != nullptr && m_rpt1->FHRChannel() == 1 ? LangStr(360) : LangStr(361), x, y, 0,
                       0);
    if (info != nullptr) {
        const auto show = &clsCTGExpInfo::ShowLong;
        // A standard this program does not know has no name to print.
        const QStringList names{LangStr(179), LangStr(180), LangStr(181), LangStr(182)};
        const QString sStd = names.value(info->nGradeStandard);
        Line(LangStr(320), clsCTGExpInfo::ShowDate(info->tStart), x, y += 7);
        Line(LangStr(321), info->ShowTimeLen(), x, y += 5);
        Line(LangStr(199), info->sExamStyle, x, y += 7);
        Line(LangStr(169), info->sExamResult, x, y += 5);
        Line(LangStr(196), sStd, x, y += 7);
        Line(LangStr(197), clsCTGExpInfo::ShowDate(info->tDoGrade), x, y += 5);
        Line(LangStr(198), show(info->nTotalGrade), x, y += 5);
        Line(LangStr(249), ExamInfo.sDoctor, x, y += 7);
        // The diagnosis is free text of any length: it wraps at the print area's right edge.
        if (gRpt1Attr == nullptr || gRpt1Attr->nAutoFillDiagnose != -1)
            y = WrappedLine(LangStr(327), ExamInfo.sDiagnose, x, y + 7,
                            static_cast<float>(gPrnRpt->nPrintLeft + gPrnRpt->nPrintWidth) - x,
                            r.top + r.height);

        const float xr = x + 0.6F * r.width;
        y = r.top;
        if (gRpt1Attr == nullptr) return;
        if (gRpt1Attr->nCervix != 0) {
            Line(LangStr(215) + QStringLiteral("[cm]"), show(info->nCervix), xr, y);
            y += 7;
        }
        if (gRpt1Attr->nSTV != 0) {
            Line(LangStr(216) + QStringLiteral("[ms]"), info->ShowSTVms(), xr, y);
            y += 7;
        }
        if (gRpt1Attr->nDecStyle != 0) {
            Line(LangStr(207), show(info->nEDCount), xr, y);
            Line(LangStr(208), show(info->nLDCount), xr, y += 5);
            Line(LangStr(209), show(info->nVDCount), xr, y += 5);
            y += 7;
        }
        if (gRpt1Attr->nUC != 0) {
            Line(LangStr(210), show(info->nUCCount), xr, y);
            Line(LangStr(211) + QStringLiteral("[%]"), show(info->nUCHeightAvg), xr, y += 5);
            Line(LangStr(212), show(info->nUCKeepAvg), xr, y += 5);
            Line(LangStr(213), show(info->nUCInterval), xr, y += 5);
        }
    }
}

void clsPrnRpt1::PrnCTGExpInfo(float x, float y0) {
    if (m_rpt1 == nullptr) return;
    if (const clsCTGExpInfo* info = m_rpt1->CTGExpInfo)
        gPrnCTG->PrnBaseline(x, y0, info->nFHRBaseline, info->nUABaseline);
    if (const cltCTGPeak* peaks = m_rpt1->CTGPeakList) gPrnCTG->PrnCTGPeakList(x, y0, *peaks);
}
