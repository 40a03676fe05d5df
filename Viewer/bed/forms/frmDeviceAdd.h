#pragma once
// The dialog for a new line of the device table: a device number (1 to 99) and its caption (at
// most 10 characters, may be empty). The caller proposes the number and reads bOK, nDeviceNo and
// sCaption after the call returns; nDeviceNo and sCaption change only when OK was pressed.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class ValidateOnLeave;
class clsVarCtrl;

class frmDeviceAdd final : public QDialog {
    Q_OBJECT

public:
    explicit frmDeviceAdd(QWidget* parent = nullptr);
    ~frmDeviceAdd() override;

    // Loads the dialog afresh, shows the proposed number and an empty caption, centres it on the
    // screen and shows it modally.
    void Form_ShowEx(int32_t nNewDeviceNo);
    // Form_ShowEx without the modal loop (the tests show the dialog themselves).
    void Prepare(int32_t nNewDeviceNo);

    int32_t nDeviceNo = 0;
    QString sCaption;
    bool bOK = false;

    QFrame* fraDevice;
    QLabel* lblDeviceNo;
    QLineEdit* txtDeviceNo;
    QLabel* lblCaption;
    QLineEdit* txtCaption;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cmdOK_Click();

    std::unique_ptr<clsVarCtrl> m_number;
    std::unique_ptr<clsVarCtrl> m_caption;
    ValidateOnLeave* m_guard;
};
