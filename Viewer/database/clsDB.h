#pragma once
// The exam and user database and the archive folder. One instance, gDB, made by the start-up
// after the protocol decoders. Kinds: 0 an SQLite file in the archive folder (named "Access" in
// db.cfg and the settings, the embedded default), 1 SQL Server through ODBC, 2 MySQL/MariaDB.
// The work connection opens at the first operation and stays open between operations; it is closed
// after any failure (the next operation opens it afresh) and before a rebuild, a change of kind, a
// new archive folder and a backup copy of the archive folder. Every value reaches a statement as a
// bound parameter.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "Viewer/database/DBLink.h"
#include "Viewer/database/ListSinks.h"
#include "Viewer/database/UserRecord.h"
#include "Viewer/framework/AttrTable.h"
#include "common/vb/Date.h"

class clsExamInfo;
class QObject;
class QSqlRecord;

namespace db {
// Progress texts of a rebuild (the splash line or a progress window); may be empty.
using Progress = std::function<void(const QString&)>;
struct TraceFound;
}  // namespace db

class clsDB : public attr::Settings<clsDB> {
public:
    clsDB();
    // lblMsg shows the progress of a rebuild at start-up (the splash line).
    explicit clsDB(const db::Progress& lblMsg);
    ~clsDB();
    clsDB(const clsDB&) = delete;
    clsDB& operator=(const clsDB&) = delete;

    // Settings of section "Database" (sDBPath is read by the constructor only).
    void DefaultAttr();
    [[nodiscard]] static std::span<const attr::Key<clsDB>> Keys();

    QString sDBPath;
    int32_t nQueryOption = 0;
    QString sQueryItem = QStringLiteral("sBaseID");
    int32_t nAutoCreateID = 0;
    int32_t nMaxFollowQuery = 10;
    int32_t nDBType = 0;
    QString sSignatureFolder;
    int32_t nAutoArchiveTimer = 30;
    bool bInitOK = false;

    // The kind's name as db.cfg and the settings write it ("Access", "SQLServer", "MySQL", "Custom").
    [[nodiscard]] QString DBTypeStr(int32_t nKind) const;
    // The data source as db.cfg held it at construction, in lower case.
    [[nodiscard]] QString DBSource() const { return m_sDBSource; }
    [[nodiscard]] QString DBVersion() const { return m_sDBVersion; }
    [[nodiscard]] QString DBCfgFile() const { return m_sDBCfgFile; }
    [[nodiscard]] QString UserFile() const { return m_sUserFile; }
    // The file of the embedded kind, in the archive folder.
    [[nodiscard]] static QString EmbeddedFileName() { return QStringLiteral("exam.sqlite"); }

    // The file of the embedded kind: EmbeddedFileName() in the archive folder SetDBPath last set.
    [[nodiscard]] QString EmbeddedFile() const;
    // A consistent copy of the embedded database, through the work connection, into sFile (a file
    // that does not exist yet or is empty): every exam written before the copy began, none after.
    // False with the reason in *sWhy (may be null); nothing is shown.
    bool CopyEmbeddedTo(const QString& sFile, QString* sWhy);

    // While quiet, failures are neither shown nor logged: the caller reports them once, taking
    // the text of the last one from QuietFailure() (the automatic archive's retries).
    void SetQuiet(bool bQuiet);
    [[nodiscard]] QString QuietFailure() const { return m_sQuietFailure; }

    // Opens the work connection unless it is open and still usable (the embedded file is still the
    // one it opened; a server connection idle for a while still answers).
    bool OpenConnect();
    // Closes the work connection: every write is on disk and no file of the archive folder is held.
    void CloseConnect();
    [[nodiscard]] bool IsConnected() const { return m_link && m_link->IsOpen(); }
    bool GetDBVersion();

    // --- exam rows ---
    int32_t Exam_Add(clsExamInfo& ExamInfo, bool bNewExamID);
    // The last Exam_Add with a new number failed because none is left (a row holds the highest a
    // row's number can be): trying again changes nothing until a row goes.
    [[nodiscard]] bool NoNumberLeft() const { return m_bNoNumberLeft; }
    // bWithFiles false: the row alone (files standing under its name belong to another exam).
    int32_t Exam_Del(int32_t nExamID, bool bWithFiles = true);
    int32_t Exam_Update(const clsExamInfo& ExamInfo);
    bool Exam_GetOne(int32_t nExamID, clsExamInfo& ExamInfo);

