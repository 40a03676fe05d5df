// Vido, the device pool gateway.
#include <QApplication>

#include "Vido/forms/mdlSubMain.h"
#include "common/platform/Termination.h"

int main(int argc, char* argv[]) {
    // The system's end request waits until the program can end the orderly way.
    platform::HoldEndRequests();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvora"));
    // The window is mostly hidden; the program ends only through its two-step close.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!vido::mdlSubMain::Main()) return 1;
    return QApplication::exec();
}
