// Starting and closing the gateway program that feeds the viewer.
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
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

// The viewer that started the stored gateway (its process identity), stored before the start.
const QString kViewerKey = QStringLiteral("Viewer");

// How long a gateway left over is given for its orderly end before it is killed: it holds the
// monitors' port and its instance lock, so the new one could neither listen nor run beside it.
constexpr int kLeftOverEndMs = 10000;
// How often a running viewer looks whether its gateway still runs.
constexpr int kWatchMs = 2000;

// The viewer wants its gateway running: from its start until it asks it to close.
bool g_bWanted = false;
// A failed start again (the watch retries) is not told twice in a row.
bool g_bStartFailTold = false;
// The gateway's program file the viewer asked for: the watch starts that one again, whatever the
// program folder says later.
QString g_sWantedFile;

// The stored gateway held by its process, when it runs this folder's gateway program as this user
// for these settings: a copy of the settings, another settings folder of the same program folder or
// an id now taken by another process is not it.
bool AdoptStored(platform::StartedProgram& g, qint64 nPid, const QString& sFile) {
    if (nPid == 0) return false;
    if (g.Adopt(nPid, sFile) && g.SharesConfigFolder()) return true;
    g.Release();
    return false;
}

// Another viewer that still runs started the stored gateway and is fed by it: the very process
// its start stored here (its id and the moment it started, never another that took the id since),
// as this user. Its id when it is so, else 0.
qint64 ServedViewer() {
    platform::StartedProgram viewer;
    if (!viewer.AdoptIdentity(mdlFunLib::MyGetSetting(kApp, kSection, kViewerKey, QString())) ||
        viewer.Pid() == static_cast<qint64>(::getpid()))
        return 0;
    return viewer.Pid();
}

// A gateway of this program folder and these settings still running from an earlier viewer (one
// that crashed never asked it to close) is ended before a new one starts, whatever the runtime
// folder: without one it cannot be found by its window, and it would run for good beside the new
// one. One whose viewer still runs (a second viewer started on the same settings) is that
// viewer's monitoring and stays: true then, and this viewer starts none beside it.
bool EndLeftOver(const QString& sFile) {
    const qint64 nPid = StoredPid();
    if (nPid == 0 || nPid == Started().Pid()) return false;
    platform::StartedProgram left;
    if (!AdoptStored(left, nPid, sFile)) return false;
    if (const qint64 nViewer = ServedViewer(); nViewer != 0) {
        static qint64 nTold = 0;
        if (nTold != nPid)
            mdlFunLib::LogError(
                QStringLiteral("mdlApp.StartPool"),
                QStringLiteral("The gateway (process %1) feeds the viewer (process %2) running on "
                               "these settings; it is left running and no other is started.")
                    .arg(nPid)
                    .arg(nViewer),
                0);
        nTold = nPid;
        return true;
    }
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
    return false;
}

bool Start(const QString& sFile) {
    mdlFunLib::MySaveSetting(kApp, kSection, kViewerKey, platform::StartedProgram::Identity(::getpid()));
    // An argument list and no shell: the path is never interpreted.
    if (Started().Start(sFile, {}, platform::ProgramFolder())) {
        g_bStartFailTold = false;
        return true;
    }
    if (!g_bStartFailTold)
        mdlFunLib::LogError(QStringLiteral("mdlApp.StartPool"), sFile + QStringLiteral(" start fail!"), 0);
    g_bStartFailTold = true;
    return false;
}

QString PoolFile() {
    return platform::JoinPath(platform::ProgramFolder(), QString::fromLatin1(kPoolFile));
}

// A viewer whose gateway ended while it runs (killed, crashed, ended by another start) would
// monitor nothing more without a word: it starts it again, and says so once each time.
void WatchPool() {
    if (!g_bWanted || Started().Running()) return;
    const QString sFile = g_sWantedFile;
    const qint64 nGone = Started().Pid();
    // The stored gateway is this viewer's own when its start stored this viewer: one the handle
    // lost sight of is held again, never a second started beside it.
    platform::StartedProgram stored;
    if (AdoptStored(stored, StoredPid(), sFile) &&
        mdlFunLib::MyGetSetting(kApp, kSection, kViewerKey, QString()) ==
            platform::StartedProgram::Identity(::getpid())) {
        Started() = std::move(stored);
        return;
    }
    if (EndLeftOver(sFile)) return;
    if (!Start(sFile)) return;
    mdlFunLib::LogError(QStringLiteral("mdlApp.WatchPool"),
                        nGone != 0
                            ? QStringLiteral("The gateway (process %1) ended while the viewer ran; "
                                             "it was started again (process %2).")
                                  .arg(nGone)
                                  .arg(Started().Pid())
                            : QStringLiteral("No gateway fed this viewer; one was started (process %1).")
                                  .arg(Started().Pid()),
                        0);
}

void StartWatch() {
    static QPointer<QTimer> watch;
    if (watch || QCoreApplication::instance() == nullptr) return;
    watch = new QTimer(QCoreApplication::instance());
    watch->setInterval(kWatchMs);
    QObject::connect(watch, &QTimer::timeout, [] { WatchPool(); });
    watch->start();
}

}  // namespace

bool StartPool() {
    const QString sFile = PoolFile();
    g_bWanted = true;
    g_sWantedFile = sFile;
    StartWatch();
    // One started by this viewer that still runs is its gateway: never a second beside it.
    if (Started().Running()) return true;
    if (EndLeftOver(sFile)) return true;
    return Start(sFile);
}

void ClosePool() {
    g_bWanted = false;
    const qint64 nPid = StoredPid();
    platform::StartedProgram started = std::move(Started());
    if (nPid == 0 && started.Pid() == 0) return;
    // The gateway of another viewer that runs on these settings is that viewer's to close.
    if (started.Pid() == 0 && ServedViewer() != 0) return;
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
