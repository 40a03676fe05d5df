#pragma once
// The exam database of a fuzz run: the embedded kind (an SQLite file in the run's archive folder)
// made once through the database object, and a connection of its own that puts rows into that
// file as any other writer of it could.
#include <QSqlDatabase>

class clsDB;

namespace fuzz {

[[nodiscard]] clsDB& Database();
// The other connection to the same file, open.
[[nodiscard]] QSqlDatabase RawConnection();

}  // namespace fuzz
