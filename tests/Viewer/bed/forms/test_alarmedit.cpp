// The alarm-limit dialog on a bed's real alarm set: what it shows for the default settings, the
// refusal of an upper limit that does not exceed the lower one, limits typed outside the setting's
// range, the write-back of limits shown in kPa and degrees Fahrenheit, the keys, and a picture.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Viewer/bed/BedAlarmTable.h"
#include "Viewer/bed/clsAlarm.h"
#include "Viewer/bed/clsAlarmMsg.h"
#include "Viewer/bed/forms/frmAlarmEdit.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "common/forms/FormHelpers.h"
#include "tests/Viewer/bed/AlarmFixture.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedLocale.h"

namespace {

class AlarmEdit : public bedtest::AlarmWorld {
protected:
    AlarmEdit() : locale("de_DE.UTF-8") {
        for (const auto& [n, text] : std::initializer_list<std::pair<int, const char*>>{
                 {1, "OK"},
                 {2, "Cancel"},
                 {68, "Setup"},
                 {360, "FHR1"},
                 {366, "SYS"},
                 {372, "Temp"},
                 {432, "Alarm "},
                 {433, "Alarm"},
                 {434, "Lower limit"},
                 {435, "Upper limit"},
                 {437, "Level"},
                 {438, "On"},
                 {439, "Off"},
                 {443, "The upper limit must be greater than the lower limit!"},
                 {545, "°C"},
                 {546, "°F"}})
            gLangStr[static_cast<size_t>(n)] = QString::fromUtf8(text);
        delete gBioValueList;
        gBioValueList = new cltBioValue();
        mom = std::make_unique<clsMOMAttr>();
        mdlBedAlarm::BuildAlarms(alarms, false);
    }
    clsAlarm& Alarm(const char* key) { return *alarms.Item(key); }
    // Types into the dialog's boxes and presses OK.
    static void Type(frmAlarmEdit& form, const QString& lower, const QString& upper) {
        form.txtLower->setText(lower);
        form.txtUpper->setText(upper);
        form.cmdOK->click();
    }

    testsupport::ScopedLocale locale;
    std::unique_ptr<clsMOMAttr> mom;
    cltAlarmMsg log;
    cltAlarm alarms;
};

TEST_F(AlarmEdit, HeartRateAlarmWithTheDefaultSettings) {
    frmAlarmEdit form(Alarm("FHR1"));
    EXPECT_EQ(form.windowTitle(), "Alarm Setup : FHR1");
    EXPECT_EQ(form.lbls[1]->text(), "Lower limit(bpm)");
    EXPECT_EQ(form.lbls[3]->text(), "Delay(s)");
    EXPECT_EQ(form.txtLower->text(), "110");
    EXPECT_EQ(form.txtUpper->text(), "170");
    EXPECT_TRUE(form.txtKeep->isEnabled());
    EXPECT_EQ(form.txtKeep->text(), "10");
    EXPECT_FALSE(form.cboLevel->isEnabled());
    EXPECT_EQ(form.cboLevel->currentText(), "Medium");
    EXPECT_EQ(form.cboAlarm->currentIndex(), Alarm("FHR1").Enabled() ? 0 : 1);
    EXPECT_FALSE(form.bOK);
}

// Equal limits are refused and nothing is written; Cancel then leaves with the alarm unchanged.
TEST_F(AlarmEdit, RefusesAnUpperLimitNotAboveTheLower) {
    clsAlarm& a = Alarm("FHR1");
    frmAlarmEdit form(a);
    form.show();
    Type(form, "120", "120");
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, "The upper limit must be greater than the lower limit!");
    EXPECT_EQ(env.msgBox.shown[0].nStyle, 16);
    EXPECT_EQ(env.msgBox.shown[0].sTitle, "");
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.bOK);
    EXPECT_EQ(a.nLower, 110);
    form.cmdCancel->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.bOK);
    EXPECT_EQ(a.nUpper, 170);
}

TEST_F(AlarmEdit, ALimitOutsideTheSettingsRangeIsRefusedByItsBox) {
    clsAlarm& a = Alarm("FHR1");
    frmAlarmEdit form(a);
    form.show();
    Type(form, "20", "170");  // the lower limit's range starts at 60
    EXPECT_FALSE(form.bOK);
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_NE(env.msgBox.shown[0].sPrompt, "The upper limit must be greater than the lower limit!");
    EXPECT_EQ(form.txtLower->selectedText(), "20");
    EXPECT_EQ(a.nLower, 110);
}

// Limits shown in kPa and degrees Fahrenheit are written back in the bed's own units; a keep time
// whose range is empty is not written.
TEST_F(AlarmEdit, WritesBackLimitsShownInKpaAndFahrenheit) {
    mom->SetNIBPUnit(1);
    mom->SetTempUnit(1);
    clsAlarm& sys = Alarm("SYS");
    {
        frmAlarmEdit form(sys);
        EXPECT_EQ(form.txtLower->text(), "12,0");
        EXPECT_EQ(form.lbls[2]->text(), "Upper limit(kPa)");
        EXPECT_FALSE(form.txtKeep->isEnabled());
        form.show();
        form.txtKeep->setText("99");
        form.cboAlarm->setCurrentIndex(1);
        Type(form, "13,5", "20,0");
        EXPECT_TRUE(form.bOK);
    }
    EXPECT_EQ(sys.nLower, 101);  // 13.5 kPa x 7.5
    EXPECT_EQ(sys.nUpper, 150);
    EXPECT_EQ(sys.nKeep, 0);
    EXPECT_FALSE(sys.Enabled());

    clsAlarm& temp = Alarm("Temp");
    frmAlarmEdit form(temp);
    EXPECT_EQ(form.txtLower->text(), "96,8");
    form.show();
    Type(form, "97,0", "100,4");
    EXPECT_TRUE(form.bOK);
    EXPECT_EQ(temp.nLower, 161);  // 36.1 degrees Celsius in tenths above 20
    EXPECT_EQ(temp.nUpper, 180);  // 38.0 degrees Celsius
    EXPECT_TRUE(env.msgBox.shown.empty());
}

TEST_F(AlarmEdit, UpperAboveLowerByAFractionIsAccepted) {
    mom->SetTempUnit(1);
    frmAlarmEdit form(Alarm("Temp"));
    form.show();
    Type(form, "98,0", "98,1");
    EXPECT_TRUE(form.bOK);
}

TEST_F(AlarmEdit, EnterMovesOnAndF1OpensTheHelp) {
    int helps = 0;
    mdlFunLib::SetHelpHandler([&] { ++helps; });
    frmAlarmEdit form(Alarm("FHR1"));
    form.show();
    QApplication::setActiveWindow(&form);
    form.txtLower->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.txtLower, &enter);
    EXPECT_EQ(QApplication::focusWidget(), form.txtUpper);
    EXPECT_FALSE(form.lblTips->text().isEmpty());  // the upper limit's range
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(form.txtUpper, &f1);
    EXPECT_EQ(helps, 1);
    mdlFunLib::SetHelpHandler({});
}

TEST_F(AlarmEdit, RendersForTheEye) {
    mom->SetNIBPUnit(1);
    frmAlarmEdit form(Alarm("SYS"));
    form.show();
    QApplication::setActiveWindow(&form);
    form.txtLower->setFocus();
    const QString out = qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath());
    EXPECT_TRUE(form.grab().save(out + "/frmAlarmEdit.png"));
}

}  // namespace
