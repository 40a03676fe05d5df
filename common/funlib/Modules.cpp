/*
 * Hands a loaded QLibrary to the caller as an owning raw handle. FreeDll must get it back to
 * unload and delete it.
 */
#include "common/funlib/Modules.h"

#include <QLibrary>

#include "common/funlib/ErrorLog.h"

namespace mdlFunLib {

DllHandle LoadDll(const QString& sPath) {
    auto lib = std::make_unique<QLibrary>(sPath);
    if (!lib->load()) {
        MyMsgBox(sPath + QStringLiteral("\r\nLoad fail!"), msgbox::kCritical, QString());
        return nullptr;
    }
    return lib.release();
}

void FreeDll(DllHandle& hModule) {
    if (!hModule) return;
    hModule->unload();
    delete hModule;
    hModule = nullptr;
}

}  // namespace mdlFunLib
