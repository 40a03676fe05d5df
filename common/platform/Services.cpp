#include "common/platform/Services.h"

#include "common/funlib/ErrorLog.h"

namespace platform {

namespace {

ServiceStarter& Starter() {
    static ServiceStarter starter;
    return starter;
}

}  // namespace

void StartSystemService(const QString& sService) {
    if (Starter()) {
        Starter()(sService);
        return;
    }
    // Nothing to start here: the line says what a Windows installation would have run.
    mdlFunLib::LogError(
        QStringLiteral("platform.StartSystemService"),
        QStringLiteral("NET START ") + sService + QStringLiteral(" not run: no such service here"), 0);
}

void SetServiceStarter(ServiceStarter starter) {
    Starter() = std::move(starter);
}

}  // namespace platform
