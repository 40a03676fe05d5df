// Where a rebuild builds the new database before it takes the live one's place. The live database
// and Users.100 stay as they were until the new one is complete, so a rebuild cut short (a kill, a
// power cut) leaves the exams and users as they were:
// - the embedded kind builds a new file beside the live one (WholeFile's temporary name, held while
//   it is filled) and renames it over exam.sqlite when it is complete; a file a killed rebuild left
//   is removed at the next start (RemoveLeftovers) and never opened as the database;
// - MySQL builds its tables in a database of their own ("<name>_rebuild") and moves them into the
//   live database with one RENAME TABLE, which the server carries out whole; the live tables go to
//   "<name>_replaced" and are dropped after; both helper databases are dropped at the next start;
// - SQL Server, whose table changes are part of a transaction, replaces the tables inside one
//   transaction, which the server rolls back when the connection ends before it is committed.
#include <QFileInfo>
#include <QSqlRecord>

#include "Viewer/database/clsDB.h"
#include "common/funlib/WholeFile.h"
#include "common/mdlFunLib.h"

struct clsDB::Build {
    std::unique_ptr<mdlFunLib::WholeFile> file;  // the embedded kind's new file
    QString sLiveFile, sLiveConnect;             // what the work connection names outside the build
    QString sLive, sNew, sOld;                   // MySQL: the live database and the helper ones
};

namespace {

constexpr int kTimeoutSec = 5;
const char* const kTables[] = {"Exam", "UserInfo", "DBInfo", "Patient"};

// The connection string with the database it selects replaced ("Database=" or "Initial Catalog=").
QString WithDatabase(const QString& sConnect, const QString& sName) {
    QStringList parts = sConnect.split(u';');
    bool found = false;
    for (QString& part : parts) {
        const qsizetype eq = part.indexOf(u'=');
        const QString key = part.left(eq).trimmed().toLower();
        if (eq > 0 && (key == QLatin1String("database") || key == QLatin1String("initial catalog"))) {
            part = part.left(eq + 1) + sName;
            found = true;
        }
    }
    if (!found) parts << QStringLiteral("Database=") + sName;
    return parts.join(u';');
}

QString NewName(const QString& sLive) {
    return sLive + QStringLiteral("_rebuild");
}
QString OldName(const QString& sLive) {
    return sLive + QStringLiteral("_replaced");
}

}  // namespace

void clsDB::RemoveBuildLeftovers() {
    if (nDBType == 0) {
        // A killed rebuild's file and its journal (no running writer holds them).
        (void)mdlFunLib::RemoveLeftovers(sDBPath);
        return;
    }
    if (nDBType != 2) return;  // SQL Server's cut transaction is the server's to roll back
    const QString sLive = ServerDatabaseName(2);
    if (sLive.isEmpty()) return;
    auto srv = db::MakeLink(2);
    if (srv->Open(ReadCfg(2, QStringLiteral("BasicInit")), kTimeoutSec))
        for (const QString& name : {NewName(sLive), OldName(sLive)})
            (void)srv->Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    srv->Close();
}

clsDB::BuildPtr clsDB::BeginBuild() {
    const QString sSource = QStringLiteral("clsDB.RebuildDB");
    CloseConnect();
    auto b = BuildPtr(new Build);
    b->sLiveFile = m_sEmbeddedFile;
    b->sLiveConnect = m_sConnectString;
    if (nDBType == 0) {
        mdlFunLib::MakeDirEx(sDBPath);
        b->file = std::make_unique<mdlFunLib::WholeFile>(m_sEmbeddedFile);
        if (!b->file->Open(0600)) {
            ReportInit(sSource, nullptr, m_sEmbeddedFile + QStringLiteral(" : ") + b->file->ErrorString());
            return nullptr;
        }
        auto link = db::MakeLink(0);
        const bool ok = link->OpenFile(b->file->TempPath(), kTimeoutSec) &&
                        link->Exec(QStringLiteral("BEGIN")) && MakeSchema(*link, 0) &&
                        link->Exec(QStringLiteral("COMMIT"));
        if (!ok) ReportInit(sSource, link.get());
        link->Close();
        if (!ok) return nullptr;
        // Every statement of the rebuild goes to the new file until it is put in place.
        m_sEmbeddedFile = b->file->TempPath();
        return b;
    }
    // The live database must exist: the new tables take its place.
    if (!InitDB(nDBType, false)) return nullptr;
    if (nDBType == 1) return b;
    b->sLive = ServerDatabaseName(2);
    b->sNew = NewName(b->sLive);
    b->sOld = OldName(b->sLive);
    auto srv = db::MakeLink(2);
    bool ok = srv->Open(ReadCfg(2, QStringLiteral("BasicInit")), kTimeoutSec);
    for (const QString& name : {b->sNew, b->sOld})
        ok = ok && srv->Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    ok = ok && srv->Exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(b->sNew));
    if (!ok) ReportInit(sSource, srv.get());
    srv->Close();
    if (!ok) return nullptr;
    auto link = db::MakeLink(2);
    const QString sNewConnect = WithDatabase(m_sConnectString, b->sNew);
    ok = link->Open(sNewConnect, kTimeoutSec) && MakeSchema(*link, 2);
    if (!ok) ReportInit(sSource, link.get());
    link->Close();
    if (!ok) {
        AbandonBuild(*b);
        return nullptr;
    }
    m_sConnectString = sNewConnect;
    return b;
}

