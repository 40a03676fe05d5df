// The user editor on a real user list and signature folder: the name and password rules, the
// password box that never shows what is stored, the signature picture's limits and fixed size, the
// lists' defaults, Cancel after a signature changed; and a picture of it for the eye.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "Viewer/database/PasswordHash.h"
#include "Viewer/setup/SignaturePicture.h"
#include "Viewer/setup/forms/frmUserEdit.h"
#include "common/mdlDefine.h"
#include "tests/Viewer/setup/UserFixture.h"
#include "tests/support/FileMode.h"
#include "tests/support/QtWarnings.h"

namespace {

class UserEdit : public usertest::Users {
protected:
    void SetUp() override { Start(true); }
    // A picture file of w x h with a dark stroke, padded to nBytes when given (a bitmap reader
    // ignores what follows the pixels).
    QString Picture(const QString& name, int w, int h, qint64 nBytes = 0) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(QPen(Qt::black, std::max(1, h / 10)));
        p.drawLine(w / 10, h * 3 / 4, w * 9 / 10, h / 4);
        p.end();
        const QString path = env.DataDir() + "/" + name;
        EXPECT_TRUE(img.save(path, "BMP"));
        if (nBytes > 0) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::Append));
            EXPECT_TRUE(f.write(QByteArray(nBytes - f.size(), '\0')) > 0);
        }
        return path;
    }
    void Edit(clsUser& u) {
        form.Prepare(u);
        form.show();
    }
    void Browse(const QString& file) {
        chosen = file;
        form.cmdBrowseFile_Click();
    }

    // The open dialog offers sFile and answers with the chosen file (none: cancelled).
    frmUserEdit form{nullptr, {.chooseFile = [this](QString& sFile, QWidget*) {
                         offered = sFile;
                         if (chosen.isEmpty()) return false;
                         sFile = chosen;
                         return true;
                     }}};
    QString chosen;
    QString offered;
};

TEST_F(UserEdit, NameAndPasswordRulesKeepTheDialogOpen) {
    struct Case {
        QString name, password;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {"", "", false, "Please enter a value."},      {QString(21, 'n'), "", false, "20"},
        {QString(20, 'n'), "", true, nullptr},         {"  Anna  ", "", true, nullptr},
        {"An:na", "", false, "Names may not contain"}, {"Anna", QString(11, 'p'), false, "10"},
        {"Anna", QString(10, 'p'), true, nullptr},     {"Anna", "p*w", false, "Names may not contain"},
    };
    for (const Case& c : cases) {
        clsUser u = User("Old", "");
        Edit(u);
        env.msgBox.shown.clear();
        form.txtUserName->setText(c.name);
        form.txtPassword->setText(c.password);
        form.cmdOK->click();
        EXPECT_EQ(form.bOK, c.ok) << c.name.toStdString() << "/" << c.password.toStdString();
        if (c.ok) {
            EXPECT_EQ(u.sUserName, c.name.trimmed());
            EXPECT_EQ(u.sPassword, c.password);
            EXPECT_TRUE(env.msgBox.shown.empty());
        } else {
            EXPECT_EQ(u.sUserName, QStringLiteral("Old"));
            ASSERT_FALSE(env.msgBox.shown.empty()) << c.name.toStdString();
            EXPECT_TRUE(env.msgBox.shown.front().sPrompt.contains(QLatin1String(c.message)))
                << env.msgBox.shown.front().sPrompt.toStdString();
            EXPECT_TRUE(form.isVisible());
        }
    }
}

