// Calvora, the central-station viewer.
#include <QApplication>

#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/clsConfig.h"
#include "common/mdlDefine.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvora"));
    mdlDefine::LoadConst();
    gConfig = new clsConfig();
    gAppEx = new clsAppEx();
    // Ends the program (text 52) when another Calvora runs with the same settings store.
    gAppEx->Init(false, true);
    return 0;
}