bool clsDB::StartFilling() {
    if (nDBType != 1)
        return Run(nDBType == 2 ? QStringLiteral("START TRANSACTION") : QStringLiteral("BEGIN"));
    // SQL Server: the old tables go and the new ones are made inside the transaction that the
    // rows fill, so the server keeps the old ones until the commit.
    if (!Run(QStringLiteral("BEGIN TRAN"))) return false;
    for (const char* t : kTables)
        if (!Run(QStringLiteral("IF OBJECT_ID('%1') IS NOT NULL DROP TABLE %1").arg(QLatin1String(t))))
            return false;
    return MakeSchema(*m_link, 1);
}

bool clsDB::FinishBuild(Build& b) {
    const QString sSource = QStringLiteral("clsDB.RebuildDB");
    if (!Run(nDBType == 1 ? QStringLiteral("COMMIT TRAN") : QStringLiteral("COMMIT"))) return false;
    if (nDBType == 1) return true;
    if (nDBType == 0) {
        // Closed first: every page is in the file before it takes the live one's name.
        CloseConnect();
        m_sEmbeddedFile = b.sLiveFile;
        if (!b.file->Commit()) {
            ReportInit(sSource, nullptr, m_sEmbeddedFile + QStringLiteral(" : ") + b.file->ErrorString());
            return false;
        }
        return true;
    }
    // MySQL: the live tables out and the new ones in, by one statement the server does whole.
    db::Rows rows;
    if (!Run(QStringLiteral("Select TABLE_NAME From INFORMATION_SCHEMA.TABLES Where TABLE_SCHEMA=?"),
             {b.sLive}, &rows))
        return false;
    QStringList live;
    for (const QSqlRecord& r : rows) live << r.value(0).toString();
    QStringList moves;
    for (const char* t : kTables) {
        const QString name = QLatin1String(t);
        if (live.contains(name, Qt::CaseInsensitive))
            moves << QStringLiteral("`%1`.`%2` TO `%3`.`%2`").arg(b.sLive, name, b.sOld);
        moves << QStringLiteral("`%1`.`%2` TO `%3`.`%2`").arg(b.sNew, name, b.sLive);
    }
    const bool ok = Run(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(b.sOld)) &&
                    Run(QStringLiteral("RENAME TABLE ") + moves.join(QStringLiteral(", ")));
    if (!ok) return false;
    AbandonBuild(b);  // what is left are the helper databases
    return true;
}

void clsDB::AbandonBuild(Build& b) {
    // SQL Server keeps the old tables: the transaction that replaced them is rolled back.
    if (nDBType == 1 && IsConnected()) (void)Run(QStringLiteral("ROLLBACK TRAN"));
    CloseConnect();
    m_sEmbeddedFile = b.sLiveFile;
    m_sConnectString = b.sLiveConnect;
    b.file.reset();  // removes the embedded kind's unfinished file
    if (nDBType != 2 || b.sLive.isEmpty()) return;
    auto srv = db::MakeLink(2);
    if (srv->Open(ReadCfg(2, QStringLiteral("BasicInit")), kTimeoutSec))
        for (const QString& name : {b.sNew, b.sOld})
            (void)srv->Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    srv->Close();
}

void clsDB::BuildDeleter::operator()(Build* b) const {
    delete b;
}
