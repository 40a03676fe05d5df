#pragma once
// The setup dialog of the viewer: four pages (Monitor, General, User, System) of settings groups
// under the current user's rights. Every group has an Init (captions, lists; once at load), a Show
// (settings to controls) and an Apply (controls to settings, at OK); OK then saves every settings
// object. The user page writes at once and has no Apply.
//
// The service level (a hidden key) raises the current user to class 3 for the rest of the dialog,
// only after the setup password was typed; the main window puts the class back afterwards. A second
// hidden key unlocks the monitor-link group.
#include "Viewer/setup/forms/SetupDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class UserPage;

class frmCalvoraSetup final : public SetupDialog {
    Q_OBJECT

public:
    explicit frmCalvoraSetup(QWidget* parent = nullptr, Ports ports = RealPorts());
    ~frmCalvoraSetup() override;

    // Form_Load and the pages enabled by the current class, centred on the screen.
    void Prepare() override;
    // The service level: the setup password unless the class is 3 already.
    void EnterServiceLevel();

    void ShowAllGroups() override;
    void ApplyAllGroups() override;

    void InitFMOption();
    void ShowFMOption();
    void ApplyFMOption();
    void InitMOMOption();
    void ShowMOMOption();
    void ApplyMOMOption();
    void InitPrnOption();
    void ShowPrnOption();
    void ApplyPrnOption();
    void InitGUI();
    void ShowGUI();
    void ApplyGUI();
    void InitArchive();
    void ShowArchive();
    void ApplyArchive();
    void InitOption();
    void ShowOption();
    void ApplyOption();
    void InitMonitorLink();
    void ShowMonitorLink();
    void ApplyMonitorLink();

    bool bRestart = false;

    QFrame* fraMain_Monitor;
    QFrame* fraMain_General;
    QFrame* fraMain_User;
    QFrame* fraMain_System;

    QGroupBox* fraFMOption;
    QComboBox* cboPaperSpeed;
    QComboBox* cboFHR2Offset;
    QComboBox* cboPaperStyle;
    QComboBox* cboTimeScaleStyle;
    QComboBox* cboSelectTimeLen;
    QCheckBox* chkShowAFM;

    QGroupBox* fraMOMOption;
    QComboBox* cboNIBPUnit;
    QComboBox* cboTempUnit;
    QCheckBox* chkShowMHR;
    QCheckBox* chkShowMSpO2;

    QGroupBox* fraPrnOption;
    QComboBox* cboBWThickness;
    QComboBox* cboPrnDiagnose;
    QLineEdit* txtHospital;
    QLineEdit* txtPageFoot;
    QCheckBox* chkPrnColor;

    QGroupBox* fraGUI;
    QComboBox* cboColorStyle;
    QComboBox* cboRTVStyle;
    QComboBox* cboLanguage;
    QComboBox* cboDateFormat;

    QGroupBox* fraArchive;
    QComboBox* cboAutoArchiveTimer;

    UserPage* fraUserInfo;

    QGroupBox* fraOption;
    QCheckBox* chkClassifiedUser;
    QCheckBox* chkAutoStart;
    QGroupBox* fraDatabase;

    QGroupBox* fraMonitorLink;
    QComboBox* cboCommunication;
    QComboBox* cboCommPort;
    QComboBox* cboListenPort;

    // The labels of the groups, by the number the layout gives them.
    QLabel* lbls[28] = {};

protected:
    [[nodiscard]] std::vector<QString> TabKeys() const override;
    [[nodiscard]] int32_t PageClass(const QString& sTag) const override;
    void InitAllGroups() override;
    void ResetResults() override;
    void AfterSave() override;
    void ServiceKey() override;
    void MonitorLinkKey() override;

private:
    void BuildGroups();
};
