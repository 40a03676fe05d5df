// The user page of the setup dialog on a real user table: the name rules of Add and Edit, the
// account limit checked before the editor opens, deleting (never the user logged in) and the
// selection after it, a cancelled editor adding nothing; and a picture of the page for the eye.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "Viewer/database/DBLink.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/setup/SignaturePicture.h"
#include "Viewer/setup/forms/UserPage.h"
#include "Viewer/setup/forms/frmUserEdit.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "tests/Viewer/setup/UserFixture.h"
#include "tests/support/FileMode.h"

namespace {

TEST(UserPageNames, ServiceInAnyCaseAndAnotherAccountsNameAreRefused) {
    const QStringList rows{"Anna", "Bert"};
    for (const auto& [name, own, refused] : {std::tuple{"Service", -1, true},
                                             {"SERVICE", -1, true},
                                             {"service", 1, true},
                                             {"Service2", -1, false},
                                             {"Anna", -1, true},
                                             {"anna", -1, true},
                                             {"Anna", 0, false},
                                             {"Bert", 0, true},
                                             {"Carla", -1, false}})
        EXPECT_EQ(userpage::NameRefused(name, rows, own), refused) << name << " " << own;
}

class Page : public usertest::Users {
protected:
    void SetUp() override {
        Start(true);
        attr = std::make_unique<clsAppAttr>();
        gAppAttr = attr.get();
        gAppAttr->nClassifiedUser = -1;
    }
    void TearDown() override {
        gAppAttr = nullptr;
        usertest::Users::TearDown();
    }
    QStringList Rows() const {
        QStringList out;
        for (int i = 0; i < page.lsvUser->topLevelItemCount(); ++i)
            out << page.lsvUser->topLevelItem(i)->text(0);
        return out;
    }
    void Select(int nRow) { page.lsvUser->setCurrentItem(page.lsvUser->topLevelItem(nRow)); }