    // --- exam queries ---
    // Where Exam_GetOnePage's page starts: the first rows, nRecPtr as it is, the last page.
    enum class PageFrom : int32_t { kFirst = 0, kPointer = 1, kLast = 2 };
    // The page of nRecPerPage rows from where nFrom says (nRecPtr set to it); nRecCount the row
    // count (embedded kind) or the highest exam ID (server kinds). The rows listed.
    int32_t Exam_GetOnePage(db::ListSink& lsv, int32_t& nRecPtr, int32_t nRecPerPage, int32_t& nRecCount,
                            PageFrom nFrom);
    int32_t Exam_Query(const QString& sField, const QString& sKey, int32_t nDataType, db::ListSink& lsv);
    int32_t Exam_FollowQuery(const QString& sField, const QString& sKey, db::ComboSink& cbo);
    // The exam whose trace is this file, reached by any path into the archive folder; 0 for none.
    int32_t Exam_QueryFile(const QString& sFullFileName);
    int32_t Exam_GetInfo(int32_t& nRecordCount, int32_t& nPatientCount, int32_t& nTimeLen);
    int32_t Exam_Statistic(vb::Date tStartDate, vb::Date tEndDate, db::ListSink& lsv);
    int32_t Exam_GetHistory(const QString& sField, const QString& sKey, db::ComboSink& cbo);

    // --- mapping and paths ---
    // The row's 24 columns into the record. False (members up to the bad column set) on a
    // missing or null column.
    static bool Record2ExamInfo(const QSqlRecord& rs, clsExamInfo& ExamInfo);
    // Where each column of ExamColumns stands in rows of this shape (any order, names in any
    // letter case); false when one is missing.
    using ExamColumnPlaces = std::array<int, 24>;
    static bool FindExamColumns(const QSqlRecord& shape, ExamColumnPlaces& at);
    // A row's values (in the shape's order) as a record, like Record2ExamInfo.
    static bool Values2ExamInfo(const std::vector<QVariant>& values, const ExamColumnPlaces& at,
                                clsExamInfo& ExamInfo);
    // A date-time column's value (a date-time from the servers, ISO text from the embedded file).
    static bool ReadDate(const QVariant& v, vb::Date* out);
    // The 22-cell list row of a record; nothing when the list already holds more than
    // conMaxReturnRec rows.
    static void Exam_ShowInList(db::ListSink& lsv, const clsExamInfo& ExamInfo, bool bAppend);
    [[nodiscard]] static QString SQLDateStr(vb::Date tDate);
    [[nodiscard]] static QString SQLTimeStr(vb::Date tDate);
    [[nodiscard]] static QString DateTimeStr(vb::Date tDate);
    // Doubles every backslash (kept for texts a MySQL statement must carry literally).
    static void EscapeBackslash(QString& sText);
    // A patient ID no exam holds yet; empty on failure.
    [[nodiscard]] QString AutoCreateID();
    [[nodiscard]] QString GetDBSource(int32_t nKind) const;
    bool SetDBSource(const QString& sNewDBSource);
    bool SetDBPath(const QString& sNewDBPath);
    [[nodiscard]] bool IsLocalDB(int32_t nKind) const;
    bool ChangeDBType(int32_t nNewDBType, const db::Progress& lblMsg);

    // --- users (the user list is the only caller) ---
    int32_t User_GetNameList(db::ComboSink& cbo, int32_t nProfession);
    // Rows of name, abbreviation, profession name, class name.
    int32_t User_GetAllList(db::ListSink& lsv, const std::function<QString(int32_t)>& professionName,
                            const std::function<QString(int32_t)>& className);
    int32_t User_Add(const db::UserRecord& user);
    int32_t User_Update(const db::UserRecord& user, QString& sOldUserName);
    int32_t User_Del(const QString& sUserName);
    // 1 found (the other fields filled), 0 not found, -1 no connection or failure.
    int32_t User_Query(db::UserRecord& user);
    bool User_SaveFile();
    bool User_LoadFile();
    // The whole 88-byte records of a Users.100 file; a shorter tail is dropped.
    [[nodiscard]] static std::vector<db::UserRecord> ReadUserFile(const QByteArray& bytes);

