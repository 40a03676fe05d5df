#include "Viewer/database/clsDB.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include "Viewer/database/ArchiveFiles.h"
#include "Viewer/database/NameKey.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/funlib/OwnerOnly.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/platform/Clock.h"
#include "common/platform/Paths.h"
#include "common/platform/Ports.h"

clsDB* gDB = nullptr;

namespace {

constexpr int kTimeoutSec = 5;
// A server connection unused this long is asked whether it still answers before it is used.
constexpr uint32_t kIdleCheckMs = 60 * 1000;
const QString kCurrentVersion = QStringLiteral("1.2");

// The key that holds a kind's data source in its connection strings.
QString SourceKey(int32_t nKind) {
    return nKind == 0 || nKind == 1 ? QStringLiteral("Data Source") : QStringLiteral("Server");
}

// Where the value of "key=" begins in a connection string, and where it ends; -1 when absent.
std::pair<qsizetype, qsizetype> FindValue(const QString& sConnect, const QString& sKey) {
    const qsizetype at = sConnect.indexOf(sKey + u'=', 0, Qt::CaseInsensitive);
    if (at < 0) return {-1, -1};
    const qsizetype from = at + sKey.size() + 1;
    qsizetype to = sConnect.indexOf(u';', from);
    if (to < 0) to = sConnect.size();
    return {from, to};
}

// The data source of a connection string as written (letter case kept: it may be a file path).
QString SourceOf(const QString& sConnect, int32_t nKind) {
    const auto [from, to] = FindValue(sConnect, SourceKey(nKind));
    return from < 0 ? QString() : sConnect.mid(from, to - from);
}

// The same string with its data source replaced (added when it had none).
QString WithSource(const QString& sConnect, int32_t nKind, const QString& sSource) {
    const auto [from, to] = FindValue(sConnect, SourceKey(nKind));
    if (from < 0) {
        QString s = sConnect;
        if (!s.isEmpty() && !s.endsWith(u';')) s += u';';
        return s + SourceKey(nKind) + u'=' + sSource;
    }
    QString s = sConnect;
    s.replace(from, to - from, sSource);
    return s;
}

// Which file a path names now (device and inode); empty when there is none.
QString FileIdentity(const QString& sPath) {
    struct stat st {};
    if (::stat(QFile::encodeName(sPath).constData(), &st) != 0) return QString();
    return QStringLiteral("%1:%2")
        .arg(static_cast<qulonglong>(st.st_dev))
        .arg(static_cast<qulonglong>(st.st_ino));
}

// The archive folder where the system takes it: "x/.." is the parent of the link x's target for
// every file call (the signature folder, the users' file), while SQLite takes ".." by the text and
// would look for the database beside x. Other forms stay as written.
QString SystemFolder(const QString& sFolder) {
    const QStringList parts = sFolder.split(u'/');
    if (!parts.contains(QStringLiteral(".")) && !parts.contains(QStringLiteral(".."))) return sFolder;
    const QString sResolved = db::ResolvedPath(sFolder);
    return sResolved.isEmpty() ? sFolder : sResolved;
}

QString ComputerName() {
    if (gAppEx && !gAppEx->sComputerName.isEmpty()) return gAppEx->sComputerName.toLower();
    return QSysInfo::machineHostName().toLower();
}

}  // namespace

clsDB::clsDB() : clsDB(db::Progress()) {}

