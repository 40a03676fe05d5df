#include "Vido/clsAppAttr.h"

#include <QString>

#include "common/mdlFunLib.h"
#include "common/vb/Convert.h"

namespace vido {

namespace {

const QString kSection = QStringLiteral("AppAttr");

int32_t Free(const char* key, int32_t def) {
    return vb::ValLong(
        mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), kSection, QString::fromLatin1(key), def));
}

void Save(const char* key, int32_t v) {
    mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), kSection, QString::fromLatin1(key),
                             QString::number(v));
}

}  // namespace

void clsAppAttr::LoadAttr() {
    nTCPPort = mdlFunLib::GetSettingLong(kSection, QStringLiteral("nTCPPort"), 3300, 1000, 9900);
    nCommProtocol = mdlFunLib::GetSettingLong(kSection, QStringLiteral("nCommProtocol"), 0, 0, 1);
    nCommPort = mdlFunLib::GetSettingLong(kSection, QStringLiteral("nCommPort"), 0, 0, 16);
    nOpenCOMDelay = Free("nOpenCOMDelay", 5);
    nCloseCOMDelay = Free("nCloseCOMDelay", 0);
    nShow485Loop = Free("nShow485Loop", 0);
    nCOMHealthTimeout = Free("nCOMHealthTimeout", 3000);
}

void clsAppAttr::DefaultAttr() {
    nTCPPort = 3300;
    nCommProtocol = 0;
    nCommPort = 0;
    nOpenCOMDelay = 5;
    nCloseCOMDelay = 0;
}

void clsAppAttr::SaveAttr() const {
    Save("nTCPPort", nTCPPort);
    Save("nCommProtocol", nCommProtocol);
    Save("nCommPort", nCommPort);
    Save("nOpenCOMDelay", nOpenCOMDelay);
    Save("nCloseCOMDelay", nCloseCOMDelay);
}

}  // namespace vido