TEST_F(UserEdit, TheStoredPasswordIsNeverShownAndAnEmptyBoxKeepsIt) {
    const QString stored = db::HashPassword("secret");
    const QString none = db::HashPassword("");
    struct Case {
        QString stored, typed;
        bool bNoPassword;
        QString expect;
        bool bTickedAtStart;
    };
    const Case cases[] = {
        {stored, "", false, stored, false},    // untouched: the hash stays
        {stored, "new", false, "new", false},  // typed: the clear text, hashed by the table
        {stored, "", true, "", false},         // "No password"
        {none, "", false, none, true},         // an account without a password shows it ticked
        {"", "", false, "", false},            // a new account
    };
    for (const Case& c : cases) {
        clsUser u = User("Anna", "");
        u.sPassword = c.stored;
        Edit(u);
        EXPECT_EQ(form.txtPassword->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(form.txtPassword->text().isEmpty());
        EXPECT_EQ(form.chkNoPassword->isChecked(), c.bTickedAtStart);
        form.chkNoPassword->setChecked(c.bNoPassword);
        form.txtPassword->setText(c.typed);
        form.cmdOK->click();
        ASSERT_TRUE(form.bOK);
        EXPECT_EQ(u.sPassword, c.expect) << c.typed.toStdString();
    }
    // The account saved with "No password" logs in with an empty password.
    clsUser u = User("Bert", "old");
    Edit(u);
    form.chkNoPassword->setChecked(true);
    EXPECT_FALSE(form.txtPassword->isEnabled());
    form.cmdOK->click();
    ASSERT_EQ(users->AddEx(u), 1);
    EXPECT_EQ(users->Login("Bert", ""), cltUser::kLoginOK);
}

TEST_F(UserEdit, ClassesAndProfessionsOutsideTheListsOpenOnTheFirstEntry) {
    for (const auto& [nClass, nProfession, wantClass, wantProfession] :
         {std::tuple{0, 5, 1, 1}, {3, 0, 1, 1}, {2, 4, 2, 4}, {1, 2, 1, 2}}) {
        clsUser u = User("Anna", "", nClass, nProfession);
        u.sAbbr = "ABC";
        Edit(u);
        EXPECT_EQ(form.cboClass->count(), 2);
        EXPECT_EQ(form.cboProfession->count(), 4);
        form.cmdOK->click();
        EXPECT_EQ(u.nClass, wantClass);
        EXPECT_EQ(u.nProfession, wantProfession);
        EXPECT_EQ(u.sAbbr, QStringLiteral("ABC"));
    }
    EXPECT_EQ(form.cboClass->itemText(1), QStringLiteral("Administrator"));
    EXPECT_EQ(form.cboProfession->itemText(3), QStringLiteral("Doctor"));
}

TEST_F(UserEdit, PicturesUpToTheLimitAreStoredAtTheFixedSize) {
    struct Case {
        const char* file;
        int w, h;
        qint64 bytes;
        bool taken;
    };
    const Case cases[] = {
        {"exact.bmp", 400, 100, signature::kMaxFileBytes, true},
        {"tiny.bmp", 3, 2, 0, true},
        {"wide.bmp", 2000, 40, 0, true},
        {"over.bmp", 400, 100, signature::kMaxFileBytes + 1, false},
    };
    const QString target = users->GetSignatureFile("Anna");
    for (const Case& c : cases) {
        QFile::remove(target);
        clsUser u = User("Anna", "");
        Edit(u);
        env.msgBox.shown.clear();
        const QString src = Picture(c.file, c.w, c.h, c.bytes);
        Browse(src);
        EXPECT_EQ(form.signatureEdit.kind == signature::Edit::kStore, c.taken) << c.file;
        // Nothing is stored before the caller saves the change after OK.
        EXPECT_FALSE(QFileInfo::exists(target)) << c.file;
        if (c.taken) {
            EXPECT_TRUE(env.msgBox.shown.empty()) << c.file;
            EXPECT_EQ(form.txtSignatureFile->text(), src);
            ASSERT_TRUE(users->SaveSignature("Anna", form.signatureEdit));
            EXPECT_EQ(testsupport::FileMode(target), 0600) << c.file;
            QImageReader r(target);
            EXPECT_EQ(r.format(), QByteArray("bmp"));
            EXPECT_EQ(r.size(), frmUserEdit::SignatureSize()) << c.file;
            EXPECT_FALSE(form.picSignature->pixmap().isNull());
        } else {
            ASSERT_EQ(env.msgBox.shown.size(), 1U);
            EXPECT_EQ(env.msgBox.shown[0].sPrompt, src + "\r\nThe signature picture cannot be read.");
            EXPECT_FALSE(QFileInfo::exists(target));
        }
        EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "User", "sSignatureFileName", ""), src);
    }
    EXPECT_EQ(frmUserEdit::SignatureSize(), QSize(152, 52));
}

