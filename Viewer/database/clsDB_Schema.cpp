// Making the database of each kind ready: the embedded file, the SQL Server database Exam found,
// attached or made, and the MySQL database. The four tables are the same data in every kind.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "Viewer/database/NameKey.h"
#include "Viewer/database/clsDB.h"
#include "common/funlib/OwnerOnly.h"
#include "common/mdlFunLib.h"

namespace {

constexpr int kTimeoutSec = 5;
const QString kVersion = QStringLiteral("1.2");

struct Col {
    const char* name;
    int width;  // text width; 0 for numbers and dates
    char type;  // 'n', 's', 't'
};

// Table Patient: made with the database, used by nothing else.
constexpr Col kPatient[] = {
    {"nPatientIndex", 0, 'n'},  {"sBaseID", 40, 's'},       {"sName", 60, 's'},      {"tBirthday", 0, 't'},
    {"nAge", 0, 'n'},           {"nFetationTimes", 0, 'n'}, {"nLaborTimes", 0, 'n'}, {"tEDC", 0, 't'},
    {"sInHospID", 20, 's'},     {"sBedNo", 10, 's'},        {"sClinicID", 20, 's'},  {"sDoctor", 60, 's'},
    {"sTechnologist", 60, 's'},
};

QString TypeOf(int32_t nKind, char type, int width) {
    switch (type) {
        case 'n':
            return nKind == 0 ? QStringLiteral("INTEGER") : QStringLiteral("int");
        case 't':
            // SQLite keeps date-times as ISO text, which sorts and compares as time does.
            return nKind == 0 ? QStringLiteral("TEXT") : QStringLiteral("datetime");
        default:
            return (nKind == 1 ? QStringLiteral("Nvarchar(%1)") : QStringLiteral("varchar(%1)")).arg(width);
    }
}

QString TableEnd(int32_t nKind) {
    return nKind == 2 ? QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4") : QStringLiteral(")");
}

template <class C>
QString CreateTable(int32_t nKind, const QString& sTable, std::span<const C> cols, bool bKey) {
    QStringList parts;
    for (size_t i = 0; i < cols.size(); ++i) {
        QString s = QString::fromLatin1(cols[i].name) + u' ' + TypeOf(nKind, cols[i].type, cols[i].width);
        if (i == 0 && bKey) s += QStringLiteral(" NOT NULL PRIMARY KEY");
        parts << s;
    }
    return QStringLiteral("CREATE TABLE ") + sTable + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + TableEnd(nKind);
}

// Index names carry their table's name: some kinds keep index names unique per database.
QStringList CreateIndexes(const QString& sTable, const QStringList& columns) {
    QStringList out;
    for (const QString& c : columns) out << QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)").arg(sTable, c);
    return out;
}

// The embedded file compares names through its own collation, which an index on the plain column
// cannot serve: each searched text column has a second index in that collation, so a whole-name
// search reads only the rows it finds. Made with a new file and added to an older one.
QStringList NameIndexes(bool bIfMissing) {
    QStringList out;
    for (const char* c : {"sName", "sBaseID", "sInHospID", "sClinicID"})
        out << QStringLiteral("CREATE INDEX %1Exam_%2_name ON Exam (%2 COLLATE %3)")
                   .arg(bIfMissing ? QStringLiteral("IF NOT EXISTS ") : QString(), QLatin1String(c),
                        QLatin1String(db::kNameCollation));
    return out;
}