    // A database that could not be prepared at start (the archive folder away, a server not yet
    // up, a rebuild that could not complete) is prepared again a minute or more after the last try,
    // asked for by the first operation then: true when it is prepared already. The preparation
    // itself never runs inside the caller (a bed's second may be the caller, and a preparation may
    // rebuild the whole archive): it runs from the event loop once the caller is done. Its
    // failures are logged only, each reason once (the start told them).
    bool PrepareAgain();
    // The preparation tried now, at the user's request or by the queued retry, with the rebuild's
    // progress; failures told as PrepareAgain's. True when the database is prepared.
    bool PrepareNow(const db::Progress& lblMsg = {});
    // How long a failed preparation is left before the next operation tries again.
    static constexpr uint32_t kPrepareAgainMs = 60000;

    // --- rebuild ---
    bool RebuildDB(const db::Progress& lblMsg);
    // The file lies inside the archive folder (db::InsideArchive: resolved paths, not a prefix).
    [[nodiscard]] bool FileInDB(const QString& sFileName) const;

    // The columns of table Exam in order, with their text widths (0 for numbers and dates).
    struct Column {
        const char* name;
        int width;
        char type;  // 'n' whole number, 's' text, 't' date-time
    };
    [[nodiscard]] static std::span<const Column> ExamColumns();
    [[nodiscard]] static bool IsExamColumn(const QString& sField);

private:
    // The version row of a server database made new and not yet filled by a rebuild: a later start
    // rebuilds such a database rather than take it as whole.
    static const QString& UnfilledVersion();
    // Steps 8 to 12 of the construction: the database made ready, its version read, rebuilt when
    // it must be, the user mirror written. False when it could not be made ready.
    bool Prepare(const db::Progress& lblMsg);
    // A failure to set the database up: shown and logged, or, while quiet (a retry, the automatic
    // archive), kept for the caller in QuietFailure.
    void ReportInit(const QString& sSource, const db::DBLink* link, const QString& sWhat = QString()) const;
    bool ReplaceDBSource(const QString& sKey, const QString& sNewDBSource);
    [[nodiscard]] QString ReadCfg(int32_t nKind, const QString& sKey) const;
    bool WriteCfg(int32_t nKind, const QString& sKey, const QString& sValue) const;

    // Schema.
    bool InitDB(int32_t nKind, bool bReCreate);
    bool InitDB_Access(bool bReCreate);
    bool InitDB_SQLServer(bool bReCreate);
    bool CreateDB_SQLServer();
    bool InitDB_MySQL(bool bReCreate);
    bool CreateDB_MySQL();
    [[nodiscard]] QString ServerDatabaseName(int32_t nKind) const;

    // The values of a record in the order of ExamColumns, cut to their widths.
    [[nodiscard]] QVariantList ExamValues(const clsExamInfo& e) const;
    [[nodiscard]] QVariant DateValue(vb::Date d) const;
    bool ExamInsert(const clsExamInfo& e);
    struct AddForm {
        QString lock, nextID, done, undo, source;
    };
    int32_t AddLocked(clsExamInfo& e, bool bNewExamID, const AddForm& f);
    int32_t Exam_Add_Access(clsExamInfo& e, bool bNewExamID);
    int32_t Exam_Add_SQLServer(clsExamInfo& e, bool bNewExamID);
    int32_t Exam_Add_MySQL(clsExamInfo& e, bool bNewExamID);
    void NewFilePath(clsExamInfo& e) const;
    // Runs a row query and fills the list; the count of rows, or -1 on failure.
    int32_t FillList(const QString& sSql, const QVariantList& binds, int nMaxRows, db::ListSink& lsv);
    // A page of the embedded file by row offset.
    int32_t EmbeddedPage(db::ListSink& lsv, int32_t nOffset, int32_t nRows, int32_t nCount);
    // Texts are compared without case and accents in every kind: the servers by their collation,
    // the embedded file by the one each of its connections gets (NameKey.h). "<column>=?", a
    // contains search "<column> Like ?" with its bound pattern, and a list's order.
    [[nodiscard]] QString TextEquals(const QString& sColumn) const;
    [[nodiscard]] QString TextContains(const QString& sColumn, const QString& sKey, QVariant* bind) const;
    [[nodiscard]] QString TextOrder(const QString& sColumn) const;
    // A LIKE pattern part that matches the key literally ("!" escapes the wildcards of every kind,
    // with " Escape '!'" after the pattern).
    [[nodiscard]] static QString LikeLiteral(const QString& sKey);
    // Logs and shows a failure of the work connection's last statement.
    void Fail(const QString& sSource, const QString& sText) const;
    // One statement on the work connection; a failure marks the connection for closing.
    bool Run(const QString& sSql, const QVariantList& binds = {}, db::Rows* rows = nullptr, int nMaxRows = 0);
    // The embedded file's number of exams (counted again only after a change).
    bool EmbeddedExamCount(int32_t& nCount);
    bool RunEach(const QString& sSql, const QVariantList& binds, const db::RowVisitor& each, int nMaxRows);
    // The end of an operation: the connection stays open unless a statement of it failed.
    void EndOperation();

