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
#include <functional>
#include <optional>
#include <utility>

#include "Viewer/setup/forms/SetupDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTreeWidget;
class UserPage;

class frmSetup final : public SetupDialog {
    Q_OBJECT

public:
    // The windows this dialog opens besides the frame's, each over owner: the colour dialog (the
    // preset colour when cancelled), the file dialogs (FileDialog's form), the device entry (the
    // number and name, nothing when cancelled) and the kind-change window. An empty one does nothing.
    struct Windows {
        std::function<QColor(const QColor& preset, QWidget* owner)> pickColor;
        std::function<bool(QString& sFile, const QString& sExt, bool bSave, QWidget* owner)> pickFile;
        std::function<std::optional<std::pair<int32_t, QString>>(int32_t nProposed, QWidget* owner)>
            addDevice;
        std::function<void(int32_t nNewDBType, QWidget* owner)> runChangeDBType;
    };
    struct Ports : SetupDialog::Ports, Windows {};
    // The frame's real ports and the real windows.
    [[nodiscard]] static Ports RealPorts();

    explicit frmSetup(QWidget* parent = nullptr, Ports ports = RealPorts());
    ~frmSetup() override;

    // The frame's key handling under this dialog's name for it.
    bool Form_KeyUp(int nKey, Qt::KeyboardModifiers modifiers) { return Form_KeyDown(nKey, modifiers); }
    void ShowAllGroups() override;
    void ApplyAllGroups() override;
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
    void cboDBType_Click();

    QFrame* fraMain_Monitor;
    QFrame* fraMain_General;
    QFrame* fraMain_MatInfo;
    QFrame* fraMain_User;
    QFrame* fraMain_System;
    QFrame* fraMain_Service;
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
    QComboBox* cboDBType;
    QLabel* lblDBSource;
    QLineEdit* txtDBSource;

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
    QPushButton* cmdDefault;

protected:
    [[nodiscard]] std::vector<QString> TabKeys() const override;
    [[nodiscard]] bool PageShown(const QString& sTag, int32_t nClass) const override;
    [[nodiscard]] int32_t PageClass(const QString& sTag) const override;
    void InitAllGroups() override;
    void ServiceKey() override;
    void MonitorLinkKey() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMonitor();
    void BuildGeneral();
    void BuildMatInfo();
    void BuildSystem();
    void BuildService();
    // A labelled list on row nRow of a group; its binding gives the label its text.
    QComboBox* ListRow(QGroupBox* g, const char* name, int nRow);
    [[nodiscard]] QStringList DeviceRowTexts() const;
    void ShowDeviceSelection(int nRow);

    Windows m_windows;
    bool m_bDeviceListChanged = false;
    // The kind the database had when the dialog loaded: what "the stored kind" means here.
    int32_t m_nStoredDBType = 0;
};
