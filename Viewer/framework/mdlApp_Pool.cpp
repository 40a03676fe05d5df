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

}  // namespace

bool StartPool() {
    const QString sFile = platform::JoinPath(platform::ProgramFolder(), QString::fromLatin1(kPoolFile));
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
