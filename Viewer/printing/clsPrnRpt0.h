#pragma once
// The printed CTG report: a span of a recording's CTG as the printed chart's sections, page after
// page, each page under the title and the exam block, with the diagnosis box where the print
// settings place it and the page footer. The span and the paging are fixed by InitPageList; any
// page may then be drawn in any order.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "Viewer/printing/PrnDocument.h"

class clsCTG;
class clsExamInfo;

class clsPrnRpt0 final : public PrnDocument {
public:
    int32_t nSelectStart = 0;  // first dot of the selected span
    int32_t nSelectLen = 0;    // dots of the selected span

    // Keeps references to the trace and the exam record until the next call.
    void SetCTG(const clsCTG& NewCTG, const clsExamInfo& NewExamInfo);
    void InitPaper() override;
    void InitPageList(QStringList& cbo) override;
    void PrintMain(const QString& sPageName) override;

    // Pages of a span of nLen dots at nPerPage dots a page: whole pages, one more when more than a
    // minute (dpm dots) is left over, at least one. A minute or less after the last full page is
    // not printed; a span shorter than a page is printed whole on its page.
    [[nodiscard]] static int32_t PageCount(int32_t nLen, int32_t nPerPage, int32_t dpm);

    // What InitPageList fixed: the diagnosis box's reserved height (20 mm or 0), the head above
    // and below the chart, the printed span's first dot and its length.
    [[nodiscard]] float BoxHeight() const { return m_fBoxHeight; }
    [[nodiscard]] float HeadHeight() const { return m_fHeadHeight; }
    [[nodiscard]] int32_t FirstDot() const { return m_nFirst; }
    [[nodiscard]] int32_t SpanLength() const { return m_nLen; }

private:
    // Whether page p of the report carries the diagnosis box.
    [[nodiscard]] bool BoxOnPage(int32_t p) const;

    const clsCTG* m_ctg = nullptr;
    const clsExamInfo* m_exam = nullptr;
    float m_fBoxHeight = 0;
    float m_fHeadHeight = 23;
    float m_fBlockOverrun = 0;  // the exam block's lines past its 10 mm
    int32_t m_nFirst = 0;
    int32_t m_nLen = 0;
};