TEST_F(UserEdit, UnreadableOrHugePicturesAndAMissingNameAreRefusedAndTheOldSignatureStays) {
    clsUser u = User("Anna", "");
    Edit(u);
    Browse(Picture("first.bmp", 200, 60));
    ASSERT_TRUE(users->SaveSignature("Anna", form.signatureEdit));
    const QString target = users->GetSignatureFile("Anna");
    const QByteArray before = usertest::FileBytes(target);
    ASSERT_FALSE(before.isEmpty());

    QFile broken(env.DataDir() + "/broken.jpg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\xFF\xD8\xFF\xE0 this is not a picture");
    broken.close();
    // Many pixels in few bytes: refused before it is decoded.
    QImage huge(5000, 5000, QImage::Format_Mono);
    huge.fill(0);
    const QString hugePath = env.DataDir() + "/huge.png";
    ASSERT_TRUE(huge.save(hugePath, "PNG"));
    ASSERT_LT(QFileInfo(hugePath).size(), signature::kMaxFileBytes);

    // The picture reader says why it cannot read the broken file.
    const testsupport::ExpectQtMessage noImage(QStringLiteral("JPEG datastream contains no image"));
    for (const QString& src : {broken.fileName(), hugePath}) {
        env.msgBox.shown.clear();
        Browse(src);
        ASSERT_EQ(env.msgBox.shown.size(), 1U) << src.toStdString();
        EXPECT_TRUE(env.msgBox.shown[0].sPrompt.endsWith("cannot be read."));
        EXPECT_EQ(form.signatureEdit.kind, signature::Edit::kStore)
            << "the earlier choice stays the one asked for";
        EXPECT_EQ(usertest::FileBytes(target), before);
    }
    // No name typed yet: nowhere to store it.
    clsUser fresh;
    Edit(fresh);
    env.msgBox.shown.clear();
    Browse(Picture("second.bmp", 200, 60));
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(form.signatureEdit.kind, signature::Edit::kKeep);
    // A cancelled file dialog stores the last choice again and changes nothing.
    Browse(QString());
    EXPECT_EQ(offered, env.DataDir() + "/second.bmp");
    EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "User", "sSignatureFileName", ""), offered);
}

// The editor itself changes no signature file: Cancel after a chosen picture or a Delete leaves the
// folder as it was, and the change asked for is the caller's to carry out after OK.
TEST_F(UserEdit, CancelAndDeleteLeaveEverySignatureFileAsItWas) {
    clsUser anna = User("Anna", "pw");
    ASSERT_EQ(users->AddEx(anna), 1);
    Edit(anna);
    Browse(Picture("anna.bmp", 300, 90));
    form.cmdOK->click();
    ASSERT_TRUE(users->SaveSignature("Anna", form.signatureEdit));
    const QString annaFile = users->GetSignatureFile("Anna");
    const QByteArray annaBefore = usertest::FileBytes(annaFile);
    ASSERT_FALSE(annaBefore.isEmpty());

    // Another account's name typed in, a picture chosen: Anna's file is untouched, and stays so
    // after Cancel.
    clsUser u = User("Bert", "pw");
    const clsUser before = u;
    Edit(u);
    form.txtUserName->setText("Anna");
    Browse(Picture("other.bmp", 300, 90, 0));
    ASSERT_EQ(form.signatureEdit.kind, signature::Edit::kStore);
    EXPECT_EQ(usertest::FileBytes(annaFile), annaBefore);
    form.cmdCancel->click();
    EXPECT_FALSE(form.bOK);
    EXPECT_EQ(u.sUserName, before.sUserName);
    EXPECT_EQ(u.sPassword, before.sPassword);
    EXPECT_EQ(usertest::FileBytes(annaFile), annaBefore);
    EXPECT_FALSE(QFileInfo::exists(users->GetSignatureFile("Bert")));

    // Reopened: the signature shows; Delete empties the field and the preview but the file stays
    // until the caller saves the change; Cancel keeps it.
    Edit(anna);
    EXPECT_EQ(form.txtSignatureFile->text(), annaFile);
    EXPECT_EQ(form.signatureEdit.kind, signature::Edit::kKeep);
    for (int i = 0; i < 2; ++i) {
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(form.txtSignatureFile, &del);
        EXPECT_TRUE(form.txtSignatureFile->text().isEmpty());
        EXPECT_TRUE(form.picSignature->pixmap().isNull());
    }
    EXPECT_EQ(form.signatureEdit.kind, signature::Edit::kDrop);
    EXPECT_EQ(usertest::FileBytes(annaFile), annaBefore);
    form.cmdCancel->click();
    EXPECT_FALSE(form.bOK);
    EXPECT_EQ(usertest::FileBytes(annaFile), annaBefore);
    // Saved after OK, the Delete takes effect.
    Edit(anna);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(form.txtSignatureFile, &del);
    form.cmdOK->click();
    ASSERT_TRUE(form.bOK);
    EXPECT_TRUE(users->SaveSignature("Anna", form.signatureEdit));
    EXPECT_FALSE(QFileInfo::exists(annaFile));
}

TEST_F(UserEdit, RendersForTheEye) {
    clsUser u = User("Anna Berger", "pw", 2, 4);
    Edit(u);
    Browse(Picture("eye.bmp", 600, 160));
    const QString out = qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath());
    EXPECT_TRUE(form.grab().save(out + "/frmUserEdit.png"));
}

}  // namespace
