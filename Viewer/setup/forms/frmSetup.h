#pragma once
// The full setup dialog: six pages (Monitor, General, patient information, User, System, Service)
// holding every setting of the viewer a user may change. Every group has an Init (captions, lists;
// once at load), a Show (settings to controls) and an Apply (controls to settings, at OK); OK then
// saves every settings object. The user list, the configuration buttons, the rebuild and the demo
// act at once.
//
// Every page is enabled from class 2; the System and Service pages show their contents only at
// class 3, which the first service code (Service button) or a hidden key gives for the rest of the
// dialog. The second code or a second hidden key shows the special functions. A change that only
// takes effect at the next start sets nToBeDone, and the opener ends the program.
#include <QColor>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Viewer/setup/forms/SetupHost.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;
class UserPage;
class ValidateOnLeave;
class clsVarCtrl;

class frmSetup final : public QDialog {
    Q_OBJECT

public:
    explicit frmSetup(QWidget* parent = nullptr);
    ~frmSetup() override;

    // The pages enabled by the current class, then the modal loop where the opener placed it.
    void Form_ShowEx();
    // Form_Load and EnableByUserClass without the modal loop.
    void Prepare();

    void Form_Load();
    void Form_Resize();
    // A key the form sees before its controls: true when it was taken (F1, the hidden keys).
    bool Form_KeyUp(int nKey, Qt::KeyboardModifiers modifiers);
    void InitTabs();
    void tabMain_Click();
    void EnableByUserClass();
    void ShowAllGroups();
    void ApplyAllGroups();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDefault_Click();
    void cmdService_Click();
    void EnterServiceLevel();

    void InitFMOption();
    void ShowFMOption();
    void ApplyFMOption();
    void InitMOMOption();
    void ShowMOMOption();
    void ApplyMOMOption();
    void InitGUI();
    void ShowGUI();
    void ApplyGUI();
    void cboColorStyle_Click();
    void cboColor_Click();
    void PicColor_Click();
    void InitAlarmBasic();
    void ShowAlarmBasic();
    void ApplyAlarmBasic();
    void InitPrnOption();
    void ShowPrnOption();
    void ApplyPrnOption();
    void InitMatInfo();
    void ShowMatInfo();
    void ApplyMatInfo();
    void InitConfigMan();
    void cmdSaveAsUserDefault_Click();
    void cmdLoadUserDefault_Click();
    void cmdLoadManufacturerDefault_Click();
    void InitUserInfo();
    void InitSystem();
    void ShowSystem();
    void ApplySystem();
    void cmdBrowseDeviceListFile_Click();
    void cmdDeviceAdd_Click();
    void cmdDeviceDel_Click();
    void InitOption();
    void ShowOption();
    void ApplyOption();
    void cmdBrowseDBPath_Click();
    void cboDBType_Click();
    void cmdReBuildDB_Click();
    void cmdDemo_Click();

    bool bOK = false;
    int32_t nToBeDone = 0;

    // The program's part, from SetupHost() at construction; the opener and tests add their own.
    setupdlg::Host host;

    // The windows the dialog opens, each replaceable by tests: the service-code question (nothing
    // when cancelled), the colour dialog (the preset colour when cancelled), the file dialogs
    // (FileDialog's form), the device entry (the number and name, nothing when cancelled), the
    // rebuild and kind-change windows, and the demo switch of the beds and the main window.
    std::function<std::optional<QString>()> askServiceCode;
    std::function<QColor(const QColor& preset)> pickColor;
    std::function<bool(QString& sFile, const QString& sExt, bool bSave)> pickFile;
    std::function<std::optional<std::pair<int32_t, QString>>(int32_t nProposed)> addDevice;
    std::function<void()> runRebuild;
    std::function<void(int32_t nNewDBType)> runChangeDBType;
    std::function<void()> startDemo;

    QTabBar* tabMain;
    QFrame* fraTabBox;
    QFrame* fraMain_Monitor;
    QFrame* fraMain_General;
    QFrame* fraMain_MatInfo;
    QFrame* fraMain_User;
    QFrame* fraMain_System;
    QFrame* fraMain_Service;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdService;

    QGroupBox* fraFMOption;
    QComboBox* cboPaperSpeed;
    QComboBox* cboFHR2Offset;
    QComboBox* cboPaperStyle;
    QComboBox* cboTimeScaleStyle;
    QComboBox* cboSelectTimeLen;
    QComboBox* cboSelectPos;
    QComboBox* cboGridStyle;
    QComboBox* cboNSTTimer;
    QComboBox* cboAutoArchiveTimer;
    QCheckBox* chkShowAFM;
    QCheckBox* chkShowMHR;
    QCheckBox* chkShowMSpO2;
    QCheckBox* chkShowFHRSafeRange;
    QCheckBox* chkShowName;

