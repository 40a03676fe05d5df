// The runtime folder: used only when it is this user's own owner-only folder, and a test's world
// moves it as it moves the settings and data folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string_view>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/PrintSpool.h"
#include "common/platform/Instance.h"
#include "tests/support/TestEnv.h"

namespace {

// Sets CALVORA_RUNTIME_DIR for a while.
class RuntimeDirSet {
public:
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing; the destructor needs that difference.
    explicit RuntimeDirSet(const QString& s) : m_old(qgetenv("CALVORA_RUNTIME_DIR")) {
        qputenv("CALVORA_RUNTIME_DIR", QFile::encodeName(s));
    }
    ~RuntimeDirSet() {
        // Tests for null, not for empty, so a variable that was set but empty is put back as such
        // and not removed.
        if (m_old.isNull())
            qunsetenv("CALVORA_RUNTIME_DIR");
        else
            qputenv("CALVORA_RUNTIME_DIR", m_old);
    }
    // A copy would put the old value back a second time, at a moment of its own.
    RuntimeDirSet(const RuntimeDirSet&) = delete;
    RuntimeDirSet& operator=(const RuntimeDirSet&) = delete;

private:
    QByteArray m_old;
};

}  // namespace

TEST(RuntimeFolder, ATestsWorldHasARuntimeFolderOfItsOwn) {
    QTemporaryDir outside;
    const QString sOutside = outside.path() + QStringLiteral("/run");
    // Set before the test's world exists, so the world has a foreign value to replace and later to
    // restore.
    RuntimeDirSet set(sOutside);
    {
        testsupport::TestEnv env;
        EXPECT_EQ(platform::RuntimeFolder(), env.RuntimeDir());
        EXPECT_FALSE(spool::Folder().isEmpty());
        EXPECT_TRUE(spool::Folder().startsWith(env.Root()));
    }
    EXPECT_EQ(qEnvironmentVariable("CALVORA_RUNTIME_DIR"), sOutside);
    // The folder was never created, so nothing inside the block used the outer value.
    EXPECT_FALSE(QFileInfo::exists(sOutside));
}

