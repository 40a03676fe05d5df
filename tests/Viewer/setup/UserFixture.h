/*
 * Gives each test its own user list and database and publishes them through the globals gUserList
 * and gDB, which do not own them. A test calls Start itself, because nothing here does so
 * beforehand, and may then use the list, build entries with User and read the log with LoginLog.
 * TearDown takes everything apart again, so no later test finds a pointer to a destroyed object.
 */
#pragma once
// A user list over a real embedded database in a temporary program folder and archive.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "Viewer/database/clsDB.h"
#include "Viewer/setup/cltUser.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace usertest {

// A file that cannot be opened gives the same empty result as an empty one, so an empty result
// does not prove that the file exists.
inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Users : public ::testing::Test {
protected:
    // Login on or off (AppAttr/nClassifiedUser), then the database and the user list.
    void Start(bool bLoginOn) {
        // Stored before either object is built, so whatever they read while being constructed
        // already finds this value. On is "-1", not "1".
        mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nClassifiedUser", bLoginOn ? "-1" : "0");
        database = std::make_unique<clsDB>();
        gDB = database.get();
        users = std::make_unique<cltUser>();
        gUserList = users.get();
    }
    void TearDown() override {
        // The list goes first, while gDB still points to a live database. Without a Start both
        // resets do nothing.
        users.reset();
        gUserList = nullptr;
        database.reset();
        gDB = nullptr;
    }
    // Only fills in a record; adding it to the list is left to the test.
    static clsUser User(const char* name, const char* password, int32_t nClass = 1, int32_t nProfession = 4) {
        clsUser u;
        u.sUserName = QString::fromUtf8(name);
        // "Anna" gives "Ann", and a shorter name is taken whole. Names with the same first three
        // characters get the same abbreviation.
        u.sAbbr = u.sUserName.left(3);
        u.sPassword = QString::fromUtf8(password);
        u.nClass = nClass;
        u.nProfession = nProfession;
        return u;
    }
    // Needs Start first, since it goes through users. The file is read anew on each call, and each
    // byte becomes one character.
    [[nodiscard]] QString LoginLog() const { return QString::fromLatin1(FileBytes(users->LogFile())); }

    // Declared ahead of the database and the list, so the environment, clock and texts are
    // constructed before them and destroyed after them.
    testsupport::TestEnv env{true};
    testsupport::FakeClock clock{QDateTime(QDate(2024, 6, 2), QTime(10, 0, 0))};
    testsupport::ScopedLang lang{{1, "OK"},
                                 {2, "Cancel"},
                                 {70, "Login"},
                                 {350, "User name"},
                                 {25, "Please enter a value."},
                                 {285, "Names may not contain these characters:"},
                                 {351, "Password"},
                                 {352, "Class"},
                                 {607, "Profession"},
                                 {608, "Signature"},
                                 {609, "The signature picture cannot be read."},
                                 {611, "User"},
                                 {8, "Add"},
                                 {9, "Delete"},
                                 {10, "Edit"},
                                 {273, "Delete it?"},
                                 {349, "Abbreviation"},
                                 {610, "Users"},
                                 {614, "No more user accounts can be added."},
                                 {615, "This name is reserved or already in use."},
                                 {616, "You cannot delete the user who is logged in."},
                                 {963, "No password"},
                                 {353, "The password is wrong."},
                                 {29, "Maximum length in characters: "},
                                 {602, "Nurse"},
                                 {603, "Midwife"},
                                 {604, "Technologist"},
                                 {605, "Doctor"},
                                 {606, "Service"},
                                 {612, "Operator"},
                                 {613, "Administrator"}};
    std::unique_ptr<clsDB> database;
    std::unique_ptr<cltUser> users;
};

}  // namespace usertest
