// The database windows on real data: the archive window's page of rows and its query by name on an
// embedded database of 100,000 exams (through the window: database object, list rows, list view),
// beside a plain indexed SELECT of the same rows; and the backup's second run over an archive of
// 10,000 files, beside a plain walk of the tree comparing the files' times.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>

#include "Viewer/database/BackupRun.h"
#include "Viewer/database/NameKey.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/database/forms/frmArchive.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "bench/BenchDatabase.h"
#include "common/platform/Paths.h"
#include "tests/support/ExamFill.h"

namespace {

constexpr int kExams = 100000;
constexpr int kFiles = 10000;

// The order of construction matters: folders, settings globals, database object, filled file, then
// the window that works on them. Destruction runs backwards through the members, so the window
// goes before the database object, and that before the temporary folder.
struct World {
    QTemporaryDir dir;
    std::unique_ptr<clsDB> db;
    std::unique_ptr<frmArchive> form;
    QStringList chosen;
    QString file;

    World() {
        bench::UseEmbeddedDatabaseWorld(dir.path());
        gAppAttr = new clsAppAttr();
        gAppAttr->SetDateFormat(3);
        gExamInfoAttr = new clsExamInfoAttr();
        db = std::make_unique<clsDB>();
        // The global only borrows the object; the db member keeps ownership.
        gDB = db.get();
        file = db->sDBPath + "/exam.sqlite";
        (void)testsupport::FillExamFile(file, kExams);
        frmArchive::Ports ports = frmArchive::RealPorts();
        // The real ports are kept except for the pause, which returns at once, so waits asked for
        // through it do not enter the measured time.
        ports.pause = [](int) {};
        form = std::make_unique<frmArchive>(nullptr, std::move(ports));
        form->resize(1100, 700);
        form->Prepare(chosen);
    }
};

// The first call has to come after main has made the QApplication, because the world holds a
// widget.
World& TheWorld() {
    static World w;
    return w;
}

// One separate named connection, opened on first use and kept, so the plain queries do not pay for
// opening it each round. The name comparison is registered after open(), when the SQLite handle
// exists.
QSqlDatabase& Plain() {
    static QSqlDatabase c = [] {
        QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "bench-plain");
        d.setDatabaseName(TheWorld().file);
        d.open();
        db::RegisterNameCompare(d.driver()->handle());
        return d;
    }();
    return c;
}

// Returns the number of rows read. One value is fetched from each row, so the floor includes
// delivering data and not just stepping.
int PlainRows(const QString& sql, const QVariantList& binds) {
    QSqlQuery q(Plain());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : binds) q.addBindValue(v);
    q.exec();
    int n = 0;
    while (q.next()) {
        benchmark::DoNotOptimize(q.value(2));
        ++n;
    }
    return n;
}

// A page in the middle (next, then previous): a new pointer, the page read, the list refilled.
void BM_ArchiveWindow_Page(benchmark::State& state) {
    frmArchive& f = *TheWorld().form;
    // The starting page is set before the loop, outside the timing.
    f.cmdExamMove_Click(3);
    for (auto _ : state) {
        f.cmdExamMove_Click(state.iterations() % 2 == 0 ? 1 : 2);
        benchmark::DoNotOptimize(f.lsvExam->topLevelItemCount());
    }
    state.counters["rows"] = f.nExamRecPerPage;
}

void BM_Plain_Page(benchmark::State& state) {
    // The window's own page size is the limit, so the floor asks for as many rows as one page
    // holds, starting after exam 50,000.
    const int nPage = TheWorld().form->nExamRecPerPage;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            PlainRows("Select * From Exam Where nExamID > ? Order By nExamID Limit ?", {kExams / 2, nPage}));
}

void BM_ArchiveWindow_QueryName(benchmark::State& state) {
    frmArchive& f = *TheWorld().form;
    // The field is found by its item data, not its position, so the order of the list does not
    // matter.
    f.cboField->setCurrentIndex(f.cboField->findData(1));
    for (auto _ : state) {
        f.txtQueryKey->setText(testsupport::FillName(1234));
        f.DoQuery();
        benchmark::DoNotOptimize(f.lsvExam->topLevelItemCount());
    }
}

// With a wildcard in front of the name SQLite cannot narrow the search through an index, so it
// reads on until 100 matches are found or the rows end.
void BM_Plain_QueryName(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainRows("Select * From Exam Where sName Like ? Limit 100",
                                           {"%" + testsupport::FillName(1234) + "%"}));
}

// The first backup runs in the constructor, so the timed runs find a finished copy.
struct Tree {
    QTemporaryDir dir;
    QString src, dst;
    Tree() {
        src = dir.path() + "/archive";
        dst = dir.path() + "/backup";
        // A hundred files go into each of 100 folders: file 1234 becomes 012/exam1234.trc.
        for (int i = 0; i < kFiles; ++i) {
            const QString path =
                QStringLiteral("%1/%2/exam%3.trc").arg(src).arg(i / 100, 3, 10, QChar(u'0')).arg(i);
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            (void)f.open(QIODevice::WriteOnly);
            f.write(QByteArray(256, 'x'));
        }
        db::BackupRun first(src, dst);
        (void)first.Run();
    }
};

Tree& TheTree() {
    static Tree t;
    return t;
}

void BM_Backup_SecondRun(benchmark::State& state) {
    Tree& t = TheTree();
    for (auto _ : state) {
        db::BackupRun run(t.src, t.dst);
        benchmark::DoNotOptimize(run.Run());
        // A copied file would mean the round measured copying and not the comparison alone, so the
        // result is rejected.
        if (run.FilesCopied() != 0) state.SkipWithError("the second run copied files");
    }
}

void BM_Plain_WalkComparingTimes(benchmark::State& state) {
    Tree& t = TheTree();
    for (auto _ : state) {
        int differ = 0;
        QDirIterator it(t.src, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo s(it.next());
            // Cutting the source root off the absolute path leaves a part such as
            // /012/exam1234.trc, which is then looked up under the backup root.
            const QFileInfo d(t.dst + s.absoluteFilePath().mid(t.src.size()));
            if (!d.exists() || d.lastModified() != s.lastModified()) ++differ;
        }
        benchmark::DoNotOptimize(differ);
    }
}

BENCHMARK(BM_ArchiveWindow_Page)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain_Page)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArchiveWindow_QueryName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain_QueryName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Backup_SecondRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_WalkComparingTimes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // This must precede the QApplication, whose constructor picks the platform plugin. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
