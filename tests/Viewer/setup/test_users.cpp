// The user list over a real database: logging in and out, the login log, rights, the mirror file
// Users.100, and that no password text is stored or written anywhere.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>

#include "Viewer/database/PasswordHash.h"
#include "Viewer/recording/FixedRecord.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsTrc.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "common/vb/Format.h"
#include "tests/Viewer/setup/UserFixture.h"
#include "tests/support/FileMode.h"

namespace {

using usertest::FileBytes;
using usertest::Users;

// Anna and Empty are ordinary rows with classes 1 and 2. The logins then run through one user list
// without a restart, so the test checks each result code and also which user every attempt leaves
// behind.
TEST_F(Users, LoginResultsAndTheCurrentUserTheyLeave) {
    Start(true);
    ASSERT_EQ(users->AddEx(User("Anna", "pw-anna", 1)), 1);
    ASSERT_EQ(users->AddEx(User("Empty", "", 2)), 1);
    // Rows depend on their order, because a failed login keeps whoever was logged in before. The
    // wrong password in the first row leaves an empty name, while the same failure after Anna's
    // success still expects "Anna". Moving a row means working out the current column again.
    const struct {
        QString name, password;
        int32_t result;
        QString current;  // the current user afterwards
    } cases[] = {
        {"Anna", "wrong", cltUser::kWrongPassword, ""},
        {"Anna", "PW-ANNA", cltUser::kWrongPassword, ""},
        {"Nobody", "x", cltUser::kUnknownUser, ""},
        {"service", conSetupPassword, cltUser::kUnknownUser, ""},  // an ordinary name in another case
        {"Anna", "pw-anna", cltUser::kLoginOK, "Anna"},
        {"Anna", "bad", cltUser::kWrongPassword, "Anna"},
        {"Empty", "", cltUser::kLoginOK, "Empty"},
        {"Service", conSetupPassword, cltUser::kLoginOK, "Service"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(users->Login(c.name, c.password), c.result)
            << c.name.toStdString() << "/" << c.password.toStdString();
        EXPECT_EQ(users->UserName(), c.current) << c.name.toStdString();
    }
    // The last row left Service logged in, so this is the class of the built-in account, above the
    // 1 and 2 given to the stored users.
    EXPECT_EQ(users->Class(), 3);
    EXPECT_EQ(users->LastUserName(), QStringLiteral("Service"));
    // The built-in account never reaches the table.
    clsUser service;
    service.sUserName = QStringLiteral("Service");
    EXPECT_EQ(users->QueryEx(service), 0);
}

// A name typed in other letters opens the account under the name it is stored with, and an older
// stored form of the password is replaced by the current one at that login.
TEST_F(Users, ALoginTakesTheStoredNameAndRenewsAnOlderPasswordForm) {
    Start(true);
    constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    const QByteArray salt("sixby6");
    // The older form is 20 characters long: the "$" mark, 8 characters for the 6-byte salt and 11
    // for the 8-byte digest. That just fills the 20-byte password field of a Users.100 record, and
    // padding signs would push it over, which is why they are omitted.
    const QString older = QStringLiteral("$") + QString::fromLatin1(salt.toBase64(b64)) +
                          QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                                                 "pw-anna", salt, 20000, 8)
                                                  .toBase64(b64));
    ASSERT_EQ(users->AddEx(User("Jérôme", "", 1)), 1);
    clsUser anna = User("Anna", "", 1);
    // The finished hash goes in as the password. The login with pw-anna below can only succeed if
    // AddEx stores such a value as it is instead of hashing it a second time.
    anna.sPassword = older;
    ASSERT_EQ(users->AddEx(anna), 1);

