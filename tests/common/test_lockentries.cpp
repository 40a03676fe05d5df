// Whatever stands at the name of a lock the programs take (the instance locks in the runtime folder,
// the settings store's lock beside its file, and their ".rmlock" companions) never holds a program:
// an entry that is no lock of ours goes aside, told in the error log, and the lock is taken; an
// empty file (a crash between the lock's create and its write) is taken over; a lock a running
// program holds still keeps a second start out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <chrono>
#include <functional>
#include <future>
#include <string_view>
#include <utility>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/platform/Instance.h"
#include "common/platform/WindowTitles.h"
#include "tests/support/TestEnv.h"

namespace {

// An entry planted at a lock's name.
struct Entry {
    const char* name;
    std::function<bool(const QString& sAt, const QString& sBeside)> plant;
};

bool OldEmptyFile(const QString& s) {
    QFile f(s);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.close();
    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(s).constData(), times, 0) == 0;
}

const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {"a named pipe",
         [](const QString& s, const QString&) { return ::mkfifo(QFile::encodeName(s), 0600) == 0; }},
        {"a folder", [](const QString& s, const QString&) { return QDir().mkdir(s); }},
        {"a link to a named pipe",
         [](const QString& s, const QString& b) {
             const QString p = b + "/pipe-" + QFileInfo(s).fileName();
             return ::mkfifo(QFile::encodeName(p), 0600) == 0 && QFile::link(p, s);
         }},
        {"a link to a file",
         [](const QString& s, const QString& b) {
             QFile f(b + "/target-" + QFileInfo(s).fileName());
             return f.open(QIODevice::WriteOnly) && f.write("1\nother\nhost\n") > 0 && (f.close(), true) &&
                    QFile::link(f.fileName(), s);
         }},
        {"a link to nothing", [](const QString& s, const QString& b) { return QFile::link(b + "/none", s); }},
        {"an empty file", [](const QString& s, const QString&) { return OldEmptyFile(s); }},
    };
    return entries;
}

// Runs fn on a thread of its own; a pipe it waits on is opened from here after 5 s so that a test
// of a fault still ends (then false).
bool EndsWithin5s(const std::function<void()>& fn, const QStringList& pipes) {
    auto done = std::async(std::launch::async, fn);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    for (int i = 0; i < 50 && done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready; ++i)
        for (const QString& p : pipes) {
            const int fd = ::open(QFile::encodeName(p).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    done.wait();
    return false;
}

int LoggedTimes(const QString& sText) {
    QFile log(mdlFunLib::ErrorLogFile());
    if (!log.open(QIODevice::ReadOnly)) return 0;
    return static_cast<int>(QString::fromLatin1(log.readAll()).count(sText));
}

TEST(LockEntries, NothingAtALocksNameHoldsTheProgramOrKeepsItOut) {
    for (const Entry& e : Entries()) {
        for (const bool bCompanion : {false, true}) {
            SCOPED_TRACE(testing::Message() << e.name << (bCompanion ? " at the .rmlock name" : ""));
            testsupport::TestEnv env;
            const QString sBeside = env.Root() + "/beside";
            ASSERT_TRUE(QDir().mkpath(sBeside));
            const QString sLock = platform::LockFilePath(QStringLiteral("Calvora"));
            ASSERT_FALSE(sLock.isEmpty());
            const QString sSettingsLock = mdlFunLib::SettingsFile(QStringLiteral("Calvora")) + ".lock";
            ASSERT_TRUE(QDir().mkpath(QFileInfo(sSettingsLock).absolutePath()));
            const QString sVidoLock = platform::LockFilePath(QStringLiteral("vade"));
            // The companion is looked at when the lock is left by a program that ended.
            const QString suffix = bCompanion ? QStringLiteral(".rmlock") : QString();
            for (const QString& s : {sLock, sSettingsLock, sVidoLock}) {
                if (bCompanion) {
                    QFile stale(s);
                    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
                    stale.write("999999999\nCalvora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
                }
                ASSERT_TRUE(e.plant(s + suffix, sBeside)) << s.toStdString();
            }
            QStringList pipes;
            for (const QString& s : {sLock, sSettingsLock, sVidoLock})
                pipes << s + suffix << sBeside + "/pipe-" + QFileInfo(s + suffix).fileName();

            platform::InstanceLock::Result r = platform::InstanceLock::Result::Unavailable;
            platform::InstanceLock lock(QStringLiteral("Calvora"));
            ASSERT_TRUE(EndsWithin5s([&] { r = lock.TryLock(); }, pipes)) << "the instance lock waits";
            EXPECT_EQ(r, platform::InstanceLock::Result::Acquired);
            // The window of a program is looked for by the lock's holder, never waiting either.
            ASSERT_TRUE(
                EndsWithin5s([] { (void)platform::FindProgramWindow(1, QStringLiteral("vade")); }, pipes));
            ASSERT_TRUE(
                EndsWithin5s([] { mdlFunLib::MySaveSetting("Calvora", "AppAttr", "nTest", "7"); }, pipes))
                << "the settings write waits";
            EXPECT_EQ(mdlFunLib::MyGetSetting("Calvora", "AppAttr", "nTest", ""), "7");
            // What was there went aside whole (an empty lock is simply taken over), and was told.
            if (std::string_view(e.name) != "an empty file") {
                EXPECT_EQ(QDir(QFileInfo(sLock).absolutePath())
                              .entryList({"Calvora.lock" + suffix + ".not-a-lock-*"},
                                         QDir::AllEntries | QDir::System)
                              .size(),
                          1);
                EXPECT_EQ(LoggedTimes(QStringLiteral(", not a lock file")), 2);
            }
            // The lock is ours: another start is kept out, and let go, it is free again.
            platform::InstanceLock second(QStringLiteral("Calvora"));
            EXPECT_EQ(second.TryLock(), platform::InstanceLock::Result::HeldByOther);
            lock.Unlock();
            EXPECT_EQ(second.TryLock(), platform::InstanceLock::Result::Acquired);
        }
    }
}

// A lock file just made and not yet written may be another start's at that moment: it is left.
TEST(LockEntries, AnEmptyLockJustMadeIsLeftToItsMaker) {
    testsupport::TestEnv env;
    const QString sLock = platform::LockFilePath(QStringLiteral("Calvora"));
    QFile f(sLock);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    platform::InstanceLock lock(QStringLiteral("Calvora"));
    EXPECT_NE(lock.TryLock(), platform::InstanceLock::Result::Acquired);
    EXPECT_TRUE(QFileInfo::exists(sLock));
}

}  // namespace
