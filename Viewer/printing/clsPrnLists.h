#pragma once
// The printed vital-sign trend list and NIBP list: one family with the same paging, page layout and
// ruled table, differing in their store, title and columns. A page holds R rows of 6 mm below a
// 41 mm head; with fitting on, every step-th record lands on one page.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "Viewer/printing/PrnDocument.h"

class clsExamInfo;
class clsMVSTrend;
class clsNIBPList;
struct PrnRect;

class PrnListDocument : public PrnDocument {
public:
    // Index of the first record the bed view's list pane shows (0-based).
    int32_t nSelectStart = 0;

    // Portrait, always.
    void InitPaper() override;
    void InitPageList(QStringList& cbo) override;
    void PrintMain(const QString& sPageName) override;

    // The paging InitPageList worked out.
    [[nodiscard]] int32_t RowsPerPage() const { return m_nRows; }
    [[nodiscard]] int32_t Step() const { return m_nStep; }
    [[nodiscard]] int32_t FirstRecord() const { return m_nFirst; }

protected:
    [[nodiscard]] virtual int32_t Count() const = 0;
    [[nodiscard]] virtual QString Title() const = 0;
    // Relative column widths, the headers and one record's cells.
    [[nodiscard]] virtual std::vector<int> ColumnWeights() const = 0;
    [[nodiscard]] virtual QStringList Headers() const = 0;
    [[nodiscard]] virtual QStringList Cells(int32_t nRecord) const = 0;

    const clsExamInfo* m_exam = nullptr;

private:
    void PrintTable(const PrnRect& box, int32_t nFirst);

    int32_t m_nRows = 1;
    int32_t m_nStep = 1;
    int32_t m_nFirst = 0;
    float m_fBlockOverrun = 0;  // the exam block's lines past its 10 mm
};

class clsPrnMVSList final : public PrnListDocument {
public:
    void SetMVSList(const clsMVSTrend& NewMVSList, const clsExamInfo& NewExamInfo);

private:
    [[nodiscard]] int32_t Count() const override;
    [[nodiscard]] QString Title() const override;
    [[nodiscard]] std::vector<int> ColumnWeights() const override { return {2, 1, 1, 2, 1, 2}; }
    [[nodiscard]] QStringList Headers() const override;
    [[nodiscard]] QStringList Cells(int32_t nRecord) const override;

    const clsMVSTrend* m_list = nullptr;
};

class clsPrnNIBPList final : public PrnListDocument {
public:
    void SetNIBPList(const clsNIBPList& NewNIBPList, const clsExamInfo& NewExamInfo);

private:
    [[nodiscard]] int32_t Count() const override;
    [[nodiscard]] QString Title() const override;
    [[nodiscard]] std::vector<int> ColumnWeights() const override { return {1, 1, 1, 1}; }
    [[nodiscard]] QStringList Headers() const override;
    [[nodiscard]] QStringList Cells(int32_t nRecord) const override;

    const clsNIBPList* m_list = nullptr;
};
