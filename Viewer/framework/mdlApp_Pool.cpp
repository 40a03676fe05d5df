// Starting and closing the gateway program that feeds the viewer.
#include <QProcess>

#include "Viewer/framework/mdlApp.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Settings.h"
#include "common/platform/Paths.h"
#include "common/platform/WindowTitles.h"
#include "common/vb/Convert.h"

namespace mdlApp {

namespace {

const QString kApp = QStringLiteral("Calvora");
const QString kSection = QStringLiteral("Vido");
const QString kKey = QStringLiteral("hWnd");

}  // namespace

bool StartPool() {
    const QString sFile = platform::JoinPath(platform::ProgramFolder(), QString::fromLatin1(kPoolFile));
    // An argument list and no shell: the path is never interpreted.
    if (QProcess::startDetached(sFile, {}, platform::ProgramFolder())) return true;
    mdlFunLib::LogError(QStringLiteral("mdlApp.StartPool"), sFile + QStringLiteral(" start fail!"), 0);
    return false;
}

void ClosePool() {
    const double nPid = vb::Val(mdlFunLib::MyGetSetting(kApp, kSection, kKey, "0"));
    if (nPid == 0) return;
    // The stored id may be left from a gateway that ended without clearing it and now belong to
    // another process: only the process that runs the gateway is asked.
    const platform::WindowHandle hWnd =
        platform::FindProgramWindow(static_cast<qint64>(nPid), QString::fromLatin1(kPoolProgram));
    if (!hWnd.isEmpty()) platform::PostWindowRequest(hWnd, platform::WindowRequest::Close);
    mdlFunLib::MySaveSetting(kApp, kSection, kKey, QStringLiteral("0"));
}

}  // namespace mdlApp
