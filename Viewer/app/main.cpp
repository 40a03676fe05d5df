// Calvora, the central-station viewer.
#include <QApplication>

#include "Viewer/app/WindowedStartup.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvora"));
    mdlSubMain::WindowedPort port;
    mdlSubMain::Main(port);
    // After a refused login the shut-down has ended the program already; otherwise the main
    // window's events carry it until its unload does.
    return QApplication::exec();
}
