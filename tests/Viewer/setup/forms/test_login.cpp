// The login dialog on a real user table: the names it offers, the password's length, a wrong
// password, the dialog without Cancel; and a picture of it for the eye.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "Viewer/setup/forms/frmLogin.h"
#include "tests/Viewer/setup/UserFixture.h"
#include "tests/support/EndRequest.h"

namespace {

// The form is a member and so exists before a test calls Start. Each test therefore first calls
// Start for the user table and then Prepare, which fills the names and decides on Cancel; only
// after that can Names and Try work with the list.
class Login : public usertest::Users {
protected:
    QStringList Names() const {
        QStringList out;
        for (int i = 0; i < form.cboUserName->count(); ++i) out << form.cboUserName->itemText(i);
        return out;
    }
    // Types a password and presses OK in the shown dialog.
    void Try(const QString& name, const QString& password) {
        // An unknown name gives index -1, which leaves no user selected instead of stopping the
        // test.
        form.cboUserName->setCurrentIndex(form.cboUserName->findText(name));
        form.txtPassword->setText(password);
        form.cmdOK->click();
    }
    frmLogin form;
};

TEST_F(Login, AnUnreachableUserTableLeavesOnlyServiceWhichLogsIn) {
    // The file must go before Start, so that the user table cannot be reached from the beginning.
    QFile::remove(env.ProgramDir() + "/db.cfg");
    Start(true);
    form.Prepare(true);
    EXPECT_EQ(Names(), QStringList{"Service"});
    form.show();
    Try("Service", conSetupPassword);
    EXPECT_TRUE(form.bOK);
    EXPECT_EQ(users->UserName(), QStringLiteral("Service"));
}

TEST_F(Login, NamesThenServiceWithTheLastUserChosen) {
    Start(true);
    ASSERT_EQ(users->AddEx(User("Bert", "b")), 1);
    ASSERT_EQ(users->AddEx(User("Anna", "a")), 1);
    // Bert is added first, yet Anna heads the list, so the names are sorted and Service is put
    // after them. A last user who no longer exists, or none at all, falls back to the first name.
    for (const auto& [last, chosen] : {std::pair{"Bert", "Bert"}, {"Gone", "Anna"}, {"", "Anna"}}) {
        users->SetLastUserName(QLatin1String(last));
        // The same form is prepared three times; the names must be replaced each time, not
        // appended.
        form.Prepare(true);
        EXPECT_EQ(Names(), (QStringList{"Anna", "Bert", "Service"}));
        EXPECT_EQ(form.cboUserName->currentText(), QLatin1String(chosen)) << last;
        EXPECT_TRUE(form.txtPassword->text().isEmpty());
    }
}

TEST_F(Login, TenCharactersPassElevenStayInTheField) {
    Start(true);
    ASSERT_EQ(users->AddEx(User("Anna", "0123456789")), 1);
    form.Prepare(true);
    form.show();
    // The first ten characters are the right password, so a dialog that silently cut the input to
    // ten would log in here.
    Try("Anna", "0123456789X");
    EXPECT_FALSE(form.bOK);
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_TRUE(env.msgBox.shown.back().sPrompt.contains("10"));
    EXPECT_EQ(users->UserName(), QString());
    Try("Anna", "0123456789");
    EXPECT_TRUE(form.bOK);
    EXPECT_EQ(users->UserName(), QStringLiteral("Anna"));
    EXPECT_TRUE(LoginLog().contains("\"Anna\",\"Login\""));
}

TEST_F(Login, AWrongPasswordIsToldAndEmptied) {
    Start(true);
    ASSERT_EQ(users->AddEx(User("Anna", "right")), 1);
    form.Prepare(true);
    form.show();
    Try("Anna", "wrong");
    EXPECT_FALSE(form.bOK);
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown.back().sPrompt, QStringLiteral("The password is wrong."));
    // The dialog stays open with an empty field, ready for the next try.
    EXPECT_TRUE(form.txtPassword->text().isEmpty());
}

TEST_F(Login, WithoutCancelTheOkButtonIsCentredAndEscDoesNotClose) {
    Start(true);
    form.Prepare(false);
    form.show();
    EXPECT_TRUE(form.cmdCancel->isHidden());
    EXPECT_EQ(form.cmdOK->x(), (form.width() - form.cmdOK->width()) / 2);
    // Qt calls reject() for the Esc key, so this stands for pressing it.
    form.reject();
    EXPECT_TRUE(form.isVisible());
    // Preparing the same form again must bring Cancel back and let reject() close it, so nothing
    // of the earlier state may stick.
    form.Prepare(true);
    EXPECT_FALSE(form.cmdCancel->isHidden());
    form.reject();
    EXPECT_FALSE(form.isVisible());
}

// The system's end request closes the dialog without Cancel too, with nobody logged in: otherwise
// the program could never end while it stands.
TEST_F(Login, WithoutCancelTheSystemsEndRequestClosesIt) {
    Start(true);
    form.Prepare(false);
    form.show();
    // The guard must stand before reject(), the same call that the test above sees ignored.
    const testsupport::ScopedEndRequest ending;
    form.reject();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.bOK);
}

TEST_F(Login, RendersForTheEye) {
    Start(true);
    ASSERT_EQ(users->AddEx(User("Anna", "a")), 1);
    form.Prepare(true);
    form.txtPassword->setText("secret");
    form.show();
    const QString out = qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath());
    EXPECT_TRUE(form.grab().save(out + "/frmLogin.png"));
}

}  // namespace
