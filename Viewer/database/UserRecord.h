#pragma once
// One row of the user table as the database object reads and writes it; the user list's clsUser
// is one of these.
#include <QString>
#include <cstdint>

namespace db {

struct UserRecord {
    QString sUserName;
    QString sAbbr;
    QString sPassword;  // a hash (see PasswordHash.h); a clear text given to Add or Update is hashed
    int32_t nClass = 0;
    int32_t nProfession = 1;
};

}  // namespace db
