#pragma once
// Passwords are never kept in the clear: the user table and Users.100 hold a salted PBKDF2 hash in
// a 20-character text that fits the file's password field. Its first character names the number
// of rounds ("$" the older, cheaper count; "%" the current one), and it is 20 characters long,
// which no password of the old clear form (at most 10 characters) can be.
#include <QString>

namespace db {

inline constexpr int kPasswordHashLen = 20;

// A new hash of the clear text in the current form, with a fresh random salt.
[[nodiscard]] QString HashPassword(const QString& sClear);
// The text is in a hash form, current or older (and not an old clear password).
[[nodiscard]] bool IsPasswordHash(const QString& sStored);
// What is stored is not the current hash form: after a successful check it is hashed anew.
[[nodiscard]] bool NeedsRehash(const QString& sStored);
// The stored form of a text: a hash stays as it is, a clear text is hashed.
[[nodiscard]] QString StoredPassword(const QString& sText);
// The clear text matches what is stored (a hash, or an old clear password), compared in constant
// time.
[[nodiscard]] bool CheckPassword(const QString& sClear, const QString& sStored);
// Two texts compared in a time that does not depend on where they differ.
[[nodiscard]] bool SameText(const QString& a, const QString& b);

}  // namespace db
