// Replacing files whole and making them owner-only in folders other accounts may write: a link
// planted at a name (symbolic, hard or dangling) is replaced or refused, never written through.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <functional>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/Ini.h"
#include "common/funlib/OwnerOnly.h"
#include "common/funlib/Settings.h"
#include "common/funlib/WholeFile.h"
#include "tests/support/FileMode.h"
#include "tests/support/PlantedLink.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/TestEnv.h"

namespace {

using testsupport::FileMode;
using testsupport::LinkKind;
using testsupport::PlantedLink;

constexpr LinkKind kKinds[] = {LinkKind::kSymbolic, LinkKind::kHard, LinkKind::kDangling};

class WholeFileTest : public ::testing::Test {
protected:
    [[nodiscard]] QString Shared() const { return Folder("shared"); }
    [[nodiscard]] QString Outside() const { return Folder("outside"); }
    [[nodiscard]] QString Folder(const QString& name) const {
        const QString dir = env.Root() + "/" + name;
        QDir().mkpath(dir);
        return dir;
    }
    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static int Links(const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)
                   ? int(st.st_nlink)
                   : 0;
    }
    testsupport::TestEnv env{true};
};

TEST_F(WholeFileTest, EveryWriterReplacesALinkPlantedAtItsTarget) {
    const QString source = Folder("src") + "/source.bin";
    Write(source, "copied bytes");
    const struct {
        const char* what;
        std::function<bool(const QString&)> write;
        QByteArray expected;  // how the target ends afterwards
    } writers[] = {
        {"WriteWhole", [](const QString& f) { return mdlFunLib::WriteWhole(f, "new"); }, "new"},
        {"AppendWhole", [](const QString& f) { return mdlFunLib::AppendWhole(f, "line\r\n"); }, "line\r\n"},
        {"AppendToLog", [](const QString& f) { return mdlFunLib::AppendToLog(f, "entry\r\n", 0600); },
         "entry\r\n"},
        {"WriteIni", [](const QString& f) { return mdlFunLib::WriteIni(f, "S", "k", "v"); },
         "[S]\r\nk=v\r\n"},
        {"ReplaceWithCopy",
         [&](const QString& f) { return mdlFunLib::ReplaceWithCopy(source, f, true, nullptr); },
         "copied bytes"},
        {"CopyFile", [&](const QString& f) { return mdlFunLib::CopyFile(source, f, true); }, "copied bytes"},
        {"WholeFile",
         [](const QString& f) {
             mdlFunLib::WholeFile w(f);
             return w.Open() && w.Device().write("device") == 6 && w.Commit();
         },
         "device"},
    };
    for (const auto& w : writers) {
        for (const LinkKind kind : kKinds) {
            const QString at = Shared() + "/target.txt";
            const PlantedLink l = PlantedLink::Plant(kind, at, Outside() + "/victim");
            SCOPED_TRACE(std::string(w.what) + ", " + testsupport::LinkKindName(kind));
            EXPECT_TRUE(w.write(at));
            EXPECT_EQ(l.Changed(), QString());
            EXPECT_EQ(Links(at), 1) << "the program's own file stands there";
            // (a hard link's file is the program's own as far as anyone can tell: read, then replaced)
            EXPECT_TRUE(Bytes(at).endsWith(w.expected)) << Bytes(at).toStdString();
            EXPECT_EQ(QDir(Shared()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"target.txt"})
                << "no temporary file left";
        }
    }
}

// The error log, which the gateway appends to at the same time, is never written through a link in
// the program folder either.
TEST_F(WholeFileTest, TheErrorLogIsNeverWrittenThroughALink) {
    for (const LinkKind kind : kKinds) {
        SCOPED_TRACE(testsupport::LinkKindName(kind));
        const PlantedLink l = PlantedLink::Plant(kind, mdlFunLib::ErrorLogFile(), Outside() + "/victim");
        mdlFunLib::LogError(QStringLiteral("test"), QStringLiteral("an entry"), 0);
        EXPECT_EQ(l.Changed(), QString());
        EXPECT_EQ(Links(mdlFunLib::ErrorLogFile()), 1);
        EXPECT_TRUE(Bytes(mdlFunLib::ErrorLogFile()).contains("an entry"));
    }
}

