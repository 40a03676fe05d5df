// The diagnosis dialog, offscreen: a signature day stamped with a new name and cleared with it, the
// day's bounds at every hour of the day, OK writing the five fields and the three remembered lists,
// read-only showing, and the names of the user table with login on.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>
#include <optional>

#include "Viewer/analysis/forms/frmDiagnose.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/setup/cltUser.h"
#include "common/funlib/Settings.h"
#include "common/vb/Format.h"
#include "tests/Viewer/analysis/forms/HelpKey.h"
#include "tests/Viewer/panes/ChartWorld.h"
#include "tests/support/FakeClock.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedLocale.h"

namespace {

class DiagnoseDialog : public ::testing::Test {
protected:
    void SetUp() override { gAppAttr->SetDateFormat(3); }  // yyyy-mm-dd
    void TearDown() override {
        dlg.reset();
        gUserList = nullptr;
        users.reset();
        gDB = nullptr;
        database.reset();
    }
    frmDiagnose& Open(clsExamInfo& e, bool bWritable = true) {
        dlg = std::make_unique<frmDiagnose>();
        dlg->Form_ShowEx(e, QStringLiteral("Bed 1"), bWritable, false);
        return *dlg;
    }
    static vb::Date Day(int y, int m, int d) { return vb::DateSerial(y, m, d); }
    static QString Text(vb::Date d) { return vb::FormatDate(d, QStringLiteral("yyyy-mm-dd")); }
    static QString Setting(const char* section, const char* key) {
        return mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QString::fromLatin1(section),
                                       QString::fromLatin1(key), QStringLiteral("<none>"));
    }

    testsupport::TestEnv env{true};
    testsupport::ScopedLocale locale{"C"};
    charttest::ChartSettings settings;
    const testsupport::ScopedLang lang{testsupport::ScopedLang::Shipped{}};
    testsupport::FakeClock clock{QDateTime(QDate(2024, 3, 5), QTime(15, 30, 0))};
    std::unique_ptr<clsDB> database;
    std::unique_ptr<cltUser> users;
    std::unique_ptr<frmDiagnose> dlg;
};

TEST_F(DiagnoseDialog, ShowsTheRecordAndItsSignatureDaysOnlyBesideANames) {
    clsExamInfo e;
    e.sDiagnose = QStringLiteral("Normal CTG");
    e.sDoctor = QStringLiteral("Dr Adler");  // a name without a day
    e.tDoctorSignature = vb::kNullDate;
    e.sTechnologist = QString();  // a day without a name
    e.tTechSignature = Day(2024, 3, 1);
    frmDiagnose& d = Open(e);
    EXPECT_EQ(d.windowTitle(), "Diagnose ( Bed 1 )");
    EXPECT_EQ(d.txtDiagnose->toPlainText(), "Normal CTG");
    EXPECT_EQ(d.cboDoctor->currentText(), "Dr Adler");
    EXPECT_EQ(d.txtSignatureTime[0]->text(), "");
    EXPECT_EQ(d.txtSignatureTime[1]->text(), "");
    d.cmdOK_Click();
    ASSERT_TRUE(d.bOK);
    EXPECT_EQ(e.tTechSignature, vb::kNullDate);
    EXPECT_EQ(e.tDoctorSignature, vb::kNullDate);
    EXPECT_EQ(e.sDoctor, "Dr Adler");
}

