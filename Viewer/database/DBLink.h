#pragma once
// One connection the database object sends its statements through. The real one runs on Qt SQL
// (SQLite, ODBC, MySQL/MariaDB); the server kind a test cannot reach gets one that records what
// it is sent. Every value travels as a bound parameter, never inside the statement text.
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace db {

using Rows = std::vector<QSqlRecord>;
using RowVisitor = std::function<bool(const QSqlRecord& shape, const std::vector<QVariant>& values)>;

class DBLink {
public:
    virtual ~DBLink() = default;
    // Opens the connection the connection string names, waiting at most nTimeoutSec seconds.
    virtual bool Open(const QString& sConnect, int nTimeoutSec) = 0;
    // Opens the embedded kind's database file sFile, the path taken as it is.
    virtual bool OpenFile(const QString& sFile, int nTimeoutSec) = 0;
    [[nodiscard]] virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // Runs one statement with its values bound to the "?" places in order. A query's rows go to
    // *rows (nMaxRows > 0 stops reading after that many). False on any failure (LastError).
    virtual bool Exec(const QString& sSql, const QVariantList& binds = {}, Rows* rows = nullptr,
                      int nMaxRows = 0) = 0;
    // Runs a query like Exec and hands its rows to each, in order, until each returns false: the
    // columns' description (names; its values are not the row's) and the row's values in column
    // order, both valid during the call only. A long list is read without a record for every row.
    virtual bool ExecEach(const QString& sSql, const QVariantList& binds, const RowVisitor& each,
                          int nMaxRows = 0) {
        Rows rows;
        if (!Exec(sSql, binds, &rows, nMaxRows)) return false;
        std::vector<QVariant> values;
        for (const QSqlRecord& r : rows) {
            values.resize(static_cast<size_t>(r.count()));
            for (int i = 0; i < r.count(); ++i) values[static_cast<size_t>(i)] = r.value(i);
            if (!each(r, values)) break;
        }
        return true;
    }
    // The tables the open connection sees.
    [[nodiscard]] virtual QStringList Tables() const = 0;
    [[nodiscard]] virtual QString LastError() const = 0;
};

// The Qt SQL driver and its settings, read from an ADO-style "key=value;..." connection string.
// Keys are compared without case: Provider (QSQLITE, QODBC, QMYSQL), Data Source or Server, Port,
// Database, User ID (or UID, User), Password (or PWD), Socket; for ODBC every other key is passed
// on to the driver manager.
struct ConnectParts {
    QString sDriver;
    QString sHost;      // Data Source / Server
    QString sDatabase;  // the database name, or the file for SQLite
    QString sUser;
    QString sPassword;
    int nPort = 0;
    QString sSocket;
    QStringList odbcExtra;  // "key=value" pairs for the ODBC driver manager
};
[[nodiscard]] ConnectParts ParseConnect(const QString& sConnect, int nKind);

// SQL Server's names for the server on this PC ("(local)", ".", also before "\\<instance>"), which
// a driver would look up as host names and not find, given as sLoopback (the instance kept); any
// other host as it stands.
[[nodiscard]] QString ServerOnThisPC(const QString& sHost, const QString& sLoopback);

// Makes the connections of a kind (0 SQLite, 1 ODBC, 2 MySQL). Tests replace it.
using LinkFactory = std::function<std::unique_ptr<DBLink>(int nKind)>;
void SetLinkFactory(LinkFactory factory);
[[nodiscard]] std::unique_ptr<DBLink> MakeLink(int nKind);

// The link over Qt SQL.
[[nodiscard]] std::unique_ptr<DBLink> MakeQtLink(int nKind);

}  // namespace db
