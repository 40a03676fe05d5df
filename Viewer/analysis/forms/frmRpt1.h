#pragma once
// The scoring report of one section of a recording: the section's CTG chart with the analysed
// baselines and the found accelerations, decelerations and contractions, the scoring table of the
// chosen standard with a result and a grade per item, the exam style and result, the total, the
// grading time, further values, the doctor and the diagnosis. The user runs the analysis, corrects
// the values, saves them in the recording's result file (one per FHR channel), reopens the stored
// result and prints the report.
//
// The analysis, its record and its peak list are the global analyser's. While the form is open
// the chart settings show only the scored FHR trace, without the FHR2 offset, in every chart of
// the program; closing puts all three back.
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class FieldHints;
class PanePicture;
class ValidateOnLeave;
class clsAutoRemember;
class clsDevice;
class clsDrawCTG;
class clsRpt1;
class clsVarCtrl;
class cltVarCtrl;

class frmRpt1 final : public QDialog {
    Q_OBJECT

public:
    explicit frmRpt1(QWidget* parent = nullptr);  // the form's load
    ~frmRpt1() override;

    // Shows the section nNewShowLen dots from nNewShowPtr of the bed's recording, modally unless
    // bModal is false (tests drive a shown form). Afterwards bSave tells whether a result was saved.
    void Form_ShowEx(clsDevice& NewDevice, int32_t nNewShowPtr, int32_t nNewShowLen, const QString& sCaption,
                     bool bNewWritable, bool bModal = true);

    bool bSave = false;

    // Print hands the prepared report over: the bed, the chart's first dot and the dot after its
    // last, the result file object, the caption. Without it Print prepares and stops.
    std::function<void(clsDevice& bed, int32_t nShowPtr, int32_t nEndPtr, const clsRpt1& rpt, const QString& sCaption)>
        Printer;

    QFrame* fraDiagnose;
    PanePicture* picGrade;
    std::array<QLineEdit*, 6> txtResult{};
    std::array<QLineEdit*, 6> txtGrade{};
    std::array<QLabel*, 9> lbls{};
    QLineEdit* txtStartTime;
    QLineEdit* txtTimeLen;
    QComboBox* cboExamStyle;
    QComboBox* cboExamResult;
    QComboBox* cboGradeStdStyle;
    QLineEdit* txtGradeTime;
    QLineEdit* txtTotalGrade;
    QComboBox* cboDoctor;
    QComboBox* cboDiagnose;
    QLabel* lblTips;
    std::array<QLabel*, 10> lblItem{};     // 0 is the hidden template
    std::array<QLineEdit*, 10> txtItem{};  // 0 is the hidden template
    QGroupBox* fraFHROption;
    std::array<QRadioButton*, 2> optFHR{};
    QGroupBox* fraNewOldOption;
    std::array<QRadioButton*, 2> optNewOld{};
    QPushButton* cmdCTGExpert;
    QPushButton* cmdPrint;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QWidget* picCTGBack;
    PanePicture* picCTG;
    QTimer* tmrRefresh;

    // --- procedures the tests drive like the user's events ---
    void cmdCTGExpert_Click();
    void cmdSave_Click();
    void cmdPrint_Click();
    // The check run when the focus leaves a box; false keeps it there.
    bool Validate(QWidget* box);
    // The 250 ms timer's work: redraws what is flagged, at most every 500 ms of the tick.
    void Refresh_TaskRun();
    [[nodiscard]] const clsDrawCTG& Renderer() const { return *m_draw; }
    [[nodiscard]] const clsRpt1& ResultFile() const { return *m_rpt; }

protected:
    void done(int r) override;  // the form's unload, however it closes
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Controls_Init();
    void Items_Init();
    void Captions_Init();
    void Binders_Init();
    void optFHR_Click(int nIndex);
    void LoadResult();
    void ShowResult();
    // The boxes into the record and the doctor into the exam, remembering the diagnosis and the
    // doctor in their lists.
    void GetResult();
    // The diagnosis into the exam, when the user changed it (a save does this).
    void WriteDiagnosis();
    void cboGradeStdStyle_Click();
    void cboExamStyle_Click();
    void Diagnose_AutoFill();
    void TotalGrade_Refresh();
    void GradeTable_Draw();
    void GradeBoxes_Show(int n);
    void Chart_Init();
    void Chart_Draw();
    void SetEntryEnabled();
    void StampGradeTime();
    [[nodiscard]] bool NewAnalysisMode() const;
    [[nodiscard]] bool DiagnosisEdited() const;

    std::unique_ptr<clsRpt1> m_rpt;
    std::unique_ptr<clsDrawCTG> m_draw;
    std::unique_ptr<clsVarCtrl> m_varDiagnose, m_varDoctor, m_varExamStyle, m_varExamResult, m_varResult, m_varGrade;
    std::unique_ptr<cltVarCtrl> m_varItems;
    std::unique_ptr<clsAutoRemember> m_rememberDiagnose, m_rememberDoctor;
    ValidateOnLeave* m_guard;
    FieldHints* m_hints;
    clsDevice* m_bed = nullptr;
    int32_t m_nShowPtr = 0;
    int32_t m_nShowLen = 0;
    QString m_sCaption;
    QString m_sFileStem;
    bool m_bWritable = true;
    bool m_bShown = false;
    // What the chart settings held before the form changed them.
    int32_t m_nSavedShowFHR1 = -1, m_nSavedShowFHR2 = -1, m_nSavedFHR2Offset = 0;
    bool m_bChartRedraw = false, m_bTableRedraw = false;
    bool m_bGradeStamp = true;
    int32_t m_nLastRefresh = 0;
    // The diagnosis as the box showed it last: the exam's, kept whole until the user changes it.
    QString m_sShownDiagnose;
};