// Every statement that makes the tables of an empty database, in order.
QStringList SchemaStatements(int32_t nKind) {
    QStringList s;
    s << CreateTable<Col>(nKind, QStringLiteral("Patient"), kPatient, true);
    s << CreateIndexes(QStringLiteral("Patient"), {"sName", "sBaseID", "sInHospID", "sClinicID"});
    s << CreateTable<clsDB::Column>(nKind, QStringLiteral("Exam"), clsDB::ExamColumns(), true);
    s << CreateIndexes(QStringLiteral("Exam"), {"sName", "sBaseID", "sInHospID", "sClinicID", "tStart"});
    if (nKind == 0) s << NameIndexes(false);
    s << QStringLiteral("CREATE TABLE DBInfo (sVersion ") + TypeOf(nKind, 's', 20) + TableEnd(nKind);
    const Col user[] = {{"sName", 60, 's'},
                        {"sAbbr", 10, 's'},
                        {"sPassword", 20, 's'},
                        {"nClass", 0, 'n'},
                        {"nProfession", 0, 'n'}};
    QString u = CreateTable<Col>(nKind, QStringLiteral("UserInfo"), user, false);
    u.replace(QStringLiteral("sName ") + TypeOf(nKind, 's', 60),
              QStringLiteral("sName ") + TypeOf(nKind, 's', 60) + QStringLiteral(" NOT NULL"));
    s << u;
    return s;
}

// Runs the statements and the version row on an open connection.
bool MakeTables(db::DBLink& link, int32_t nKind, const QString& sVersion = kVersion) {
    for (const QString& sql : SchemaStatements(nKind))
        if (!link.Exec(sql)) return false;
    return link.Exec(QStringLiteral("Insert Into DBInfo (sVersion) Values (?)"), {sVersion});
}

}  // namespace

const QString& clsDB::UnfilledVersion() {
    static const QString s = QStringLiteral("unfilled");
    return s;
}

bool clsDB::MakeSchema(db::DBLink& link, int32_t nKind) {
    return MakeTables(link, nKind);
}

void clsDB::ReportInit(const QString& sSource, const db::DBLink* link, const QString& sWhat) const {
    const QString sWhy = sWhat.isEmpty() && link ? link->LastError() : sWhat;
    if (m_bQuiet) {
        m_sQuietFailure = sSource + QStringLiteral(" : ") + sWhy;
        return;
    }
    mdlFunLib::LogError(sSource, QString(), 1, {0, sWhy});
}

QString clsDB::ServerDatabaseName(int32_t nKind) const {
    QString name = db::ParseConnect(ReadCfg(nKind, QStringLiteral("Init")), nKind).sDatabase;
    if (name.isEmpty()) name = QStringLiteral("Exam");
    // The name goes into database commands, which take no bound values.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return plain.match(name).hasMatch() ? name : QString();
}

bool clsDB::InitDB(int32_t nKind, bool bReCreate) {
    switch (nKind) {
        case 0:
            return InitDB_Access(bReCreate);
        case 1:
            return InitDB_SQLServer(bReCreate);
        case 2:
            return InitDB_MySQL(bReCreate);
        default:
            return false;
    }
}