// Typing stamps today at the first keystroke of a new name, the same name again stamps nothing,
// a cleared name clears the day, and a 21st character brings the message and the last name back.
TEST_F(DiagnoseDialog, ANameStampsItsDayAndClearingItClearsTheDay) {
    clsExamInfo e;
    e.sDoctor = QStringLiteral("Dr Adler");
    e.tDoctorSignature = Day(2024, 2, 1);
    e.sTechnologist = QStringLiteral("Tom");
    e.tTechSignature = Day(2024, 2, 2);
    frmDiagnose& d = Open(e);
    EXPECT_EQ(d.txtSignatureTime[0]->text(), "2024-02-01");

    d.cboDoctor->setEditText(QStringLiteral("Dr Adler"));  // the same name
    EXPECT_EQ(d.txtSignatureTime[0]->text(), "2024-02-01");
    d.cboDoctor->setEditText(QStringLiteral("D"));  // a new one, first keystroke
    EXPECT_EQ(d.txtSignatureTime[0]->text(), "2024-03-05");
    d.cboTech->setEditText(QString());  // cleared
    EXPECT_EQ(d.txtSignatureTime[1]->text(), "");

    const QString twenty = QStringLiteral("Dr Bertha Carlsson-K");
    ASSERT_EQ(twenty.size(), 20);
    d.cboDoctor->setEditText(twenty);
    EXPECT_TRUE(env.msgBox.shown.empty());
    d.cboDoctor->setEditText(twenty + QStringLiteral("x"));
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, "Maximum length in characters: 20");
    EXPECT_EQ(env.msgBox.shown[0].nStyle, 16);
    EXPECT_EQ(d.cboDoctor->currentText(), twenty);

    // Stamped at half past three, stored as the day at midnight.
    d.cmdOK_Click();
    ASSERT_TRUE(d.bOK);
    EXPECT_EQ(e.sDoctor, twenty);
    EXPECT_EQ(e.tDoctorSignature, Day(2024, 3, 5));
    EXPECT_EQ(e.sTechnologist, "");
    EXPECT_EQ(e.tTechSignature, vb::kNullDate);
}

// The latest day is tomorrow seen from the moment the dialog opened, at any hour of the day.
TEST_F(DiagnoseDialog, SignatureDaysRunFrom2000ToTomorrowAtEveryHour) {
    for (const QTime at : {QTime(0, 0, 0), QTime(0, 0, 1), QTime(12, 0, 0), QTime(23, 59, 59)}) {
        SCOPED_TRACE(at.toString().toStdString());
        clock.SetNow(QDateTime(QDate(2024, 2, 28), at));
        clsExamInfo e;
        frmDiagnose& d = Open(e);
        QLineEdit* box = d.txtSignatureTime[0];
        const struct {
            const char* text;
            bool ok;
        } cases[] = {{"2024-02-29", true},  {"2024-03-01", false}, {"2000-01-01", true},
                     {"1999-12-31", false}, {"", true},            {"2024-02-30", false}};
        for (const auto& c : cases) {
            env.msgBox.shown.clear();
            box->setText(QString::fromLatin1(c.text));
            EXPECT_EQ(d.Validate(box), c.ok) << c.text;
            EXPECT_EQ(env.msgBox.shown.size(), c.ok ? 0U : 1U) << c.text;
        }
        ASSERT_FALSE(env.msgBox.shown.empty());
        EXPECT_EQ(env.msgBox.shown[0].sPrompt, "Allowed dates: 2000-01-01 - 2024-02-29");
    }
}

TEST_F(DiagnoseDialog, OkWritesTheFiveFieldsAndTheThreeRememberedLists) {
    mdlFunLib::MySaveSetting("Calvora", "Diagnose", "Diagnose0", "Suspicious CTG");
    mdlFunLib::MySaveSetting("Calvora", "Doctor", "Doctor0", "Dr Adler");
    clsExamInfo e;
    frmDiagnose& d = Open(e);
    ASSERT_EQ(d.cboDiagnose->count(), 1);
    ASSERT_EQ(d.cboDoctor->count(), 1);
    d.cboDiagnose_Click(0);
    EXPECT_EQ(d.txtDiagnose->toPlainText(), "Suspicious CTG");
    d.txtDiagnose->setPlainText(QStringLiteral("Normal CTG"));
    d.cboDoctor->setEditText(QStringLiteral("Dr Berg"));
    d.cboTech->setEditText(QStringLiteral("Tom"));
    d.txtSignatureTime[1]->setText(QStringLiteral("2024-03-04"));
    d.cmdOK_Click();
    ASSERT_TRUE(d.bOK);
    EXPECT_EQ(e.sDiagnose, "Normal CTG");
    EXPECT_EQ(e.sDoctor, "Dr Berg");
    EXPECT_EQ(e.tDoctorSignature, Day(2024, 3, 5));
    EXPECT_EQ(e.sTechnologist, "Tom");
    EXPECT_EQ(e.tTechSignature, Day(2024, 3, 4));
    EXPECT_EQ(Setting("Diagnose", "Diagnose0"), "Normal CTG");
    EXPECT_EQ(Setting("Diagnose", "Diagnose1"), "Suspicious CTG");
    EXPECT_EQ(Setting("Doctor", "Doctor0"), "Dr Berg");
    EXPECT_EQ(Setting("Doctor", "Doctor1"), "Dr Adler");
    EXPECT_EQ(Setting("Technologist", "Technologist0"), "Tom");
}

