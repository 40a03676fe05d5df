#pragma once
// The statistics dialog: a start and an end date, each from 2000-01-01 up to the day the dialog
// opened. The caller reads bOK, tStartDate and tEndDate; the two dates are not compared.
#include <QDialog>
#include <array>
#include <memory>

#include "common/vb/Date.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ValidateOnLeave;
class clsVarCtrl;

class frmStatistic final : public QDialog {
    Q_OBJECT

public:
    explicit frmStatistic(QWidget* parent = nullptr);
    ~frmStatistic() override;

    bool bOK = false;
    vb::Date tStartDate = 0.0;
    vb::Date tEndDate = 0.0;

    QGroupBox* fraStatistic;
    std::array<QLabel*, 2> lbls;
    std::array<QLineEdit*, 2> txtDate;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdOK_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool txtDate_Validate(int nIndex);

    std::unique_ptr<clsVarCtrl> m_date;
    ValidateOnLeave* m_guard;
};
