#pragma once
// The printed analysis report: one landscape page with the title, the patient block, the scoring
// table of the chosen standard with each item's measured result and grade, the list of the
// analysis results with doctor and diagnosis, one 40 cm section of the analysed span (with the
// baselines and peak marks when the print settings ask for them) and the footer. The caller binds
// the printed chart to the recording and sets its span before the page list is made.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "Viewer/printing/PrnDocument.h"

class clsCTG;
class clsEventList;
class clsExamInfo;
class clsRpt1;
struct PrnRect;

class clsPrnRpt1 final : public PrnDocument {
public:
    // Keeps references to the recording, its exam record and the result file object (with its
    // bound result record and peak list) until the next call. Draws nothing.
    void SetCTG(const clsCTG& NewCTG, const clsEventList& NewEventList, const clsExamInfo& NewExamInfo,
                const clsRpt1& NewRpt1);
    // Landscape, always.
    void InitPaper() override;
    // Lays the chart out as one section of 40 cm (the print setting is left as it was) and
    // announces the one page.
    void InitPageList(QStringList& cbo) override;
    void PrintMain(const QString& sPageName) override;
    // The baselines and the peaks' marks over the section printed at (x, y0).
    void PrnCTGExpInfo(float x, float y0);

    // The scoring table's height for the current paper and chart: what the page leaves beside the
    // chart and the head (grown by fExtraHead, a patient block's lines past its first), at most
    // 77 mm (68 mm on paper under 200 mm high), never below 0.
    [[nodiscard]] static float GradeTableHeight(float fExtraHead = 0);

private:
    void PrnGradeTable(const PrnRect& r);
    void PrnResultInfo(const PrnRect& r, const clsExamInfo& ExamInfo);

    // Kept for the caller's sake; the chart draws from the printed chart's own binding.
    [[maybe_unused]] const clsCTG* m_ctg = nullptr;
    [[maybe_unused]] const clsEventList* m_events = nullptr;
    const clsExamInfo* m_exam = nullptr;
    const clsRpt1* m_rpt1 = nullptr;
    float fGradeTableHeight = 0;
};
