#pragma once
// The dialog that edits one physiological alarm of a bed: on or off, the lower and upper limit in
// the units the screen shows, the keep time and the level. Each box takes only values inside the
// ranges of the alarm's setting, and an upper limit must exceed the lower one. The bed view's
// alarm table opens it for a row and refreshes the row when bOK is true afterwards; the changes
// live in memory only.
#include <QDialog>
#include <array>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class ValidateOnLeave;
class clsAlarm;
class clsBioValue;
class clsVarCtrl;

class frmAlarmEdit final : public QDialog {
    Q_OBJECT

public:
    // Alarm must be physiological (it has a value descriptor); it is changed only by OK.
    explicit frmAlarmEdit(clsAlarm& Alarm, QWidget* parent = nullptr);
    ~frmAlarmEdit() override;

    bool bOK = false;
    clsAlarm& Alarm;

    QFrame* fraSetup;
    std::array<QLabel*, 5> lbls{};
    QComboBox* cboAlarm;
    QLineEdit* txtLower;
    QLineEdit* txtUpper;
    QLineEdit* txtKeep;
    QComboBox* cboLevel;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* lblTips;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void cmdOK_Click();
    void ShowTips(const QString& sText);
    void ClearTips();
    // The number a limit box shows for a raw value, read back as the box reads typed numbers.
    [[nodiscard]] double Shown(int32_t nValue) const;

    const clsBioValue* BioVar;
    std::unique_ptr<clsVarCtrl> LowerCtrl;
    std::unique_ptr<clsVarCtrl> UpperCtrl;
    std::unique_ptr<clsVarCtrl> KeepCtrl;
    ValidateOnLeave* m_guard;
};
