// The device configuration dialog over a bus monitor's record: what it shows, what OK stores and
// writes, what Cancel leaves alone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

#include "Vido/clsDevice.h"
#include "Vido/clsRS485.h"
#include "Vido/forms/frmDevConfig.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace {

using vido::clsDevice;
using vido::frmDevConfig;

// Works the device configuration dialog through its own controls against a clsDevice record, then
// checks the controls, the record and the record's file. A test fills or loads a record, hands it
// to Open, clicks or chooses as a user would, and presses OK or Cancel where storing matters.
// Module choices travel as the bits of nConfig, with bit 0 as the first list row. The fixture's
// members are built in their written order, because the dialog at the end needs the environment,
// constants, texts and bus object before it.
class DevConfig : public ::testing::Test {
protected:
    void Open(clsDevice& d) {
        form.Prepare(d);
        form.show();
    }
    [[nodiscard]] std::vector<bool> Ticks() const {
        std::vector<bool> t;
        for (int i = 0; i < form.lstConfig->count(); ++i)
            t.push_back(form.lstConfig->item(i)->checkState() == Qt::Checked);
        return t;
    }
    void Tick(int i, bool on) const {
        form.lstConfig->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // Types count from 1 and rows from 0, so type 3 is row 2. Setting the index from code does not
    // raise activated, which Qt keeps for a user's choice, so the signal is emitted by hand to run
    // the dialog's handler.
    void ChooseType(int type) const {
        form.cboMonitorType->setCurrentIndex(type - 1);
        emit form.cboMonitorType->activated(type - 1);
    }
    // Reads the file and not the record, so a test can tell what was written from what is only in
    // memory. A missing key gives "none".
    [[nodiscard]] QString Cfg(const clsDevice& d, const char* key) const {
        return mdlFunLib::ReadIni(d.CfgFile(), "MonitorType", key, "none");
    }

    testsupport::TestEnv env{true};
    // The constants and the monitor-type names of the shipped files, read before the dialog fills
    // its lists (this sizes the language table, so the texts come after).
    bool constsLoaded = (mdlDefine::LoadConst(), true);
    testsupport::ScopedLang lang{{1, "OK"},
                                 {2, "Cancel"},
                                 {331, "Model"},
                                 {332, "Device No."},
                                 {364, "SpO2"},
                                 {365, "NIBP"},
                                 {374, "MECG"},
                                 {703, "Protocol"},
                                 {704, "Module configuration"},
                                 {750, "Device configuration"},
                                 {751, "Auto-detect the model"},
                                 {752, "FM(AP)"},
                                 {753, "FM(IP)"}};
    // Declared before the dialog, which is built with a reference to it. Members are destroyed in
    // reverse, so the dialog also goes first.
    vido::clsRS485 rs485;
    frmDevConfig form{rs485};
};

TEST_F(DevConfig, ADetectedMonitorIsShownWithItsChoicesLocked) {
    clsDevice d;
    d.Init(clsDevice::kRS485, 5, QString());
    d.nAutoDetect = -1;
    d.nMonitorType = 11;
    d.nProtocolVer = 0x10;
    // 29 is 1 + 4 + 8 + 16, so rows 0, 2, 3 and 4 are ticked and row 1 is not.
    d.nConfig = 29;
    Open(d);
    EXPECT_TRUE(form.chkAutoDetect->isChecked());
    EXPECT_EQ(form.cboMonitorType->currentIndex(), 10);
    EXPECT_EQ(form.cboProtocolVer->currentText(), "485 V1.0");
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, false, true, true, true}));
    EXPECT_FALSE(form.cboMonitorType->isEnabled());
    EXPECT_FALSE(form.cboProtocolVer->isEnabled());
    EXPECT_FALSE(form.lstConfig->isEnabled());
    EXPECT_FALSE(form.cboDeviceNo->isEnabled());
    EXPECT_EQ(form.cboDeviceNo->currentText(), "5");
    EXPECT_EQ(form.windowTitle(), LangStr(750) + " : Dev5");

    // Detection was on, so one click turns it off and unlocks the three choices.
    form.chkAutoDetect->click();
    EXPECT_TRUE(form.cboMonitorType->isEnabled());
    EXPECT_TRUE(form.cboProtocolVer->isEnabled());
    EXPECT_TRUE(form.lstConfig->isEnabled());
    ChooseType(3);
    // A newly chosen type brings its own module ticks; those of type 11 do not carry over.
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, false, false, true, false}));
}

