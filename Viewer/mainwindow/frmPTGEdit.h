#pragma once
// The partogram record editor: one record's eight fields (time, dilatation, station, blood
// pressure, heart rate, contractions, remarks, doctor), all required, each checked when the focus
// leaves it and again in order on OK. OK writes the whole record at once; Cancel leaves it alone.
#include <QDialog>
#include <QString>
#include <array>

#include "Viewer/framework/forms/clsAutoRemember.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "common/vb/Date.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class ValidateOnLeave;
class clsPTG;

class frmPTGEdit final : public QDialog {
    Q_OBJECT

public:
    // The fields in their order.
    enum Field { kTime = 0, kDilatation, kStation, kBP, kFHR, kContraction, kRemarks, kDoctor, kFields };

    explicit frmPTGEdit(QWidget* parent = nullptr);  // the form's load
    ~frmPTGEdit() override;

    // Edits NewPTG with times from tMin to tMax (both included); modal unless bModal is false
    // (tests drive a shown dialog).
    void Form_ShowEx(clsPTG& NewPTG, vb::Date tMin, vb::Date tMax, bool bModal = true);

    bool bOK = false;

    QFrame* fraPTGRecord;
    std::array<QLabel*, kFields> lbls{};
    QLineEdit* txtTime;
    QLineEdit* txtDilatation;
    QLineEdit* txtStation;
    QLineEdit* txtBP;
    QLineEdit* txtFHR;
    QLineEdit* txtContraction;
    QComboBox* cboRemarks;
    QComboBox* cboDoctor;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* lblTips;

    // --- procedures the tests drive like the user's events ---
    [[nodiscard]] QWidget* Box(int nField) const { return m_boxes[static_cast<size_t>(nField)]; }
    // The box's text as the user sees it.
    [[nodiscard]] QString Text(int nField) const;
    void SetText(int nField, const QString& s);
    // Leaving a box: its check; false keeps the focus there.
    bool Field_Validate(int nField);
    void cmdOK_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Record_Show();
    void Record_Save();
    [[nodiscard]] int FieldOf(const QObject* w) const;

    std::array<QWidget*, kFields> m_boxes{};
    std::array<clsVarCtrl, kFields> m_vars;
    clsAutoRemember m_remarks;
    clsAutoRemember m_doctor;
    clsPTG* m_ptg = nullptr;
    ValidateOnLeave* m_guard;
};
