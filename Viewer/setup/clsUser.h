#pragma once
// One user account: name, abbreviation, password (as stored: a hash), class 0..3, profession 1..5.
#include "Viewer/database/UserRecord.h"

class clsUser : public db::UserRecord {
public:
    clsUser() { ResetUser(); }
    // Empty texts, class 0, profession 1.
    void ResetUser() { static_cast<db::UserRecord&>(*this) = db::UserRecord(); }
    void Equal(const clsUser& NewUser) { *this = NewUser; }
};