TEST_F(DevConfig, OkStoresAManualSettingWithoutTouchingTheNumberAndRefreshesWhatDependsOnIt) {
    clsDevice d;
    d.Init(clsDevice::kRS485, 255, QString());
    // A length that cannot be right for the new setting, so the 77 expected below proves that OK
    // worked it out again.
    d.nRequireLen = 13;
    Open(d);
    EXPECT_EQ(form.cboDeviceNo->currentText(), "255");
    form.chkAutoDetect->click();
    ChooseType(3);
    // Row 1 is the version stored as 17, which is 0x11.
    form.cboProtocolVer->setCurrentIndex(1);
    form.cmdOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(d.nDeviceNo, 255);
    EXPECT_EQ(d.nAutoDetect, 0);
    EXPECT_EQ(d.nMonitorType, 3);
    EXPECT_EQ(d.nProtocolVer, 17);
    // Rows 0 and 3 are ticked for type 3, which gives 1 + 8 = 9 and the two names in sConfig.
    EXPECT_EQ(d.nConfig, 9);
    EXPECT_EQ(d.nRequireLen, 7 + 6 + 64);
    EXPECT_EQ(d.sName, gDevName[3]);
    EXPECT_EQ(d.sConfig, "+FM(AP)+MSpO2");
    EXPECT_EQ(Cfg(d, "nAutoDetect"), "0");
    EXPECT_EQ(Cfg(d, "nMonitorType"), "3");
    EXPECT_EQ(Cfg(d, "nProtocolVer"), "17");
    EXPECT_EQ(Cfg(d, "nConfig"), "9");
}

TEST_F(DevConfig, WithNoVersionSelectedTheRecordKeepsItsOwn) {
    clsDevice d;
    d.Init(clsDevice::kRS485, 7, QString());
    d.nAutoDetect = 0;
    // 0x20 is not among the versions the list offers, so nothing is selected. OK must then leave
    // the field alone and not store something made from row -1.
    d.nProtocolVer = 0x20;
    d.nMonitorType = 21;
    d.nConfig = 1;
    Open(d);
    EXPECT_EQ(form.cboProtocolVer->currentIndex(), -1);
    form.cmdOK->click();
    EXPECT_EQ(d.nProtocolVer, 0x20);
    // The file holds decimal text, so 0x20 is read back as 32.
    EXPECT_EQ(Cfg(d, "nProtocolVer"), "32");
}

TEST_F(DevConfig, OkWithDetectionOnWritesNoFileAndCancelChangesNothing) {
    clsDevice d;
    d.Init(clsDevice::kRS485, 9, QString());
    Open(d);
    form.cmdOK->click();
    // A record left on detection has no manual setting to keep, so OK creates no file.
    EXPECT_FALSE(QFileInfo::exists(d.CfgFile()));

    // The name is the one device 9 reads, so the Init below starts from a manual setting of type
    // 21.
    env.WriteProgramFile("dev9.cfg",
                         "[MonitorType]\nnAutoDetect=0\nnMonitorType=21\nnProtocolVer=17\nnConfig=1\n");
    clsDevice m;
    m.Init(clsDevice::kRS485, 9, QString());
    // A second dialog, since the fixture's own has already been accepted.
    frmDevConfig again{rs485};
    again.Prepare(m);
    again.chkAutoDetect->click();
    // Row 2 would be type 3. Both this and the detection click stay in the controls, so Cancel
    // leaves type 21 in the record and in the file.
    again.cboMonitorType->setCurrentIndex(2);
    again.cmdCancel->click();
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_EQ(m.nAutoDetect, 0);
    EXPECT_EQ(m.nMonitorType, 21);
    EXPECT_EQ(Cfg(m, "nAutoDetect"), "0");
    EXPECT_EQ(Cfg(m, "nMonitorType"), "21");
}

TEST_F(DevConfig, RendersForTheEye) {
    clsDevice d;
    d.Init(clsDevice::kRS485, 255, QString());
    d.nAutoDetect = 0;
    d.nMonitorType = 11;
    d.nConfig = 29;
    Open(d);
    // The picture goes to the folder named by the variable, or to the temporary folder when it is
    // not set. The test checks only that saving works; the look is for a person to judge.
    const QString out = qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath());
    EXPECT_TRUE(form.grab().save(out + "/frmDevConfig.png"));
}

}  // namespace
