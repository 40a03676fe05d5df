// Finding and closing another program's window by its title; releasing objects; loading libraries.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include "common/funlib/Modules.h"
#include "common/platform/Instance.h"
#include "tests/common/AppTestEnv.h"

namespace {

// The mdlFunLib search takes a part of the title in either letter case, so "viewer HELP" finds
// "Calvora Viewer Help". The platform search wants the whole title as written. Both answer with
// the window's handle, and with an empty string when nothing matches.
TEST(WindowTitles, FindsByAnyPartOfTheTitleInAnyLetterCase) {
    apptest::AppTestEnv t;
    platform::TitledWindow tessaro("Tessaro");
    platform::TitledWindow help("Calvora Viewer Help");
    ASSERT_TRUE(tessaro.IsRegistered());
    ASSERT_TRUE(help.IsRegistered());
    EXPECT_EQ(mdlFunLib::FindWindowByTitle("viewer HELP"), help.Handle());
    EXPECT_EQ(mdlFunLib::FindWindowByTitle("tessaro"), tessaro.Handle());
    EXPECT_EQ(mdlFunLib::FindWindowByTitle("Vido"), "");
    // The exact search takes the whole title in its letter case only.
    EXPECT_EQ(platform::FindWindowWithTitle("Tessaro"), tessaro.Handle());
    EXPECT_EQ(platform::FindWindowWithTitle("tessaro"), "");
    EXPECT_EQ(platform::FindWindowWithTitle("Calvora Viewer"), "");
    EXPECT_EQ(platform::FindWindowWithTitle(""), "");
}

// Three near misses (an empty title, another letter case, a mere beginning) come before the exact
// title, and one close request in all may arrive. Closing therefore follows the exact search, not
// the loose one.
TEST(WindowTitles, CloseGoesOnlyToTheWindowWithExactlyThatTitle) {
    apptest::AppTestEnv t;
    platform::TitledWindow tessaro("Tessaro");
    apptest::SignalCount closed(&tessaro, &platform::TitledWindow::closeRequested);
    mdlFunLib::CloseWindowByTitle("");
    mdlFunLib::CloseWindowByTitle("tessaro");
    mdlFunLib::CloseWindowByTitle("Tess");
    mdlFunLib::CloseWindowByTitle("Tessaro");
    ASSERT_TRUE(closed.Wait());
    // Lets events that are still queued run before counting, so that a second request from a near
    // miss would show as a count above 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(closed.count, 1);
}

TEST(WindowTitles, AWindowThatIsGoneIsNotFoundAndItsLeftoversAreCleared) {
    apptest::AppTestEnv t;
    // Outlives the inner block, so that the handle can still be tried once its window is
    // destroyed.
    QString handle;
    {
        platform::TitledWindow gone("Tessaro");
        handle = gone.Handle();
        ASSERT_FALSE(handle.isEmpty());
    }
    EXPECT_EQ(mdlFunLib::FindWindowByTitle("Tessaro"), "");
    // Posting to a handle whose window is gone reports failure by returning false.
    EXPECT_FALSE(platform::PostWindowRequest(handle, platform::WindowRequest::Close));
    // A program that ended without clearing up leaves its title behind.
    QFile left(platform::RuntimeFolder() + "/win-1-1.title");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("Tessaro");
    left.close();
    EXPECT_EQ(mdlFunLib::FindWindowByTitle("Tessaro"), "");
    // The search above is expected to delete the stale title file, not merely to pass over it.
    EXPECT_FALSE(QFile::exists(left.fileName()));
}

TEST(WindowTitles, AProgramWindowIsFoundOnlyForTheProcessThatRunsThatProgram) {
    apptest::AppTestEnv t;
    // The test's own process plays the program: it owns the window and, further down, the instance
    // lock.
    const qint64 pid = QCoreApplication::applicationPid();
    platform::TitledWindow vido("vade V1.0");
    ASSERT_TRUE(vido.IsRegistered());
    // No instance of the program runs: the process id alone names nothing.
    EXPECT_EQ(platform::FindProgramWindow(pid, "vade"), "");
    platform::InstanceLock lock("vade");
    ASSERT_EQ(lock.TryLock(), platform::InstanceLock::Result::Acquired);
    // The same call found nothing before the lock was taken; the window alone is not enough.
    EXPECT_EQ(platform::FindProgramWindow(pid, "vade"), vido.Handle());
    // A stale or foreign id, or another program's name, finds nothing.
    EXPECT_EQ(platform::FindProgramWindow(pid + 1, "vade"), "");
    EXPECT_EQ(platform::FindProgramWindow(0, "vade"), "");
    EXPECT_EQ(platform::FindProgramWindow(pid, "Tessaro"), "");
    // Only the same user reaches the request server: its socket is open to nobody else.
    const QFileInfo socket(vido.Handle());
    EXPECT_EQ(
        socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
        QFile::Permissions());
    lock.Unlock();
    // The window is still registered here; giving up the lock is what makes it unfindable.
    EXPECT_EQ(platform::FindProgramWindow(pid, "vade"), "");
}

// FreeObject takes its argument by reference and leaves it null, for raw and owning pointers
// alike. A second call on the now null pointer must do nothing.
TEST(FreeObject, ReleasesOnlyASetReference) {
    int* p = new int(5);
    mdlFunLib::FreeObject(p);
    EXPECT_EQ(p, nullptr);
    mdlFunLib::FreeObject(p);
    auto u = std::make_unique<int>(1);
    mdlFunLib::FreeObject(u);
    EXPECT_EQ(u, nullptr);
}

TEST(LoadDll, LoadsALibraryOrShowsWhyNot) {
    apptest::AppTestEnv t;
    mdlFunLib::DllHandle h = mdlFunLib::LoadDll("libm.so.6");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->isLoaded());
    mdlFunLib::FreeDll(h);
    EXPECT_EQ(h, nullptr);
    mdlFunLib::FreeDll(h);
    // Neither the successful load nor freeing an already null handle may show a message.
    EXPECT_TRUE(t.env.msgBox.shown.empty());

    const QString missing = t.env.Root() + "/missing.so";
    // A failed load gives a null handle and one message that begins with the path as it was passed
    // in.
    EXPECT_EQ(mdlFunLib::LoadDll(missing), nullptr);
    ASSERT_EQ(t.env.msgBox.shown.size(), 1u);
    EXPECT_EQ(t.env.msgBox.shown[0].sPrompt, missing + "\r\nLoad fail!");
    EXPECT_EQ(t.env.msgBox.shown[0].nStyle, 16);
}

}  // namespace