    EXPECT_EQ(users->Login("anna", "pw-anna"), cltUser::kLoginOK);
    EXPECT_EQ(users->UserName(), QStringLiteral("Anna"));
    EXPECT_EQ(users->LastUserName(), QStringLiteral("Anna"));
    // The log must carry the stored spelling, not the "anna" that was typed.
    EXPECT_TRUE(LoginLog().endsWith("\"Anna\",\"Login\"\r\n"));
    clsUser stored;
    stored.sUserName = QStringLiteral("Anna");
    ASSERT_EQ(users->QueryEx(stored), 1);
    // The first character tells the forms apart: "$" for the older one built above, "%" for the
    // current one.
    EXPECT_TRUE(stored.sPassword.startsWith(u'%')) << "renewed at the login";
    EXPECT_FALSE(db::NeedsRehash(stored.sPassword));
    EXPECT_TRUE(db::CheckPassword(QStringLiteral("pw-anna"), stored.sPassword));
    // The mirror has to be renewed together with the table, or a later rebuild from it would bring
    // the older form back.
    EXPECT_TRUE(FileBytes(database->UserFile()).contains(stored.sPassword.toLatin1()));

    // Both case and accents are ignored in the match: JEROME finds Jérôme, and the signature path
    // below is then built from the stored name.
    EXPECT_EQ(users->Login("JEROME", ""), cltUser::kLoginOK);
    EXPECT_EQ(users->UserName(), QStringLiteral("Jérôme"));
    EXPECT_EQ(users->GetSignatureFile(users->UserName()),
              database->sSignatureFolder + QStringLiteral("/Jérôme.bmp"));
    // A name whose file name would show reversed has no signature file.
    EXPECT_EQ(users->GetSignatureFile(QStringLiteral("Ann\u202Ea")), QString());
}

TEST_F(Users, ServiceLogsInWithTheDatabaseDownAndOthersFail) {
    // Without its connection file the database cannot start, so this has to happen before Start.
    QFile::remove(env.ProgramDir() + "/db.cfg");
    Start(true);
    ASSERT_FALSE(database->bInitOK);
    // With no table to ask, the result is kLoginFailed and not kUnknownUser, so a caller can tell
    // a database that is down from a mistyped name.
    EXPECT_EQ(users->Login("Anna", "pw"), cltUser::kLoginFailed);
    EXPECT_EQ(users->UserName(), QString());
    EXPECT_EQ(users->Class(), 0);
    // The Service password is still checked here, so a wrong one is refused even though no table
    // can be read.
    EXPECT_EQ(users->Login("Service", "wrong"), cltUser::kWrongPassword);
    EXPECT_EQ(users->Login("Service", conSetupPassword), cltUser::kLoginOK);
    EXPECT_TRUE(users->Over(3));
}

TEST_F(Users, RightsWithLoginOffAndOn) {
    Start(false);
    // With login off nobody has to log in, and the station works with rights up to 2. Right 3
    // stays closed.
    EXPECT_TRUE(users->Over(0));
    EXPECT_TRUE(users->Over(2));
    EXPECT_FALSE(users->Over(3));
    // The list is destroyed before the log is looked for, because ending is also a moment that
    // writes a line when login is on.
    users.reset();
    gUserList = nullptr;
    EXPECT_FALSE(QFile::exists(env.ProgramDir() + "/login.log")) << "login off: nothing logged";

    // The setting is saved before the new list is constructed, so that this list begins with login
    // on. The database from the first start stays open and is shared by both lists.
    mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nClassifiedUser", "-1");
    users = std::make_unique<cltUser>();
    gUserList = users.get();
    EXPECT_TRUE(users->Over(0));
    EXPECT_FALSE(users->Over(1));
    EXPECT_EQ(users->ShowClass(users->Class()), QStringLiteral("Guest"));
    ASSERT_EQ(users->AddEx(User("Anna", "a", 1)), 1);
    ASSERT_EQ(users->Login("Anna", "a"), 0);
    // Over accepts the user's own class and those below it: Anna with class 1 passes 1 and fails
    // 2, just as the guest passed 0 and failed 1.
    EXPECT_TRUE(users->Over(1));
    EXPECT_FALSE(users->Over(2));
}

