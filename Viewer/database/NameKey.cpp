/*
 * Reduces text to a comparison key and gives SQLite that key as a collation and as an SQL
 * function. Both callbacks copy the engine's UTF-16 bytes into a QString and pass it through
 * NameKey, so they agree on which names are equal. Registration holds for one connection, so each
 * new one needs it before a statement uses either name.
 */
#include "Viewer/database/NameKey.h"

#include <sqlite3.h>

#include <QVariant>
#include <cstring>

namespace db {

namespace {

QString FromUtf16(const void* p, int nBytes) {
    // SQLite hands the text over in the machine's byte order; a copy avoids any alignment question.
    QString s(nBytes / 2, Qt::Uninitialized);
    if (nBytes >= 2) std::memcpy(s.data(), p, static_cast<size_t>(nBytes / 2) * 2);
    return s;
}

int CompareNames(void*, int n1, const void* s1, int n2, const void* s2) {
    return NameKey(FromUtf16(s1, n1)).compare(NameKey(FromUtf16(s2, n2)));
}

void NameKeyOf(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Text first, then its length: the first call may convert the value to UTF-16, and the count
    // must describe that form.
    const void* p = sqlite3_value_text16(argv[0]);
    const int n = sqlite3_value_bytes16(argv[0]);
    const QString key = NameKey(FromUtf16(p, n));
    // SQLITE_TRANSIENT makes SQLite copy the key, which is gone on return.
    sqlite3_result_text16(ctx, key.utf16(), static_cast<int>(key.size() * 2), SQLITE_TRANSIENT);
}

}  // namespace

QString NameKey(const QString& sText) {
    const QString d = sText.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(d.size());
    // "é" arrives here as "e" and U+0301; only the "e" is kept.
    for (const QChar c : d) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        out += c;
    }
    return out.toCaseFolded();
}

bool RegisterNameCompare(const QVariant& sqliteHandle) {
    // The cast below holds only for a variant with exactly this pointer type.
    if (!sqliteHandle.isValid() || qstrcmp(sqliteHandle.typeName(), "sqlite3*") != 0) return false;
    sqlite3* h = *static_cast<sqlite3* const*>(sqliteHandle.data());
    if (!h) return false;
    return sqlite3_create_collation_v2(h, kNameCollation, SQLITE_UTF16, nullptr, CompareNames, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function_v2(h, kNameKeyFunction, 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                      NameKeyOf, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace db
