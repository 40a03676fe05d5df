#pragma once
// The setup dialog of the viewer: four pages (Monitor, General, User, System) of settings groups
// under the current user's rights. Every group has an Init (captions, lists; once at load), a Show
// (settings to controls) and an Apply (controls to settings, at OK); OK then saves every settings
// object. The user page writes at once and has no Apply.
//
// The service level (a hidden key) raises the current user to class 3 for the rest of the dialog,
// only after the setup password was typed; the main window puts the class back afterwards. A second
// hidden key unlocks the monitor-link group.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "Viewer/setup/forms/SetupHost.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class UserPage;
class ValidateOnLeave;
class clsVarCtrl;

class frmCalvoraSetup final : public QDialog {
    Q_OBJECT

public:
    explicit frmCalvoraSetup(QWidget* parent = nullptr);
    ~frmCalvoraSetup() override;

    // Prepare, then the modal loop.
    void Form_ShowEx();
    // Form_Load and the pages enabled by the current class, without the modal loop.
    void Prepare();

    void Form_Load();
    void InitTabs();
    void tabMain_Click();
    void EnableByUserClass();
    // A key the form sees before its controls: true when it was taken (F1, the hidden keys).
    bool Form_KeyDown(int nKey, Qt::KeyboardModifiers modifiers);
    void EnterServiceLevel();
    void cmdOK_Click();
    void cmdCancel_Click();
    void Form_Resize();

    void ShowAllGroups();
    void ApplyAllGroups();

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

    void cmdBrowseDBPath_Click();
    void cmdReBuildDB_Click();
    void cmdDemo_Click();

    bool bOK = false;
    int32_t nToBeDone = 0;
    bool bRestart = false;

    // The program's part, from SetupHost() at construction; the opener and tests add their own.
    setupdlg::Host host;

    // The setup password typed for the service level; nothing when cancelled. Tests put their own.
    std::function<std::optional<QString>()> askServiceCode;
    // The rebuild window, modal. Tests put their own.
    std::function<void()> runRebuild;
    // Switches every live bed to demo data and tells the main window. Tests put their own.
    std::function<void()> startDemo;

    QTabBar* tabMain;
    QFrame* fraTabBox;
    QFrame* fraMain_Monitor;
    QFrame* fraMain_General;
    QFrame* fraMain_User;
    QFrame* fraMain_System;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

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
    QLineEdit* txtDBPath;
    QPushButton* cmdBrowseDBPath;
    QPushButton* cmdReBuildDB;

    QGroupBox* fraMonitorLink;
    QComboBox* cboCommunication;
    QComboBox* cboCommPort;
    QComboBox* cboListenPort;
    QPushButton* cmdDemo;

    // The labels of the groups, by the number the layout gives them.
    QLabel* lbls[28] = {};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildGroups();
    [[nodiscard]] QList<QFrame*> Pages() const;

    std::unique_ptr<clsVarCtrl> m_hospital;
    std::unique_ptr<clsVarCtrl> m_pageFoot;
    ValidateOnLeave* m_guard;
};