// The settings file is read and written by whole-file replacement of its own: a link planted in the
// settings folder is never written through nor made, and what it held stays the station's setting.
TEST_F(WholeFileTest, TheSettingsFileIsNeverWrittenThroughALink) {
    const QString file = mdlFunLib::SettingsFile(QStringLiteral("Calvora"));
    ASSERT_TRUE(QDir().mkpath(env.ConfigDir()));
    for (const LinkKind kind : kKinds) {
        SCOPED_TRACE(testsupport::LinkKindName(kind));
        const PlantedLink l =
            PlantedLink::Plant(kind, file, Outside() + "/settings", "[AppAttr]\nsKept=old\n");
        mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("AppAttr"), QStringLiteral("sNew"),
                                 QStringLiteral("new"));
        EXPECT_EQ(l.Changed(), QString());
        EXPECT_EQ(Links(file), 1) << "the program's own file stands there";
        EXPECT_EQ(mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("AppAttr"),
                                          QStringLiteral("sNew"), QString()),
                  QStringLiteral("new"));
        if (kind != LinkKind::kDangling)
            EXPECT_EQ(mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("AppAttr"),
                                              QStringLiteral("sKept"), QString()),
                      QStringLiteral("old"));
        // Only reading the settings makes nothing where a dangling link points.
        const PlantedLink r = PlantedLink::Plant(kind, file, Outside() + "/read", "[AppAttr]\nsKept=old\n");
        (void)mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("AppAttr"),
                                      QStringLiteral("sKept"), QString());
        EXPECT_EQ(r.Changed(), QString());
    }
}

// A new file gets what any new file gets under the umask; a replaced one keeps its mode.
TEST_F(WholeFileTest, ANewFileGetsThePlainModeAReplacedOneKeepsItsOwn) {
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        const mode_t old = ::umask(mask);
        const QString f = Shared() + QStringLiteral("/new-%1").arg(mask);
        EXPECT_TRUE(mdlFunLib::WriteWhole(f, "x"));
        ::umask(old);
        EXPECT_EQ(FileMode(f), int(0666 & ~mask));
        ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0640), 0);
        EXPECT_TRUE(mdlFunLib::WriteWhole(f, "y"));
        EXPECT_EQ(FileMode(f), 0640);
    }
}

// Patients' names end up in what the programs make: folders, recordings, exports, logs and the
// settings are never more open than the folder they are made in, whatever the umask (000 in a
// shell someone opened carelessly). The owner keeps every right; the umask still narrows.
TEST_F(WholeFileTest, NothingMadeIsMoreOpenThanItsFolder) {
    const struct {
        mode_t folder, mask, wantDir, wantFile;
    } cases[] = {
        {0700, 000, 0700, 0600}, {0750, 000, 0750, 0640}, {0755, 000, 0755, 0644}, {0775, 000, 0775, 0664},
        {0777, 000, 0777, 0666}, {0775, 022, 0755, 0644}, {0711, 000, 0711, 0600}, {0755, 077, 0700, 0600},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("folder %1, umask %2")
                         .arg(c.folder, 4, 8, QLatin1Char('0'))
                         .arg(c.mask, 3, 8, QLatin1Char('0'))
                         .toStdString());
        const QString top = Folder(QStringLiteral("case%1").arg(++n));
        ASSERT_EQ(::chmod(QFile::encodeName(top).constData(), c.folder), 0);
        const mode_t old = ::umask(c.mask);
        const bool bMade = mdlFunLib::MakeDirEx(top + "/2024/03");
        const bool bWritten = mdlFunLib::WriteWhole(top + "/2024/03/1-Anna.trc", "trace");
        const bool bLogged = mdlFunLib::AppendToLog(top + "/err-202403.log", "entry");
        ::umask(old);
        ASSERT_TRUE(bMade && bWritten && bLogged);
        EXPECT_EQ(FileMode(top + "/2024"), int(c.wantDir));
        EXPECT_EQ(FileMode(top + "/2024/03"), int(c.wantDir));
        EXPECT_EQ(FileMode(top + "/2024/03/1-Anna.trc"), int(c.wantFile));
        EXPECT_EQ(FileMode(top + "/err-202403.log"), int(c.wantFile));
    }
    // The settings file, written by the settings store, follows its folder the same way.
    const QString config = env.ConfigDir();
    ASSERT_TRUE(QDir().mkpath(config));
    ASSERT_EQ(::chmod(QFile::encodeName(config).constData(), 0700), 0);
    const mode_t old = ::umask(0);
    mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("AppAttr"),
                             QStringLiteral("sExportPath"), QStringLiteral("/x"));
    ::umask(old);
    const QStringList inis = QDir(config).entryList({QStringLiteral("*.ini")}, QDir::Files);
    ASSERT_FALSE(inis.isEmpty());
    for (const QString& ini : inis) EXPECT_EQ(FileMode(config + u'/' + ini), 0600) << ini.toStdString();
}

