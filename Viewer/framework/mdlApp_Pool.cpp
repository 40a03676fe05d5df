// Starting and closing the gateway program that feeds the viewer.
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <utility>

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

// The gateway this viewer started, until it is asked to close: a gateway still starting has not
// stored its id or opened its window yet, and a close asked of it then would leave it running.
qint64 g_nStartedPid = 0;
// How long a close waits for a started gateway to come up (its start under load takes seconds).
constexpr qint64 kStartingWaitMs = 20000;

[[nodiscard]] qint64 StoredPid() {
    return static_cast<qint64>(vb::Val(mdlFunLib::MyGetSetting(kApp, kSection, kKey, "0")));
}

}  // namespace

bool StartPool() {
    const QString sFile = platform::JoinPath(platform::ProgramFolder(), QString::fromLatin1(kPoolFile));
    // An argument list and no shell: the path is never interpreted.
    qint64 nPid = 0;
    if (QProcess::startDetached(sFile, {}, platform::ProgramFolder(), &nPid)) {
        g_nStartedPid = nPid;
        return true;
    }
    mdlFunLib::LogError(QStringLiteral("mdlApp.StartPool"), sFile + QStringLiteral(" start fail!"), 0);
    return false;
}

void ClosePool() {
    qint64 nPid = StoredPid();
    const qint64 nStarted = std::exchange(g_nStartedPid, 0);
    if (nPid == 0 && nStarted <= 0) return;
    // The stored id may be left from a gateway that ended without clearing it and now belong to
    // another process: only the process that runs the gateway is asked.
    const QString sProgram = QString::fromLatin1(kPoolProgram);
    platform::WindowHandle hWnd = platform::FindProgramWindow(nPid, sProgram);
    // A short sleep, not the event loop: what is awaited happens in the other process, and nothing
    // of this one may run meanwhile (the viewer is going down).
    QElapsedTimer waited;
    waited.start();
    while (hWnd.isEmpty() && nStarted > 0 && platform::ProcessRunning(nStarted) &&
           waited.elapsed() < kStartingWaitMs) {
        QThread::msleep(50);
        nPid = StoredPid();
        if (nPid == nStarted) hWnd = platform::FindProgramWindow(nPid, sProgram);
    }
    if (!hWnd.isEmpty()) platform::PostWindowRequest(hWnd, platform::WindowRequest::Close);
    mdlFunLib::MySaveSetting(kApp, kSection, kKey, QStringLiteral("0"));
}

}  // namespace mdlApp
