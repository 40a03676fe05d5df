/*
 * Makes and checks stored password texts with PBKDF2 over SHA-256. RoundsOf decides how a stored
 * text is treated: its marker gives the round count, and 0 sends CheckPassword to a plain text
 * comparison. For a hash, the salt is cut back out of the text and the key derived again with the
 * same rounds, so a marker's count must not change while hashes made with it are stored.
 */
#include "Viewer/database/PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace db {

namespace {

// Marker, 6 bytes of salt and 8 bytes of key, base64url without padding: 1 + 8 + 11 = 20.
constexpr int kSaltBytes = 6;
constexpr int kKeyBytes = 8;
// Six bytes are 48 bits, exactly 8 characters of 6 bits, so salt and key split at a fixed place.
constexpr int kSaltChars = 8;
constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// The marker names the rounds; a login can afford about a quarter second for the current count.
struct Form {
    QChar marker;
    int rounds;
};
constexpr Form kOlder{u'$', 20000};
constexpr Form kCurrent{u'%', 100000};

QByteArray Derive(const QString& sClear, const QByteArray& salt, int nRounds) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, sClear.toUtf8(), salt, nRounds,
                                              kKeyBytes);
}

bool SameBytes(const QByteArray& a, const QByteArray& b) {
    // Unequal lengths set bits here: for 3 and 4 bytes, 3 ^ 4 = 7, so a shared prefix is not
    // enough. The loop has no early exit.
    unsigned diff = static_cast<unsigned>(a.size() ^ b.size());
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        diff |= static_cast<unsigned>(static_cast<uint8_t>(a[i]) ^ static_cast<uint8_t>(b[i]));
    return diff == 0;
}

// The rounds of a stored hash; 0 for a text that is no hash.
int RoundsOf(const QString& sStored) {
    if (sStored.size() != kPasswordHashLen) return 0;
    int rounds = 0;
    for (const Form& f : {kOlder, kCurrent})
        if (sStored.front() == f.marker) rounds = f.rounds;
    if (rounds == 0) return 0;
    for (qsizetype i = 1; i < sStored.size(); ++i) {
        const QChar c = sStored[i];
        // isLetterOrNumber also accepts letters outside ASCII, which base64url does not have,
        // hence the limit of 128.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_') return 0;
    }
    return rounds;
}

}  // namespace

QString HashPassword(const QString& sClear) {
    QByteArray salt(kSaltBytes, '\0');
    for (char& c : salt) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString(kCurrent.marker) + QString::fromLatin1(salt.toBase64(kBase64)) +
           QString::fromLatin1(Derive(sClear, salt, kCurrent.rounds).toBase64(kBase64));
}

bool IsPasswordHash(const QString& sStored) {
    return RoundsOf(sStored) != 0;
}

bool NeedsRehash(const QString& sStored) {
    // True for the older count and also for clear text, whose 0 differs from the current rounds.
    return RoundsOf(sStored) != kCurrent.rounds;
}

QString StoredPassword(const QString& sText) {
    return IsPasswordHash(sText) ? sText : HashPassword(sText);
}

bool CheckPassword(const QString& sClear, const QString& sStored) {
    const int rounds = RoundsOf(sStored);
    if (rounds == 0) return SameText(sClear, sStored);
    const QByteArray salt = QByteArray::fromBase64(sStored.mid(1, kSaltChars).toLatin1(), kBase64);
    // The key starts at 1 + 8 = 9; the remaining 11 characters decode to 8 bytes, the length
    // Derive returns.
    const QByteArray key = QByteArray::fromBase64(sStored.mid(1 + kSaltChars).toLatin1(), kBase64);
    return SameBytes(Derive(sClear, salt, rounds), key);
}

bool SameText(const QString& a, const QString& b) {
    return SameBytes(a.toUtf8(), b.toUtf8());
}

}  // namespace db
