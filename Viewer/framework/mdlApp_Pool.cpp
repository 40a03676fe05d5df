// Starting and closing the gateway program that feeds the viewer.
#include <utility>

#include "Viewer/framework/mdlApp.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/platform/Paths.h"
#include "common/platform/StartedProgram.h"
#include "common/platform/WindowTitles.h"
#include "common/vb/Convert.h"

namespace mdlApp {

namespace {

const QString kApp = QStringLiteral("Calvora");
const QString kSection = QStringLiteral("Vido");
const QString kKey = QStringLiteral("hWnd");

// The gateway this viewer started, until it is asked to close: one still starting has not stored
// its id or opened its window yet, one whose settings cannot be read never stores it, and one
// without a runtime folder has no window to ask. It is ended through its process then.
platform::StartedProgram& Started() {
    static platform::StartedProgram started;
    return started;
}

[[nodiscard]] qint64 StoredPid() {
    return static_cast<qint64>(vb::Val(mdlFunLib::MyGetSetting(kApp, kSection, kKey, "0")));
}

// How long a gateway left over is given for its orderly end before it is killed: it holds the
// monitors' port and its instance lock, so the new one could neither listen nor run beside it.
constexpr int kLeftOverEndMs = 10000;

// A gateway of this program folder still running from an earlier viewer (one that crashed never
// asked it to close) is ended before a new one starts, whatever the runtime folder: without one it
// cannot be found by its window, and it would run for good beside the new one. Only the process
// whose stored id runs this folder's gateway program as this user is touched.
void EndLeftOver(const QString& sFile) {
    const qint64 nPid = StoredPid();
    if (nPid == 0 || nPid == Started().Pid()) return;
    platform::StartedProgram left;
    if (!left.Adopt(nPid, sFile)) return;
    (void)left.RequestEnd();
    if (!left.WaitEnded(kLeftOverEndMs)) {
        (void)left.Kill();
        (void)left.WaitEnded(kLeftOverEndMs);
    }
    mdlFunLib::LogError(
        QStringLiteral("mdlApp.StartPool"),
        QStringLiteral("The gateway left running by an earlier start (process %1) was ended.").arg(nPid), 0);
    // Its own close clears the id only while it still names it.
    if (StoredPid() == nPid) mdlFunLib::MySaveSetting(kApp, kSection, kKey, QStringLiteral("0"));
}

}  // namespace

bool StartPool() {
    const QString sFile = platform::JoinPath(platform::ProgramFolder(), QString::fromLatin1(kPoolFile));
    EndLeftOver(sFile);
    // An argument list and no shell: the path is never interpreted.
    if (Started().Start(sFile, {}, platform::ProgramFolder())) return true;
    mdlFunLib::LogError(QStringLiteral("mdlApp.StartPool"), sFile + QStringLiteral(" start fail!"), 0);
    return false;
}

void ClosePool() {
    const qint64 nPid = StoredPid();
    platform::StartedProgram started = std::move(Started());
    if (nPid == 0 && started.Pid() == 0) return;
    // The stored id may be left from a gateway that ended without clearing it and now belong to
    // another process: only the process that runs the gateway is asked.
    const platform::WindowHandle hWnd = platform::FindProgramWindow(nPid, QString::fromLatin1(kPoolProgram));
    const bool bAsked = !hWnd.isEmpty() && platform::PostWindowRequest(hWnd, platform::WindowRequest::Close);
    // The one this viewer started and whose window was not the one asked gets the system's end
    // request, which it carries out the orderly way at any moment of its start; nothing waits.
    if (!(bAsked && nPid == started.Pid())) (void)started.RequestEnd();
    mdlFunLib::MySaveSetting(kApp, kSection, kKey, QStringLiteral("0"));
}

}  // namespace mdlApp
