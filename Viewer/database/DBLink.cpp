#include "Viewer/database/DBLink.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <unordered_map>

#include "Viewer/database/NameKey.h"
#include "common/funlib/OwnerOnly.h"

namespace db {

namespace {

LinkFactory& Factory() {
    static LinkFactory factory;
    return factory;
}

// The embedded file's page cache, in KiB.
constexpr int kEmbeddedCacheKiB = 16 * 1024;

QString DriverOfKind(int nKind) {
    switch (nKind) {
        case 1:
            return QStringLiteral("QODBC");
        case 2:
            return QStringLiteral("QMYSQL");
        default:
            return QStringLiteral("QSQLITE");
    }
}

class QtLink final : public DBLink {
public:
    explicit QtLink(int nKind) : m_nKind(nKind) {
        static std::atomic<int> serial{0};
        m_sName = QStringLiteral("calvora-db-%1").arg(serial.fetch_add(1));
    }
    ~QtLink() override {
        Close();
        if (m_bAdded) QSqlDatabase::removeDatabase(m_sName);
    }
    QtLink(const QtLink&) = delete;
    QtLink& operator=(const QtLink&) = delete;

    bool Open(const QString& sConnect, int nTimeoutSec) override {
        return OpenParts(ParseConnect(sConnect, m_nKind), nTimeoutSec);
    }

    bool OpenFile(const QString& sFile, int nTimeoutSec) override {
        // The file lies in a folder other accounts may write. A link planted under its name is
        // never opened: every write of the database would go into the file it points at. A file
        // with other names (a hard link) is first made a private copy, so that no write reaches them.
        struct stat st {};
        if (::lstat(QFile::encodeName(sFile).constData(), &st) == 0 &&
            (S_ISLNK(st.st_mode) ||
             (S_ISREG(st.st_mode) && st.st_nlink > 1 && !mdlFunLib::OwnerOnlyFile(sFile)))) {
            m_sError = sFile + (S_ISLNK(st.st_mode) ? QStringLiteral(" is a link; it is not opened")
                                                    : QStringLiteral(" has other names and no private copy"));
            return false;
        }
        ConnectParts p;
        p.sDriver = QStringLiteral("QSQLITE");
        // Opened as an existing file only ("mode=rw"): an opening never leaves an empty file where
        // no database was, which a later start would take for a database.
        p.sDatabase = QStringLiteral("file:") + UriPath(sFile) + QStringLiteral("?mode=rw");
        m_bUri = true;
        const bool ok = OpenParts(p, nTimeoutSec);
        m_bUri = false;
        return ok;
    }

    // The path as an SQLite URI path: its own "%", "?" and "#" escaped, a relative one made absolute.
    static QString UriPath(const QString& sFile) {
        QString out;
        for (const QChar c : QFileInfo(sFile).absoluteFilePath()) {
            if (c == u'%')
                out += QStringLiteral("%25");
            else if (c == u'?')
                out += QStringLiteral("%3f");
            else if (c == u'#')
                out += QStringLiteral("%23");
            else
                out += c;
        }
        return out;
    }

