// The user mirror file Users.100 (88-byte records). Every whole record is a user whose texts fit
// their fields. A file of a few users with distinct names and hashed passwords is loaded into the
// user table and the mirror written again from it: the same users come back, each abbreviation
// cut to the table's width.
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <set>

#include "Viewer/database/PasswordHash.h"
#include "Viewer/database/UserRecord.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/recording/FixedRecord.h"
#include "fuzz/FuzzDb.h"
#include "fuzz/FuzzEnv.h"

namespace {

constexpr size_t kRecordLen = 88;
constexpr qsizetype kAbbrWidth = 10;  // the table's sAbbr column

// What the file holds of an abbreviation that went through the table.
QString AbbrAfterTable(const QString& s) {
    recording::FixedRecord r(20);
    r.SetText(0, 20, s.left(kAbbrWidth));
    return r.Text(0, 20);
}

bool ByName(const db::UserRecord& a, const db::UserRecord& b) {
    return a.sUserName < b.sUserName;
}

std::vector<db::UserRecord> ReadBack(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fuzz::Fail("the written mirror cannot be read", __FILE__, __LINE__);
    return clsDB::ReadUserFile(f.readAll());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Env& env = fuzz::Env::Get();
    const QByteArray bytes = fuzz::Bytes(data, size);
    std::vector<db::UserRecord> users = clsDB::ReadUserFile(bytes);
    FUZZ_CHECK(users.size() == size / kRecordLen);
    for (const db::UserRecord& u : users)
        FUZZ_CHECK(u.sUserName.size() <= 40 && u.sAbbr.size() <= 20 && u.sPassword.size() <= 20);

    std::set<QString> names;
    for (const db::UserRecord& u : users) names.insert(u.sUserName);
    // A clear password costs a deliberately slow hash (about a second here) on its way into the
    // table: the round trip takes small files whose passwords are all in the hash form. The hashing
    // of clear ones has its own tests.
    const bool hashed = std::all_of(users.begin(), users.end(),
                                    [](const db::UserRecord& u) { return db::IsPasswordHash(u.sPassword); });
    if (users.empty() || users.size() > 3 || names.size() != users.size() || !hashed) return 0;

    clsDB& db = fuzz::Database();
    QSqlQuery q(fuzz::RawConnection());
    FUZZ_CHECK(q.exec(QStringLiteral("Delete From UserInfo")));
    q.finish();
    QFile::remove(db.UserFile());
    {
        QFile f(db.UserFile());
        FUZZ_CHECK(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    FUZZ_CHECK(db.User_LoadFile());
    FUZZ_CHECK(db.User_SaveFile());
    std::vector<db::UserRecord> back = ReadBack(db.UserFile());
    FUZZ_CHECK(back.size() == users.size());
    std::sort(users.begin(), users.end(), ByName);
    std::sort(back.begin(), back.end(), ByName);
    for (size_t i = 0; i < users.size(); ++i) {
        const db::UserRecord& a = users[i];
        const db::UserRecord& b = back[i];
        FUZZ_CHECK(a.sUserName == b.sUserName);
        FUZZ_CHECK(AbbrAfterTable(a.sAbbr) == b.sAbbr);
        FUZZ_CHECK(a.nClass == b.nClass && a.nProfession == b.nProfession);
        FUZZ_CHECK(a.sPassword == b.sPassword);
    }
    env.ClearLog();
    return 0;
}