TEST_F(DiagnoseDialog, ReadOnlyShowsAndCancelLeavesTheRecord) {
    clsExamInfo e;
    e.sDiagnose = QStringLiteral("Normal CTG");
    e.sDoctor = QStringLiteral("Dr Adler");
    e.tDoctorSignature = Day(2024, 2, 1);
    frmDiagnose& d = Open(e, false);
    for (QWidget* w : std::initializer_list<QWidget*>{d.txtDiagnose, d.cboDiagnose, d.cboDoctor, d.cboTech,
                                                      d.txtSignatureTime[0], d.txtSignatureTime[1], d.cmdOK})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(d.cmdCancel->isEnabled());
    d.cmdCancel->click();
    EXPECT_FALSE(d.bOK);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(e.sDiagnose, "Normal CTG");
    EXPECT_EQ(e.tDoctorSignature, Day(2024, 2, 1));
    EXPECT_EQ(Setting("Diagnose", "Diagnose0"), "<none>");
}

// With login on the names are the user table's only: doctors for the doctor, every user for the
// technologist, and the empty entry to clear one; typing is not possible.
TEST_F(DiagnoseDialog, WithLoginOnTheNamesAreTheUserTables) {
    database = std::make_unique<clsDB>();
    ASSERT_TRUE(database->bInitOK);
    gDB = database.get();
    users = std::make_unique<cltUser>();
    gUserList = users.get();
    for (const auto& [name, profession] : {std::pair{"Dr Adler", 4}, {"Dr Berg", 4}, {"Mia", 2}, {"Tom", 3}}) {
        clsUser u;
        u.sUserName = QString::fromLatin1(name);
        u.sPassword = QStringLiteral("pw");
        u.nClass = 1;
        u.nProfession = profession;
        ASSERT_EQ(gUserList->AddEx(u), 1) << name;
    }
    gAppAttr->nClassifiedUser = -1;
    mdlFunLib::MySaveSetting("Calvora", "Doctor", "Doctor0", "Typed Name");
    clsExamInfo e;
    e.sDoctor = QStringLiteral("Dr Old");  // stored before: kept until another is chosen
    e.tDoctorSignature = Day(2024, 1, 2);
    frmDiagnose& d = Open(e);
    EXPECT_FALSE(d.cboDoctor->isEditable());
    EXPECT_FALSE(d.cboTech->isEditable());
    QStringList doctors, techs;
    for (int i = 0; i < d.cboDoctor->count(); ++i) doctors << d.cboDoctor->itemText(i);
    for (int i = 0; i < d.cboTech->count(); ++i) techs << d.cboTech->itemText(i);
    EXPECT_EQ(doctors, (QStringList{"", "Dr Adler", "Dr Berg", "Dr Old"}));
    EXPECT_EQ(techs, (QStringList{"", "Dr Adler", "Dr Berg", "Mia", "Tom"}));
    EXPECT_EQ(d.txtSignatureTime[0]->text(), "2024-01-02");
    d.cboTech->setCurrentIndex(d.cboTech->findText(QStringLiteral("Mia")));
    EXPECT_EQ(d.txtSignatureTime[1]->text(), "2024-03-05");
    d.cmdOK_Click();
    ASSERT_TRUE(d.bOK);
    EXPECT_EQ(e.sDoctor, "Dr Old");
    EXPECT_EQ(e.tDoctorSignature, Day(2024, 1, 2));
    EXPECT_EQ(e.sTechnologist, "Mia");
    EXPECT_EQ(e.tTechSignature, Day(2024, 3, 5));
    // The lists are written from the boxes' entries, user names included.
    EXPECT_EQ(Setting("Technologist", "Technologist0"), "Mia");
    EXPECT_EQ(Setting("Doctor", "Doctor0"), "Dr Old");
}

}  // namespace

namespace {

// F1 opens the help whichever control of the dialog has the focus: a box, a list or a button.
TEST_F(DiagnoseDialog, F1OpensTheHelpFromEveryControl) {
    clsExamInfo e;
    frmDiagnose& d = Open(e);
    d.show();
    const analysistest::HelpKeyResult r = analysistest::PressF1Everywhere(d);
    EXPECT_GE(r.nButtons, 2);
    EXPECT_TRUE(r.missed.isEmpty()) << r.missed.join(u',').toStdString() << " of " << r.nControls;
}

}  // namespace