    QGroupBox* fraMOMOption;
    QComboBox* cboNIBPUnit;
    QComboBox* cboTempUnit;
    QComboBox* cboHRSource;
    QCheckBox* chkFillWave;

    QGroupBox* fraGUI;
    QComboBox* cboColorStyle;
    QComboBox* cboColor;
    QFrame* PicBorder;
    QLabel* PicColor;

    QGroupBox* fraAlarmBasic;
    QComboBox* cboAlarmVolume;

    QGroupBox* fraPrnOption;
    QComboBox* cboBWThickness;
    QComboBox* cboPrnFontSize;
    QComboBox* cboPrnDiagnose;
    QLineEdit* txtHospital;
    QLineEdit* txtPageFoot;
    QCheckBox* chkPrnColor;
    QCheckBox* chkFitTrendForOnePage;
    QCheckBox* chkPrnCTGExpInfo;

    QGroupBox* fraPatientItem;
    QGroupBox* fraDiagnoseItem;
    QGroupBox* fraPatientOption;
    QCheckBox* chkExamInfoAge;
    QCheckBox* chkExamInfoGP;
    QCheckBox* chkExamInfoGesWeek;
    QCheckBox* chkExamInfoID;
    QCheckBox* chkExamInfoInHospID;
    QCheckBox* chkExamInfoBedNo;
    QCheckBox* chkExamInfoClinicID;
    QCheckBox* chkExamInfoMemo;
    QCheckBox* chkRpt1Cervix;
    QCheckBox* chkRpt1STV;
    QCheckBox* chkRpt1DecStyle;
    QCheckBox* chkRpt1UC;
    QCheckBox* chkRpt1AutoFillDiagnose;
    QCheckBox* chkAutoCreateID;

    QGroupBox* fraConfigMan;
    QPushButton* cmdSaveAsUserDefault;
    QPushButton* cmdLoadUserDefault;
    QPushButton* cmdLoadManufacturerDefault;

    UserPage* fraUserInfo;

    QGroupBox* fraTovraLink;
    QComboBox* cboTCPPort;
    QGroupBox* fraMonitorLink;
    QComboBox* cboCommunication;
    QComboBox* cboCommPort;
    QComboBox* cboListenPort;
    QGroupBox* fraDeviceList;
    QLineEdit* txtDeviceListFile;
    QPushButton* cmdBrowseDeviceListFile;
    QTreeWidget* lsvDevice;
    QPushButton* cmdDeviceAdd;
    QPushButton* cmdDeviceDel;

    QGroupBox* fraDatabase;
    QLineEdit* txtDBPath;
    QPushButton* cmdBrowseDBPath;
    QComboBox* cboDBType;
    QLabel* lblDBSource;
    QLineEdit* txtDBSource;
    QPushButton* cmdReBuildDB;

    QGroupBox* fraOption;
    QCheckBox* chkProtectSetup;
    QCheckBox* chkProtectArchive;
    QCheckBox* chkPartogram;
    QCheckBox* chkChalkboardEn;
    QCheckBox* chkFixCTGTimeLen;
    QCheckBox* chkCloseWinEn;
    QCheckBox* chkMoveBedEn;
    QCheckBox* chkTimeConflictEn;
    QCheckBox* chkDisableOS;
    QCheckBox* chkShutDownEnd;
    QCheckBox* chkClassifiedUser;
    QCheckBox* chkTovraAlarmSelf;
    QComboBox* cboScreenSplit;
    QComboBox* cboRTVStyle;
    QComboBox* cboLanguage;
    QGroupBox* fraSpecial;
    QCheckBox* chkRemoveSelectEn;
    QPushButton* cmdDemo;
    QPushButton* cmdDefault;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildMonitor();
    void BuildGeneral();
    void BuildMatInfo();
    void BuildSystem();
    void BuildService();
    void WireDefaults();
    // A labelled list on row nRow of a group.
    QComboBox* ListRow(QGroupBox* g, const char* name, const QString& sLabel, int nRow);
    [[nodiscard]] QList<QFrame*> Pages() const;
    [[nodiscard]] QStringList DeviceRowTexts() const;
    void ShowDeviceSelection(int nRow);

    std::unique_ptr<clsVarCtrl> m_hospital;
    std::unique_ptr<clsVarCtrl> m_pageFoot;
    ValidateOnLeave* m_guard;
    bool m_bDeviceListChanged = false;
    // The kind the database had when the dialog loaded: what "the stored kind" means here.
    int32_t m_nStoredDBType = 0;
};
