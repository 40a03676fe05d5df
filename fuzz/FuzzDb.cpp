/*
 * Gives a fuzz run its exam database and a second, named connection to the same file, both made on
 * first use.
 */
#include "fuzz/FuzzDb.h"

#include <QSqlDriver>
#include <memory>

#include "Viewer/database/NameKey.h"
#include "Viewer/database/clsDB.h"
#include "fuzz/FuzzEnv.h"

namespace fuzz {

clsDB& Database() {
    static std::unique_ptr<clsDB> db = [] {
        const Env& env = Env::Get();
        // Qt SQL needs an application object to load its driver plugin, so this precedes clsDB.
        env.NeedApp();
        (void)env.Write(QStringLiteral("prog/db.cfg"),
                        QByteArrayLiteral("[Access]\r\nInit=Provider=QSQLITE;Data Source=exam.sqlite\r\n"));
        auto made = std::make_unique<clsDB>();
        if (!made->bInitOK) Fail("the embedded exam database cannot be made", __FILE__, __LINE__);
        return made;
    }();
    return *db;
}

QSqlDatabase RawConnection() {
    const QString name = QStringLiteral("fuzz-raw");
    if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // Calling Database() here makes the database first if no harness has yet.
    c.setDatabaseName(Database().sDBPath + u'/' + clsDB::EmbeddedFileName());
    // SQLite keeps custom comparisons per connection, so this handle needs its own.
    if (!c.open() || !db::RegisterNameCompare(c.driver()->handle())) Fail("the exam database file cannot be opened", __FILE__, __LINE__);
    return c;
}

}  // namespace fuzz