TEST_F(Users, TheLoginLogHoldsThisRunsLoginsAndLogouts) {
    // A log from an earlier run is laid down before the start; otherwise its deletion could not be
    // seen.
    QFile old(env.ProgramDir() + "/login.log");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("\"old\",\"x\",\"Login\"\r\n");
    old.close();
    Start(true);
    // The start only deletes. The file comes back with the first entry, so it must still be absent
    // here.
    EXPECT_FALSE(QFile::exists(users->LogFile())) << "deleted at every start";
    ASSERT_EQ(users->AddEx(User("Anna", "a")), 1);
    ASSERT_EQ(users->Login("Anna", "a"), 0);
    // The Logout line checked below names Anna although the current name is empty afterwards, so
    // the name has to be taken for the log before it is cleared.
    users->Logout();
    EXPECT_EQ(users->UserName(), QString());
    // One time text is compared with all three log lines, so the test relies on the clock giving
    // the same text until the end.
    const QString when = vb::GeneralDate(mdlFunLib::Now());
    EXPECT_EQ(LoginLog(), "\"" + when + "\",\"Anna\",\"Login\"\r\n\"" + when + "\",\"Anna\",\"Logout\"\r\n");
    // Ending with login on logs out once more, with nobody's name.
    users.reset();
    gUserList = nullptr;
    EXPECT_TRUE(QString::fromLatin1(FileBytes(env.ProgramDir() + "/login.log"))
                    .endsWith("\"" + when + "\",\"\",\"Logout\"\r\n"));
}

TEST_F(Users, MirrorFileHoldsFixedRecordsInNameOrderAndRebuildsTheTable) {
    Start(true);
    // Carl is added before Anna on purpose: the file must come out in name order, not in the order
    // of adding.
    ASSERT_EQ(users->AddEx(User("Carl", "c", 2, 1)), 1);
    ASSERT_EQ(users->AddEx(User("Anna", "a", 1, 4)), 1);
    // Five characters longer than the 40-byte name field, to show where the mirror cuts.
    const QString longName(45, u'L');
    clsUser bert = User("Bert", "b", 1, 3);
    bert.sAbbr = QStringLiteral("0123456789ABCDEFGHIJKL");  // cut by the table at 10
    ASSERT_EQ(users->AddEx(bert), 1);
    clsUser longUser = User("x", "l");
    longUser.sUserName = longName;
    ASSERT_EQ(users->AddEx(longUser), 1);

    const QByteArray file = FileBytes(database->UserFile());
    // A record is 88 bytes: name 40, abbreviation 20, password 20, then profession and class with
    // 4 each. Four users therefore give 352 bytes with no header.
    ASSERT_EQ(file.size(), 4 * 88);
    // The null entry stands for the long name, which sorts last and is compared as raw bytes,
    // since it fills its field without any blank.
    const char* order[] = {"Anna", "Bert", "Carl", nullptr};
    for (int i = 0; i < 4; ++i) {
        recording::FixedRecord rec(88);
        ASSERT_TRUE(rec.Load(vb::ByteSpan(reinterpret_cast<const uint8_t*>(file.constData()),
                                          static_cast<size_t>(file.size())),
                             i * 88));
        if (order[i]) {
            EXPECT_EQ(rec.Text(0, 40), QLatin1String(order[i]));
        } else {
            EXPECT_EQ(rec.Raw(0, 40), QByteArray(40, 'L')) << "cut at 40 bytes";
        }
        EXPECT_TRUE(db::IsPasswordHash(rec.Text(60, 20))) << i;
    }
    // Bert is record 1, so his abbreviation starts at 88 + 40 = 128. It shows the 10 characters
    // the table kept and 10 blanks up to the field's width.
    EXPECT_EQ(file.mid(88 + 40, 20), QByteArray("0123456789          ")) << "blank-filled";
    // These are Anna's numbers in record 0, stored with the low byte first: profession 4 at offset
    // 80 and class 1 at offset 84.
    EXPECT_EQ(file.mid(80, 4), QByteArray("\x04\0\0\0", 4)) << "profession before class";
    EXPECT_EQ(file.mid(84, 4), QByteArray("\x01\0\0\0", 4));

    // A rebuild throws the table away and loads it back from the file.
    ASSERT_TRUE(database->RebuildDB({}));
    clsUser back;
    back.sUserName = QStringLiteral("Bert");
    ASSERT_EQ(users->QueryEx(back), 1);
    EXPECT_EQ(back.nProfession, 3);
    EXPECT_EQ(back.sAbbr, QStringLiteral("0123456789"));
    EXPECT_EQ(users->Login("Carl", "c"), 0);
    // After the rebuild the table knows only what the file could hold, so this user now logs in
    // with 40 letters instead of 45. The password still fits because the hash was carried over
    // whole.
    EXPECT_EQ(users->Login(QString(40, u'L'), "l"), 0) << "the cut name";
    EXPECT_EQ(FileBytes(database->UserFile()).size(), 4 * 88);
}

