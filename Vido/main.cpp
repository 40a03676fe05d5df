// Vido, the device pool gateway.
#include <QApplication>

#include "common/mdlDefine.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvora"));
    mdlDefine::LoadConst();
    return 0;
}
