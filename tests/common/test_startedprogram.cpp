// A program started and held by its process: it can be asked to end whether or not it has a window,
// and a handle on one that ended never reaches another process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/platform/StartedProgram.h"
#include "common/platform/WindowTitles.h"

namespace {

TEST(StartedProgram, EndsTheProgramItStartedThroughItsProcess) {
    platform::StartedProgram p;
    ASSERT_TRUE(p.Start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, QString()));
    EXPECT_GT(p.Pid(), 0);
    EXPECT_TRUE(p.Running());
    EXPECT_TRUE(platform::ProcessRunning(p.Pid()));
    EXPECT_FALSE(p.WaitEnded(100));
    EXPECT_TRUE(p.RequestEnd());
    EXPECT_TRUE(p.WaitEnded(10000));
    EXPECT_FALSE(p.Running());
    // Ended: nothing more is sent, whoever has its id now.
    EXPECT_FALSE(p.RequestEnd());
}

TEST(StartedProgram, OneThatEndedOnItsOwnOrNeverStartedIsNotAskedAndAHandleMoves) {
    platform::StartedProgram never;
    EXPECT_FALSE(never.Running());
    EXPECT_FALSE(never.RequestEnd());
    EXPECT_EQ(never.Pid(), 0);
    EXPECT_FALSE(never.Start(QStringLiteral("/no/such/program"), {}, QString()));
    EXPECT_EQ(never.Pid(), 0);

    platform::StartedProgram quick;
    ASSERT_TRUE(quick.Start(QStringLiteral("/bin/true"), {}, QString()));
    EXPECT_TRUE(quick.WaitEnded(10000));
    EXPECT_FALSE(quick.RequestEnd());

    platform::StartedProgram held;
    ASSERT_TRUE(held.Start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, QString()));
    platform::StartedProgram moved = std::move(held);
    EXPECT_FALSE(held.Running());  // NOLINT(bugprone-use-after-move): a moved-from handle holds nothing
    EXPECT_TRUE(moved.Running());
    EXPECT_TRUE(moved.RequestEnd());
    EXPECT_TRUE(moved.WaitEnded(10000));
}

// A process known only by a stored id (a gateway an earlier run left behind) is taken only when it
// runs that very program file as this user: never another program, a copy of the file, one that has
// ended, or another user's.
TEST(StartedProgram, TakesAProcessByItsIdOnlyWhenItRunsThatProgramFile) {
    const QString sSleep = QFileInfo(QStringLiteral("/bin/sleep")).canonicalFilePath();
    platform::StartedProgram running;
    ASSERT_TRUE(running.Start(sSleep, {QStringLiteral("60")}, QString()));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sCopy = dir.filePath(QStringLiteral("sleep"));
    ASSERT_TRUE(QFile::copy(sSleep, sCopy));
    ASSERT_TRUE(QFile::link(sSleep, dir.filePath(QStringLiteral("link"))));

    platform::StartedProgram taken;
    for (const QString& sOther : {QStringLiteral("/bin/true"), sCopy, dir.filePath(QStringLiteral("none"))}) {
        EXPECT_FALSE(taken.Adopt(running.Pid(), sOther)) << sOther.toStdString();
        EXPECT_EQ(taken.Pid(), 0);
        EXPECT_FALSE(taken.RequestEnd());
    }
    EXPECT_FALSE(taken.Adopt(0, sSleep));
    EXPECT_FALSE(taken.Adopt(-1, sSleep));
    if (::geteuid() != 0) EXPECT_FALSE(taken.Adopt(1, QStringLiteral("/proc/1/exe")));
    EXPECT_TRUE(running.Running()) << "a refused id was sent something";

    // The same file by another path is the same program.
    ASSERT_TRUE(taken.Adopt(running.Pid(), dir.filePath(QStringLiteral("link"))));
    EXPECT_EQ(taken.Pid(), running.Pid());
    EXPECT_TRUE(taken.RequestEnd());
    EXPECT_TRUE(taken.WaitEnded(10000));
    EXPECT_FALSE(taken.Kill());
    EXPECT_FALSE(running.Running());
    EXPECT_FALSE(taken.Adopt(running.Pid(), sSleep)) << "an ended process was taken";

    // One that does not carry out the end request is killed.
    platform::StartedProgram deaf;
    ASSERT_TRUE(deaf.Start(sSleep, {QStringLiteral("60")}, QString()));
    ASSERT_TRUE(taken.Adopt(deaf.Pid(), sSleep));
    EXPECT_TRUE(taken.Kill());
    EXPECT_TRUE(taken.WaitEnded(10000));
    EXPECT_FALSE(deaf.Running());
}

// A process is another program's gateway when it keeps its settings in another folder (another
// settings store of the same program folder): its settings folder is read from the environment it
// was started with. And a process named by its identity is that very one, never one that took its
// id since.
TEST(StartedProgram, TellsTheSettingsFolderAProcessKeepsAndKnowsItByItsIdentity) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray old = qgetenv("CALVORA_CONFIG_DIR");
    qputenv("CALVORA_CONFIG_DIR", QFile::encodeName(dir.filePath(QStringLiteral("mine"))));
    const struct {
        const char* name;
        QString sConfig;  // its CALVORA_CONFIG_DIR
        bool bShares;
    } cases[] = {
        {"the same settings folder", dir.filePath(QStringLiteral("mine")), true},
        {"the same folder by another path", dir.filePath(QStringLiteral("mine/../mine")), true},
        {"another settings folder", dir.filePath(QStringLiteral("other")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("mine"))));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("other"))));
        // Started as a program is, with the environment it then keeps.
        const QByteArray mine = qgetenv("CALVORA_CONFIG_DIR");
        qputenv("CALVORA_CONFIG_DIR", QFile::encodeName(c.sConfig));
        platform::StartedProgram p;
        const bool bStarted = p.Start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, QString());
        qputenv("CALVORA_CONFIG_DIR", mine);
        ASSERT_TRUE(bStarted);
        EXPECT_EQ(p.SharesConfigFolder(), c.bShares);

        const QString sIdentity = platform::StartedProgram::Identity(p.Pid());
        ASSERT_FALSE(sIdentity.isEmpty());
        platform::StartedProgram again;
        EXPECT_TRUE(again.AdoptIdentity(sIdentity));
        EXPECT_EQ(again.Pid(), p.Pid());
        // The same id, started at another moment, is another process.
        platform::StartedProgram other;
        EXPECT_FALSE(other.AdoptIdentity(QString::number(p.Pid()) + QStringLiteral(":1")));
        EXPECT_FALSE(other.AdoptIdentity(QStringLiteral("garbage")));
        EXPECT_TRUE(p.RequestEnd());
        EXPECT_TRUE(p.WaitEnded(10000));
        EXPECT_FALSE(again.Running());
        EXPECT_FALSE(other.AdoptIdentity(sIdentity)) << "an ended process was taken";
    }
    if (old.isNull())
        qunsetenv("CALVORA_CONFIG_DIR");
    else
        qputenv("CALVORA_CONFIG_DIR", old);
}

}  // namespace
