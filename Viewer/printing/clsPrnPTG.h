#pragma once
// The printed partogram: one portrait page with the title, the exam block, the 24-hour labour chart
// of dilatation and station with the alert and action lines (the geometry the partogram window
// uses, partogram::ChartGrid), and the table of the records.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "Viewer/printing/PrnDocument.h"
#include "Viewer/recording/PartogramChart.h"

class clsExamInfo;
class cltPTG;
struct PrnRect;

class clsPrnPTG final : public PrnDocument {
public:
    const cltPTG* PTGList = nullptr;
    const clsExamInfo* ExamInfo = nullptr;
    int32_t nMaxRows = 20;     // table rows: conMaxPartogramCount
    float fTableHeight = 126;  // (nMaxRows + 1) x 6 mm
    float fUnitY = 5;          // mm per cm of dilatation and per station step
    float fUnitX = 0;          // mm per hour

    void SetPTGList(const cltPTG& NewPTGList, const clsExamInfo& NewExamInfo);
    void InitPaper() override;
    void InitPageList(QStringList& cbo) override;
    void PrintMain(const QString& sPageName) override;

    // Top of the content for the print area's top and height: centred when at least 40 mm are free,
    // else pushed down by at most 20 mm. Logs when the page is too short for the content.
    [[nodiscard]] float ContentTop(float fTop, float fHeight) const;

private:
    void PrintChart(const PrnRect& box);
    void PrintTable(const PrnRect& box);

    partogram::ChartGrid m_grid;
    float m_fBlockOverrun = 0;  // the exam block's lines past its 10 mm
};
