#pragma once
// A database object on a temporary program folder and archive: the embedded SQLite kind, or the
// MySQL kind on the private MariaDB that test.sh starts (its socket in CALVORA_TEST_MYSQL_SOCKET).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <atomic>
#include <memory>

#include "Viewer/database/clsDB.h"
#include "Viewer/recording/clsExamInfo.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Ini.h"
#include "common/vb/Date.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestEnv.h"

namespace dbtest {

inline QString MySqlSocket() {
    return qEnvironmentVariable("CALVORA_TEST_MYSQL_SOCKET");
}

// A database name of its own for every test: ctest runs test programs in parallel.
inline QString UniqueDatabaseName() {
    static std::atomic<int> n{0};
    return QStringLiteral("calvora_t%1_%2").arg(QCoreApplication::applicationPid()).arg(n.fetch_add(1));
}

// Points the MySQL section of the program folder's db.cfg at the private server.
inline void WriteMySqlCfg(const testsupport::TestEnv& env, const QString& sDatabase) {
    const QString cfg = env.ProgramDir() + QStringLiteral("/db.cfg");
    const QString server =
        QStringLiteral("Provider=QMYSQL;Server=localhost;User ID=root;Socket=") + MySqlSocket();
    mdlFunLib::WriteIni(cfg, QStringLiteral("MySQL"), QStringLiteral("Init"),
                        server + QStringLiteral(";Database=") + sDatabase);
    mdlFunLib::WriteIni(cfg, QStringLiteral("MySQL"), QStringLiteral("BasicInit"), server);
}

inline void DropMySqlDatabase(const QString& sDatabase) {
    auto link = db::MakeQtLink(2);
    if (link->Open(QStringLiteral("Server=localhost;User ID=root;Socket=") + MySqlSocket(), 5))
        (void)link->Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(sDatabase));
    link->Close();
}

inline QString ErrorLogText() {
    QFile f(mdlFunLib::ErrorLogFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

inline vb::Date At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return vb::MakeDate(y, mo, d, h, mi, s);
}

// An exam as a bed would archive it: the folder part of its path set, every column filled.
inline clsExamInfo Exam(const QString& sName, vb::Date tStart = At(2024, 5, 20, 9, 30, 0)) {
    clsExamInfo e;
    e.sID = QStringLiteral("P-") + sName.left(10);
    e.sName = sName;
    e.tBirthday = At(1990, 2, 3);
    e.nAge = 34;
    e.nFetationTimes = 2;
    e.nLaborTimes = 1;
    e.tEDC = At(2024, 8, 1);
    e.nGesWeek = 30;
    e.nGesDay = 2;
    e.sInHospID = QStringLiteral("H77");
    e.sBedNo = QStringLiteral("12");
    e.sClinicID = QStringLiteral("C5");
    e.sStyle = QStringLiteral("NST");
    e.tStart = tStart;
    e.nTimeLen = 1200;
    e.sFilePath = QStringLiteral("%1/%2")
                      .arg(vb::Year(tStart), 4, 10, QLatin1Char('0'))
                      .arg(vb::Month(tStart), 2, 10, QLatin1Char('0'));
    e.sDoctor = QStringLiteral("Dr. Who");
    e.tDoctorSignature = At(2024, 5, 21, 8, 0, 0);
    e.sTechnologist = QStringLiteral("Tech");
    e.tTechSignature = At(2024, 5, 21, 8, 5, 0);
    e.sDevName = QStringLiteral("FM-20");
    e.nDevNo = 3;
    e.sStation = QStringLiteral("ward-pc");
    return e;
}

// The kind under test: 0 the embedded file, 2 MySQL (reached through a change of kind, the only
// way into it: the settings never select it).
class DbKindTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (GetParam() == 2 && MySqlSocket().isEmpty())
            GTEST_SKIP()
                << "CALVORA_TEST_MYSQL_SOCKET is not set: run ./test.sh, which starts a private MariaDB";
        if (GetParam() == 2) {
            m_sDatabase = UniqueDatabaseName();
            WriteMySqlCfg(env, m_sDatabase);
        }
        gdb = std::make_unique<clsDB>();
        ASSERT_TRUE(gdb->bInitOK);
        if (GetParam() == 2) {
            ASSERT_TRUE(gdb->ChangeDBType(2, {}));
        }
        env.msgBox.shown.clear();
    }
    void TearDown() override {
        gdb.reset();
        if (!m_sDatabase.isEmpty()) DropMySqlDatabase(m_sDatabase);
    }

    // Adds with a new ID; the ID, or 0.
    int32_t Add(clsExamInfo e) { return gdb->Exam_Add(e, true) == 1 ? e.nExamID : 0; }

    testsupport::TestEnv env{true};
    testsupport::FakeClock clock{QDateTime(QDate(2024, 6, 2), QTime(10, 0, 0))};
    std::unique_ptr<clsDB> gdb;
    QString m_sDatabase;
};

inline std::string KindName(const ::testing::TestParamInfo<int>& info) {
    return info.param == 0 ? "Embedded" : "MySQL";
}

}  // namespace dbtest