// Users.100 of an older station: Dora and Emil with clear passwords, and a tail shorter than a
// record (200 bytes).
void WriteOlderMirror(const QString& sFile) {
    QByteArray old;
    const struct {
        const char* name;
        const char* password;
    } rows[] = {{"Dora", "dora-pw"}, {"Emil", "1234567890"}};
    for (const auto& r : rows) {
        // The offsets must match the 88-byte layout that the mirror test checks. Only the password
        // field differs from a current file, holding clear text where a hash belongs.
        recording::FixedRecord rec(88);
        rec.SetText(0, 40, QLatin1String(r.name));
        rec.SetText(40, 20, QString());
        rec.SetText(60, 20, QLatin1String(r.password));
        rec.SetLong(80, 2);
        rec.SetLong(84, 1);
        old += rec.Bytes();
    }
    // Two records make 176 bytes, and these 24 bring the file to 200. A loader that rounded up
    // would make a third user out of them.
    old += QByteArray(24, 'Z');
    // One caller writes the file before any start has made the archive folder, so the folder is
    // created here.
    QDir().mkpath(QFileInfo(sFile).path());
    QFile f(sFile);
    // A failed assertion in a helper ends only the helper; the calling test goes on without the
    // file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old);
}

TEST_F(Users, AnOlderMirrorWithClearPasswordsIsHashedOnLoadAndItsTailDropped) {
    Start(true);
    // The start comes first because the path is asked of the database; the file is then replaced
    // under the running station and read by the rebuild.
    WriteOlderMirror(database->UserFile());

    ASSERT_TRUE(database->RebuildDB({}));
    EXPECT_EQ(users->Login("Dora", "dora-pw"), 0);
    EXPECT_EQ(users->Login("Emil", "1234567890"), 0);
    // Loading also writes the mirror anew, which is why both the clear passwords and the partial
    // record must be gone from it.
    const QByteArray mirror = FileBytes(database->UserFile());
    EXPECT_EQ(mirror.size(), 2 * 88) << "the partial record is gone";
    EXPECT_FALSE(mirror.contains("dora-pw"));
    EXPECT_FALSE(FileBytes(database->sDBPath + "/exam.sqlite").contains("dora-pw"));
}

TEST_F(Users, AClearPasswordInAnOlderTableIsHashedAtTheNextStart) {
    Start(true);
    // The user list and the database are closed before the table is changed from outside, and the
    // global pointer is cleared so that it does not refer to a destroyed list.
    users.reset();
    gUserList = nullptr;
    database.reset();
    {
        auto link = db::MakeQtLink(0);
        ASSERT_TRUE(link->Open("Data Source=" + env.DataDir() + "/fmfiles/exam.sqlite", 5));
        // Writing the row by SQL bypasses AddEx, which is how a clear password gets into the table
        // at all.
        ASSERT_TRUE(link->Exec("Insert Into UserInfo Values ('Fred','F','fred1',1,4)"));
        link->Close();
    }
    Start(true);
    clsUser fred;
    fred.sUserName = QStringLiteral("Fred");
    ASSERT_EQ(users->QueryEx(fred), 1);
    EXPECT_TRUE(db::IsPasswordHash(fred.sPassword));
    EXPECT_EQ(users->Login("Fred", "fred1"), 0);
    EXPECT_FALSE(FileBytes(database->UserFile()).contains("fred1"));
}

