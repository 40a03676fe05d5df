#pragma once
// The viewer run as its own process lives on its main window's events: a test that started it asks
// the main window to close, as a user's close would, once the window is there.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "common/platform/WindowTitles.h"
#include "tests/support/TestEnv.h"

namespace toolstest {

// A built program copied into the test's own program folder, and its path there. A program writes
// into its folder (the viewer points db.cfg at its archive folder), so a test never runs the
// build's copy: the build's program folder stays as the build made it. The viewer also needs the
// gateway beside it.
inline QString ProgramCopy(const testsupport::TestEnv& env, const QString& sName) {
    const QString dst = env.ProgramDir() + u'/' + sName;
    QFile::remove(dst);
    if (!QFile::copy(testsupport::BuiltProgramDir() + u'/' + sName, dst)) return QString();
    if (sName == QLatin1String("Calvora") && ProgramCopy(env, QStringLiteral("vade.vuz")).isEmpty())
        return QString();
    return dst;
}

// The build's db.cfg as it is now, to be compared after a run.
inline QByteArray BuiltDbCfg() {
    QFile f(testsupport::BuiltProgramDir() + QStringLiteral("/db.cfg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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

}  // namespace toolstest
