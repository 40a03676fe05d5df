#pragma once
// How the embedded kind compares names, so that it agrees with the server kinds, whose collations
// ignore letter case and accents: "anna" finds "Anna", "jerome" finds "Jérôme", and "Zoe" sorts
// after "anna". Each connection to the embedded file gets a collation and a function built on the
// key below; stored files keep their plain columns.
#include <QString>

namespace db {

// The collation: `<column> = ? COLLATE CALVORA_NAME`, `Order By <column> COLLATE CALVORA_NAME`.
inline constexpr char kNameCollation[] = "CALVORA_NAME";
// The function: `calvora_namekey(<column>)`, the key of a column's text, for contains searches.
inline constexpr char kNameKeyFunction[] = "calvora_namekey";

// The text in compatibility decomposition without its accents (combining marks), case folded.
[[nodiscard]] QString NameKey(const QString& sText);

// Gives an open SQLite connection (the driver's handle) the collation and the function.
bool RegisterNameCompare(const QVariant& sqliteHandle);

}  // namespace db
