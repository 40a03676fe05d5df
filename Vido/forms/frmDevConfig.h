#pragma once
// The device configuration dialog: whether a bus monitor's type is detected from its reply or
// configured, and when configured its type, protocol version and modules. OK stores the choices in
// the record and its dev<n>.cfg; Cancel leaves both as they were. The device number is shown only.
#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vido {

class clsDevice;
class clsRS485;

class frmDevConfig final : public QDialog {
    Q_OBJECT

public:
    // rs485: the gateway's protocol object (the module table, the reply lengths).
    explicit frmDevConfig(clsRS485& rs485, QWidget* parent = nullptr);

    // Prepares the dialog for the record and shows it modally.
    void Form_ShowEx(clsDevice& NewDevice);
    // The modal part of Form_ShowEx without the loop: the record shown, caption and place set.
    void Prepare(clsDevice& NewDevice);

    QGroupBox* fraConfig;
    std::array<QLabel*, 5> lbls{};  // 0 model, 1 version, 2 modules, 4 device number; 3 unused
    QComboBox* cboDeviceNo;
    QCheckBox* chkAutoDetect;
    QComboBox* cboMonitorType;
    QComboBox* cboProtocolVer;
    QListWidget* lstConfig;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillLists();
    void ShowDevice();
    void StoreDevice();
    void SaveDeviceAttr();
    void cmdOK_Click();
    void chkAutoDetect_Click();
    void cboMonitorType_Click();

    clsRS485& m_rs485;
    clsDevice* m_Device = nullptr;
};

}  // namespace vido