    bool OpenParts(const ConnectParts& p, int nTimeoutSec) {
        Close();
        if (m_bAdded) QSqlDatabase::removeDatabase(m_sName);
        if (!QSqlDatabase::isDriverAvailable(p.sDriver)) {
            m_sError = QStringLiteral("The database driver %1 is not installed").arg(p.sDriver);
            return false;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(p.sDriver, m_sName);
        m_bAdded = true;
        m_bEmbedded = p.sDriver == QLatin1String("QSQLITE");
        QStringList options;
        if (p.sDriver == QLatin1String("QSQLITE")) {
            db.setDatabaseName(p.sDatabase);
            options << QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(nTimeoutSec * 1000);
            if (m_bUri) options << QStringLiteral("QSQLITE_OPEN_URI");
        } else if (p.sDriver == QLatin1String("QMYSQL")) {
            db.setHostName(ServerOnThisPC(p.sHost, QStringLiteral("localhost")));
            db.setDatabaseName(p.sDatabase);
            db.setUserName(p.sUser);
            db.setPassword(p.sPassword);
            if (p.nPort > 0) db.setPort(p.nPort);
            if (!p.sSocket.isEmpty()) options << QStringLiteral("UNIX_SOCKET=") + p.sSocket;
            options << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(nTimeoutSec);
        } else {
            // The driver manager takes one string; the password goes in it and nowhere else.
            QStringList parts = p.odbcExtra;
            if (!p.sHost.isEmpty())
                parts << QStringLiteral("Server=") + ServerOnThisPC(p.sHost, QStringLiteral("127.0.0.1"));
            if (p.nPort > 0) parts << QStringLiteral("Port=%1").arg(p.nPort);
            if (!p.sDatabase.isEmpty()) parts << QStringLiteral("Database=") + p.sDatabase;
            if (!p.sUser.isEmpty()) parts << QStringLiteral("UID=") + p.sUser;
            if (!p.sPassword.isEmpty()) parts << QStringLiteral("PWD=") + p.sPassword;
            db.setDatabaseName(parts.join(u';'));
            options << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(nTimeoutSec)
                    << QStringLiteral("SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(nTimeoutSec);
        }
        db.setConnectOptions(options.join(u';'));
        if (!db.open()) {
            m_sError = db.lastError().text();
            return false;
        }
        // The embedded file compares names as the servers do (without case and accents).
        if (p.sDriver == QLatin1String("QSQLITE") && !RegisterNameCompare(db.driver()->handle())) {
            m_sError = QStringLiteral("The name comparison could not be set up");
            db.close();
            return false;
        }
        // The connection stays open between operations: a page cache that holds the indexes of a
        // large archive saves reading them from the file again for every count and page.
        if (p.sDriver == QLatin1String("QSQLITE")) {
            QSqlQuery pragma(db);
            (void)pragma.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kEmbeddedCacheKiB));
        }
        return true;
    }

    [[nodiscard]] bool IsOpen() const override {
        return m_bAdded && QSqlDatabase::database(m_sName, false).isOpen();
    }

    void Close() override {
        m_prepared.clear();
        if (!m_bAdded) return;
        QSqlDatabase db = QSqlDatabase::database(m_sName, false);
        if (db.isOpen()) db.close();
    }

    bool Exec(const QString& sSql, const QVariantList& binds, Rows* rows, int nMaxRows) override {
        if (!rows) return Statement(sSql, binds, nullptr, nMaxRows);
        return Statement(
            sSql, binds,
            [rows](const QSqlRecord& shape, const std::vector<QVariant>& values) {
                QSqlRecord r = shape;
                for (int i = 0; i < r.count(); ++i) r.setValue(i, values[static_cast<size_t>(i)]);
                rows->push_back(std::move(r));
                return true;
            },
            nMaxRows);
    }

    bool ExecEach(const QString& sSql, const QVariantList& binds, const RowVisitor& each,
                  int nMaxRows) override {
        return Statement(sSql, binds, each, nMaxRows);
    }