TEST_F(Users, NoPasswordTextIsStoredOrWrittenAnywhere) {
    Start(true);
    const QString secret = QStringLiteral("Zq7secret");
    ASSERT_EQ(users->AddEx(User("Gina", "Zq7secret")), 1);
    // The rename passes the password as text again, so EditEx has to hash it just as AddEx does.
    clsUser edited = User("Gina2", "Zq7secret");
    QString old = QStringLiteral("Gina");
    ASSERT_EQ(users->EditEx(edited, old), 1);
    ASSERT_EQ(users->Login("Gina2", secret), 0);
    // A refused login and a Service login are included so that the logs also get their chance to
    // leak a password.
    EXPECT_EQ(users->Login("Gina2", "nope"), cltUser::kWrongPassword);
    ASSERT_EQ(users->Login("Service", conSetupPassword), 0);
    users->Logout();
    // Everything is closed before the files are read, so that the search sees what the station
    // leaves on disk.
    users.reset();
    gUserList = nullptr;
    database.reset();
    gDB = nullptr;
    const QStringList files = {env.DataDir() + "/fmfiles/exam.sqlite", env.DataDir() + "/fmfiles/Users.100",
                               env.ProgramDir() + "/login.log", mdlFunLib::ErrorLogFile()};
    for (const QString& f : files) {
        const QByteArray bytes = FileBytes(f);
        EXPECT_FALSE(bytes.contains(secret.toLatin1())) << f.toStdString();
        // Base64 is searched as well, because a password merely encoded would escape the plain
        // search.
        EXPECT_FALSE(bytes.contains(secret.toUtf8().toBase64())) << f.toStdString();
    }
    EXPECT_FALSE(FileBytes(env.DataDir() + "/fmfiles/Users.100").contains(conSetupPassword.toLatin1()));
}

TEST_F(Users, NameListsAndSignaturePictures) {
    Start(true);
    ASSERT_EQ(users->AddEx(User("Zoe", "z", 1, 4)), 1);
    ASSERT_EQ(users->AddEx(User("Adam", "a", 2, 1)), 1);
    db::ComboItems all, doctors, none;
    // The return value counts table users only: 2, although the list has 3 entries with Service at
    // the end. Profession 0 selects everyone.
    EXPECT_EQ(users->GetNameList(all, 0, true), 2);
    ASSERT_EQ(all.items.size(), 3U);
    EXPECT_EQ(all.items[0].first, QStringLiteral("Adam"));
    EXPECT_EQ(all.items[2].first, QStringLiteral("Service"));
    EXPECT_EQ(users->GetNameList(doctors, 4, true), 1);
    EXPECT_EQ(doctors.items.size(), 1U) << "the service account only with every profession";

    // An empty file is enough, since the list below reports the picture's path without needing an
    // image in it.
    QFile pic(database->sSignatureFolder + "/Zoe.bmp");
    ASSERT_TRUE(pic.open(QIODevice::WriteOnly));
    pic.close();
    db::ListRows list;
    EXPECT_EQ(users->GetAllList(list), 2);
    ASSERT_EQ(list.rows.size(), 2U);
    // The columns are name, abbreviation, profession, class and signature path. Adam was added
    // with class 2 and profession 1, which read Administrator and Nurse; his last column is empty
    // because he has no picture.
    EXPECT_EQ(list.rows[0], (QStringList{"Adam", "Ada", "Nurse", "Administrator", ""}));
    EXPECT_EQ(list.rows[1], (QStringList{"Zoe", "Zoe", "Doctor", "Operator", pic.fileName()}));
    EXPECT_EQ(users->GetSignatureFile(QString()), QString());
    // A name that would lead out of the signature folder gets no path at all.
    EXPECT_EQ(users->GetSignatureFile("../x"), QString());
    ASSERT_EQ(users->DelEx("Zoe"), 1);
    EXPECT_EQ(FileBytes(database->UserFile()).size(), 88);
    EXPECT_FALSE(pic.exists()) << "a deleted account's signature goes with it";
}