TEST(RuntimeFolder, OnlyTheUsersOwnOwnerOnlyFolderIsUsed) {
    testsupport::TestEnv env;
    QTemporaryDir root;
    // Two levels are missing, so the call below has to create both "made" and "run".
    const QString sMissing = root.path() + QStringLiteral("/made/run");
    {
        RuntimeDirSet set(sMissing);
        ASSERT_EQ(platform::RuntimeFolder(), sMissing);
        EXPECT_EQ(platform::RuntimeFolderRefusal(), QString());
        // Qt's permission flags take one hex digit per class, unlike the octal modes given to
        // chmod: 0x0070 is the group and 0x0007 the others.
        EXPECT_EQ(QFileInfo(sMissing).permissions() & 0x0077, 0);  // group and others: nothing
        // The key is made once, owner-only, and read back the same; one others may read is not used.
        const QByteArray key = spool::JobKey();
        EXPECT_EQ(key.size(), 32);
        EXPECT_EQ(spool::JobKey(), key);
        const QByteArray keyFile = QFile::encodeName(sMissing + "/spool.key");
        ASSERT_EQ(::chmod(keyFile, 0640), 0);
        EXPECT_TRUE(spool::JobKey().isEmpty());
        ASSERT_EQ(::chmod(keyFile, 0600), 0);
        // The same key returns once the mode is right again: the refusal neither replaced nor
        // deleted the file.
        EXPECT_EQ(spool::JobKey(), key);
    }
    struct Case {
        const char* what;
        // Builds the entry at the given path and returns false when the system does not allow it.
        std::function<bool(const QString&)> make;
    } cases[] = {
        {"open to the group",
         [](const QString& s) { return QDir().mkpath(s) && ::chmod(QFile::encodeName(s), 0750) == 0; }},
        {"open to everyone",
         [](const QString& s) { return QDir().mkpath(s) && ::chmod(QFile::encodeName(s), 0777) == 0; }},
        {"open to others alone",
         [](const QString& s) { return QDir().mkpath(s) && ::chmod(QFile::encodeName(s), 0707) == 0; }},
        {"entered by others alone",
         [](const QString& s) { return QDir().mkpath(s) && ::chmod(QFile::encodeName(s), 0701) == 0; }},
        {"another user's",
         [](const QString& s) {
             // The mode is already 0700, so the owner is the only thing wrong. The group argument
             // -1 leaves the group as it is.
             return QDir().mkpath(s) && ::chmod(QFile::encodeName(s), 0700) == 0 &&
                    ::chown(QFile::encodeName(s), ::geteuid() + 1, static_cast<gid_t>(-1)) == 0;
         }},
        {"a link to an owner-only folder", [&](const QString& s) { return QFile::link(sMissing, s); }},
        {"a file",
         [](const QString& s) {
             QFile f(s);
             return f.open(QIODevice::WriteOnly);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Counted before the skip below, so a number stays with its row: case5 is the other user's
        // folder even when it is not made. The check after the loop covers case1 to case5, the
        // folders; case6 is a link and case7 a file.
        const QString s = root.path() + QStringLiteral("/case%1").arg(++n);
        // Only root can give a folder to another user.
        if (std::string_view(c.what) == "another user's" && ::geteuid() != 0) continue;
        // A case that cannot be set up fails the test, but the remaining ones still run.
        if (!c.make(s)) {
            ADD_FAILURE() << c.what << ": cannot be made here";
            continue;
        }
        RuntimeDirSet set(s);
        EXPECT_EQ(platform::RuntimeFolder(), QString()) << c.what;
        // Told with the folder and why, for whoever can mend it.
        const QString sWhy = platform::RuntimeFolderRefusal();
        EXPECT_TRUE(
            sWhy.startsWith(QStringLiteral("The runtime folder ") + s + QStringLiteral(" is not used: ")))
            << c.what << ": " << sWhy.toStdString();
        platform::InstanceLock lock(QStringLiteral("Calvora"));
        // Unavailable is a result of its own, so a caller can tell a missing runtime folder from a
        // lock that another instance holds.
        EXPECT_EQ(lock.TryLock(), platform::InstanceLock::Result::Unavailable) << c.what;
        EXPECT_TRUE(spool::JobKey().isEmpty()) << c.what;
        spool::JobFile job;
        EXPECT_FALSE(job.Begin()) << c.what;
        EXPECT_TRUE(spool::Jobs().isEmpty()) << c.what;
    }
    // Nothing was written into any refused folder.
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(QDir(root.path() + QStringLiteral("/case%1").arg(i))
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty())
            << i;
}

TEST(RuntimeFolder, OnlyARegularFileOfTheUsersOwnOpensAndAFifoNeverHoldsTheReader) {
    testsupport::TestEnv env;
    QTemporaryDir dir;
    const QString sFile = dir.filePath(QStringLiteral("job")), sFifo = dir.filePath(QStringLiteral("fifo")),
                  sLink = dir.filePath(QStringLiteral("link")),
                  sToFifo = dir.filePath(QStringLiteral("tofifo"));
    {
        QFile f(sFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("bytes");
    }
    // Opening a FIFO for reading normally waits for a writer, and here there is none: a plain open
    // would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(sFifo), 0600), 0);
    ASSERT_TRUE(QFile::link(sFile, sLink));
    ASSERT_TRUE(QFile::link(sFifo, sToFifo));
    QFile f;
    ASSERT_TRUE(spool::OpenOwnFile(sFile, f));
    EXPECT_EQ(f.readAll(), QByteArray("bytes"));
    f.close();
    // sLink leads to the very file that opened above, so it is refused for being a link and not
    // for its target.
    for (const QString& s : {sFifo, sLink, sToFifo, dir.path(), dir.filePath(QStringLiteral("missing"))}) {
        QFile g;
        QString sWhy;
        EXPECT_FALSE(spool::OpenOwnFile(s, g, &sWhy)) << s.toStdString();
        EXPECT_FALSE(sWhy.isEmpty());
    }
    // Only root can give a file to another user.
    if (::geteuid() != 0) return;
    // Root may read the file whoever owns it, so the refusal below has to come from comparing the
    // owner.
    ASSERT_EQ(::chown(QFile::encodeName(sFile), ::geteuid() + 1, static_cast<gid_t>(-1)), 0);
    EXPECT_FALSE(spool::OpenOwnFile(sFile, f));
}

// The spool folder is made owner-only on the entry itself: a link standing at its name is neither
// followed for the mode nor taken as the spool, so no job goes to the folder it names.
TEST(RuntimeFolder, ASpoolFolderThatIsALinkIsRefusedAndItsTargetKeepsItsMode) {
    testsupport::TestEnv env;
    // This call also creates the runtime folder, which must exist before the link can be placed in
    // it.
    ASSERT_FALSE(platform::RuntimeFolder().isEmpty());
    QTemporaryDir outside;
    const QString sTarget = outside.path() + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkpath(sTarget));
    // Set explicitly, because the mode mkpath gives depends on the process's umask.
    ASSERT_EQ(::chmod(QFile::encodeName(sTarget).constData(), 0755), 0);
    const QString sSpool = platform::RuntimeFolder() + QStringLiteral("/pdfspool");
    // The link must be in place before spool::Folder() is first called here, or that call would
    // make a real folder at this name.
    ASSERT_EQ(::symlink(QFile::encodeName(sTarget).constData(), QFile::encodeName(sSpool).constData()), 0);
    EXPECT_EQ(spool::Folder(), QString());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(sTarget).constData(), &st), 0);
    // An owner-only mode applied through the link would have left 0700 on the target. The mask
    // 07777 also takes in the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}