    // Runs one statement, its rows (if each is set) handed to each.
    bool Statement(const QString& sSql, const QVariantList& binds, const RowVisitor& each, int nMaxRows) {
        if (!IsOpen()) {
            m_sError = QStringLiteral("The connection is not open");
            return false;
        }
        // The embedded file keeps its statements prepared between calls (parsing costs as much as
        // reading a page of rows). A server's statements are made for each call: one kept on a
        // connection the server ended cannot be freed cleanly. Its table locks and commands run as
        // plain text.
        const bool bKeep = m_bEmbedded;
        std::unique_ptr<QSqlQuery> own;
        QSqlQuery* pq = nullptr;
        if (bKeep) {
            auto it = m_prepared.find(sSql);
            if (it == m_prepared.end()) {
                if (m_prepared.size() >= kPreparedMax) m_prepared.clear();
                auto made = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_sName, false));
                made->setForwardOnly(true);
                if (!made->prepare(sSql)) {
                    m_sError = made->lastError().text();
                    return false;
                }
                it = m_prepared.emplace(sSql, std::move(made)).first;
            }
            pq = it->second.get();
        } else {
            own = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_sName, false));
            own->setForwardOnly(true);
            if (!binds.isEmpty() && !own->prepare(sSql)) {
                m_sError = own->lastError().text();
                return false;
            }
            pq = own.get();
        }
        const bool ok = Run(*pq, bKeep || !binds.isEmpty(), sSql, binds, each, nMaxRows);
        // Every row read or not, the statement is ended: a kept statement left running would hold
        // the file's read lock against other programs. One that failed is prepared again next time.
        pq->finish();
        if (!ok && bKeep) m_prepared.erase(sSql);
        return ok;
    }

    // Runs q (prepared with sSql, or sSql as plain text) and reads its rows.
    bool Run(QSqlQuery& q, bool bPrepared, const QString& sSql, const QVariantList& binds,
             const RowVisitor& each, int nMaxRows) {
        bool ok = false;
        if (!bPrepared) {
            ok = q.exec(sSql);
        } else {
            for (int i = 0; i < binds.size(); ++i) q.bindValue(i, binds[i]);
            ok = q.exec();
        }
        if (!ok) {
            m_sError = q.lastError().text();
            return false;
        }
        if (each) {
            // The driver describes the columns once (asking it for each row's record costs more
            // than the row); the rows bring their values.
            QSqlRecord shape;
            std::vector<QVariant> values;
            bool bFirst = true;
            int nRead = 0;
            while (q.next()) {
                if (bFirst) {
                    shape = q.record();
                    values.resize(static_cast<size_t>(shape.count()));
                    bFirst = false;
                }
                for (size_t i = 0; i < values.size(); ++i) values[i] = q.value(static_cast<int>(i));
                if (!each(shape, values)) break;
                if (nMaxRows > 0 && ++nRead >= nMaxRows) break;
            }
            if (q.lastError().isValid()) {
                m_sError = q.lastError().text();
                return false;
            }
        }
        return true;
    }

    [[nodiscard]] QStringList Tables() const override {
        return m_bAdded ? QSqlDatabase::database(m_sName, false).tables() : QStringList();
    }
    [[nodiscard]] QString LastError() const override { return m_sError; }

private:
    // Statements kept prepared (by their text), at most kPreparedMax; ended with the connection.
    static constexpr size_t kPreparedMax = 32;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
    bool m_bEmbedded = false;
    bool m_bUri = false;
    int m_nKind;
    QString m_sName;
    bool m_bAdded = false;
    QString m_sError;
};

}  // namespace

ConnectParts ParseConnect(const QString& sConnect, int nKind) {
    ConnectParts p;
    p.sDriver = DriverOfKind(nKind);
    for (const QString& item : sConnect.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0) continue;
        const QString key = item.left(eq).trimmed().toLower();
        const QString value = item.mid(eq + 1).trimmed();
        if (key == QLatin1String("provider")) {
            p.sDriver = value.toUpper();
        } else if (key == QLatin1String("data source") || key == QLatin1String("server")) {
            p.sHost = value;
        } else if (key == QLatin1String("database") || key == QLatin1String("initial catalog")) {
            p.sDatabase = value;
        } else if (key == QLatin1String("user id") || key == QLatin1String("uid") ||
                   key == QLatin1String("user")) {
            p.sUser = value;
        } else if (key == QLatin1String("password") || key == QLatin1String("pwd")) {
            p.sPassword = value;
        } else if (key == QLatin1String("port")) {
            p.nPort = value.toInt();
        } else if (key == QLatin1String("socket")) {
            p.sSocket = value;
        } else {
            p.odbcExtra << item.trimmed();
        }
    }
    // The embedded kind's data source is its file.
    if (p.sDriver == QLatin1String("QSQLITE")) p.sDatabase = p.sHost;
    return p;
}

void SetLinkFactory(LinkFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<DBLink> MakeLink(int nKind) {
    if (Factory()) return Factory()(nKind);
    return MakeQtLink(nKind);
}

// The driver is given the loopback address for them; MySQL's client takes "localhost" (its socket
// when one is set).
QString ServerOnThisPC(const QString& sHost, const QString& sLoopback) {
    const qsizetype slash = sHost.indexOf(u'\\');
    const QString name = slash < 0 ? sHost : sHost.left(slash);
    if (name.compare(QLatin1String("(local)"), Qt::CaseInsensitive) != 0 && name != QLatin1String("."))
        return sHost;
    return sLoopback + (slash < 0 ? QString() : sHost.mid(slash));
}

std::unique_ptr<DBLink> MakeQtLink(int nKind) {
    return std::make_unique<QtLink>(nKind);
}

}  // namespace db