    std::unique_ptr<clsAppAttr> attr;
    // The user editor: the real one for a signature (the name typed, the picture chosen, OK), or
    // cancelled when no account is next.
    bool EditUser(clsUser& u, signature::Edit& edit) {
        ++opened;
        if (!next) return false;
        frmUserEdit dlg(nullptr, {.chooseFile = [this](QString& sFile, QWidget*) {
                            sFile = nextPicture;
                            return !sFile.isEmpty();
                        }});
        dlg.Prepare(u);
        dlg.txtUserName->setText(next->sUserName);
        if (!nextPicture.isEmpty()) dlg.cmdBrowseFile_Click();
        if (dropPicture) {
            QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(dlg.txtSignatureFile, &del);
        }
        dlg.cmdOK_Click();
        EXPECT_TRUE(dlg.bOK);
        u = *next;
        edit = dlg.signatureEdit;
        return true;
    }
    UserPage page{nullptr, {.editUser = [this](clsUser& u, signature::Edit& edit, QWidget*) {
                      return EditUser(u, edit);
                  }}};
    // A picture file of its own bytes.
    QString Picture(const QString& name, QColor colour) {
        QImage img(60, 20, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = env.DataDir() + "/" + name;
        EXPECT_TRUE(img.save(path, "BMP"));
        return path;
    }
    [[nodiscard]] QByteArray Signature(const char* name) const {
        return usertest::FileBytes(users->GetSignatureFile(name));
    }

    std::optional<clsUser> next;  // what the editor returns with OK; none: cancelled
    QString nextPicture;          // the picture the editor chooses
    bool dropPicture = false;     // Delete pressed in the editor's signature field
    int opened = 0;
};

TEST_F(Page, AddTakesOnlyNewNamesAfterTheEditorsOk) {
    ASSERT_EQ(users->AddEx(User("Anna", "a")), 1);
    page.InitUserInfo();
    EXPECT_EQ(Rows(), QStringList{"Anna"});
    for (const char* name : {"SERVICE", "service", "Anna", "ANNA"}) {
        env.msgBox.shown.clear();
        next = User(name, "x");
        page.cmdUserAdd_Click();
        ASSERT_EQ(env.msgBox.shown.size(), 1U) << name;
        EXPECT_EQ(env.msgBox.shown[0].sPrompt,
                  QString(name) + "\r\nThis name is reserved or already in use.");
    }
    // A cancelled editor adds nothing, not even an account without a name.
    next.reset();
    page.cmdUserAdd_Click();
    next = User("Service2", "s", 2, 3);
    page.cmdUserAdd_Click();
    EXPECT_EQ(Rows(), (QStringList{"Anna", "Service2"}));
    EXPECT_EQ(page.lsvUser->currentItem()->text(0), "Service2");
    EXPECT_EQ(page.lsvUser->currentItem()->text(3), "Administrator");
    clsUser stored = User("Service2", "");
    EXPECT_EQ(users->QueryEx(stored), 1);
    EXPECT_EQ(stored.nProfession, 3);
    UserPage again;
    again.InitUserInfo();
    EXPECT_EQ(again.lsvUser->topLevelItemCount(), 2);
}

TEST_F(Page, AtTheAccountLimitAddRefusesBeforeTheEditorOpens) {
    page.InitUserInfo();
    for (int i = 0; i < conMaxUserCount; ++i)
        page.lsvUser->addTopLevelItem(new QTreeWidgetItem(QStringList{QString("U%1").arg(i)}));
    next = User("Carla", "c");
    page.cmdUserAdd_Click();
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, "No more user accounts can be added.");
    delete page.lsvUser->takeTopLevelItem(0);
    page.cmdUserAdd_Click();
    EXPECT_EQ(opened, 1);
}

TEST_F(Page, EditRefusesTheReservedAndOtherAccountsNamesAndKeepsItsOwn) {
    ASSERT_EQ(users->AddEx(User("Anna", "a")), 1);
    ASSERT_EQ(users->AddEx(User("Bert", "b")), 1);
    page.InitUserInfo();
    Select(0);
    for (const char* name : {"service", "bert"}) {
        env.msgBox.shown.clear();
        next = User(name, "");
        page.cmdUserEdit_Click();
        EXPECT_EQ(env.msgBox.shown.size(), 1U) << name;
        EXPECT_EQ(Rows(), (QStringList{"Anna", "Bert"}));
    }
    next = User("Anna", "", 2, 4);
    page.cmdUserEdit_Click();
    EXPECT_EQ(page.lsvUser->topLevelItem(0)->text(3), "Administrator");
    next = User("Anne", "", 2, 4);
    page.cmdUserEdit_Click();
    EXPECT_EQ(Rows(), (QStringList{"Anne", "Bert"}));
    clsUser renamed = User("Anne", "");
    EXPECT_EQ(users->QueryEx(renamed), 1);
}

TEST_F(Page, DeleteNeverTheUserLoggedInAndSelectsTheNextRow) {
    for (const char* n : {"Anna", "Bert", "Carla"}) ASSERT_EQ(users->AddEx(User(n, "p")), 1);
    ASSERT_EQ(users->Login("Anna", "p"), cltUser::kLoginOK);
    page.InitUserInfo();
    Select(0);
    page.cmdUserDel_Click();
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, "You cannot delete the user who is logged in.");
    EXPECT_EQ(Rows().size(), 3);
    env.msgBox.answer = 7;  // No
    Select(2);
    page.cmdUserDel_Click();
    EXPECT_EQ(Rows().size(), 3);
    env.msgBox.answer = 6;  // Yes
    page.cmdUserDel_Click();
    EXPECT_EQ(Rows(), (QStringList{"Anna", "Bert"}));
    EXPECT_EQ(page.lsvUser->currentItem()->text(0), "Bert");
    EXPECT_TRUE(page.cmdUserDel->isEnabled());
    const QString out = qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath());
    page.resize(mdlFunLib::TwipsToPixels(9600), mdlFunLib::TwipsToPixels(6000));
    page.show();
    EXPECT_TRUE(page.grab().save(out + "/UserPage.png"));
    // The only other row gone and the logged-in one remaining: with no rows Edit and Delete go grey.
    ASSERT_EQ(users->AddEx(User("Dora", "d")), 1);
    UserPage one;
    users->Logout();
    one.InitUserInfo();
    one.lsvUser->clear();
    one.lsvUser->addTopLevelItem(new QTreeWidgetItem(QStringList{"Dora"}));
    one.lsvUser->setCurrentItem(one.lsvUser->topLevelItem(0));
    one.cmdUserDel_Click();
    EXPECT_EQ(one.lsvUser->topLevelItemCount(), 0);
    EXPECT_FALSE(one.cmdUserEdit->isEnabled());
    EXPECT_FALSE(one.cmdUserDel->isEnabled());
}