clsDB::clsDB(const db::Progress& lblMsg) {
    bInitOK = false;
    LoadAttr();
    m_sDBTypeName = {QStringLiteral("Access"), QStringLiteral("SQLServer"), QStringLiteral("MySQL"),
                     QStringLiteral("Custom")};

    // The archive folder: a Windows-style setting ("d:\fmfiles") lands under the data root.
    m_sDBPathText =
        mdlFunLib::MyGetSetting(attr::App(), QStringLiteral("Database"), QStringLiteral("sDBPath"), "");
    if (m_sDBPathText.isEmpty()) {
        m_sDBPathText = platform::MapWindowsPath(QStringLiteral("d:\\fmfiles"));
        mdlFunLib::MySaveSetting(attr::App(), QStringLiteral("Database"), QStringLiteral("sDBPath"),
                                 m_sDBPathText);
    }
    sDBPath = platform::MapWindowsPath(m_sDBPathText);
    while (sDBPath.size() > 1 && sDBPath.endsWith(u'/')) sDBPath.chop(1);
    sDBPath = SystemFolder(sDBPath);

    m_sUserFile = sDBPath + QStringLiteral("/Users.100");
    sSignatureFolder = sDBPath + QStringLiteral("/Signature");
    if (!sSignatureFolder.startsWith(QStringLiteral("//")) && !QFileInfo(sSignatureFolder).isDir())
        mdlFunLib::MakeDirEx(sSignatureFolder);
    // Signatures print as the person's own: only the station's account reads them.
    (void)mdlFunLib::OwnerOnlyFolder(sSignatureFolder);

    m_sDBCfgFile = platform::JoinPath(platform::ProgramFolder(), QStringLiteral("db.cfg"));
    if (mdlFunLib::CheckFile(m_sDBCfgFile, true) != mdlFunLib::kFileOK) {
        if (platform::AppPort* app = platform::GetAppPort()) app->Over();
        return;
    }
    // A server kind's connection string may carry its password, also in a file never rewritten here.
    (void)mdlFunLib::OwnerOnlyFile(m_sDBCfgFile);

    m_sDBSource = GetDBSource(nDBType);
    (void)SetDBPath(sDBPath);

    m_link = db::MakeLink(nDBType);
    m_sConnectString = ReadCfg(nDBType, QStringLiteral("Init"));

    m_bMayPrepareAgain = true;
    m_nLastPrepareMs = platform::clock().Milliseconds();
    (void)Prepare(lblMsg);
}