    // Adds the row of a trace the rebuild takes, with its number.
    bool Trc2Exam(const db::TraceFound& trace, int32_t nExamID);
    // Users.100 or trace files lie in the archive folder already.
    [[nodiscard]] bool ArchiveHoldsData() const;
    // Hashes any clear password an older table still holds.
    void HashClearPasswords();
    // The traces the rebuild may take below sFolder (which is sRel in the archive folder), in the
    // order of the scan (a folder's files, then its folders). False when sFolder cannot be listed (a
    // folder below that cannot is logged and left out).
    bool SearchTrcFiles(const QString& sFolder, const QString& sRel,
                        std::vector<db::TraceFound>& traces) const;
    // The embedded file holds no table at all (an empty file left by an opening that made it).
    [[nodiscard]] bool EmbeddedFileIsBlank(const QString& sFile) const;
    // The tables and version row of an empty database, on an open connection.
    static bool MakeSchema(db::DBLink& link, int32_t nKind);

    // Where a rebuild builds the new database (clsDB_Build.cpp): begun with its empty tables, the
    // work connection pointed at it; filled in one transaction; put in place of the live database
    // whole, or abandoned with the live one untouched.
    struct Build;
    struct BuildDeleter {
        void operator()(Build* b) const;
    };
    using BuildPtr = std::unique_ptr<Build, BuildDeleter>;
    BuildPtr BeginBuild();
    bool StartFilling();
    bool FinishBuild(Build& b);
    void AbandonBuild(Build& b);
    // What a rebuild cut short left (the embedded kind's file, MySQL's helper databases).
    void RemoveBuildLeftovers();
    // The users of Users.100 into the table; *bClear when the mirror held clear passwords.
    bool LoadUserRows(bool* bClear);

    // The archive folder as the setting holds it ("d:\\fmfiles"): written back as it was while the
    // folder is not changed, so a Windows text never turns into the mapped path.
    QString m_sDBPathText;
    QString m_sDBCfgFile;
    QString m_sDBSource;
    QString m_sConnectString;
    QString m_sDBVersion;
    QString m_sUserFile;
    QString m_sEmbeddedFile;
    std::array<QString, 4> m_sDBTypeName;
    std::unique_ptr<db::DBLink> m_link;
    // InitDB made the database just now (it did not exist).
    bool m_bMadeNew = false;
    bool m_bNoNumberLeft = false;
    bool m_bQuiet = false;
    mutable QString m_sQuietFailure;
    // db.cfg was usable at construction, so a failed preparation may be tried again; when the last
    // try was (clock milliseconds), and whether one is running now.
    bool m_bMayPrepareAgain = false;
    uint32_t m_nLastPrepareMs = 0;
    bool m_bPreparingAgain = false;
    // The retry PrepareAgain queued on the event loop: dropped with the object.
    std::unique_ptr<QObject> m_retryContext;
    bool m_bRetryQueued = false;
    QString m_sLastRetryFailure;  // logged by the last try that failed
    // A statement failed since the connection opened: it is closed at the operation's end.
    mutable bool m_bLinkFault = false;
    // When the connection was last used (milliseconds of the clock) and which file it opened.
    uint32_t m_nLastUseMs = 0;
    QString m_sOpenFileId;
    // The embedded file's number of exams, kept while no statement of this connection has written
    // and the file's change counter for other connections stands where it was: -1 when unknown.
    int32_t m_nExamCount = -1;
    qint64 m_nExamCountVersion = 0;
};

// The one database object of the viewer; null until the start-up makes it.
extern clsDB* gDB;