// Connection strings, signatures and who logged in when are for the station's account alone: made
// owner-only at every start, also when an older run or a hand left them readable to all.
TEST_F(Users, FilesWithSecretsOrPersonalDataAreOwnerOnly) {
    Start(true);
    const QString cfg = env.ProgramDir() + "/db.cfg";
    const QString folder = database->sSignatureFolder;
    QFile pic(folder + "/Zoe.bmp");
    ASSERT_TRUE(pic.open(QIODevice::WriteOnly));
    pic.close();
    const auto all =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(cfg, all));
    ASSERT_TRUE(QFile::setPermissions(pic.fileName(), all));
    // The folder also gets the execute bits, making it 0755, since a folder cannot be entered
    // without them.
    ASSERT_TRUE(QFile::setPermissions(
        folder, all | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    // Confirms that the wider mode really took effect; otherwise finding 0600 later would prove
    // nothing.
    ASSERT_EQ(testsupport::FileMode(cfg), 0644);
    // The fixture's teardown is called by hand to end the first run and is called again by the
    // test framework at the end, so it must bear being run twice.
    TearDown();
    Start(true);
    EXPECT_EQ(testsupport::FileMode(cfg), 0600);
    EXPECT_EQ(testsupport::FileMode(folder), 0700);
    EXPECT_EQ(testsupport::FileMode(pic.fileName()), 0600);
    ASSERT_EQ(users->AddEx(User("Anna", "a")), 1);
    ASSERT_EQ(users->Login("Anna", "a"), 0);
    // The log is checked only after a login, because the start deletes it and the first entry
    // creates it.
    EXPECT_EQ(testsupport::FileMode(users->LogFile()), 0600);
}

// A new station takes over an older one's archive folder: the new database loads the users of its
// Users.100 and the exams of its traces, and the first user added keeps the others in the mirror.
TEST_F(Users, ANewDatabaseBesideAnOlderArchiveKeepsItsUsersAndExams) {
    // The path is put together by hand, as there is no database object yet to ask for it.
    const QString archive = env.DataDir() + "/fmfiles";
    WriteOlderMirror(archive + "/Users.100");
    {
        clsCTG ctg;
        clsEventList events;
        clsExamInfo exam;
        exam.sName = QStringLiteral("Vera");
        exam.tStart = vb::MakeDate(2023, 11, 30, 8, 0, 0);
        clsTrc trc;
        trc.SetCTG(ctg);
        trc.SetEventList(events);
        trc.SetExamInfo(exam);
        ASSERT_TRUE(QDir().mkpath(archive + "/2023/11"));
        // The 7 at the front of the file name is the exam number looked up below, and the year and
        // month folders become part of the stored path.
        ASSERT_TRUE(trc.SaveToFile(archive + "/2023/11/7-Vera-20231130.trc"));
    }
    Start(true);
    ASSERT_TRUE(database->bInitOK);
    EXPECT_EQ(users->Login("Dora", "dora-pw"), 0);
    EXPECT_EQ(users->Login("Emil", "1234567890"), 0);
    // The row keeps the number its file's name carries.
    clsExamInfo row;
    ASSERT_TRUE(database->Exam_GetOne(7, row));
    EXPECT_EQ(row.sName, QStringLiteral("Vera"));
    // The stored path is relative to the archive and has no extension.
    EXPECT_EQ(row.sFilePath, QStringLiteral("2023/11/7-Vera-20231130"));
    ASSERT_EQ(users->AddEx(User("Gina", "gina-pw")), 1);
    // Two loaded users and Gina make 264 bytes. Had the older users not reached the table first,
    // adding Gina would have rewritten the mirror with her record alone.
    EXPECT_EQ(FileBytes(database->UserFile()).size(), 3 * 88);
    EXPECT_FALSE(FileBytes(database->UserFile()).contains("dora-pw"));

    // The next start finds its own database and rebuilds nothing.
    users.reset();
    gUserList = nullptr;
    database.reset();
    Start(true);
    EXPECT_EQ(users->Login("Gina", "gina-pw"), 0);
    EXPECT_EQ(FileBytes(database->UserFile()).size(), 3 * 88);
}

}  // namespace
