#pragma once
// The viewer run as its own process lives on its main window's events: a test that started it asks
// the main window to close, as a user's close would, once the window is there.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <memory>
#include <vector>

#include "common/funlib/Settings.h"
#include "common/platform/WindowTitles.h"
#include "common/vb/Convert.h"
#include "tests/Vido/PortPick.h"
#include "tests/support/TestEnv.h"

namespace toolstest {

// A built program copied into the test's own program folder, and its path there. A program writes
// into its folder (the viewer points db.cfg at its archive folder), so a test never runs the
// build's copy: the build's program folder stays as the build made it. The viewer also needs the
// gateway beside it, and a station port of its own.
inline QString ProgramCopy(const testsupport::TestEnv& env, const QString& sName) {
    const QString dst = env.ProgramDir() + u'/' + sName;
    QFile::remove(dst);
    if (!QFile::copy(testsupport::BuiltProgramDir() + u'/' + sName, dst)) return QString();
    if (sName == QLatin1String("Calvora")) {
        if (ProgramCopy(env, QStringLiteral("vade.vuz")).isEmpty()) return QString();
        // A station port of the test's own (a test may set another after): viewers and gateways of
        // checks side by side would otherwise reach each other's programs on the default port.
        const std::unique_ptr<QTcpServer> free = testsupport::StationServer();
        if (!free) return QString();
        mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("AppAttr"),
                                 QStringLiteral("nTCPPort"), QString::number(free->serverPort()));
    }
    return dst;
}

// The build's db.cfg as it is now, to be compared after a run.
inline QByteArray BuiltDbCfg() {
    QFile f(testsupport::BuiltProgramDir() + QStringLiteral("/db.cfg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The processes running a program file of a folder (a program copy of the test's), by their ids:
// also one that never stored its id anywhere.
inline std::vector<pid_t> RunningFrom(const QString& sProgramDir, const QString& sName) {
    std::vector<pid_t> out;
    const QString sFile = QFileInfo(sProgramDir + u'/' + sName).canonicalFilePath();
    // A program file that is not there names no process: a kernel thread's or a zombie's exe reads
    // empty too, and the checks kill what this finds.
    if (sFile.isEmpty()) return out;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int n = pid.toInt(&ok);
        if (ok && QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget() == sFile)
            out.push_back(static_cast<pid_t>(n));
    }
    return out;
}

// Kills a program the check started that still runs when the check ends (it failed before the
// program was ended the way the check asks for).
struct KillsOnFailure {
    QProcess& p;
    ~KillsOnFailure() {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(10000);
        }
    }
};

// Waits (at most a minute) for the main window of the started viewer and asks it to close; false
// when the window never came or the program ended before.
inline bool AskCalvoraToClose(QProcess& calvora) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000 && calvora.state() != QProcess::NotRunning) {
        const platform::WindowHandle hWnd = platform::FindWindowByTitle(QStringLiteral("Calvora V"));
        if (!hWnd.isEmpty()) return platform::PostWindowRequest(hWnd, platform::WindowRequest::Close);
        calvora.waitForFinished(100);
    }
    return false;
}

// Ends, when it goes, the gateway that a viewer the test started has left running (the test failed
// before the viewer closed it, or the viewer's close request reached a gateway still starting):
// the process the gateway stored as its own while it ran (Note), given ten seconds to end after
// the viewer's request, then ended by its own id, only when it is the gateway program.
class EndsItsGateway {
public:
    EndsItsGateway() = default;
    EndsItsGateway(const EndsItsGateway&) = delete;
    EndsItsGateway& operator=(const EndsItsGateway&) = delete;
    // Remembers the gateway running now.
    void Note() {
        const auto pid = static_cast<pid_t>(vb::Val(mdlFunLib::MyGetSetting(
            QStringLiteral("Calvora"), QStringLiteral("Vido"), QStringLiteral("hWnd"), QStringLiteral("0"))));
        if (pid > 0) m_pid = pid;
    }
    ~EndsItsGateway() {
        Note();
        QElapsedTimer t;
        t.start();
        while (IsGateway() && t.elapsed() < 10000) QThread::msleep(100);
        if (IsGateway()) ::kill(m_pid, SIGKILL);
    }

private:
    [[nodiscard]] bool IsGateway() const {
        if (m_pid <= 0) return false;
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(m_pid)).symLinkTarget();
        return QFileInfo(exe).fileName() == QStringLiteral("vade.vuz");
    }
    pid_t m_pid = 0;
};

}  // namespace toolstest
