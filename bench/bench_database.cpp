// The archive window's questions on an embedded database of 100,000 exams: a search by whole name
// and the first and last pages through the database object (its kept connection, the count, the
// records and list rows), each beside a plain indexed SELECT of the same rows through Qt SQL.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

#include "Viewer/database/NameKey.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/recording/clsExamInfo.h"
#include "bench/BenchDatabase.h"
#include "common/platform/Paths.h"

namespace {

constexpr int kExams = 100000;
constexpr int kPage = 20;

// Members are destroyed in reverse order, so the database object goes before the temporary folder
// is removed. The folders are set first, since the file name comes from the path clsDB arrives at.
struct World {
    QTemporaryDir dir;
    std::unique_ptr<clsDB> db;
    QString file;

    World() {
        bench::UseEmbeddedDatabaseWorld(dir.path());
        db = std::make_unique<clsDB>();
        file = db->sDBPath + "/exam.sqlite";
        Fill();
    }

    // The rows straight into the file, in one transaction.
    void Fill() const {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "bench-fill");
        c.setDatabaseName(file);
        c.open();
        // The SQLite handle exists only while the connection is open, so this has to follow
        // open().
        db::RegisterNameCompare(c.driver()->handle());
        QSqlQuery q(c);
        // Without an explicit transaction SQLite would commit each of the 100,000 inserts on its
        // own, which is far slower.
        q.exec("BEGIN");
        // No columns are named, so the 24 values below must keep the number and order of the
        // table's columns.
        q.prepare("Insert Into Exam Values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (int i = 1; i <= kExams; ++i) {
            // Names repeat every 20,000 exams: Name 1234 belongs to exams 1234, 21234, 41234,
            // 61234 and 81234, so a whole-name search has five rows to find.
            const QString name = QStringLiteral("Name %1").arg(i % 20000);
            const QVariant values[] = {
                i,
                QStringLiteral("ID%1").arg(i),
                name,
                "1990-01-01 00:00:00",
                30,
                1,
                0,
                "2024-08-01 00:00:00",
                38,
                2,
                "H",
                "1",
                "C",
                "NST",
                QStringLiteral("2024-%1-01 08:00:00").arg(i % 12 + 1, 2, 10, QLatin1Char('0')),
                1200,
                QStringLiteral("2024/01/%1-%2-20240101").arg(i).arg(name),
                "Doc",
                "1900-01-01 00:00:00",
                "Tech",
                "1900-01-01 00:00:00",
                "FM",
                1,
                "pc"};
            for (const QVariant& v : values) q.addBindValue(v);
            q.exec();
        }
        q.exec("COMMIT");
        q.finish();
        c.close();
        // Qt warns about a connection still in use if a QSqlDatabase refers to it on removal, so c
        // is emptied first.
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase("bench-fill");
    }
};

// Built on the first call and then shared, so the fill is paid once, before a timed loop starts.
World& TheWorld() {
    static World w;
    return w;
}

// A plain query on its own open connection: the floor.
struct Plain {
    QSqlDatabase c;
    Plain() {
        c = QSqlDatabase::addDatabase("QSQLITE", "bench-plain");
        // Asking for the file here builds the world first, even when a filter runs a plain query
        // alone.
        c.setDatabaseName(TheWorld().file);
        c.open();
    }
    int Rows(const QString& sql, const QVariantList& binds) {
        QSqlQuery q(c);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant& v : binds) q.addBindValue(v);
        q.exec();
        int n = 0;
        while (q.next()) {
            // Reading the third column, the name, makes each row deliver a value instead of only
            // being stepped over.
            benchmark::DoNotOptimize(q.value(2));
            ++n;
        }
        return n;
    }
};

Plain& ThePlain() {
    static Plain p;
    return p;
}

void BM_ExamQuery_WholeName(benchmark::State& state) {
    clsDB& d = *TheWorld().db;
    d.nQueryOption = 1;
    for (auto _ : state) {
        db::ListRows list;
        benchmark::DoNotOptimize(d.Exam_Query("sName", "Name 1234", 1, list));
    }
}

void BM_Plain_WholeName(benchmark::State& state) {
    Plain& p = ThePlain();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.Rows("Select * From Exam Where sName=? Limit 100", {"Name 1234"}));
}

// Nineteen base IDs contain 9999: ID9999 to ID99999 in steps of 10,000, and ID99990 to ID99999,
// with ID99999 in both groups.
void BM_ExamQuery_Contains(benchmark::State& state) {
    clsDB& d = *TheWorld().db;
    d.nQueryOption = 0;
    for (auto _ : state) {
        db::ListRows list;
        benchmark::DoNotOptimize(d.Exam_Query("sBaseID", "9999", 1, list));
    }
}

// Argument: a clsDB::PageFrom, the first page or the last (the archive window's Home and End).
void BM_ExamGetOnePage(benchmark::State& state) {
    clsDB& d = *TheWorld().db;
    const auto from = static_cast<clsDB::PageFrom>(state.range(0));
    for (auto _ : state) {
        db::ListRows list;
        int32_t ptr = 0, count = 0;
        benchmark::DoNotOptimize(d.Exam_GetOnePage(list, ptr, kPage, count, from));
    }
}

// The same rows by the primary key's index.
void BM_Plain_Page(benchmark::State& state) {
    Plain& p = ThePlain();
    // Argument 0 reads exams 1 to 20; another value starts after 100,000 - 20 = 99,980 and reads
    // 99,981 to 100,000.
    const int after = state.range(0) == 0 ? 0 : kExams - kPage;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            p.Rows("Select * From Exam Where nExamID > ? Order By nExamID Limit ?", {after, kPage}));
}

BENCHMARK(BM_ExamQuery_WholeName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain_WholeName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExamQuery_Contains)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExamGetOnePage)
    ->Arg(static_cast<int>(clsDB::PageFrom::kFirst))
    ->Arg(static_cast<int>(clsDB::PageFrom::kLast))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain_Page)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt loads its SQL drivers as plugins and expects an application object by then; the world is
    // built later, inside the benchmark run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
