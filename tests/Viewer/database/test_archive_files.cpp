// An exam's files as deleting and copying find them: a stored stem that would lead out of the
// archive folder names no file, so neither reaches a file beside the folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "Viewer/database/ArchiveFiles.h"
#include "Viewer/database/clsDB.h"
#include "common/funlib/FolderWalk.h"
#include "tests/support/TestEnv.h"

namespace {

TEST(ArchiveFiles, AStemLeadingOutOfTheArchiveFolderNamesNoFile) {
    testsupport::TestEnv env;
    const QString archive = env.Root() + QStringLiteral("/archive"),
                  dest = env.Root() + QStringLiteral("/stick");
    ASSERT_TRUE(QDir().mkpath(archive + QStringLiteral("/2024/05")));
    ASSERT_TRUE(QDir().mkpath(dest));
    for (const QString& f :
         {env.Root() + QStringLiteral("/victim.trc"), archive + QStringLiteral("/2024/05/1-A.trc")}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("trc ");
    }
    for (const char* stem :
         {"../victim", "2024/../../victim", "2024/05/../../../victim", "/etc/passwd", ""}) {
        EXPECT_FALSE(db::ExamFilePaths(archive, QString::fromLatin1(stem))) << stem;
        EXPECT_EQ(db::CopyExamFiles(archive, {QString::fromLatin1(stem)}, dest), 0) << stem;
    }
    // A Windows text names no file here; "*" and "?" are characters of a name, matching nothing.
    EXPECT_EQ(db::ExamFilePaths(archive, QStringLiteral("2024\\05\\1-A")), QStringList());
    for (const char* stem : {"2024/05/*", "2024/05/1-?"}) {
        const std::optional<QStringList> paths = db::ExamFilePaths(archive, QString::fromLatin1(stem));
        ASSERT_TRUE(paths) << stem;
        EXPECT_EQ(paths->front(), archive + u'/' + QString::fromLatin1(stem) + QStringLiteral(".trc"));
        EXPECT_EQ(db::CopyExamFiles(archive, {QString::fromLatin1(stem)}, dest), 0) << stem;
    }
    EXPECT_TRUE(QDir(dest).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(env.Root() + QStringLiteral("/victim.trc")));
    // The exam's own stem still names its six files inside the folder, and they copy.
    const std::optional<QStringList> own = db::ExamFilePaths(archive, QStringLiteral("2024/05/1-A"));
    ASSERT_TRUE(own);
    ASSERT_EQ(own->size(), 6);
    EXPECT_EQ(own->front(), archive + QStringLiteral("/2024/05/1-A.trc"));
    EXPECT_EQ(db::CopyExamFiles(archive, {QStringLiteral("2024/05/1-A")}, dest), 1);
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/1-A.trc")));
}

// Inside the archive folder means by resolved paths: a folder boundary, not a prefix; ".." and
// links as the system takes them; a name that does not exist yet judged by the folders it would be
// in. The database's test, the exam's files and the exam's row for a file all give the same answer.
TEST(ArchiveFiles, InsideTheArchiveFolderIsDecidedByResolvedPaths) {
    testsupport::TestEnv env;
    const QString root = env.Root(), archive = root + QStringLiteral("/archive");
    ASSERT_TRUE(QDir().mkpath(archive + QStringLiteral("/2024")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/archive-old")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/elsewhere")));
    for (const char* f :
         {"/archive/2024/1-A.trc", "/archive-old/1-A.trc", "/victim.trc", "/elsewhere/x.trc"}) {
        QFile file(root + QString::fromLatin1(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto link = [&](const char* target, const char* name) {
        return QFile::link(root + QString::fromLatin1(target), root + QString::fromLatin1(name));
    };
    ASSERT_TRUE(link("/victim.trc", "/archive/2024/out.trc"));  // a file linked out
    ASSERT_TRUE(link("/elsewhere", "/archive/2024/outdir"));    // a folder linked out
    ASSERT_TRUE(link("/archive/2024/1-A.trc", "/in.trc"));      // a link into the archive
    ASSERT_TRUE(link("/archive/2024", "/indir"));               // a folder linked into it
    ASSERT_TRUE(link("/archive", "/archive-link"));             // the archive by another name

    struct Case {
        const char* path;    // under the test's root
        const char* inside;  // the path relative to the archive folder; nullptr: outside
    };
    const Case cases[] = {
        {"/archive/2024/1-A.trc", "2024/1-A.trc"},
        {"/archive/2024/../2024/1-A.trc", "2024/1-A.trc"},
        {"/archive-old/1-A.trc", nullptr},  // sibling with the folder's name as prefix
        {"/archive-old/missing.trc", nullptr},
        {"/archive", nullptr},  // the folder itself holds no exam
        {"/archive/2024/../../victim.trc", nullptr},
        {"/archive/2024/out.trc", nullptr},  // written inside, lies outside
        {"/archive/2024/outdir/x.trc", nullptr},
        {"/archive/2024/outdir/../victim.trc", nullptr},  // the link's "..", not the name's
        {"/archive/2024/outdir/new.trc", nullptr},        // missing, in a folder linked out
        {"/in.trc", "2024/1-A.trc"},
        {"/indir/1-A.trc", "2024/1-A.trc"},
        {"/indir/new.trc", "2024/new.trc"},
        {"/archive-link/2024/1-A.trc", "2024/1-A.trc"},
        {"/archive/2024/missing.trc", "2024/missing.trc"},
        {"/archive/new/folder/missing.trc", "new/folder/missing.trc"},
        {"/archive/new/../../victim.trc", nullptr},  // ".." after a missing folder
        {"/archive/new/../2024/1-A.trc", nullptr},
    };
    clsDB database;
    database.sDBPath = archive;
    for (const Case& c : cases) {
        const QString path = root + QString::fromLatin1(c.path);
        const std::optional<QString> in = db::PathInArchive(path, archive);
        EXPECT_EQ(in.has_value(), c.inside != nullptr) << c.path;
        if (in && c.inside) {
            EXPECT_EQ(*in, QString::fromLatin1(c.inside)) << c.path;
        }
        EXPECT_EQ(database.FileInDB(path), c.inside != nullptr) << c.path;
        // The folder named through a link is the same folder.
        EXPECT_EQ(db::InsideArchive(path, root + QStringLiteral("/archive-link")), c.inside != nullptr)
            << c.path;
    }
    // An exam's files follow the same rule for their folder: one linked out, or reached by "..",
    // names no file. A file that is a link out is that entry: copying refuses it and deleting
    // removes the link, so neither reaches what it points at.
    for (const char* stem : {"2024/outdir/x", "2024/outdir/../victim"})
        EXPECT_FALSE(db::ExamFilePaths(archive, QString::fromLatin1(stem))) << stem;
    const std::optional<QStringList> linked = db::ExamFilePaths(archive, QStringLiteral("2024/out"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->front(), archive + QStringLiteral("/2024/out.trc"));
    const QString dest = root + QStringLiteral("/stick");
    EXPECT_EQ(db::CopyExamFiles(archive, {QStringLiteral("2024/out")}, dest), 0);
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/out.trc")));
    EXPECT_TRUE(db::ExamFilePaths(archive, QStringLiteral("2024/../2024/1-A")));
    EXPECT_FALSE(db::InsideArchive(archive + QStringLiteral("/2024/1-A.trc"), QString()));
}

// Every name has a row text of its own that leads back to exactly its bytes: names that read alike
// (a byte that is no text against the four characters of its readable form, the escape of a
// backslash against its own characters, a backslash before a byte) never share one.
TEST(ArchiveFiles, EveryNameHasARowTextOfItsOwnThatLeadsBackToItsBytes) {
    const QByteArray names[] = {
        "7-Ren\xe9"
        "e",
        "7-Ren\\xE9e",
        "7-Ren\\x5CxE9e",
        "7-Ren\\x5C\\xE9e",
        "a\\\xe9",
        "a\\x\xe9"
        "9",
        "\\x41",
        "\\xe9",
        "Zo\xc3\xab",
        "Zo\xeb",
        "\xf0\x9f\x98\x80",
        "\xed\xb3\xa9",
        "8-A\\B",
        "\\x5C",
        "\\\\xE9",
    };
    const QString archive = QStringLiteral("/nonexistent-calvora-archive");
    QSet<QString> rows;
    for (const QByteArray& name : names) {
        const QString row = db::RowStem(mdlFunLib::PathText(name));
        EXPECT_EQ(mdlFunLib::PathBytes(db::ExamBase(archive, row)),
                  mdlFunLib::PathBytes(archive) + '/' + name)
            << name.toHex().constData() << " " << row.toStdString();
        EXPECT_EQ(QString::fromUtf8(row.toUtf8()), row);
        rows.insert(row);
    }
    EXPECT_EQ(rows.size(), static_cast<qsizetype>(std::size(names)));
    // The exam number of a name: its digits before the first "-", as far as a row's number holds.
    const std::pair<const char*, int32_t> numbers[] = {
        {"9-A", 9},
        {"007-A", 7},
        {"999999999-A", 999999999},
        {"1000000000-A", 1000000000},
        {"2147483647-A", 2147483647},
        {"2147483648-A", 0},
        {"+5-A", 0},
        {"-5-A", 0},
        {"5A-", 0},
        {"5", 0},
        {"12-Ren\xe9"
         "e",
         12},
    };
    for (const auto& [name, n] : numbers)
        EXPECT_EQ(db::NumberOfName(mdlFunLib::PathText(QByteArray(name))), n) << name;
}

// Traces whose names differ only in the letter case of ".trc" are two recordings: the one its stem
// opens keeps the stem as its row's text, every other one's row names its own file, and each row
// reaches exactly its trace and the companions spelled in that trace's case. A name that, taken as
// a stem, has a trace of its own ("Z.TRC.trc") keeps that reading, and the twin it would be gets
// no row.
TEST(ArchiveFiles, ACaseTwinsRowNamesItsOwnTraceAndTakesOnlyItsOwnFiles) {
    testsupport::TestEnv env;
    const QString archive = env.Root() + QStringLiteral("/archive"), month = QStringLiteral("2024/03/");
    ASSERT_TRUE(QDir().mkpath(archive + u'/' + month));
    struct Case {
        QStringList files;
        QString trace, row;    // a trace's row text (empty: no row)
        QStringList existing;  // the row's files that stand, its trace first
    };
    const Case cases[] = {
        {{"X.trc", "X.TRC", "X.mvs", "X.MVS", "X.RPT1"}, "X.trc", "X", {"X.trc", "X.mvs"}},
        {{"X.trc", "X.TRC", "X.mvs", "X.MVS", "X.RPT1"}, "X.TRC", "X.TRC", {"X.TRC", "X.RPT1", "X.MVS"}},
        {{"Y.TRC", "Y.mvs"}, "Y.TRC", "Y", {"Y.TRC", "Y.mvs"}},
        {{"Z.trc", "Z.TRC", "Z.TRC.trc"}, "Z.TRC.trc", "Z.TRC", {"Z.TRC.trc"}},
        {{"Z.trc", "Z.TRC", "Z.TRC.trc"}, "Z.TRC", QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace.toStdString());
        QDir(archive + u'/' + month).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(archive + u'/' + month));
        for (const QString& f : c.files) {
            QFile file(archive + u'/' + month + f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(f.toUtf8());
        }
        const QString row = db::RowPath(archive, month + c.trace);
        EXPECT_EQ(row, c.row.isEmpty() ? QString() : month + c.row);
        if (c.row.isEmpty()) continue;
        EXPECT_EQ(db::ExamTrace(archive, row), archive + u'/' + month + c.trace);
        QStringList standing;
        for (const QString& f : db::ExamFilePaths(archive, row).value_or(QStringList()))
            if (QFileInfo::exists(f)) standing << f.mid(f.lastIndexOf(u'/') + 1);
        EXPECT_EQ(standing, c.existing);
    }
}

}  // namespace