// Only the file written is put in place: one swapped in under the temporary name meanwhile (by
// anyone who may write the folder) is not renamed over Users.100 or a recording, and the target
// keeps its bytes. A key made only where none stands is never put over one made meanwhile.
TEST_F(WholeFileTest, OnlyTheFileWrittenIsPutInPlace) {
    const QString target = Shared() + "/Users.100";
    Write(target, "the users");
    {
        mdlFunLib::WholeFile f(target);
        ASSERT_TRUE(f.Open());
        ASSERT_EQ(f.Device().write("new users"), 9);
        const QString planted = Shared() + "/planted";
        Write(planted, "planted bytes");
        ASSERT_EQ(
            ::rename(QFile::encodeName(planted).constData(), QFile::encodeName(f.TempPath()).constData()), 0);
        EXPECT_FALSE(f.Commit());
        EXPECT_EQ(f.ErrorString(), mdlFunLib::SystemReason(EEXIST));
    }
    EXPECT_EQ(Bytes(target), "the users");

    const QString key = Shared() + "/spool.key";
    mdlFunLib::WholeFile first(key), second(key);
    ASSERT_TRUE(first.Open(0600));
    ASSERT_TRUE(second.Open(0600));
    ASSERT_EQ(first.Device().write("first"), 5);
    ASSERT_EQ(second.Device().write("second"), 6);
    EXPECT_TRUE(first.Commit(true));
    EXPECT_FALSE(second.Commit(true));
    EXPECT_EQ(Bytes(key), "first");
    EXPECT_EQ(FileMode(key), 0600);
}

// Removes and renames take the entry itself and never act through a folder that is a link.
TEST_F(WholeFileTest, RemovesAndRenamesStayOffLinks) {
    const QString outside = Outside();
    Write(outside + "/a.bmp", "a");
    Write(outside + "/b.bmp", "b");
    const QString linked = Shared() + "/Signature";
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(linked).constData()), 0);
    QString why;
    EXPECT_FALSE(mdlFunLib::RemoveEntry(linked + "/a.bmp", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(mdlFunLib::RenameEntry(linked + "/a.bmp", linked + "/b.bmp"));
    EXPECT_EQ(Bytes(outside + "/a.bmp"), "a");
    EXPECT_EQ(Bytes(outside + "/b.bmp"), "b");
    // In a real folder: a link at the name is removed as an entry, its target kept; a missing
    // entry is no failure; a rename replaces a link standing at the new name.
    const QString real = Folder("real");
    ASSERT_TRUE(QFile::link(outside + "/a.bmp", real + "/x.bmp"));
    EXPECT_TRUE(mdlFunLib::RemoveEntry(real + "/x.bmp"));
    EXPECT_FALSE(mdlFunLib::EntryExists(real + "/x.bmp"));
    EXPECT_EQ(Bytes(outside + "/a.bmp"), "a");
    EXPECT_TRUE(mdlFunLib::RemoveEntry(real + "/missing.bmp"));
    Write(real + "/y.bmp", "y");
    ASSERT_TRUE(QFile::link(outside + "/b.bmp", real + "/z.bmp"));
    EXPECT_TRUE(mdlFunLib::RenameEntry(real + "/y.bmp", real + "/z.bmp"));
    EXPECT_EQ(Bytes(real + "/z.bmp"), "y");
    EXPECT_EQ(Bytes(outside + "/b.bmp"), "b");
}

// A name as long as the system allows still has room for the temporary name beside it.
TEST_F(WholeFileTest, ANameOfTheLongestLengthIsWritten) {
    const QString name = QString(251, u'n') + ".trc";
    const QString source = Folder("src") + "/" + name;
    ASSERT_TRUE(mdlFunLib::WriteWhole(source, "long"));
    QString why;
    EXPECT_TRUE(mdlFunLib::ReplaceWithCopy(source, Shared() + "/" + name, true, &why)) << why.toStdString();
    EXPECT_EQ(Bytes(Shared() + "/" + name), "long");
}

// The owner-only helper changes the entry itself: never a link's target, never a folder a link
// points at, never the other names of a hard-linked file.
TEST_F(WholeFileTest, OwnerOnlyNeverChangesWhatALinkReaches) {
    for (const LinkKind kind : kKinds) {
        SCOPED_TRACE(testsupport::LinkKindName(kind));
        const QString at = Shared() + "/secret.cfg";
        const PlantedLink l = PlantedLink::Plant(kind, at, Outside() + "/victim");
        for (const bool bCreate : {false, true}) {
            const bool ok = mdlFunLib::OwnerOnlyFile(at, bCreate);
            EXPECT_EQ(ok, kind == LinkKind::kHard) << "create " << bCreate;
            EXPECT_EQ(l.Changed(), QString()) << "create " << bCreate;
        }
        if (kind == LinkKind::kHard) {
            EXPECT_EQ(FileMode(at), 0600);
            EXPECT_EQ(Links(at), 1) << "a private copy under its own name";
            EXPECT_EQ(Bytes(at), l.bytes);
        }
    }
    // A folder that is a link is neither changed nor walked.
    const QString outside = Folder("outside-folder");
    const PlantedLink inner = PlantedLink::Plant(LinkKind::kSymbolic, outside + "/a", outside + "/b");
    ASSERT_EQ(::chmod(QFile::encodeName(outside).constData(), 0755), 0);
    const QString linked = Shared() + "/Signature";
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(linked).constData()), 0);
    EXPECT_FALSE(mdlFunLib::OwnerOnlyFolder(linked));
    EXPECT_EQ(FileMode(outside), 0755);
    EXPECT_EQ(FileMode(outside + "/b"), 0644);
    // In a real folder its files become owner-only; a link in it (and its target) is left alone.
    const QString real = Folder("shared/real");
    Write(real + "/own.bmp", "picture");
    ASSERT_EQ(::chmod(QFile::encodeName(real + "/own.bmp").constData(), 0644), 0);
    const PlantedLink hard = PlantedLink::Plant(LinkKind::kHard, real + "/hard.bmp", Outside() + "/hard");
    const PlantedLink sym = PlantedLink::Plant(LinkKind::kSymbolic, real + "/sym.bmp", Outside() + "/sym");
    EXPECT_TRUE(mdlFunLib::OwnerOnlyFolder(real));
    EXPECT_EQ(FileMode(real), 0700);
    EXPECT_EQ(FileMode(real + "/own.bmp"), 0600);
    EXPECT_EQ(FileMode(real + "/hard.bmp"), 0600);
    EXPECT_EQ(hard.Changed(), QString());
    EXPECT_EQ(sym.Changed(), QString());
    EXPECT_EQ(inner.Changed(), QString());
}

