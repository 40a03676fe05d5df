#pragma once
// The patient data dialog: the mother's data of one bed's exam record, one row per field that the
// exam-info settings show (the name always). On a live bed it offers earlier patients of the exam
// database while a name or an identifier is typed, and derives the age and the gestational age.
// OK writes into the caller's record the boxes that were changed, nothing else.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "Viewer/framework/forms/clsVarCtrl.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class ValidateOnLeave;
class clsExamInfo;

class frmPatient final : public QDialog {
    Q_OBJECT

public:
    explicit frmPatient(QWidget* parent = nullptr);  // the form's load: builds the rows
    ~frmPatient() override;

    // Fills the boxes from the record and shows the dialog, modally unless bModal is false (tests
    // drive a shown dialog). OK writes into NewExamInfo itself.
    void ShowEx(clsExamInfo& NewExamInfo, const QString& sCaption, bool bNewWritable, int32_t nAutoCreateID,
                int32_t nNewDevDataType, bool bModal = true);

    bool bUpdateFlag = false;

    QFrame* fraPatientInfo;
    std::vector<QLabel*> lbls;
    std::vector<QLineEdit*> txts;
    QListWidget* cboQuery;  // the type-ahead list, shown right under the box typed in
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* lblTips;

    // --- procedures the tests drive like the user's events ---
    // The box of an exam field ("sName", "tEDC", ...); nullptr when there is none.
    [[nodiscard]] QLineEdit* Box(const QString& sKey) const;
    [[nodiscard]] bool Changed() const { return m_bChanged; }
    void cboQuery_Click(int nIndex);
    void cmdOK_Click();
    void reject() override;  // Cancel, Esc and the close box: asks first when changed
    void txts_Change(int nBox);
    // Leaving a box: its check, then the derived values; false keeps the focus in the box.
    bool txts_Validate(int nBox);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitInputs();
    void AddInputRow(const QString& sCaption, int& nTop, bool bVisible, bool bPair);
    void ShowInputs(const clsExamInfo& e);
    void ApplyInputs();
    void CalcDerived(int nBox);
    void HideQuery();
    // The check of a box as on leaving it, without deriving anything.
    bool CheckBox(int nBox);

    cltVarCtrl m_vars;               // binder i + 1 belongs to box i
    std::vector<QString> m_sFilled;  // each box's text as the program filled it
    std::vector<QString> m_sTags;    // the database column a box looks up, or empty
    clsExamInfo* m_exam = nullptr;
    bool m_bChanged = false;
    bool m_bFilled = true;
    bool m_bWritable = true;
    int32_t m_nDataType = 0;
    bool m_bClosing = false;
    ValidateOnLeave* m_guard;
};
