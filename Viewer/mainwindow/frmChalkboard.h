#pragma once
// The overview board: one row per live bed with its link and alarm state, patient, pregnancy,
// recording and diagnosis, refreshed every second while it is open. Choosing a row closes it and
// reports the bed, which the main window then brings to the front.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class QPushButton;
class QTimer;
class QTreeWidget;
class clsDevice;

namespace chalkboard {

inline constexpr int kColumnCount = 21;

// One column: key, caption (a language text, or a literal) and designed width.
struct Column {
    const char* sKey;
    QString (*Caption)();
    int nWidth;
};
[[nodiscard]] const std::array<Column, kColumnCount>& Columns();

// What decides which columns have their width: the debug switch, the number of display areas and
// the exam-information switches (non-zero: on).
struct ColumnSwitches {
    int32_t nDEBUG = 0;
    int32_t nAreaCount = 0;
    int32_t nID = 0, nAge = 0, nGP = 0, nGesWeek = 0, nInHospID = 0, nBedNo = 0, nClinicID = 0, nMemo = 0;
};
// The switches as the settings hold them now.
[[nodiscard]] ColumnSwitches CurrentSwitches();
// The widths of the 21 columns, 0 for a column not shown.
[[nodiscard]] std::array<int, kColumnCount> Widths(const ColumnSwitches& s);
// Cells 1 to 20 of a bed's row.
[[nodiscard]] QStringList Cells(const clsDevice& bed);

}  // namespace chalkboard

class frmChalkboard final : public QDialog {
    Q_OBJECT

public:
    // The form's load: columns and one row per live bed, captions, no choice, timer off.
    explicit frmChalkboard(QWidget* parent = nullptr);
    ~frmChalkboard() override;

    // Refreshes, preselects the bed (when > 0), starts the refresh and shows the board modally.
    void Form_ShowEx(int32_t nCurrentSelectedDevNo);
    // Form_ShowEx without the modal loop (the tests show the board themselves).
    void Prepare(int32_t nCurrentSelectedDevNo);
    // Fills every row's cells from its bed. A row whose bed has gone is logged once and dropped.
    void lsvInfo_Refresh();
    void cmdSelect_Click();
    void cmdCancel_Click();
    // The device number of the selected row, -1 when none.
    [[nodiscard]] int32_t GetSelectedDevNo() const;

    int32_t nSelectedDevNo = -1;
    QTreeWidget* lsvInfo;
    QPushButton* cmdSelect;
    QPushButton* cmdCancel;
    QTimer* tmrLoop;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void lsvInfo_Init();
};