// Only the temporary files of writers that were killed are removed: not one a writer still holds,
// not a link or a user's file.
TEST_F(WholeFileTest, LeftoversOfKilledWritersAreRemovedAndNothingElse) {
    const QString dir = Shared();
    Write(dir + "/.calvora-Ab3xYz.part", "killed");
    Write(dir + "/.calvora-Ab3xYz.part-journal", "killed database copy");
    Write(dir + "/.calvora-Gone00.part-journal", "its file is gone");
    Write(dir + "/.data.txt.Ab3xYz", "a user's");
    Write(dir + "/calvora-Ab3xYz.part", "a user's");
    const PlantedLink l =
        PlantedLink::Plant(LinkKind::kSymbolic, dir + "/.calvora-LiNk00.part", Outside() + "/v");
    mdlFunLib::WholeFile running(dir + "/busy.txt");
    ASSERT_TRUE(running.Open());
    const QString busy = QFileInfo(running.TempPath()).fileName();
    EXPECT_TRUE(mdlFunLib::IsLeftoverName(busy)) << busy.toStdString();
    EXPECT_LE(busy.size(), 20);

    Write(running.TempPath() + "-journal", "a running database copy's");
    EXPECT_EQ(mdlFunLib::RemoveLeftovers(dir), 3);
    const QStringList left =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const char* gone :
         {".calvora-Ab3xYz.part", ".calvora-Ab3xYz.part-journal", ".calvora-Gone00.part-journal"})
        EXPECT_FALSE(left.contains(QLatin1String(gone))) << gone;
    for (const QString& kept : {QStringLiteral(".data.txt.Ab3xYz"), QStringLiteral("calvora-Ab3xYz.part"),
                                QStringLiteral(".calvora-LiNk00.part"), busy, busy + "-journal"})
        EXPECT_TRUE(left.contains(kept)) << kept.toStdString();
    EXPECT_EQ(l.Changed(), QString());
    EXPECT_TRUE(running.Commit());
}

}  // namespace
