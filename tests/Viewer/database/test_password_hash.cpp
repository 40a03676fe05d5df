// The stored password forms: the current hash, the older cheaper hash (still accepted, replaced at
// the next login) and an old clear text, each compared as a whole.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QPasswordDigestor>

#include "Viewer/database/PasswordHash.h"

namespace {

// The hash form stations wrote before the rounds were raised: "$", salt, key of 20,000 rounds.
QString OlderHash(const QString& sClear) {
    // Six salt bytes give 8 base64 characters and the 8-byte key gives 11 without its "=", so with
    // the "$" the result has 1 + 8 + 11 = 20 characters. A salt of another length would change
    // that and fail the size assertion below.
    const QByteArray salt("sixby6");
    constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, sClear.toUtf8(), salt, 20000, 8);
    return QStringLiteral("$") + QString::fromLatin1(salt.toBase64(b64)) + QString::fromLatin1(key.toBase64(b64));
}

TEST(PasswordHash, EachStoredFormIsComparedWhole) {
    const QString current = db::HashPassword(QStringLiteral("secret"));
    const QString older = OlderHash(QStringLiteral("secret"));
    // Checked first with ASSERT, because an older hash of another length would make the "older
    // hash" rows below meaningless.
    ASSERT_EQ(older.size(), db::kPasswordHashLen);
    // Each form is tried with the right text and with near misses. The prefix rows catch a
    // comparison that stops at the end of the shorter text, and the last two rows show that an
    // empty stored password is matched by an empty entry and not by "a".
    const struct {
        const char* what;
        QString clear, stored;
        bool match;
    } cases[] = {
        {"current hash", "secret", current, true},
        {"current hash, prefix", "secre", current, false},
        {"current hash, longer", "secrets", current, false},
        {"current hash, empty", "", current, false},
        {"older hash", "secret", older, true},
        {"older hash, prefix", "secre", older, false},
        {"clear text", "abc", "abc", true},
        {"clear text, prefix", "ab", "abc", false},
        {"clear text, empty", "", "abc", false},
        {"clear text, longer", "abcd", "abc", false},
        {"clear text, other case", "ABC", "abc", false},
        {"empty clear text", "", "", true},
        {"empty clear text, any", "a", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(db::CheckPassword(c.clear, c.stored), c.match) << c.what;
}

TEST(PasswordHash, TheCurrentFormIsMarkedAndTheOthersAreHashedAnew) {
    const QString current = db::HashPassword(QStringLiteral("pw"));
    EXPECT_EQ(current.size(), db::kPasswordHashLen);
    EXPECT_TRUE(current.startsWith(u'%'));
    EXPECT_NE(current, db::HashPassword(QStringLiteral("pw"))) << "a fresh salt each time";
    const QString older = OlderHash(QStringLiteral("pw"));
    // The columns are the stored text, whether it counts as a hash, and whether it must be hashed
    // anew. The older form is the one with both true: recognised as a hash, yet due for
    // replacement.
    for (const auto& [stored, hash, rehash] :
         {std::tuple{current, true, false}, std::tuple{older, true, true},
          std::tuple{QStringLiteral("pw"), false, true}}) {
        EXPECT_EQ(db::IsPasswordHash(stored), hash) << stored.toStdString();
        EXPECT_EQ(db::NeedsRehash(stored), rehash) << stored.toStdString();
        // StoredPassword leaves both hash forms untouched, so it does not upgrade the older one,
        // while the clear "pw" has to come back changed.
        EXPECT_EQ(db::StoredPassword(stored) == stored, hash) << "a hash is stored as it is";
    }
}

}  // namespace