bool clsDB::Prepare(const db::Progress& lblMsg) {
    m_bMadeNew = false;
    // What a rebuild cut short left is never taken for a database.
    RemoveBuildLeftovers();
    // An embedded database missing beside an archive that holds traces or users is built from them
    // and put in place whole: a start cut short meanwhile leaves no empty database that the next
    // start would take as whole.
    bool bBuilt = false;
    // (A link standing at its name is no database and is not replaced here: the opening refuses it.)
    struct stat st {};
    const bool bLink =
        ::lstat(QFile::encodeName(EmbeddedFile()).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    if (nDBType == 0 && !bLink && EmbeddedFileIsBlank(EmbeddedFile()) && ArchiveHoldsData()) {
        // An empty file where the database belongs (left by an opening that made it, before the
        // database could open its own file without making one) is said in the log.
        if (QFileInfo::exists(EmbeddedFile()))
            mdlFunLib::LogError(QStringLiteral("clsDB.Prepare"),
                                EmbeddedFile() + QStringLiteral(" held no database; a new one is made."), 0);
        bInitOK = true;
        bBuilt = RebuildDB(lblMsg);
        bInitOK = bBuilt;
        // Never an empty database in its place: it would be taken as whole from the next start on.
        // The preparation is tried again like any other that failed.
        if (!bBuilt) return false;
    }
    if (!bBuilt && !InitDB(nDBType, false)) return false;
    bInitOK = true;
    if (!GetDBVersion()) return true;
    // A new database beside an older station's archive takes over its users and exams: without
    // them the first user added would rewrite Users.100 with that user alone.
    if (m_sDBVersion != kCurrentVersion || (m_bMadeNew && ArchiveHoldsData())) {
        const bool bUnfilled = m_sDBVersion == UnfilledVersion();
        const bool bRebuilt = RebuildDB(lblMsg);
        // A server database made new (by this start or by one cut short) holds no exam and no
        // user until its rebuild is whole: never taken as ready. The preparation is tried again
        // like any other that failed.
        if (bUnfilled && !bRebuilt) {
            bInitOK = false;
            CloseConnect();
            return false;
        }
        if (bUnfilled && !GetDBVersion()) return true;
    }

    HashClearPasswords();
    if (!QFileInfo::exists(m_sUserFile) && IsLocalDB(nDBType)) (void)User_SaveFile();
    return true;
}

bool clsDB::PrepareAgain() {
    if (bInitOK) return true;
    if (!m_bMayPrepareAgain || m_bPreparingAgain || m_bRetryQueued) return false;
    const uint32_t now = platform::clock().Milliseconds();
    if (now - m_nLastPrepareMs < kPrepareAgainMs) return false;
    // Not in the caller: a bed's second asks here (its automatic archive, a periodic save's), and
    // a preparation may rebuild the whole archive, far longer than the gateway waits for the
    // station. The event loop runs it once the caller's step is over.
    if (QCoreApplication::instance() == nullptr) return false;
    if (!m_retryContext) m_retryContext = std::make_unique<QObject>();
    m_bRetryQueued = true;
    QMetaObject::invokeMethod(
        m_retryContext.get(),
        [this] {
            m_bRetryQueued = false;
            (void)PrepareNow();
        },
        Qt::QueuedConnection);
    return false;
}

bool clsDB::PrepareNow(const db::Progress& lblMsg) {
    if (bInitOK) return true;
    if (!m_bMayPrepareAgain || m_bPreparingAgain) return false;
    m_nLastPrepareMs = platform::clock().Milliseconds();
    m_bPreparingAgain = true;
    const bool bQuiet = m_bQuiet;
    SetQuiet(true);
    // The signature folder may have been out of reach with the archive folder.
    if (!sSignatureFolder.startsWith(QStringLiteral("//")) && !QFileInfo(sSignatureFolder).isDir() &&
        mdlFunLib::MakeDirEx(sSignatureFolder))
        (void)mdlFunLib::OwnerOnlyFolder(sSignatureFolder);
    const bool ok = Prepare(lblMsg);
    // Each reason once: a share or server away for a day would otherwise fill the log a minute at
    // a time.
    if (!m_sQuietFailure.isEmpty() && m_sQuietFailure != m_sLastRetryFailure)
        mdlFunLib::LogError(QStringLiteral("clsDB.PrepareAgain"), m_sQuietFailure, 0);
    m_sLastRetryFailure = ok ? QString() : m_sQuietFailure;
    if (ok)
        mdlFunLib::LogError(QStringLiteral("clsDB.PrepareAgain"),
                            QStringLiteral("The database is ready now: ") + DBTypeStr(nDBType), 0);
    m_bQuiet = bQuiet;
    m_bPreparingAgain = false;
    return ok;
}

clsDB::~clsDB() {
    CloseConnect();
}

std::span<const attr::Key<clsDB>> clsDB::Keys() {
    using C = clsDB;
    static const attr::Key<C> keys[] = {
        {"Database", "sDBPath", "", &C::m_sDBPathText, {}, attr::kNoLoad},
        {"Database", "nQueryOption", "0", &C::nQueryOption},
        {"Database", "sQueryItem", "sBaseID", &C::sQueryItem},
        {"Database", "nAutoCreateID", "0", &C::nAutoCreateID},
        {"Database", "nMaxFollowQuery", "10", &C::nMaxFollowQuery, {10, 30}},
        {"Database", "nDBType", "0", &C::nDBType, {0, 1}},
        {"Database", "nAutoArchiveTimer", "30", &C::nAutoArchiveTimer, {0, 60, 10}},
    };
    return keys;
}

void clsDB::DefaultAttr() {
    attr::Settings<clsDB>::DefaultAttr();
    sDBPath.clear();
    m_sDBPathText.clear();
}

QString clsDB::DBTypeStr(int32_t nKind) const {
    return nKind >= 0 && nKind < 4 ? m_sDBTypeName[static_cast<size_t>(nKind)] : QString();
}

QString clsDB::ReadCfg(int32_t nKind, const QString& sKey) const {
    return mdlFunLib::ReadIni(m_sDBCfgFile, DBTypeStr(nKind), sKey, QString());
}

bool clsDB::WriteCfg(int32_t nKind, const QString& sKey, const QString& sValue) const {
    // Connection strings may carry server credentials: only the owner reads the file.
    return mdlFunLib::WriteIni(m_sDBCfgFile, DBTypeStr(nKind), sKey, sValue, 0600);
}

bool clsDB::OpenConnect() {
    if (!m_link || !PrepareAgain()) return false;
    const uint32_t now = platform::clock().Milliseconds();
    if (m_link->IsOpen()) {
        // A file put in place of the embedded one (a restored archive) is opened afresh; a server
        // may have ended a connection that stood idle, which one short question shows.
        const bool usable = nDBType == 0
                                ? FileIdentity(EmbeddedFile()) == m_sOpenFileId
                                : now - m_nLastUseMs < kIdleCheckMs || Run(QStringLiteral("Select 1"));
        if (usable) {
            m_nLastUseMs = now;
            return true;
        }
        CloseConnect();
    }
    // The embedded file is named by the archive folder alone: passed as a file, no character of its
    // path can change which file or driver is opened.
    const bool ok = nDBType == 0 ? m_link->OpenFile(EmbeddedFile(), kTimeoutSec)
                                 : m_link->Open(m_sConnectString, kTimeoutSec);
    m_bLinkFault = false;
    m_nExamCount = -1;
    m_nLastUseMs = now;
    m_sOpenFileId = nDBType == 0 && ok ? FileIdentity(EmbeddedFile()) : QString();
    // The driver's text names the server and user at most; the connection string is never shown.
    if (!ok) Fail(QStringLiteral("clsDB.OpenConnect"), LangStr(280));
    return ok;
}

namespace {

// A statement that may change rows: anything but a question.
bool MayWrite(const QString& sSql) {
    return !sSql.startsWith(QLatin1String("Select "), Qt::CaseInsensitive) &&
           !sSql.startsWith(QLatin1String("PRAGMA data_version"), Qt::CaseInsensitive);
}

}  // namespace

bool clsDB::EmbeddedExamCount(int32_t& nCount) {
    // Counting walks a whole index of the table; the file's change counter is one read.
    db::Rows rows;
    if (!Run(QStringLiteral("PRAGMA data_version"), {}, &rows, 1) || rows.empty()) return false;
    const qint64 version = rows.front().value(0).toLongLong();
    if (m_nExamCount >= 0 && version == m_nExamCountVersion) {
        nCount = m_nExamCount;
        return true;
    }
    rows.clear();
    if (!Run(QStringLiteral("Select Count(*) From Exam"), {}, &rows, 1)) return false;
    nCount = rows.empty() || rows.front().isNull(0) ? 0 : rows.front().value(0).toInt();
    m_nExamCount = nCount;
    m_nExamCountVersion = version;
    return true;
}

bool clsDB::Run(const QString& sSql, const QVariantList& binds, db::Rows* rows, int nMaxRows) {
    if (MayWrite(sSql)) m_nExamCount = -1;
    const bool ok = m_link->Exec(sSql, binds, rows, nMaxRows);
    if (!ok) m_bLinkFault = true;
    return ok;
}

bool clsDB::RunEach(const QString& sSql, const QVariantList& binds, const db::RowVisitor& each,
                    int nMaxRows) {
    if (MayWrite(sSql)) m_nExamCount = -1;
    const bool ok = m_link->ExecEach(sSql, binds, each, nMaxRows);
    if (!ok) m_bLinkFault = true;
    return ok;
}

void clsDB::EndOperation() {
    // After a failure nothing of the connection is trusted: a half-done transaction or lock ends
    // with it, and the next operation starts on a new one.
    if (m_bLinkFault) CloseConnect();
}

QString clsDB::EmbeddedFile() const {
    return m_sEmbeddedFile;
}

void clsDB::SetQuiet(bool bQuiet) {
    m_bQuiet = bQuiet;
    if (bQuiet) m_sQuietFailure.clear();
}

void clsDB::CloseConnect() {
    if (m_link && m_link->IsOpen()) m_link->Close();
    m_bLinkFault = false;
    m_sOpenFileId.clear();
    m_nExamCount = -1;
}

QString clsDB::TextEquals(const QString& sColumn) const {
    if (nDBType != 0) return sColumn + QStringLiteral("=?");
    return sColumn + QStringLiteral("=? COLLATE ") + QLatin1String(db::kNameCollation);
}

QString clsDB::TextContains(const QString& sColumn, const QString& sKey, QVariant* bind) const {
    const QString sEscape = QStringLiteral(" Like ? Escape '!'");
    if (nDBType != 0) {
        *bind = u'%' + LikeLiteral(sKey) + u'%';
        return sColumn + sEscape;
    }
    *bind = u'%' + LikeLiteral(db::NameKey(sKey)) + u'%';
    return QLatin1String(db::kNameKeyFunction) + u'(' + sColumn + u')' + sEscape;
}

QString clsDB::LikeLiteral(const QString& sKey) {
    QString s;
    for (const QChar c : sKey) {
        if (c == u'!' || c == u'%' || c == u'_' || c == u'[') s += u'!';
        s += c;
    }
    return s;
}

QString clsDB::TextOrder(const QString& sColumn) const {
    // Names equal but for case or accents keep one order from run to run.
    if (nDBType != 0) return sColumn;
    return sColumn + QStringLiteral(" COLLATE ") + QLatin1String(db::kNameCollation) + QStringLiteral(", ") +
           sColumn;
}

void clsDB::Fail(const QString& sSource, const QString& sText) const {
    m_bLinkFault = true;
    const QString sWhy = m_link ? m_link->LastError() : QString();
    if (m_bQuiet) {
        m_sQuietFailure =
            sSource + QStringLiteral(" : ") + sText + (sWhy.isEmpty() ? QString() : u' ' + sWhy);
        return;
    }
    mdlFunLib::LogError(sSource, sText, 1, {0, sWhy});
}

bool clsDB::GetDBVersion() {
    if (!OpenConnect()) return false;
    QString table = QStringLiteral("DBInfo");
    if (nDBType == 0 && m_link->Tables().contains(QStringLiteral("Version")))
        table = QStringLiteral("Version");
    db::Rows rows;
    const bool ok = Run(QStringLiteral("Select sVersion From ") + table, {}, &rows, 1) && !rows.empty() &&
                    !rows.front().value(0).isNull();
    if (ok) m_sDBVersion = rows.front().value(0).toString();
    if (!ok) Fail(QStringLiteral("clsDB.GetDBVersion"), LangStr(281));
    EndOperation();
    return ok;
}

// --- data source and archive folder ---

QString clsDB::GetDBSource(int32_t nKind) const {
    return SourceOf(ReadCfg(nKind, QStringLiteral("Init")), nKind).toLower();
}

bool clsDB::ReplaceDBSource(const QString& sKey, const QString& sNewDBSource) {
    const QString sOld = ReadCfg(nDBType, sKey);
    const bool ok = WriteCfg(nDBType, sKey, WithSource(sOld, nDBType, sNewDBSource));
    if (!ok)
        mdlFunLib::MyMsgBox(
            QStringLiteral("clsDB.ReplaceDBSource\r\n") + m_sDBCfgFile + QStringLiteral(" write error!"),
            msgbox::kCritical);
    return ok;
}

bool clsDB::SetDBSource(const QString& sNewDBSource) {
    const QString s = sNewDBSource.toLower();
    if (s == m_sDBSource || nDBType == 0) return false;
    const bool a = ReplaceDBSource(QStringLiteral("BasicInit"), s);
    const bool b = ReplaceDBSource(QStringLiteral("Init"), s);
    if (!(a && b)) return false;
    m_sDBSource = s;
    return true;
}

bool clsDB::SetDBPath(const QString& sNewDBPath) {
    // The connection belongs to the old folder's file and string.
    CloseConnect();
    // Only another folder changes the setting's text.
    const QString sFolder = SystemFolder(sNewDBPath);
    if (sFolder != sDBPath) m_sDBPathText = platform::FolderSettingText(m_sDBPathText, sNewDBPath);
    sDBPath = sFolder;
    m_sEmbeddedFile = platform::JoinPath(sFolder, EmbeddedFileName());
    if (nDBType != 0) return false;
    const QString sOld = ReadCfg(0, QStringLiteral("Init"));
    const QString& sFile = m_sEmbeddedFile;
    // db.cfg only shows which file the embedded kind uses (it is opened by its path, not through
    // the string): a path whose characters would split the string or the line is not written.
    const bool bShowable = !sFile.contains(u';') && !sFile.contains(u'\r') && !sFile.contains(u'\n');
    const QString sNew = bShowable ? WithSource(sOld, 0, sFile) : sOld;
    // Unchanged: nothing to write (the program folder need not be writable).
    bool ok = sNew == sOld || WriteCfg(0, QStringLiteral("Init"), sNew);
    if (ok) {
        m_sConnectString = ReadCfg(0, QStringLiteral("Init"));
    } else {
        mdlFunLib::MyMsgBox(
            QStringLiteral("clsDB.SetDBPath\r\n") + m_sDBCfgFile + QStringLiteral(" write error!"),
            msgbox::kCritical);
    }
    return ok;
}

bool clsDB::IsLocalDB(int32_t nKind) const {
    if (nKind == 0) return true;
    if (nKind != 1 && nKind != 2) return false;
    const QString s = GetDBSource(nKind);
    return s == QLatin1String("(local)") || s == QLatin1String("localhost") ||
           s == QLatin1String("127.0.0.1") || (!s.isEmpty() && s == ComputerName());
}

bool clsDB::ChangeDBType(int32_t nNewDBType, const db::Progress& lblMsg) {
    const int32_t nOld = nDBType;
    CloseConnect();
    nDBType = nNewDBType;
    m_link = db::MakeLink(nDBType);
    m_sConnectString = ReadCfg(nDBType, QStringLiteral("Init"));
    const bool ok = RebuildDB(lblMsg);
    if (!ok) {
        CloseConnect();
        nDBType = nOld;
        m_link = db::MakeLink(nDBType);
        m_sConnectString = ReadCfg(nDBType, QStringLiteral("Init"));
    }
    return ok;
}

bool clsDB::CopyEmbeddedTo(const QString& sFile, QString* sWhy) {
    QString sOwnWhy;
    QString& why = sWhy ? *sWhy : sOwnWhy;
    if (nDBType != 0) {
        why = QStringLiteral("not the embedded kind");
        return false;
    }
    const bool bQuiet = m_bQuiet;
    SetQuiet(true);
    bool ok = OpenConnect();
    // One read transaction of the open connection: a write of the viewer waits for its end.
    ok = ok && Run(QStringLiteral("VACUUM INTO ?"), {sFile});
    if (!ok) why = m_link ? m_link->LastError() : m_sQuietFailure;
    if (why.isEmpty() && !ok) why = m_sQuietFailure;
    EndOperation();
    m_bQuiet = bQuiet;
    return ok;
}

bool clsDB::FileInDB(const QString& sFileName) const {
    return db::InsideArchive(sFileName, sDBPath);
}
