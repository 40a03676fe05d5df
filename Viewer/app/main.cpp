// Calvora, the central-station viewer.
#include <QApplication>

#include "Viewer/app/WindowedStartup.h"
#include "common/platform/Termination.h"

int main(int argc, char* argv[]) {
    // The system's end request waits until the program can end the orderly way.
    platform::HoldEndRequests();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvora"));
    mdlSubMain::WindowedPort port;
    mdlSubMain::Main(port);
    // After a refused login the shut-down has ended the program already; otherwise the main
    // window's events carry it until its unload does.
    return QApplication::exec();
}