bool clsDB::InitDB_Access(bool bReCreate) {
    const QString sFile = EmbeddedFile();
    if (bReCreate) {
        CloseConnect();
        (void)mdlFunLib::DelFileEx(sFile, true);
    }
    if (QFileInfo::exists(sFile) && EmbeddedFileIsBlank(sFile)) {
        // An empty file where the database belongs (left by an opening that made it, before the
        // database could open its own file without making one): made a database now, and filled
        // from the folder's traces like any new one beside an archive.
        mdlFunLib::LogError(QStringLiteral("clsDB.InitDB_Access"),
                            sFile + QStringLiteral(" held no database; a new one is made."), 0);
        CloseConnect();
        if (!QFile::remove(sFile)) {
            ReportInit(QStringLiteral("clsDB.InitDB_Access"), nullptr,
                       sFile + QStringLiteral(" : remove fail!"));
            return false;
        }
    }
    if (QFileInfo::exists(sFile)) {
        // A file an older version made may be readable by every user.
        (void)mdlFunLib::OwnerOnlyFile(sFile);
        // Its name searches get their indexes; where they cannot be made (a read-only folder, a
        // file that is no database) the searches still work, only slower, and the version check
        // reports a damaged file.
        auto link = db::MakeLink(0);
        if (link->OpenFile(sFile, kTimeoutSec))
            for (const QString& sql : NameIndexes(true))
                if (!link->Exec(sql)) break;
        link->Close();
        return true;
    }
    mdlFunLib::MakeDirEx(mdlFunLib::GetParentPath(sFile));
    // Made owner-only and empty before the first byte of data goes into it.
    if (!mdlFunLib::OwnerOnlyFile(sFile, true)) {
        ReportInit(QStringLiteral("clsDB.InitDB_Access"), nullptr, sFile + QStringLiteral(" : create fail!"));
        return false;
    }
    // One transaction: a file whose tables could not all be made is not left behind.
    auto link = db::MakeLink(0);
    bool ok = link->OpenFile(sFile, kTimeoutSec) && link->Exec(QStringLiteral("BEGIN")) &&
              MakeTables(*link, 0) && link->Exec(QStringLiteral("COMMIT"));
    if (!ok) {
        ReportInit(QStringLiteral("clsDB.InitDB_Access"), link.get());
        link->Close();
        QFile::remove(sFile);
        return false;
    }
    link->Close();
    m_bMadeNew = QFileInfo::exists(sFile);
    return m_bMadeNew;
}

bool clsDB::EmbeddedFileIsBlank(const QString& sFile) const {
    if (QFileInfo(sFile).size() == 0) return true;
    // A file that is no database at all is not taken for a blank one: the version check reports it.
    auto link = db::MakeLink(0);
    db::Rows rows;
    const bool blank = link->OpenFile(sFile, kTimeoutSec) &&
                       link->Exec(QStringLiteral("Select Count(*) From sqlite_master"), {}, &rows) &&
                       !rows.empty() && rows.front().value(0).toInt() == 0;
    link->Close();
    return blank;
}

bool clsDB::InitDB_SQLServer(bool bReCreate) {
    const QString sSource = QStringLiteral("clsDB.InitDB_SQLServer");
    const QString sFileName = ReadCfg(1, QStringLiteral("FileName"));
    const QString sBasic = ReadCfg(1, QStringLiteral("BasicInit"));
    const QString sName = ServerDatabaseName(1);
    // The data file's path is written into the command itself; a quote could end it early.
    if (sFileName.isEmpty() || sBasic.isEmpty() || sName.isEmpty() || sFileName.contains(u'\'')) {
        ReportInit(
            sSource, nullptr,
            QStringLiteral("BasicInit, FileName or the database name in db.cfg is missing or unusable"));
        return false;
    }
    auto srv = db::MakeLink(1);
    db::Rows rows;
    if (!srv->Open(sBasic, kTimeoutSec) ||
        !srv->Exec(QStringLiteral("Select name From sysdatabases Where name=?"), {sName}, &rows)) {
        ReportInit(sSource, srv.get());
        srv->Close();
        return false;
    }
    bool bExists = !rows.empty();
    const bool bFile = QFileInfo::exists(sFileName);
    // Whether the data file is gone can only be seen for a server on this computer: a database
    // on another one is never dropped on that account.
    if ((bExists && !bFile && IsLocalDB(1)) || bReCreate) {
        if (bExists) {
            CloseConnect();
            m_link = db::MakeLink(1);
            if (!srv->Exec(QStringLiteral("Drop Database ") + sName)) {
                ReportInit(sSource, srv.get());
                srv->Close();
                return false;
            }
            bExists = false;
        }
        (void)mdlFunLib::DelFileEx(sFileName, true);
    }
    bool bToMake = false;
    if (!bExists) {
        if (QFileInfo::exists(sFileName)) {
            if (!srv->Exec(QStringLiteral("CREATE DATABASE %1 ON PRIMARY ( FILENAME = '%2' ) FOR ATTACH")
                               .arg(sName, sFileName))) {
                ReportInit(sSource, srv.get());
                srv->Close();
                return false;
            }
        } else {
            bToMake = true;
        }
    }
    srv->Close();
    return bToMake ? CreateDB_SQLServer() : true;
}