// A signature follows its account: chosen under another account's name and refused, it changes
// nothing; stored only after the table took the account; moved with a rename; removed with the
// account and by a Delete confirmed with OK.
TEST_F(Page, SignaturesChangeOnlyWithTheirAccount) {
    ASSERT_EQ(users->AddEx(User("Anna", "a")), 1);
    ASSERT_EQ(users->AddEx(User("Bert", "b")), 1);
    page.InitUserInfo();
    Select(0);
    next = User("Anna", "");
    nextPicture = Picture("anna.bmp", Qt::darkBlue);
    page.cmdUserEdit_Click();
    const QByteArray anna = Signature("Anna");
    ASSERT_FALSE(anna.isEmpty());
    EXPECT_EQ(page.lsvUser->topLevelItem(0)->text(4), users->GetSignatureFile("Anna"));
    EXPECT_EQ(testsupport::FileMode(users->GetSignatureFile("Anna")), 0600);
    EXPECT_EQ(testsupport::FileMode(gDB->sSignatureFolder), 0700);

    // A new account and Bert both typed as "Anna" with a picture: refused, Anna's picture stays.
    nextPicture = Picture("intruder.bmp", Qt::red);
    page.cmdUserAdd_Click();
    Select(1);
    page.cmdUserEdit_Click();
    EXPECT_EQ(env.msgBox.shown.size(), 2U);
    EXPECT_EQ(Signature("Anna"), anna);
    EXPECT_TRUE(Signature("Bert").isEmpty());

    // Renamed, Anna's picture moves with her; a later account of the old name has none.
    Select(0);
    next = User("Anne", "");
    nextPicture.clear();
    page.cmdUserEdit_Click();
    EXPECT_EQ(Signature("Anne"), anna);
    EXPECT_FALSE(QFileInfo::exists(users->GetSignatureFile("Anna")));
    EXPECT_EQ(page.lsvUser->topLevelItem(0)->text(4), users->GetSignatureFile("Anne"));
    QFile stale(users->GetSignatureFile("Carla"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("left over");
    stale.close();
    next = User("Carla", "");
    page.cmdUserAdd_Click();
    EXPECT_EQ(Rows(), (QStringList{"Anne", "Bert", "Carla"}));
    EXPECT_FALSE(QFileInfo::exists(users->GetSignatureFile("Carla")));

    // Delete in the editor takes effect with OK; deleting the account removes its picture.
    Select(0);
    next = User("Anne", "");
    dropPicture = true;
    page.cmdUserEdit_Click();
    EXPECT_FALSE(QFileInfo::exists(users->GetSignatureFile("Anne")));
    dropPicture = false;
    next = User("Bert", "");
    nextPicture = Picture("bert.bmp", Qt::darkGreen);
    Select(1);
    page.cmdUserEdit_Click();
    ASSERT_FALSE(Signature("Bert").isEmpty());
    env.msgBox.answer = 6;  // Yes
    Select(1);
    page.cmdUserDel_Click();
    EXPECT_EQ(Rows(), (QStringList{"Anne", "Carla"}));
    EXPECT_FALSE(QFileInfo::exists(users->GetSignatureFile("Bert")));
}

// The user table itself may refuse an account the page's rows do not show (added meanwhile by
// another station, or a table that takes no insert): the page then stores no picture under that
// name, so an existing account's signature is never replaced by one chosen for a refused account.
TEST_F(Page, ASignatureIsStoredOnlyForAnAccountTheTableTook) {
    page.InitUserInfo();
    ASSERT_EQ(users->AddEx(User("Dora", "d")), 1);
    ASSERT_TRUE(
        signature::Store(QImage(Picture("dora.bmp", Qt::darkBlue)), users->GetSignatureFile("Dora"), "test"));
    const QByteArray dora = Signature("Dora");
    ASSERT_FALSE(dora.isEmpty());
    {
        std::unique_ptr<db::DBLink> raw = db::MakeQtLink(0);
        ASSERT_TRUE(raw->OpenFile(gDB->EmbeddedFile(), 5));
        ASSERT_TRUE(
            raw->Exec("CREATE TRIGGER refuse BEFORE INSERT ON UserInfo "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        raw->Close();
    }
    gDB->CloseConnect();
    for (const char* name : {"Dora", "Emil"}) {
        next = User(name, "x");
        nextPicture = Picture("intruder.bmp", Qt::red);
        page.cmdUserAdd_Click();
        EXPECT_TRUE(Rows().isEmpty()) << name;
    }
    EXPECT_EQ(Signature("Dora"), dora);
    EXPECT_FALSE(QFileInfo::exists(users->GetSignatureFile("Emil")));
}

TEST_F(Page, WithLoginOffThePageHides) {
    gAppAttr->nClassifiedUser = 0;
    page.show();
    page.InitUserInfo();
    EXPECT_TRUE(page.isHidden());
}

}  // namespace
