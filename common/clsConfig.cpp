/*
 * Moves the application's whole settings store to and from a file; the factory load is the user
 * load with a fixed path, which the constructor runs on a version change.
 */
#include "common/clsConfig.h"

#include "common/funlib/RegFile.h"
#include "common/funlib/Settings.h"
#include "common/mdlDefine.h"
#include "common/platform/Paths.h"

namespace {
const QString kApp = QStringLiteral("Calvora");
}  // namespace

clsConfig::clsConfig()
    : m_sFactoryFile(
          platform::JoinPath(platform::ProgramFolder(), QStringLiteral("ManufacturerDefault.reg"))) {
    const QString sVersion =
        mdlFunLib::MyGetSetting(kApp, QStringLiteral("AppEx"), QStringLiteral("sVersion"), QString());
    // A failed import leaves sVersion as it was, so the next start tries again.
    if (sVersion != conVersion && LoadManufacturerDefault())
        mdlFunLib::MySaveSetting(kApp, QStringLiteral("AppEx"), QStringLiteral("sVersion"), conVersion);
}

bool clsConfig::SaveAsUserDefault(const QString& sFile) {
    return mdlFunLib::ExportRegFile(sFile, kApp).bOK;
}

bool clsConfig::LoadUserDefault(const QString& sFile) {
    return mdlFunLib::ImportRegFile(sFile, kApp).bOK;
}

bool clsConfig::LoadManufacturerDefault() {
    return LoadUserDefault(m_sFactoryFile);
}
