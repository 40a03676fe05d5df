// The user table and its mirror file Users.100 (88-byte records in name order: name 40, abbreviation
// 20, password 20 bytes in the code page, blank-filled; profession and class as 32-bit numbers).
// Passwords are stored only as hashes; a clear one met in an older table or file is hashed.
#include <QFile>
#include <QSqlRecord>
#include <algorithm>

#include "Viewer/database/PasswordHash.h"
#include "Viewer/database/UserRecord.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/recording/FixedRecord.h"
#include "common/funlib/OwnerOnly.h"
#include "common/funlib/PlainFile.h"
#include "common/funlib/WholeFile.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/vb/Bytes.h"

namespace {

// The fields adjoin without gaps: 0+40=40, 40+20=60, 60+20=80, 80+4=84, 84+4=88. The mirror has no
// header or version, so changing a width or an offset makes files already written read wrongly.
constexpr qsizetype kRecordLen = 88;
constexpr qsizetype kNameAt = 0, kNameLen = 40;
constexpr qsizetype kAbbrAt = 40, kAbbrLen = 20;
constexpr qsizetype kPasswordAt = 60, kPasswordLen = 20;
constexpr qsizetype kProfessionAt = 80, kClassAt = 84;
// Widths of the table's text columns.
constexpr int kNameWidth = 60, kAbbrWidth = 10;

// A null QString is bound as SQL NULL, which the NOT NULL on sName refuses; an empty string that
// is not null is stored as text.
QString NonNull(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

// The order has to match the columns of kInsert, with class before profession, the reverse of the
// mirror record. Name and abbreviation are cut to the column widths first, so an overlong entry is
// shortened here and not left to the database to refuse or cut.
QVariantList UserValues(const db::UserRecord& u) {
    return {NonNull(vb::LeftText(u.sUserName, kNameWidth)), NonNull(vb::LeftText(u.sAbbr, kAbbrWidth)),
            db::StoredPassword(u.sPassword), u.nClass, u.nProfession};
}

const QString kInsert =
    QStringLiteral("Insert Into UserInfo (sName,sAbbr,sPassword,nClass,nProfession) Values (?,?,?,?,?)");

}  // namespace

// Profession 0 lists every user. The result 0 stands for an empty list as well as a failed opening
// or query, so a caller cannot tell them apart by it. The sink is filled only after the operation
// has ended.
int32_t clsDB::User_GetNameList(db::ComboSink& cbo, int32_t nProfession) {
    if (!OpenConnect()) return 0;
    db::Rows rows;
    const QString order = QStringLiteral(" Order By ") + TextOrder(QStringLiteral("sName"));
    const bool ok = nProfession == 0
                        ? Run(QStringLiteral("Select sName From UserInfo") + order, {}, &rows)
                        : Run(QStringLiteral("Select sName From UserInfo Where nProfession=?") + order,
                              {nProfession}, &rows);
    if (!ok) Fail(QStringLiteral("clsDB.User_GetNameList"), LangStr(281));
    EndOperation();
    if (!ok) return 0;
    for (const QSqlRecord& r : rows) cbo.AddItem(r.value(0).toString(), 0);
    return static_cast<int32_t>(rows.size());
}

// Both name callbacks run once per row, after EndOperation, on rows already held in memory. As in
// User_GetNameList, 0 means either no users or a failure.
int32_t clsDB::User_GetAllList(db::ListSink& lsv, const std::function<QString(int32_t)>& professionName,
                               const std::function<QString(int32_t)>& className) {
    if (!OpenConnect()) return 0;
    db::Rows rows;
    const bool ok = Run(QStringLiteral("Select sName, sAbbr, nProfession, nClass From UserInfo Order By ") +
                            TextOrder(QStringLiteral("sName")),
                        {}, &rows);
    if (!ok) Fail(QStringLiteral("clsDB.User_GetAllList"), LangStr(281));
    EndOperation();
    if (!ok) return 0;
    for (const QSqlRecord& r : rows)
        lsv.AddRow({r.value(0).toString(), r.value(1).toString(), professionName(r.value(2).toInt()),
                    className(r.value(3).toInt())},
                   true);
    return static_cast<int32_t>(rows.size());
}

// The result speaks for the table alone: a mirror that could not be written is logged by
// User_SaveFile and still gives 1. The save opens an operation of its own, so it comes after this
// one has ended.
int32_t clsDB::User_Add(const db::UserRecord& user) {
    if (!OpenConnect()) return 0;
    const bool ok = Run(kInsert, UserValues(user));
    if (!ok) Fail(QStringLiteral("clsDB.User_Add"), LangStr(282));
    EndOperation();
    if (ok) (void)User_SaveFile();
    return ok ? 1 : 0;
}

// sOldUserName is input and output: when empty it takes the name in the record, and keeps it even
// if the opening then fails. The result 1 means the statement ran, not that a row had the old
// name.
int32_t clsDB::User_Update(const db::UserRecord& user, QString& sOldUserName) {
    if (sOldUserName.isEmpty()) sOldUserName = user.sUserName;
    if (!OpenConnect()) return 0;
    // Example: {"Ann", "A", hash, 2, 1} becomes {"A", "Ann", hash, 2, 1} after the move, and the
    // old name is appended last for the Where.
    QVariantList values = UserValues(user);
    values.move(1, 0);  // sAbbr, sName, ... as the statement names them
    values << sOldUserName;
    const bool ok =
        Run(QStringLiteral(
                "Update UserInfo Set sAbbr=?, sName=?, sPassword=?, nClass=?, nProfession=? Where sName=?"),
            values);
    if (!ok) Fail(QStringLiteral("clsDB.User_Update"), LangStr(284));
    EndOperation();
    if (ok) (void)User_SaveFile();
    return ok ? 1 : 0;
}

// The table has no unique key on sName, so every row with this name goes. A name that matches
// nothing also gives 1.
int32_t clsDB::User_Del(const QString& sUserName) {
    if (!OpenConnect()) return 0;
    const bool ok = Run(QStringLiteral("Delete From UserInfo Where sName=?"), {sUserName});
    if (!ok) Fail(QStringLiteral("clsDB.User_Del"), LangStr(283));
    EndOperation();
    if (ok) (void)User_SaveFile();
    return ok ? 1 : 0;
}

// Gives 1 when found, 0 when no such user exists and -1 on failure. The record is both question
// and answer: only its name is read, and it stays untouched unless the result is 1. sPassword then
// holds the value as the table stores it.
int32_t clsDB::User_Query(db::UserRecord& user) {
    if (!OpenConnect()) return -1;
    db::Rows rows;
    const bool ok =
        Run(QStringLiteral("Select sName, sAbbr, sPassword, nClass, nProfession From UserInfo Where ") +
                TextEquals(QStringLiteral("sName")) + QStringLiteral(" Order By sName"),
            {user.sUserName}, &rows, 1);
    if (!ok) Fail(QStringLiteral("clsDB.User_Query"), LangStr(281));
    EndOperation();
    if (!ok) return -1;
    if (rows.empty()) return 0;
    const QSqlRecord& r = rows.front();
    user.sUserName = r.value(0).toString();
    user.sAbbr = r.value(1).toString();
    user.sPassword = r.value(2).toString();
    user.nClass = r.value(3).toInt();
    user.nProfession = r.value(4).toInt();
    return 1;
}

// Rebuilds the whole mirror from the table, so the callers change the table first and end their
// operation before calling. An empty table gives an empty file; three users give 3 * 88 = 264
// bytes.
bool clsDB::User_SaveFile() {
    if (!OpenConnect()) return false;
    db::Rows rows;
    const bool ok =
        Run(QStringLiteral("Select sName, sAbbr, sPassword, nProfession, nClass From UserInfo Order By ") +
                TextOrder(QStringLiteral("sName")),
            {}, &rows);
    EndOperation();
    if (!ok) {
        mdlFunLib::LogError(QStringLiteral("clsDB.User_SaveFile"), QString(), 0, {0, m_link->LastError()});
        return false;
    }
    QByteArray out;
    for (const QSqlRecord& r : rows) {
        recording::FixedRecord rec(kRecordLen);
        rec.SetText(kNameAt, kNameLen, r.value(0).toString());
        rec.SetText(kAbbrAt, kAbbrLen, r.value(1).toString());
        // A password still clear in the table goes into the file hashed, while the table row
        // itself is left as it is.
        rec.SetText(kPasswordAt, kPasswordLen, db::StoredPassword(r.value(2).toString()));
        rec.SetLong(kProfessionAt, r.value(3).toInt());
        rec.SetLong(kClassAt, r.value(4).toInt());
        out += rec.Bytes();
    }
    // Written whole or not at all: a failed save leaves the mirror as it was.
    // The archive folder may be written by others: a link planted at the name is replaced.
    QString sWhy;
    if (!mdlFunLib::WriteWhole(m_sUserFile, out, &sWhy, 0600)) {
        mdlFunLib::LogError(QStringLiteral("clsDB.User_SaveFile"), QString(), 0,
                            {0, m_sUserFile + QStringLiteral(" : write fail! ") + sWhy});
        return false;
    }
    return true;
}

// With 200 bytes, records are read at 0 and 88; the next would end at 264, so the last 24 bytes
// are ignored and two users result.
std::vector<db::UserRecord> clsDB::ReadUserFile(const QByteArray& bytes) {
    std::vector<db::UserRecord> users;
    // Whole records only: a shorter tail is not a user.
    for (qsizetype at = 0; at + kRecordLen <= bytes.size(); at += kRecordLen) {
        recording::FixedRecord rec(kRecordLen);
        if (!rec.Load(vb::ByteSpan(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                   static_cast<size_t>(bytes.size())),
                      at))
            break;
        db::UserRecord u;
        u.sUserName = rec.Text(kNameAt, kNameLen);
        u.sAbbr = rec.Text(kAbbrAt, kAbbrLen);
        // Passed on exactly as the file holds it, because LoadUserRows has to see whether it was
        // clear.
        u.sPassword = rec.Text(kPasswordAt, kPasswordLen);
        u.nProfession = rec.Long(kProfessionAt);
        u.nClass = rec.Long(kClassAt);
        users.push_back(u);
    }
    return users;
}

// The mirror is rewritten only after a complete load. After a partial one the table may lack users
// that only the file still holds, and saving would lose them.
bool clsDB::User_LoadFile() {
    bool clear = false;
    const bool ok = LoadUserRows(&clear);
    // The mirror of an older station held clear passwords: it is written again from the table.
    if (ok && clear) (void)User_SaveFile();
    return ok;
}

// Adds the file's users to whatever the table already holds; nothing is deleted first. bClear
// reports on the passwords as read from the file, not on the hashed values inserted.
bool clsDB::LoadUserRows(bool* bClear) {
    *bClear = false;
    if (!OpenConnect()) return false;
    QFile f(m_sUserFile);
    if (!f.exists()) {
        // A missing mirror is made empty and loads nothing.
        (void)mdlFunLib::OwnerOnlyFile(m_sUserFile, true);
        EndOperation();
        return true;
    }
    if (!mdlFunLib::OpenPlainFile(m_sUserFile, f)) {
        EndOperation();
        mdlFunLib::LogError(QStringLiteral("clsDB.User_LoadFile"), QString(), 0,
                            {0, m_sUserFile + QStringLiteral(" : read fail!")});
        return false;
    }
    const std::vector<db::UserRecord> users = ReadUserFile(f.readAll());
    bool ok = true;
    // The first insert that fails ends the loop, and the load as a whole counts as failed.
    for (const db::UserRecord& u : users) {
        // An old clear password is hashed on its way into the table.
        if (!Run(kInsert, UserValues(u))) {
            ok = false;
            break;
        }
    }
    if (!ok)
        mdlFunLib::LogError(QStringLiteral("clsDB.User_LoadFile"), QString(), 0, {0, m_link->LastError()});
    EndOperation();
    *bClear = std::any_of(users.begin(), users.end(),
                          [](const db::UserRecord& u) { return !db::IsPasswordHash(u.sPassword); });
    return ok;
}

// Can be repeated without harm: hashed rows are skipped, and a run that changes nothing does not
// write the mirror.
void clsDB::HashClearPasswords() {
    if (!OpenConnect()) return;
    db::Rows rows;
    bool changed = false;
    if (Run(QStringLiteral("Select sName, sPassword From UserInfo"), {}, &rows)) {
        for (const QSqlRecord& r : rows) {
            const QString stored = r.value(1).toString();
            if (db::IsPasswordHash(stored)) continue;
            // Run stands left of the || on purpose: with changed first, short-circuiting would
            // skip every update after the first success. One failed update does not stop the
            // others.
            changed = Run(QStringLiteral("Update UserInfo Set sPassword=? Where sName=?"),
                          {db::HashPassword(stored), r.value(0).toString()}) ||
                      changed;
        }
    }
    EndOperation();
    if (changed) (void)User_SaveFile();
}
