#pragma once
// The archive window: the exams of the database a page at a time, a query by one field, and the
// commands on the chosen exams: open them for review (Load), copy their files to a folder, delete
// one, and the backup window. Modal; it reads and changes the database only through gDB.
// The main window's Archives command places it over its back area and, after Form_ShowEx, opens the
// chosen exams.
#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "common/vb/Date.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QWidget;
class clsVarCtrl;

class frmArchive final : public QDialog {
    Q_OBJECT

public:
    // What the window reaches beyond itself, injected (tests answer them): the copy-to folder, the
    // backup window, the statistics dates, and the pause after a paging step, which lets window
    // messages run (500 ms). An empty one ends its command at that step.
    struct Ports {
        std::function<std::optional<QString>(QWidget* owner)> askCopyTo;
        std::function<void(QWidget* owner)> openBackup;
        std::function<std::optional<std::pair<vb::Date, vb::Date>>(QWidget* owner)> askStatistic;
        std::function<void(int nMs)> pause;
    };
    // The real dialogs and pause.
    [[nodiscard]] static Ports RealPorts();

    explicit frmArchive(QWidget* parent = nullptr, Ports ports = RealPorts());
    ~frmArchive() override;

    // Keeps the caller's collection, reads the last page, shows the window modal.
    void Form_ShowEx(QStringList& RecordNoCol);
    // Form_ShowEx without the modal loop.
    void Prepare(QStringList& RecordNoCol);

    int32_t nExamRecCount = 0;
    int32_t nExamRecPtr = 0;
    int32_t nExamRecPerPage = 46;

    QGroupBox* fraExam;
    QTreeWidget* lsvExam;
    QWidget* picExamMove;
    std::array<QToolButton*, 4> cmdExamMove;
    QLabel* lblExamMove;
    QLabel* lblExamCount;
    QLabel* lblExamCountCaption;  // lbls(1)
    QGroupBox* fraSearch;
    QComboBox* cboField;
    QLineEdit* txtQueryKey;
    QPushButton* cmdQuery;
    QPushButton* cmdRefresh;
    QGroupBox* fraExamManage;
    QPushButton* cmdLoad;
    QPushButton* cmdBackup;
    QPushButton* cmdStatistic;
    QPushButton* cmdCancel;
    QMenu* mnuExamPopup;
    QAction* mnuExamCopyTo;
    QAction* mnuExamMailTo;
    QAction* mnuExamDepart1;
    QAction* mnuExamReviewReport;
    QAction* mnuExamDepart2;
    QAction* mnuExamDelete;

    // The window's procedures, reachable for tests.
    void LoadLastPage();
    void cmdExamMove_Click(int nIndex);
    void DoQuery();
    void cmdLoad_Click();
    void cmdRefresh_Click() { LoadLastPage(); }
    void cmdBackup_Click();
    void cmdStatistic_Click();
    void mnuExamCopyTo_Click();
    void mnuExamDelete_Click();
    // A right-button press over the list at pos (list coordinates): the menu opens (not modal)
    // when the list has rows; true when it opened.
    bool lsvExam_MouseDown(Qt::MouseButton button, const QPoint& pos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitExamList();
    void InitExamMenu();
    void InitExamManage();
    void InitSearch();
    void Form_Resize();
    void RefreshExamState(bool bPaging);
    void CollectSelected();
    void SelectLastRow();
    void SelectFirstRow();
    void ShowResultMode();
    void ShowPagingMode();

    QStringList* m_records = nullptr;
    bool m_bExamMoving = false;
    std::unique_ptr<clsVarCtrl> m_queryDate;
    std::unique_ptr<clsVarCtrl> m_queryKey;
    Ports m_ports;
};