bool clsDB::CreateDB_SQLServer() {
    const QString sSource = QStringLiteral("clsDB.CreateDB_SQLServer");
    const QString sFileName = ReadCfg(1, QStringLiteral("FileName"));
    const QString sBasic = ReadCfg(1, QStringLiteral("BasicInit"));
    const QString sName = ServerDatabaseName(1);
    mdlFunLib::MakeDirEx(mdlFunLib::GetParentPath(sFileName));
    auto srv = db::MakeLink(1);
    if (!srv->Open(sBasic, kTimeoutSec) ||
        !srv->Exec(
            QStringLiteral(
                "CREATE DATABASE %1 ON ( NAME = Exam_DB, FILENAME = '%2', SIZE = 10MB, FILEGROWTH = 10MB )")
                .arg(sName, sFileName))) {
        ReportInit(sSource, srv.get());
        srv->Close();
        return false;
    }
    srv->Close();
    // Not yet whole: only the rebuild that fills it writes the current version (a start cut short
    // before then leaves a database that the next start rebuilds).
    if (srv->Open(ReadCfg(1, QStringLiteral("Init")), kTimeoutSec) &&
        MakeTables(*srv, 1, UnfilledVersion())) {
        srv->Close();
        m_bMadeNew = true;
        return true;
    }
    ReportInit(sSource, srv.get());
    srv->Close();
    // A database made only half-way would be taken as ready at the next start.
    if (srv->Open(sBasic, kTimeoutSec)) (void)srv->Exec(QStringLiteral("Drop Database ") + sName);
    srv->Close();
    return false;
}

bool clsDB::InitDB_MySQL(bool bReCreate) {
    const QString sSource = QStringLiteral("clsDB.InitDB_MySQL");
    const QString sName = ServerDatabaseName(2);
    auto srv = db::MakeLink(2);
    if (sName.isEmpty() || !srv->Open(ReadCfg(2, QStringLiteral("BasicInit")), kTimeoutSec)) {
        ReportInit(sSource, srv.get(),
                   sName.isEmpty() ? QStringLiteral("The database name in db.cfg is unusable") : QString());
        return false;
    }
    if (bReCreate) {
        CloseConnect();
        if (!srv->Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(sName))) {
            ReportInit(sSource, srv.get());
            srv->Close();
            return false;
        }
    }
    db::Rows rows;
    if (!srv->Exec(QStringLiteral("Select SCHEMA_NAME From INFORMATION_SCHEMA.SCHEMATA Where SCHEMA_NAME=?"),
                   {sName}, &rows)) {
        ReportInit(sSource, srv.get());
        srv->Close();
        return false;
    }
    srv->Close();
    return rows.empty() ? CreateDB_MySQL() : true;
}

bool clsDB::CreateDB_MySQL() {
    const QString sSource = QStringLiteral("clsDB.CreateDB_MySQL");
    const QString sName = ServerDatabaseName(2);
    const QString sBasic = ReadCfg(2, QStringLiteral("BasicInit"));
    auto srv = db::MakeLink(2);
    if (!srv->Open(sBasic, kTimeoutSec) ||
        !srv->Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(sName)) ||
        !srv->Exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4").arg(sName))) {
        ReportInit(sSource, srv.get());
        srv->Close();
        return false;
    }
    srv->Close();
    if (srv->Open(ReadCfg(2, QStringLiteral("Init")), kTimeoutSec) &&
        MakeTables(*srv, 2, UnfilledVersion())) {
        srv->Close();
        m_bMadeNew = true;
        return true;
    }
    ReportInit(sSource, srv.get());
    srv->Close();
    if (srv->Open(sBasic, kTimeoutSec))
        (void)srv->Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(sName));
    srv->Close();
    return false;
}
