#pragma once
// The viewer run as its own process lives on its main window's events: a test that started it asks
// the main window to close, as a user's close would, once the window is there.
#include <QElapsedTimer>
#include <QProcess>

#include "common/platform/WindowTitles.h"

namespace toolstest {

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
